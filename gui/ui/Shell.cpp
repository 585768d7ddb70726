#include "ui/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <system_error>

#include "text/UserPrompt.h"
#include "ui/CommandIds.h"
#include "ui/UiText.h"

namespace {
CShell::Opener& CurrentOpener() {
    static CShell::Opener opener;
    return opener;
}

void Report(Text::IUserPrompt& prompt, unsigned id, const std::string& what) {
    Text::SMessage msg;
    msg.textId = id;
    msg.text = Text::Format(UiText::Load(id), what);
    msg.icon = Text::MsgIcon::Warning;
    prompt.ShowMessage(msg);
}
}  // namespace

bool CShell::OpenUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (CurrentOpener()) return CurrentOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool CShell::OpenFile(const std::filesystem::path& path) {
    return OpenUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path.string()))));
}

bool CShell::StartInstaller(const std::filesystem::path& path) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path.string()));
    if (CurrentOpener()) return CurrentOpener()(QUrl::fromLocalFile(file));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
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
#else
    // ShellExecute says itself whether the program started.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
#endif
}

void CShell::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

bool CShell::OpenFileOrReport(const std::filesystem::path& path, Text::IUserPrompt& prompt) {
    std::error_code ec;
    // The viewer would be started for a file that is not there and say
    // nothing, or say it where nobody looks.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Report(prompt, Ids::kFileMissing, path.string());
        return false;
    }
    if (OpenFile(path)) return true;
    Report(prompt, Ids::kNoViewer, path.string());
    return false;
}

bool CShell::OpenUrlOrReport(const QUrl& url, Text::IUserPrompt& prompt) {
    if (OpenUrl(url)) return true;
    Report(prompt, Ids::kNoBrowser, url.toString().toStdString());
    return false;
}
