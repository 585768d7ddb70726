// Figures of the update check in the window, against servers on 127.0.0.1
// that do not behave. A program that prints its figures, never a test with
// limits.
//
//   bench_update_gui [ROUNDS [PICTURES]]      (default 10 rounds)
//
// With a folder PICTURES it also saves what the user sees: the wizard while
// it searches, and the window after Cancel.
//
// Cancel: the update wizard searching on a server that trickles its listing
//   (40 bytes/s, never ending): from the click on Cancel (or Escape) to the
//   wizard closed, in ms (target < 1000).
// Start-up: the main window made and shown, its events handled, with the
//   background check turned off, and on against no server (an address the
//   check gives up at once), a server that refuses the connection, one that accepts and never
//   answers, and one that trickles its listing; and
//   the window's exit afterwards (which stops the check).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/BrelvantorApp.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "settings/SettingsStore.h"
#include "support/FtpServer.h"
#include "support/ScriptedPrompt.h"
#include "ui/CommandIds.h"
#include "ui/UiText.h"
#include "update/AutoUpdate.h"
#include "update/StartupCheck.h"
#include "update/UpdateWizard.h"

namespace {

namespace fs = std::filesystem;

double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1.0e6;
}

template <class F>
bool SpinUntil(F done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-56s median %8.1f ms   max %8.1f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

// Accepts connections and never says a word.
struct SSilentServer {
    int fd = -1;
    int port = 0;
    SSilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 64);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SSilentServer() { ::close(fd); }
};

struct SProgram {
    fs::path dir;
    CScriptedPrompt prompt;
    SProgram() {
        std::string pattern = (fs::temp_directory_path() / "brelvantor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        fs::create_directories(dir / "bin");
        setenv("BRELVANTOR_SETTINGS", (dir / "settings").c_str(), 1);
        setenv("BRELVANTOR_CURVES", (dir / "curves").c_str(), 1);
    }
    ~SProgram() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const fs::path pictures = argc > 2 ? fs::path(argv[2]) : fs::path();
    SProgram program;

    SFtpServerHooks hooks;
    hooks.trickle = 40;
    CFtpServer trickling(program.dir / "srv", CFtpServer::SOptions{}, CFtpServer::STls{}, hooks);
    trickling.Put("ZvUpgrade/Brelvantor/Brelvantor_V_9_0_0_0.deb", "x");
    SSilentServer silent;

    // Cancel and Escape during the trickling listing.
    setenv("BRELVANTOR_UPDATE_SERVER", trickling.Url().c_str(), 1);
    {
        auto app1 = std::make_unique<CBrelvantorApp>(CBrelvantorApp::SOptions{
            program.dir / "bin" / "brelvantor", &program.prompt, program.dir / "settings"});
        if (!app1->InitInstance(CCommandLine::Parse({}), true)) return 1;
        CMainFrame& frame = *app1->MainFrame();
        frame.AutoUpdate()->StopBackgroundCheck();
        for (const bool escape : {false, true}) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i) {
                QElapsedTimer clock;
                frame.AutoUpdate()->SetWizardRunner([&](CUpdateWizard& w) {
                    QTimer::singleShot(0, &w, [&] {
                        SpinUntil([&] { return w.Line(22003)->text() == UiText::Get(22019); });
                        // Well into the listing.
                        QElapsedTimer wait;
                        wait.start();
                        SpinUntil([&] { return wait.elapsed() > 300; });
                        if (!pictures.empty() && i == 0 && !escape)
                            w.grab().save(
                                QString::fromStdString((pictures / "update-searching.png").string()));
                        clock.start();
                        if (escape)
                            QTest::keyClick(&w, Qt::Key_Escape);
                        else
                            w.CancelButton()->click();
                    });
                    w.exec();
                    times.push_back(Ms(clock));
                });
                frame.OnCommand(Cmd::kCheckUpdates);
            }
            Print(escape ? "Escape during a trickling listing, to closed"
                         : "Cancel during a trickling listing, to closed",
                  times);
            if (!pictures.empty() && !escape) {
                QCoreApplication::processEvents();
                frame.grab().save(QString::fromStdString((pictures / "update-after-cancel.png").string()));
            }
        }
        app1->ExitInstance();
    }

    // Start-up and exit with the background check against each server.
    struct SCase {
        const char* what;
        std::string url;
        bool check = true;
    } const cases[] = {
        {"none, the check turned off", trickling.Url(), false},
        {"none (an address that is no server's)", "file:///nowhere/"},
        {"refused (nobody listening)", "ftp://a:b@127.0.0.1:1/"},
        {"silent (accepts, never answers)", "ftp://a:b@127.0.0.1:" + std::to_string(silent.port) + "/"},
        {"trickling listing (40 bytes/s)", trickling.Url()},
    };
    for (const auto& c : cases) {
        setenv("BRELVANTOR_UPDATE_SERVER", c.url.c_str(), 1);
        {
            Settings::CSettingsStore store(program.dir / "settings");
            Update::SetStartupCheck(store, c.check);
        }
        std::vector<double> start, exit;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            auto a = std::make_unique<CBrelvantorApp>(CBrelvantorApp::SOptions{
                program.dir / "bin" / "brelvantor", &program.prompt, program.dir / "settings"});
            if (!a->InitInstance(CCommandLine::Parse({}), true)) return 1;
            QCoreApplication::processEvents();
            start.push_back(Ms(t));
            // Let the check get going before the window closes.
            QElapsedTimer wait;
            wait.start();
            SpinUntil([&] { return wait.elapsed() > 500; });
            t.restart();
            a->ExitInstance();
            a.reset();
            exit.push_back(Ms(t));
        }
        Print((std::string("start-up, server ") + c.what).c_str(), start);
        Print((std::string("exit,     server ") + c.what).c_str(), exit);
    }
    return 0;
}
