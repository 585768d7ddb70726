// brelvantor [-Energy] [project.zvh] [--screenshot FILE [--tab series|summary]]
//            [--print-pdf FILE [--tab series|summary] [--selection] [--report]]
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "BrelvantorVersion.h"
#include "app/BrelvantorApp.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "app/Screenshot.h"
#include "app/StderrPrompt.h"
#include "device/DeviceFactory.h"
#include "device/HexTrafficLog.h"
#include "doc/HammerDoc.h"
#include "platform/Console.h"
#include "platform/NativeFile.h"
#include "platform/SystemError.h"
#include "text/FileReplace.h"
#include "tools/dialogs/PrintTarget.h"
#include "ui/QtPath.h"
#include "ui/grid/GridView.h"
#include "views/ChildView.h"
#include "views/TabGrid.h"
#include "views/TabPage.h"
#include "views/TabSheet.h"
#include "views/series/SeriesView.h"
#include "views/summary/ReportPrinter.h"

namespace {

// --print-pdf: the tab onto a PDF file, as the Print command would with the
// PDF file chosen in its dialog.
int PrintPdf(CMainFrame& frame, const CCommandLine& commandLine) {
    const QByteArray pdfName = commandLine.PrintPdf()->toUtf8();
    CHammerDoc& doc = frame.Doc();
    if (commandLine.Project() && doc.GetPath().empty()) {
        std::fprintf(stderr, "brelvantor: the project %s cannot be read; nothing was printed\n",
                     commandLine.Project()->toUtf8().constData());
        return 1;
    }
    if (commandLine.PrintReport()) {
        if (!doc.WorkingData().HasSeries()) {
            std::fprintf(stderr,
                         "brelvantor: nothing to print: the project holds no series; %s was not written\n",
                         pdfName.constData());
            return 3;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*commandLine.PrintPdf());
        const TReportInput input = frame.ReportInput();
        const PrintTarget::SPrintOutcome outcome =
            PrintTarget::PrintSafely(printer, [&](QPrinter& p) { return PrintReport(p, input); });
        if (outcome.end != PrintTarget::EPrintEnd::Printed) {
            std::fprintf(stderr, "brelvantor: the PDF file %s cannot be written: %s\n", pdfName.constData(),
                         Text::DescribeErrno(outcome.error != 0 ? outcome.error : Platform::kSysIo).c_str());
            return 1;
        }
        return 0;
    }
    CTabSheet* sheet = frame.View()->Sheet();
    sheet->setCurrentIndex(commandLine.ScreenshotTab());
    CTabPage* page = sheet->Page(commandLine.ScreenshotTab());
    QString exportText;
    if (page) page->OnPageRequest(kViewExportText, &exportText);
    // The Print command is offered only with series, and the summary prints
    // nothing while it holds none.
    if (!page || !doc.WorkingData().HasSeries() ||
        (commandLine.ScreenshotTab() == 1 && exportText.isEmpty())) {
        std::fprintf(
            stderr, "brelvantor: nothing to print: %s; %s was not written\n",
            doc.WorkingData().HasSeries() ? "no series is in the summary" : "the project holds no series",
            pdfName.constData());
        return 3;
    }
    bool selection = false;
    if (auto* grid = qobject_cast<CTabGrid*>(page); grid && commandLine.PrintSelection()) {
        // Without a user nothing is selected: the series of the summary stand for the selection.
        std::vector<int> rows;
        for (int i = 0; i < doc.WorkingData().GetCount(); ++i) {
            if (doc.WorkingData().GetUseInSummary(i) == 0) continue;
            rows.push_back(CSeriesView::MainRow(i));
            rows.push_back(CSeriesView::DetailRow(i));
        }
        if (rows.empty()) {
            // Pages of column headings alone are no report.
            std::fprintf(stderr,
                         "brelvantor: nothing to print: no series is in the summary; %s was not written\n",
                         pdfName.constData());
            return 3;
        }
        grid->Table()->SelectRows(rows, false);
        selection = true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*commandLine.PrintPdf());
    const PrintTarget::SPrintOutcome outcome = PrintTarget::PrintSafely(printer, [&](QPrinter& p) {
        return page->PrintTo(p, selection) ? PrintTarget::EPrintEnd::Printed : PrintTarget::EPrintEnd::Failed;
    });
    if (outcome.end != PrintTarget::EPrintEnd::Printed) {
        std::fprintf(stderr, "brelvantor: the PDF file %s cannot be written: %s\n", pdfName.constData(),
                     Text::DescribeErrno(outcome.error != 0 ? outcome.error : Platform::kSysIo).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Text::FailWritesBeyondFileSizeLimit();
    QElapsedTimer sinceStart;
    sinceStart.start();
    {
        // Read before the window system is started: help, version and wrong
        // arguments are answered over ssh and in scripts, without a display.
        Platform::UseParentConsole();
        Platform::PrepareConsole();
        QStringList raw;
        for (const std::string& argument : Platform::CommandLineArguments(argc, argv))
            raw << QString::fromStdString(argument);
        const CCommandLine early = CCommandLine::Parse(raw);
        if (early.Help()) {
            std::fputs(CCommandLine::HelpText().c_str(), stdout);
            return 0;
        }
        // For the build, which makes the man page of the same texts as --help.
        if (argc == 2 && std::string(argv[1]) == "--man") {
            std::fputs(CCommandLine::ManPage().c_str(), stdout);
            return 0;
        }
        if (early.Version()) {
            std::printf("brelvantor %s\n", BRELVANTOR_VERSION_TEXT);
            return 0;
        }
        if (!early.Error().isEmpty()) {
            std::fprintf(stderr, "brelvantor: %s\nTry 'brelvantor --help'.\n",
                         early.Error().toLocal8Bit().constData());
            return 2;
        }
    }
    QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tolvex.Brelvantor"));
    // Again without the options Qt took for itself (-platform, -style), which
    // would otherwise be taken for the project.
    const CCommandLine commandLine = CCommandLine::Parse(QCoreApplication::arguments().mid(1));

    // The communication log, for support: every device the program makes writes to it.
    std::ofstream logFile;
    std::unique_ptr<Device::CHexTrafficLog> log;
    if (commandLine.Log()) {
        const std::string name = commandLine.Log()->toStdString();
        const std::filesystem::path path = QtPath::ToPath(*commandLine.Log());
        Text::EWriteRoute route = Text::EWriteRoute::Replace;
        int refused = Text::ChooseWriteRoute(Text::FollowLinks(path), route);
        if (refused == 0 && route == Text::EWriteRoute::Replace) {
            // Made by the system first, for the system's reason when it fails
            // (a device or pipe is left to the stream, which waits for its reader).
            Platform::CNativeFile probe;
            Platform::SOpenMode mode;
            mode.write = true;
            mode.creation = Platform::ECreation::CreateAlways;
            refused = probe.Open(path, mode);
        }
        if (refused == 0) logFile.open(path, std::ios::binary | std::ios::trunc);
        if (refused != 0 || !logFile) {
            std::fprintf(stderr, "brelvantor: the log %s cannot be written: %s\n", name.c_str(),
                         Text::DescribeErrno(refused != 0 ? refused : Platform::kSysIo).c_str());
            return 2;
        }
        log = std::make_unique<Device::CHexTrafficLog>(logFile);
        Device::SetDefaultTrafficLog(log.get());
    }
    // Devices may still log while the program ends; the log goes last.
    struct SLogScope {
        ~SLogScope() { Device::SetDefaultTrafficLog(nullptr); }
    } logScope;

    // A print must never replace the project it prints.
    if (commandLine.PrintPdf() && commandLine.Project() &&
        Text::IsSameFile(QtPath::ToPath(*commandLine.PrintPdf()), QtPath::ToPath(*commandLine.Project()))) {
        std::fprintf(stderr, "brelvantor: the PDF file and the project name the same file\n");
        return 2;
    }

    // A picture or a print is made without a user: messages go to standard error.
    std::unique_ptr<CStderrPrompt> quiet;
    if (commandLine.Screenshot() || commandLine.PrintPdf()) quiet = std::make_unique<CStderrPrompt>();

    CBrelvantorApp app({CBrelvantorApp::RunningProgramPath(), quiet.get(), {}});
    if (!app.InitInstance(commandLine, !commandLine.PrintPdf())) return 1;

    int code = 0;
    if (commandLine.PrintPdf()) {
        code = PrintPdf(*app.MainFrame(), commandLine);
    } else if (commandLine.Screenshot()) {
        app.MainFrame()->View()->Sheet()->setCurrentIndex(commandLine.ScreenshotTab());
        CScreenshot screenshot(app.MainFrame(), *commandLine.Screenshot(), sinceStart);
        code = screenshot.Run();
    } else {
        code = QApplication::exec();
    }
    app.ExitInstance();
    return code;
}
