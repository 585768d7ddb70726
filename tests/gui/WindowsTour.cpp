// gui_windows_tour FOLDER: the pictures docs/screenshots/windows-*.png, taken
// under Wine with the windows platform (on Xvfb: scripts/windows-screenshots.sh).
// The hammer is the Linux simulator on the COM port BRELVANTOR_TEST_COM_PORT
// names; the window downloads from it through the search wizard as a user
// does, in English and then in German: the main window after the download, a
// series opened on the Series tab, the Summary tab and the curve dialogs.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GuiDriver.h"
#include "app/BrelvantorApp.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "app/StderrPrompt.h"
#include "core/text/TempDir.h"
#include "device/PortTable.h"
#include "doc/HammerDoc.h"
#include "model/HammerData.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Utf8Path.h"
#include "report/SeriesTable.h"
#include "settings/AppSettings.h"
#include "tools/curves/CreateCurveDlg.h"
#include "tools/curves/CurveLibraryDlg.h"
#include "ui/CommandIds.h"
#include "ui/grid/GridView.h"
#include "views/ChildView.h"
#include "views/TabGrid.h"
#include "views/TabSheet.h"
#include "views/series/SeriesView.h"

namespace fs = std::filesystem;
using namespace GuiTest;

namespace {

QString g_folder;
int g_failures = 0;

void Save(QWidget* widget, const std::string& name) {
    // Let layouts settle and everything paint once.
    WaitFor([] { return false; }, 300);
    const QString file = g_folder + QLatin1Char('/') + QString::fromStdString(name);
    if (widget->grab().save(file, "PNG")) {
        std::printf("%s\n", file.toUtf8().constData());
    } else {
        std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
        ++g_failures;
    }
}

void Pictures(CMainFrame& frame, Text::IUserPrompt& prompt, const std::string& suffix) {
    static SWizardScript wizard;
    frame.Connection().SetWizardRunner(std::ref(wizard));
    frame.OnCommand(Cmd::kDownloadAll);
    if (frame.Doc().WorkingData().GetCount() == 0) {
        std::fprintf(stderr, "nothing was downloaded (devices found: %d)\n", wizard.devicesFound);
        ++g_failures;
        return;
    }
    Save(&frame, "windows-main-download" + suffix + ".png");
    if (auto* tab = qobject_cast<CTabGrid*>(frame.View()->Sheet()->Page(0))) {
        // The first series opened as a user opens it: its row current, then +.
        CSeriesView* view = tab->SeriesView();
        view->Grid()->setFocus();
        view->Grid()->setCurrentIndex(
            view->Grid()->GridModel()->index(CSeriesView::MainRow(0), Report::kColDateTime));
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
        QCoreApplication::sendEvent(view->Grid(), &plus);
        WaitFor([&] { return !view->IsAnimating(); }, 5000);
        Save(&frame, "windows-series-open" + suffix + ".png");
    }
    frame.View()->Sheet()->setCurrentIndex(1);
    Save(&frame, "windows-summary" + suffix + ".png");
    frame.View()->Sheet()->setCurrentIndex(0);
    {
        CCreateCurveDlg create(frame.Doc(), prompt, &frame);
        create.resize(900, 540);
        create.show();
        Save(&create, "windows-curve-create" + suffix + ".png");
    }
    {
        CUploadUserCurve library(
            frame.Doc(), prompt, [](QWidget*, int) {}, &frame);
        library.show();
        Save(&library, "windows-curve-library" + suffix + ".png");
    }
    frame.Connection().Disconnect();
    frame.Doc().SetModified(false);
    frame.OnCommand(Cmd::kCloseProject);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::vector<std::string> arguments = Platform::CommandLineArguments(argc, argv);
    const auto port = Platform::GetNonEmptyEnv("BRELVANTOR_TEST_COM_PORT");
    if (arguments.size() != 1 || !port) {
        std::fprintf(stderr, "usage: BRELVANTOR_TEST_COM_PORT=COMn gui_windows_tour FOLDER\n");
        return 2;
    }
    g_folder = QString::fromStdString(arguments[0]);
    QDir().mkpath(g_folder);
    Device::CPortTable::SetCurrent(Device::CPortTable::Parse("1=" + *port));

    CTempDir temp;
    const fs::path dir = temp.Path();
    fs::create_directories(dir / "bin");
    const fs::path program = dir / "bin" / ("brelvantor" + std::string(Platform::ProgramSuffix()));
    {
        std::ifstream in(fs::path(BRELVANTOR_SOURCE_DIR) / "lang" / "Brelvantor_DEU.lng", std::ios::binary);
        std::ofstream(dir / "bin" / "Brelvantor_DEU.lng", std::ios::binary) << in.rdbuf();
    }
    Platform::SetEnv("BRELVANTOR_CURVES", Platform::PathToUtf8(dir / "curves"));

    CStderrPrompt prompt;
    int code = 0;
    {
        CBrelvantorApp app({program, &prompt, dir / "brelvantor.settings"});
        if (!app.InitInstance(CCommandLine::Parse({}), true)) return 1;
        CMainFrame& frame = *app.MainFrame();
        frame.resize(1180, 720);
        Pictures(frame, prompt, "");
        // German, as after choosing it in the settings dialog, with German dates.
        app.AppSettings().SetDateTimeFormat(0x303);
        app.AppSettings().SetLanguageFile((dir / "bin" / "Brelvantor_DEU.lng").u16string());
        frame.ReloadMenus();
        frame.View()->RefreshAll();
        Pictures(frame, prompt, "-de");
        app.ExitInstance();
        code = g_failures == 0 ? 0 : 1;
    }
    Device::CPortTable::SetCurrent(std::nullopt);
    return code;
}
