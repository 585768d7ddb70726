// windows.h first: shellapi.h builds on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <QDir>
#include <QFileInfo>
#include <string>
#include <vector>

#include "ui/Shell.h"

namespace {

// The default value of a key under HKEY_CLASSES_ROOT, or "" without one.
QString ClassesValue(const QString& key) {
    const std::wstring name = key.toStdWString();
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, name.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, &type,
                     nullptr, &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return {};
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, name.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, &type,
                     text.data(), &bytes) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(text.data());
}

QString ShellTarget(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString(QUrl::FullyEncoded);
}

bool ShellExecuteOpen(const QString& target) {
    const std::wstring wide = target.toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// The program registered for the address's file type, run with the address.
bool RunRegisteredProgram(const QUrl& url, const QString& target) {
    QString suffix = QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).suffix();
    // A web address without a file type goes to whatever shows web pages.
    if (suffix.isEmpty() && !url.isLocalFile()) suffix = QStringLiteral("htm");
    if (suffix.isEmpty()) return false;
    const QString fileClass = ClassesValue(QLatin1Char('.') + suffix);
    if (fileClass.isEmpty()) return false;
    const QString registered = ClassesValue(fileClass + QStringLiteral("\\shell\\open\\command"));
    if (registered.isEmpty()) return false;
    std::wstring commandLine = CShell::RegisteredCommandFor(registered, target).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool CShell::SystemOpen(const QUrl& url) {
    const QString target = ShellTarget(url);
    return ShellExecuteOpen(target) || RunRegisteredProgram(url, target);
}

bool CShell::SystemStartInstaller(const QString& file) {
    // ShellExecute says itself whether the program started.
    return ShellExecuteOpen(QDir::toNativeSeparators(file));
}
