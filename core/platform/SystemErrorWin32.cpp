#include <windows.h>

#include "platform/SystemError.h"
#include "platform/Win32Text.h"

namespace Platform {

const int kSysNotFound = ERROR_FILE_NOT_FOUND;
const int kSysAccessDenied = ERROR_ACCESS_DENIED;
const int kSysIsFolder = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED, missing from older headers
const int kSysInvalid = ERROR_INVALID_PARAMETER;
const int kSysBadHandle = ERROR_INVALID_HANDLE;
const int kSysExists = ERROR_FILE_EXISTS;
const int kSysIo = ERROR_IO_DEVICE;
const int kSysSharing = ERROR_SHARING_VIOLATION;
const int kSysNotSupported = ERROR_NOT_SUPPORTED;

bool IsNotFoundError(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
           error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

int LastSystemError() {
    return static_cast<int>(::GetLastError());
}

std::string SystemErrorText(int error) {
    // The wide call: the narrow one answers in the ANSI code page.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    // Older systems (and Wine) have no words for the folder error we report.
    if (text.empty() && error == kSysIsFolder) return "An operation is not supported on a directory";
    if (text.empty()) return "system error " + std::to_string(error);
    return Utf8FromWide(text);
}

}  // namespace Platform
