#include "ui/Shell.h"

#include <system_error>

#include "text/UserPrompt.h"
#include "ui/CommandIds.h"
#include "ui/QtPath.h"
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
    return SystemOpen(url);
}

bool CShell::OpenFile(const std::filesystem::path& path) {
    return OpenUrl(QUrl::fromLocalFile(QtPath::FromPath(path)));
}

bool CShell::StartInstaller(const std::filesystem::path& path) {
    const QString file = QtPath::FromPath(path);
    if (CurrentOpener()) return CurrentOpener()(QUrl::fromLocalFile(file));
    return SystemStartInstaller(file);
}

QString CShell::RegisteredCommandFor(const QString& registered, const QString& address) {
    QString command = registered;
    const qsizetype placeholder = command.indexOf(QStringLiteral("%1"));
    if (placeholder >= 0) {
        // A quote that opens the placeholder goes with it.
        const bool quoted = placeholder > 0 && command.at(placeholder - 1) == QLatin1Char('"');
        command.truncate(quoted ? placeholder - 1 : placeholder);
    }
    command = command.trimmed();
    // An address is one argument, also where it holds a blank.
    const QString argument = address.contains(QLatin1Char(' ')) && !address.startsWith(QLatin1Char('"'))
                                 ? QLatin1Char('"') + address + QLatin1Char('"')
                                 : address;
    return command + QLatin1Char(' ') + argument;
}

void CShell::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

bool CShell::OpenFileOrReport(const std::filesystem::path& path, Text::IUserPrompt& prompt) {
    std::error_code ec;
    // The viewer would be started for a file that is not there and say
    // nothing, or say it where nobody looks.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Report(prompt, Ids::kFileMissing, Platform::PathToUtf8(path));
        return false;
    }
    if (OpenFile(path)) return true;
    Report(prompt, Ids::kNoViewer, Platform::PathToUtf8(path));
    return false;
}

bool CShell::OpenUrlOrReport(const QUrl& url, Text::IUserPrompt& prompt) {
    if (OpenUrl(url)) return true;
    Report(prompt, Ids::kNoBrowser, url.toString().toStdString());
    return false;
}
