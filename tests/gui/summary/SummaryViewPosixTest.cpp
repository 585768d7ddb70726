// The drawn summary against the world outside the process: the command-line
// program's export, a disk that fills up, and the PDF read back by poppler.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "SummaryViewFixture.h"
#include "report/ExportFile.h"
#include "support/SmallFileLimit.h"
#include "tools/dialogs/PrintTarget.h"

namespace {

using namespace SummaryTest;

TEST_F(CSummaryViewTest, ExportIsWhatTheCommandLineExports) {
    AddSeries({40, 45, 51}, {u"Wand S\u00fcd", u"", u"Pfeiler \"B\""});
    scope.doc->Summary().BuildSummary(scope.Data());
    scope.doc->Summary().SetTitle(0, u"first\r\nsecond");
    const fs::path project = scope.Dir() / "p.zvh";
    ASSERT_TRUE(scope.doc->SaveProject(project));
    const fs::path out = scope.Dir() / "cli.txt";
    const std::string command = std::string("BRELVANTOR_SETTINGS=") + (scope.Dir() / "settings").string() +
                                " " + BRELVANTOR_CLI + " export " + project.string() + " --summary -o " +
                                out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string cli((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(cli, Report::EncodeExportFile(View().ExportText()));
}

// The Print command onto a PDF file: a file that could not be written whole is
// said, and the report it was to replace stays as it was.
TEST_F(CSummaryViewTest, APrintThatCouldNotBeWrittenWholeIsSaidAndKeepsTheOldFile) {
    AddSeries({40, 45, 50});
    View();
    const fs::path pdf = scope.Dir() / "report.pdf";
    std::ofstream(pdf) << "last week's report";
    const auto read = [&] {
        std::ifstream in(pdf, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ui.onPrintDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
    };
    ui.printAnswers = {false};
    {
        const CSmallFileLimit diskFull(3000);
        View().PrintWithDialog({}, scope.prompt);
    }
    EXPECT_EQ(ui.printDialogs, 1);
    EXPECT_FALSE(ui.printSelectionOffered);
    EXPECT_EQ(scope.prompt.ShownIds(), (std::vector<unsigned>{PrintTarget::kIdPdfNotWritten}));
    EXPECT_EQ(read(), "last week's report");
    for (const auto& entry : fs::directory_iterator(scope.Dir()))
        EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();  // no hidden half PDF

    ui.printAnswers = {false};
    View().PrintWithDialog({}, scope.prompt);
    EXPECT_EQ(read().rfind("%PDF", 0), 0u);
    EXPECT_EQ(scope.prompt.ShownIds().size(), 1u);
    // Cancelled: nothing happens.
    View().PrintWithDialog({}, scope.prompt);
    EXPECT_EQ(ui.printDialogs, 3);
    EXPECT_EQ(scope.prompt.ShownIds().size(), 1u);
}

// A wide window lays the page out wider than it scrolls (the comment runs to
// the window's edge). The picture and the print are laid out as a page of
// their own: nothing is cut off at their right edge, however wide the window.
TEST_F(CSummaryViewTest, PictureAndPrintHoldTheWholePageWhateverTheWindowsWidth) {
    AddSeries({40, 45, 50});
    std::u16string comment;
    for (int i = 0; i < 60; ++i)
        comment += u"Beton \u00e4u\u00dferst fest, \u00dcberpr\u00fcfung n\u00f6tig; ";
    View();
    scope.doc->Summary().SetTitle(0, comment);
    // The rightmost column with ink.
    // Only above `bottom`: the sheet's footer (file name, date, page) runs
    // across the whole page on purpose.
    const auto inkRight = [](const QImage& image, int bottom = -1) {
        const int rows = bottom < 0 ? image.height() : std::min(bottom, image.height());
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < rows; ++y)
                if (qGray(image.pixel(x, y)) < 200) return x;
        return -1;
    };
    std::vector<QSize> pictures;
    for (int width : {900, 1900}) {
        View().resize(width, 700);
        DrawSettled(nullptr);  // as the window shows it
        QGuiApplication::clipboard()->clear();
        View().CopyPicture();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(mime);
        const QImage picture = qvariant_cast<QImage>(mime->imageData());
        ASSERT_FALSE(picture.isNull());
        EXPECT_LT(inkRight(picture), picture.width() * 0.95)
            << "window " << width << ", picture " << picture.width();
        pictures.push_back(picture.size());

        const fs::path pdf = scope.Dir() / "wide.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        ASSERT_TRUE(View().Print(printer));
        const fs::path png = scope.Dir() / "wide";
        const std::string command =
            "/usr/bin/pdftoppm -r 40 -png -singlefile " + pdf.string() + " " + png.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        const QImage page(QString::fromStdString(png.string() + ".png"));
        ASSERT_FALSE(page.isNull());
        const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
        const double perPoint = page.width() / printer.pageLayout().fullRect(QPageLayout::Point).width();
        const int aboveFooter = static_cast<int>((paint.bottom() - 30) * perPoint);
        EXPECT_LT(inkRight(page, aboveFooter), (paint.right() - 0.04 * paint.width()) * perPoint)
            << "window " << width;
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

}  // namespace
