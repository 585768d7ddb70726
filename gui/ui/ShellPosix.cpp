#include <QDesktopServices>
#include <QProcess>

#include "ui/Shell.h"

bool CShell::SystemOpen(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool CShell::SystemStartInstaller(const QString& file) {
    // xdg-open ends at once with an error when nothing handles the type, and
    // otherwise either hands the file on and ends with 0 or runs the handler
    // itself and keeps running: that counts as started, and the opener is left
    // to run (a QProcess that is destroyed would end it).
    constexpr int kStartMs = 5000;
    constexpr int kVerdictMs = 3000;
    auto* opener = new QProcess();
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(QStringLiteral("xdg-open"), {file});
    if (!opener->waitForStarted(kStartMs)) {
        delete opener;
        return false;
    }
    if (!opener->waitForFinished(kVerdictMs)) return true;
    const bool started = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return started;
}
