// brelvantor --print-pdf: the tabs printed to a PDF file without a dialog, as
// scripts call it, checked with the PDF tools a lab would use.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GuiTestSupport.h"
#include "ProjectFixture.h"
#include "cli/ProcessSupport.h"
#include "doc/ReportInfo.h"
#include "settings/LabInfo.h"
#include "settings/SettingsStore.h"

namespace {

using namespace GuiTest;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintPdf : public CGuiTest {
  protected:
    CliTest::SRun Print(const std::vector<std::string>& args) {
        return CliTest::Run(BRELVANTOR_GUI_PROGRAM, args,
                            {{"QT_QPA_PLATFORM", "offscreen"},
                             {"BRELVANTOR_SETTINGS", (m_dir / "brelvantor.settings").string()}});
    }
    static int Pages(const fs::path& pdf) {
        const CliTest::SRun info = CliTest::Run("/usr/bin/pdfinfo", {pdf.string()});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromStdString(info.out));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The text of every page, in order.
    static QStringList PageTexts(const fs::path& pdf) {
        const CliTest::SRun text = CliTest::Run("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
        QStringList pages = QString::fromStdString(text.out).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }
    // A project of `count` series; the odd ones are out of the summary when asked.
    fs::path Project(const char* name, int count, bool oddOutOfSummary = false) {
        const fs::path file = m_dir / name;
        Text::CSilentPrompt silent;
        CHammerDoc doc(silent);
        doc.TakeOverDownload(GuiFixture::MakeSeries(count));
        if (oddOutOfSummary)
            for (int i = 1; i < count; i += 2) doc.WorkingData().SetUseInSummary(i, 0);
        EXPECT_TRUE(doc.SaveProject(file));
        doc.CloseProject();
        return file;
    }
};

// Every page carries the header and the footer; the rows are spread over the
// pages by height, each exactly once per column page, and the columns that do
// not fit continue on further pages, which repeat the impact counter.
TEST_F(PrintPdf, TheTableGoesOverPagesWithHeaderAndFooter) {
    const fs::path project = Project("site.zvh", 300);
    const fs::path pdf = m_dir / "table.pdf";
    const CliTest::SRun run = Print({"--print-pdf", pdf.string(), project.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const QStringList pages = PageTexts(pdf);
    const int total = Pages(pdf);
    ASSERT_EQ(total, pages.size());
    int firstColumnPages = 0;
    const QRegularExpression printed(
        QStringLiteral("site\\.zvh\\s+\\d\\d/\\d\\d/\\d{4} \\d{1,2}:\\d\\d [AP]M\\s+"));
    for (int p = 0; p < total; ++p) {
        const QString& text = pages[p];
        EXPECT_TRUE(text.contains(QStringLiteral("Tolvex"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Talvenbrecker measurement series"))) << p;
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Brelvantor Version \\d+\\.\\d+\\.\\d+\\.\\d+"))));
        EXPECT_TRUE(text.contains(printed)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(total))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Impact counter"))) << p;
        if (text.contains(QStringLiteral("Mean value"))) ++firstColumnPages;
    }
    ASSERT_GT(firstColumnPages, 1);
    ASSERT_EQ(0, total % firstColumnPages);
    const int columnPages = total / firstColumnPages;
    EXPECT_GE(columnPages, 2);  // the table is wider than a portrait page
    const QString all = pages.join(QLatin1Char('\n'));
    for (int counter : {1000, 1001, 1150, 1299})
        EXPECT_EQ(columnPages, all.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(counter))))
            << counter;
}

// A column wider than the page (a long name) goes on over the next pages
// instead of being cut off at the first one's edge; the first page is not left
// with the impact counter alone.
TEST_F(PrintPdf, AColumnWiderThanThePageGoesOnOverTheNextPages) {
    const fs::path project = m_dir / "long.zvh";
    QString name;
    for (int i = 0; i < 30; ++i) name += QStringLiteral("part%1 ").arg(i, 2, 10, QLatin1Char('0'));
    {
        Text::CSilentPrompt silent;
        CHammerDoc doc(silent);
        doc.TakeOverDownload(GuiFixture::MakeSeries(2));
        doc.WorkingData().SetName(0, name.trimmed().toStdU16String());
        ASSERT_TRUE(doc.SaveProject(project));
    }
    const fs::path pdf = m_dir / "long.pdf";
    const CliTest::SRun run = Print({"--print-pdf", pdf.string(), project.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const QStringList pages = PageTexts(pdf);
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("part00"))) << pages[0].toStdString();
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i : {0, 14, 29}) {
        const QString part = QStringLiteral("part%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(all.contains(part)) << part.toStdString();
    }
    // Nothing after the long name is lost either.
    EXPECT_TRUE(all.contains(QStringLiteral("Mean value")));
    EXPECT_TRUE(all.contains(QStringLiteral("Carbonation factor")));
}

// Without a user nothing is selected: --selection prints the series that are
// in the summary. The summary tab prints too.
TEST_F(PrintPdf, TheSelectionAndTheSummaryPrint) {
    const fs::path project = Project("site.zvh", 6, true);
    struct SCase {
        std::vector<std::string> more;
        std::vector<int> shown;
        std::vector<int> absent;
    };
    const SCase cases[] = {
        {{}, {1000, 1001, 1004, 1005}, {}},
        {{"--selection"}, {1000, 1002, 1004}, {1001, 1003, 1005}},
        {{"--tab", "series", "--selection"}, {1000, 1002, 1004}, {1001, 1003, 1005}},
    };
    for (const SCase& c : cases) {
        const fs::path pdf = m_dir / "out.pdf";
        std::vector<std::string> args{"--print-pdf", pdf.string()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        args.push_back(project.string());
        const CliTest::SRun run = Print(args);
        ASSERT_EQ(0, run.exitCode) << run.err;
        const QString all = PageTexts(pdf).join(QLatin1Char('\n'));
        for (int counter : c.shown) EXPECT_TRUE(all.contains(QString::number(counter))) << counter;
        for (int counter : c.absent) EXPECT_FALSE(all.contains(QString::number(counter))) << counter;
    }
    const fs::path summary = m_dir / "summary.pdf";
    const CliTest::SRun run = Print({"--print-pdf", summary.string(), "--tab", "summary", project.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_GE(Pages(summary), 1);
}

// What cannot be printed is said, with a non-zero exit, and leaves no PDF
// (and an existing file as it was).
TEST_F(PrintPdf, FailuresExitWithAReasonAndWriteNothing) {
    const fs::path project = Project("site.zvh", 3);
    const fs::path empty = Project("empty.zvh", 0);
    const fs::path none = m_dir / "none-in-summary.zvh";
    {
        Text::CSilentPrompt silent;
        CHammerDoc doc(silent);
        doc.TakeOverDownload(GuiFixture::MakeSeries(2));
        doc.WorkingData().SetUseInSummaryAll(0);
        ASSERT_TRUE(doc.SaveProject(none));
    }
    std::ofstream(m_dir / "garbage.zvh") << "no project at all";
    std::ofstream(m_dir / "handed-in.pdf") << "signed off";
    fs::permissions(m_dir / "handed-in.pdf", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(m_dir / "folder");
    const std::string projectBytes = ReadAll(project);
    struct SCase {
        std::vector<std::string> args;
        int exit;
        const char* message;
        const char* output;  // must not come into being (or change)
    };
    const std::string out = (m_dir / "out.pdf").string();
    const SCase cases[] = {
        {{"--print-pdf", out, (m_dir / "garbage.zvh").string()}, 1, "cannot be read", "out.pdf"},
        {{"--print-pdf", out, (m_dir / "missing.zvh").string()}, 1, "cannot be read", "out.pdf"},
        {{"--print-pdf", (m_dir / "no-folder" / "x.pdf").string(), project.string()},
         1,
         "No such file",
         nullptr},
        {{"--print-pdf", (m_dir / "folder").string(), project.string()}, 1, "Is a directory", nullptr},
        {{"--print-pdf", (m_dir / "handed-in.pdf").string(), project.string()},
         1,
         "Permission denied",
         nullptr},
        {{"--print-pdf", project.string(), project.string()}, 2, "same file", nullptr},
        {{"--print-pdf", out, empty.string()}, 3, "holds no series", "out.pdf"},
        {{"--print-pdf", out, "--tab", "summary", none.string()}, 3, "in the summary", "out.pdf"},
        // The selection stands for the series of the summary: none, nothing to print.
        {{"--print-pdf", out, "--selection", none.string()}, 3, "in the summary", "out.pdf"},
        {{"--print-pdf"}, 2, "needs a file name", nullptr},
        {{"--selection", project.string()}, 2, "--print-pdf", nullptr},
    };
    for (const SCase& c : cases) {
        const CliTest::SRun run = Print(c.args);
        EXPECT_EQ(c.exit, run.exitCode) << c.message << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        if (c.output) {
            EXPECT_FALSE(fs::exists(m_dir / c.output)) << c.message;
        }
    }
    EXPECT_EQ(projectBytes, ReadAll(project));
    EXPECT_EQ("signed off", ReadAll(m_dir / "handed-in.pdf"));
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();  // no hidden half PDF
}

// A device or a FIFO is written into, never renamed over; an existing PDF is
// replaced whole.
TEST_F(PrintPdf, DevicesAndPipesAreWrittenIntoAndFilesReplaced) {
    const fs::path project = Project("site.zvh", 3);
    const fs::path device = m_dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(0, Print({"--print-pdf", device.string(), project.string()}).exitCode);
        EXPECT_TRUE(fs::is_character_file(device));
    }
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    auto reader = std::async(std::launch::async, [&] { return ReadAll(fifo); });
    EXPECT_EQ(0, Print({"--print-pdf", fifo.string(), project.string()}).exitCode);
    const std::string piped = reader.get();
    EXPECT_EQ(0u, piped.rfind("%PDF", 0));
    EXPECT_NE(std::string::npos, piped.find("%%EOF"));
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path pdf = m_dir / "report.pdf";
    std::ofstream(pdf) << "last week's report";
    ASSERT_EQ(0, Print({"--print-pdf", pdf.string(), project.string()}).exitCode);
    EXPECT_EQ(0u, ReadAll(pdf).rfind("%PDF", 0));
    EXPECT_EQ(2, Pages(pdf));  // three rows, two pages of columns
}

}  // namespace

namespace {

// Every line of the PDF's text, page by page.
struct SLine {
    int page = 0;
    QString text;
};
std::vector<SLine> LinesOf(const QStringList& pages) {
    std::vector<SLine> lines;
    for (int p = 0; p < pages.size(); ++p)
        for (const QString& line : pages[p].split(QLatin1Char('\n'))) lines.push_back({p, line.simplified()});
    return lines;
}
int CountLines(const std::vector<SLine>& lines, const QRegularExpression& re) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const SLine& l) { return re.match(l.text).hasMatch(); }));
}

}  // namespace

// The report: the job and the lab on the first page, every series of the
// summary in full, each of its texts whole on one line of one page, the same
// statistics as the command-line program, and a place to sign at the end.
TEST_F(PrintPdf, TheReportNamesTheJobAndShowsEveryNumberWhole) {
    const fs::path project = m_dir / "bridge.zvh";
    Doc::TReportInfo info;
    info[Doc::EReportField::Client] = u"City of Bulach";
    info[Doc::EReportField::Site] = u"Glatt bridge";
    info[Doc::EReportField::Element] = u"Pier 3 north face";
    info[Doc::EReportField::Standard] = u"EN 12504-2";
    info[Doc::EReportField::Operator] = u"Anna Muster";
    info[Doc::EReportField::Hammer] = u"TB-L-20417";
    info[Doc::EReportField::CheckDate] = u"2026-11-30";
    info[Doc::EReportField::CheckValue] = u"80.5 Q";
    info[Doc::EReportField::Remark] = u"Surface ground before testing.\nSecond line of the remark";
    {
        Text::CSilentPrompt silent;
        CHammerDoc doc(silent);
        doc.TakeOverDownload(GuiFixture::MakeSeries(12));
        for (int i : {1, 4, 9}) doc.WorkingData().SetUseInSummary(i, 0);
        doc.SetReportInfo(info);
        ASSERT_TRUE(doc.SaveProject(project));
    }
    {
        Settings::CSettingsStore store(m_dir / "brelvantor.settings");
        ASSERT_TRUE(Settings::WriteLabInfo(store, {u"Testlab North", u"Quay 7\n8001 Zurich", u""}));
    }
    const fs::path pdf = m_dir / "report.pdf";
    const CliTest::SRun run = Print({"--print-pdf", pdf.string(), "--report", project.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const QStringList pages = PageTexts(pdf);
    const int total = Pages(pdf);
    ASSERT_EQ(total, pages.size());
    ASSERT_GE(total, 4);
    for (int p = 0; p < total; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(total))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("bridge.zvh"))) << p;
    }
    const std::vector<SLine> lines = LinesOf(pages);
    // The first page names the job and the lab.
    for (const std::u16string& field : info.fields)
        for (const QString& part : QString::fromStdU16String(field).split(QLatin1Char('\n')))
            EXPECT_TRUE(pages[0].contains(part)) << part.toStdString();
    for (const char* lab :
         {"Testlab North", "Quay 7", "8001 Zurich", "Test report", "Client", "Hammer serial number"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(lab))) << lab;

    // Every series of the summary in full, its statistics as the command line
    // gives them, each text on one line of one page.
    const CliTest::SRun json =
        CliTest::Run(BRELVANTOR_CLI, {"export", project.string(), "--format", "json"},
                     {{"BRELVANTOR_SETTINGS", (m_dir / "brelvantor.settings").string()}});
    ASSERT_EQ(0, json.exitCode) << json.err;
    const nlohmann::json series = nlohmann::json::parse(json.out);
    ASSERT_EQ(12u, series.size());
    for (const auto& s : series) {
        const int counter = s["impactCounter"].get<int>();
        const bool inSummary = s["flags"]["useInSummary"].get<bool>();
        SCOPED_TRACE(counter);
        // The heading of its detail: counter and date on one line.
        const QRegularExpression heading(QStringLiteral("^%1 .*\u2013 \\d\\d/\\d\\d/\\d{4}").arg(counter));
        EXPECT_EQ(inSummary ? 1 : 0, CountLines(lines, heading));
        if (!inSummary) continue;
        const double meanQ = s["statistics"]["meanQ"].get<double>();
        const int count = s["statistics"]["count"].get<int>();
        // The mean in Q as the detail writes it after the converted value.
        const QString q = QString::number(meanQ, 'f', 1);
        EXPECT_GE(
            CountLines(lines, QRegularExpression(QStringLiteral("(Mean value|Median EN) f = ?.*\\(%1 Q\\)")
                                                     .arg(QRegularExpression::escape(q)))),
            1)
            << q.toStdString();
        EXPECT_GE(CountLines(lines, QRegularExpression(QStringLiteral("Measurements N = ?%1").arg(count))), 1);
    }
    // Whole texts, one per series of the summary: never split over lines or pages.
    const struct {
        const char* pattern;
        int count;
    } whole[] = {
        {"Measurements N = ?10$", 9},
        {"Invalid measurements Ni = ?\\d+ \\(\\d+%\\)$", 9},
        {"Standard deviation s = ?\\d+\\.\\d \\S+( \\(\\d+\\.\\d Q\\))?$", 9},
        {"Serial number TB-L-20417", 9},
        {"Spring type Talvenbrecker L", 9},
    };
    std::vector<SLine> details;
    // Detail texts stand after the first page and the summary page (the summary's own are there).
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(details),
                 [](const SLine& l) { return l.page > 1; });
    for (const auto& w : whole)
        EXPECT_EQ(w.count, CountLines(details, QRegularExpression(QString::fromUtf8(w.pattern))))
            << w.pattern;
    // Paper shows no controls.
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("[Add]")));
    EXPECT_FALSE(all.contains(QStringLiteral("[ordered by value]")));
    EXPECT_FALSE(all.contains(QStringLiteral("[measurement order]")));
    // And it can be signed.
    for (const char* close : {"Place", "Date", "Tested by (Signature)", "Approved by (Signature)"})
        EXPECT_TRUE(pages.back().contains(QString::fromUtf8(close))) << close;
}

// The Series tab printed with its detail areas open: every detail text whole
// on one line, once per series (never cut between column pages, never
// repeated under the key column).
TEST_F(PrintPdf, ExpandedSeriesPrintTheirDetailWholeUnderTheirRow) {
    const fs::path project = m_dir / "open.zvh";
    {
        Text::CSilentPrompt silent;
        CHammerDoc doc(silent);
        doc.TakeOverDownload(GuiFixture::MakeSeries(7));
        doc.WorkingData().SetName(2, u"A name long enough to push the columns past the width of a page");
        for (int i = 0; i < 7; ++i) doc.WorkingData().Series(i).Expanded = 1;
        ASSERT_TRUE(doc.SaveProject(project));
    }
    const fs::path pdf = m_dir / "open.pdf";
    const CliTest::SRun run = Print({"--print-pdf", pdf.string(), project.string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const QStringList pages = PageTexts(pdf);
    const std::vector<SLine> lines = LinesOf(pages);
    for (const char* pattern : {"Measurements N = ?10$", "Invalid measurements Ni = ?\\d+ \\(\\d+%\\)$",
                                "Serial number TB-L-20417$", "Averaging mode (Mean|Median EN)$"}) {
        EXPECT_EQ(7, CountLines(lines, QRegularExpression(QString::fromUtf8(pattern)))) << pattern;
    }
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("[Add]")));
    EXPECT_FALSE(all.contains(QStringLiteral("[ordered by value]")));
}
