#pragma once
// Opening documents, folders and web addresses with the desktop's default
// application. Tests replace the opener to see what would have been opened,
// or to play a desktop that has no viewer or browser.
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>

namespace Text {
class IUserPrompt;
}

class CShell {
  public:
    // True when a program was started for the address.
    using Opener = std::function<bool(const QUrl&)>;

    static bool OpenUrl(const QUrl& url);
    static bool OpenFile(const std::filesystem::path& path);
    // Starts a downloaded installer with the desktop's handler for its type and
    // says whether it really started: on Linux the opener (xdg-open) is watched
    // for a moment, since it reports a missing handler only by its exit code.
    static bool StartInstaller(const std::filesystem::path& path);
    // nullptr (the default) opens with the desktop's URL handler.
    static void SetOpener(Opener opener);

    // Where the shell cannot open an address, the program registered for its
    // file type is run with it: its registered command line (`registered`) cut
    // at the "%1" placeholder (with the quote that opens it), then a blank and
    // the address (quoted when it holds a blank).
    static QString RegisteredCommandFor(const QString& registered, const QString& address);

    // The same, telling the user (with the path or the address) when the file
    // is missing or nothing could be started to show it: the desktop's own
    // handlers fail without a word.
    static bool OpenFileOrReport(const std::filesystem::path& path, Text::IUserPrompt& prompt);
    static bool OpenUrlOrReport(const QUrl& url, Text::IUserPrompt& prompt);

  private:
    // The system's own way (ShellPosix.cpp, ShellWin32.cpp).
    static bool SystemOpen(const QUrl& url);
    static bool SystemStartInstaller(const QString& file);
};
