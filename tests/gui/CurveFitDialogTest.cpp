// The fit of a curve to core results as a user works it: pasting pairs,
// seeing the figures and residuals, refusals, pairs from the project's
// series, and files that are the command line's to the byte.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cmath>
#include <sstream>

#include "GuiTestSupport.h"
#include "ProjectFixture.h"
#include "text/Encoding.h"
#include "text/StringTable.h"
#include "tools/curves/CurveLibraryDlg.h"
#include "tools/curves/FitCurveDlg.h"
#include "ui/QtPath.h"
#include "ui/UiText.h"

namespace {

using namespace GuiTest;

// Reads the whole file in binary mode, so no line endings are translated and the comparison with
// the command line's files is of the exact bytes; a file that cannot be opened gives an empty
// string, which the non-empty assertions in the byte test catch.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Ten cores of one wall as a spreadsheet copies them: tabs and decimal commas.
const char* const kWall =
    "K1\t31,4\t22,5\nK2\t34\t24,1\nK3\t36,5\t27,9\nK4\t39\t29,2\nK5\t41,5\t33,8\n"
    "K6\t44\t35,1\nK7\t46\t38,9\nK8\t48,5\t40,2\nK9\t50\t44,6\nK10\t52,7\t45,3\n";

// The spreadsheet's columns are label, Q, strength: moved to Q, strength, label.
std::string AsPairs(const char* labelled) {
    // Splits each line at its first tab and moves the label behind the rest, so "K1\t31,4\t22,5"
    // becomes "31,4\t22,5\tK1"; the decimal commas pass through untouched and are the dialog's to
    // read. Every line of kWall holds a tab; a line without one would come out as itself, a tab
    // and itself again.
    std::istringstream in(labelled);
    std::string line, out;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        out += line.substr(tab + 1) + "\t" + line.substr(0, tab) + "\n";
    }
    return out;
}

// Each test starts its window lazily and shares it with every dialog it opens; each dialog gets
// the frame's document and the recording prompt m_prompt, whose shown messages the tests check.
class CurveFitDialog : public CGuiTest {
  protected:
    // Start runs at most once per test, so series loaded into the document before Open are in the
    // same document the dialog uses.
    CMainFrame& Frame() {
        if (!m_frame) m_frame = &Start();
        return *m_frame;
    }
    std::unique_ptr<CFitCurveDlg> Open() {
        auto dlg = std::make_unique<CFitCurveDlg>(Frame().Doc(), m_prompt, &Frame());
        dlg->show();
        return dlg;
    }
    // A cell with no item reads as an empty string, so a blank strength can be checked without
    // touching a null item.
    static QString Cell(const CFitCurveDlg& dlg, int row, int column) {
        const QTableWidgetItem* item = dlg.Table()->item(row, column);
        return item ? item->text() : QString();
    }
    CMainFrame* m_frame = nullptr;
};

// With the line's c = 1.134152 and d = -13.88268, K10 at Q 52.7 is fitted to 1.134152 × 52.7 −
// 13.88268 ≈ 45.89, and its strength 45.3 leaves the residual −0.59; ten pairs less the two
// coefficients of a line give the 8 degrees of freedom, and the pasted Q from 31.4 to 52.7 shows
// as "31 - 53".
TEST_F(CurveFitDialog, PastedPairsShowTheirFitResidualsAndFigures) {
    auto dlg = Open();
    dlg->PasteText(QString::fromStdString(AsPairs(kWall)));
    ASSERT_EQ(10, dlg->Table()->rowCount());
    EXPECT_EQ("31.4", Cell(*dlg, 0, CFitCurveDlg::kColQ));
    EXPECT_EQ("K10", Cell(*dlg, 9, CFitCurveDlg::kColLabel));
    // The kind list's index 0 is the straight line, index 1 the quadratic that the command line
    // calls poly2, index 2 the cubic.
    dlg->KindList()->setCurrentIndex(0);  // straight line
    // The fit's message is printed on failure, so a refused fit shows its reason.
    ASSERT_TRUE(dlg->Fit().Passed()) << Text::ToUtf8(dlg->Fit().message);
    EXPECT_EQ("45.89", Cell(*dlg, 9, CFitCurveDlg::kColFitted));
    EXPECT_EQ("-0.59", Cell(*dlg, 9, CFitCurveDlg::kColResidual));
    const QString figures = dlg->Figures()->text();
    for (const char* part :
         {"c = 1.134152, d = -13.88268", "0.98595", "1.02 N/mm² (8 degrees of freedom)", "31 - 53"})
        EXPECT_TRUE(figures.contains(QString::fromUtf8(part))) << part << "\n" << figures.toStdString();

    // A core far from the others is marked; typing it in refits at once.
    dlg->Table()->item(4, CFitCurveDlg::kColStrength)->setText("45");
    // Raising K5's strength from 33.8 to 45 puts it about 12 above the first line, which predicts
    // about 33.2 at Q 41.5; the item change alone refits, with no button, and its neighbour's
    // residual stays unmarked.
    EXPECT_TRUE(dlg->Fit().marked[4]);
    EXPECT_TRUE(Cell(*dlg, 4, CFitCurveDlg::kColResidual).endsWith(" *"));
    EXPECT_FALSE(Cell(*dlg, 3, CFitCurveDlg::kColResidual).endsWith(" *"));
    // The figures label holds the message HTML-escaped, so the expected text is escaped the same
    // way before the search.
    EXPECT_TRUE(dlg->Figures()->text().contains(UiText::Get(63338).toHtmlEscaped()));

    // A cubic is said to need the newer hammer format.
    dlg->KindList()->setCurrentIndex(2);
    // Switching the kind refits too; the cubic's figures carry the message about the newer hammer
    // format.
    EXPECT_TRUE(dlg->Figures()->text().contains(UiText::Get(63309).toHtmlEscaped()));
}

// Each case gets a fresh dialog, and the prompt's record is cleared just before Create so that
// only Create's messages are counted; exactly the one expected message must appear and the dialog
// must stay open. The pairs here are separated by semicolons, not tabs.
TEST_F(CurveFitDialog, CreateRefusesWithTheFitsReasonAndStoresNothing) {
    struct SCase {
        const char* what;
        const char* pairs;
        int kind;
        unsigned id;
    };
    // "falling": strength drops as Q rises; "too few pairs": three pairs for the quadratic; "Q
    // outside": a Q of 120; "narrower than 10": Q from 30 to 36, a span of 6.
    const SCase cases[] = {
        {"falling", "20;40\n30;31\n40;24\n50;15\n", 0, 63306},
        {"too few pairs", "20;10\n30;20\n40;35\n", 1, 63302},
        {"Q outside 0 to 100", "20;10\n30;20\n40;30\n120;35\n", 0, 63303},
        {"a range narrower than 10", "30;20\n32;22\n34;25\n36;27\n", 0, 59525},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto dlg = Open();
        dlg->NameEdit()->setText("Refused");
        dlg->KindList()->setCurrentIndex(c.kind);
        dlg->PasteText(c.pairs);
        m_prompt.shown.clear();
        dlg->CreateButton()->click();
        EXPECT_EQ(m_prompt.ShownIds(), std::vector<unsigned>{c.id});
        EXPECT_TRUE(dlg->isVisible());
    }
    // No case may leave a curve file under the typed name.
    EXPECT_FALSE(fs::exists(m_dir / "curves" / "Refused.zvc"));
}

// The dialog and `curves fit --save` make one curve file and one pairs file
// of one input, to the byte.
TEST_F(CurveFitDialog, StoredFilesAreWhatTheCommandLineWrites) {
    // The dialog saves with the unit kgcm2, the quadratic at index 1, the name "Wall 3" and hammer
    // type index 1, which the command line is given as --hammer L.
    auto dlg = Open();
    dlg->PasteText(QString::fromStdString(AsPairs(kWall)));
    dlg->UnitList()->setCurrentIndex(dlg->UnitList()->findData(static_cast<int>(kUnitKgCm2)));
    dlg->KindList()->setCurrentIndex(1);
    dlg->NameEdit()->setText("Wall 3");
    dlg->HammerTypeList()->setCurrentIndex(1);
    dlg->CreateButton()->click();
    // A successful save shows exactly one message.
    ASSERT_EQ(m_prompt.ShownIds(), std::vector<unsigned>{59528});
    const std::string curve = ReadBytes(m_dir / "curves" / "Wall 3.zvc");
    const std::string pairs = ReadBytes(m_dir / "curves" / "Wall 3.pairs.csv");
    // Both files must exist and hold bytes, else the equality checks could pass on two empty
    // strings.
    ASSERT_FALSE(curve.empty());
    ASSERT_FALSE(pairs.empty());

    // The command line reads the same rearranged text from a file, and its curves folder is set
    // through the environment to cli-curves so it cannot overwrite the dialog's files.
    const fs::path input = m_dir / "wall.csv";
    WriteFile(input, AsPairs(kWall));
    const fs::path cliFolder = m_dir / "cli-curves";
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRELVANTOR_CURVES"), QtPath::FromPath(cliFolder));
    cli.setProcessEnvironment(environment);
    cli.start(QString::fromUtf8(BRELVANTOR_CLI),
              {"curves", "fit", QtPath::FromPath(input), "--kind", "poly2", "--unit", "kgcm2", "--name", "Wall 3",
               "--hammer", "L", "--save"});
    // Waits up to 60 seconds; on timeout the process error is printed, on a nonzero exit its
    // standard error.
    ASSERT_TRUE(cli.waitForFinished(60000)) << cli.errorString().toStdString();
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(cliFolder / "Wall 3.zvc"), curve);
    EXPECT_EQ(ReadBytes(cliFolder / "Wall 3.pairs.csv"), pairs);

    // The kept pairs reopen the fit with its settings.
    auto again = Open();
    // Opening the kept pairs restores name, hammer type, unit and kind and refits, and the
    // coefficients must equal the first fit's exactly, not merely nearly.
    again->OpenPairsFile(m_dir / "curves" / "Wall 3.pairs.csv");
    EXPECT_EQ("Wall 3", again->NameEdit()->text());
    EXPECT_EQ(1, again->HammerTypeList()->currentIndex());
    EXPECT_EQ(kUnitKgCm2, again->UnitList()->currentData().toInt());
    EXPECT_EQ(1, again->KindList()->currentIndex());
    EXPECT_EQ(dlg->Fit().coefficients, again->Fit().coefficients);
}

// Series 2 is given an averaging mode that yields no mean, so adding all four shows one message
// and leaves three rows, for series 0, 1 and 3 in that order.
TEST_F(CurveFitDialog, SeriesGiveTheirMeanQForTheStrengthsToBeTyped) {
    auto series = GuiFixture::MakeSeries(4);
    series[2].AveragingMode = kModeMeanJIS;  // computes no mean
    Frame().Doc().TakeOverDownload(series);
    auto dlg = Open();
    dlg->AddSeries({0, 1, 2, 3});
    EXPECT_EQ(m_prompt.ShownIds(), std::vector<unsigned>{63343});
    ASSERT_EQ(3, dlg->Table()->rowCount());
    CHammerData& data = Frame().Doc().WorkingData();
    int row = 0;
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(UiText::ToQ(data.Series(i).Name), Cell(*dlg, row, CFitCurveDlg::kColLabel));
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so the Q cell's text must
        // carry enough digits to read back as the same float.
        EXPECT_FLOAT_EQ(data.CalcStatistics(i).MeanQ, Cell(*dlg, row, CFitCurveDlg::kColQ).toFloat());
        // Strengths stay empty for the user to type, so no fit exists yet.
        EXPECT_TRUE(Cell(*dlg, row, CFitCurveDlg::kColStrength).isEmpty());
        ++row;
    }
    EXPECT_FALSE(dlg->Fit().Fitted());
}

// The fit button must sit in the same parent widget as Create and be usable at once.
TEST_F(CurveFitDialog, LibraryOffersTheFitBesideCreate) {
    CUploadUserCurve library(Frame().Doc(), m_prompt, nullptr, &Frame());
    ASSERT_NE(nullptr, library.FitButton());
    EXPECT_EQ(UiText::Get(63300), library.FitButton()->text());
    EXPECT_EQ(library.CreateButton()->parentWidget(), library.FitButton()->parentWidget());
    EXPECT_TRUE(library.FitButton()->isEnabled());
}

}  // namespace
