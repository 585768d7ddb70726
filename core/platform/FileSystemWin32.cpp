#include <windows.h>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

// A handle that only asks questions: no access to the data, sharing everything,
// so it never disturbs another program that has the file open. Folders need
// backup semantics to be opened at all.
HANDLE OpenForQuery(const fs::path& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_NETPATH;
}

}  // namespace

SFileStatus QueryFile(const fs::path& path) {
    SFileStatus status;
    HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (!IsMissingError(error)) status.error = static_cast<int>(error);
        // A file another program opened without any sharing still exists.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                status.error = 0;
                status.kind =
                    (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EFileKind::Folder : EFileKind::Regular;
                status.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
            }
        }
        return status;
    }
    // NUL, CON, COM1 and pipes open like files: the handle's type tells them apart.
    switch (::GetFileType(handle)) {
        case FILE_TYPE_CHAR:
            status.kind = EFileKind::Device;
            break;
        case FILE_TYPE_PIPE:
            status.kind = EFileKind::Fifo;
            break;
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            if (::GetFileInformationByHandle(handle, &info)) {
                status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EFileKind::Folder
                                                                                 : EFileKind::Regular;
                status.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
            } else {
                status.kind = EFileKind::Other;
            }
            break;
        }
        default:
            status.kind = EFileKind::Other;
            break;
    }
    ::CloseHandle(handle);
    return status;
}

int CheckWritable(const fs::path& path) {
    const SFileStatus status = QueryFile(path);
    if (status.error != 0) return status.error;
    if (status.kind == EFileKind::Missing) return ERROR_FILE_NOT_FOUND;
    if (status.kind == EFileKind::Folder) {
        // The read-only attribute of a folder means nothing to Windows' access
        // checks; only trying tells whether a file can be made in it.
        wchar_t name[MAX_PATH];
        if (::GetTempFileNameW(path.c_str(), L"brv", 0, name) == 0) return static_cast<int>(::GetLastError());
        ::DeleteFileW(name);
        return 0;
    }
    if (status.readOnly) return ERROR_ACCESS_DENIED;
    if (status.kind != EFileKind::Regular) return 0;
    HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    ::CloseHandle(handle);
    return 0;
}

std::optional<bool> SameExistingFile(const fs::path& a, const fs::path& b) {
    HANDLE first = OpenForQuery(a);
    if (first == INVALID_HANDLE_VALUE) return std::nullopt;
    HANDLE second = OpenForQuery(b);
    if (second == INVALID_HANDLE_VALUE) {
        ::CloseHandle(first);
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    std::optional<bool> same;
    if (::GetFileInformationByHandle(first, &x) && ::GetFileInformationByHandle(second, &y)) {
        same = x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
               x.nFileIndexLow == y.nFileIndexLow;
    } else {
        // Devices and pipes have no index: the same name is the same object.
        same = fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
    }
    ::CloseHandle(first);
    ::CloseHandle(second);
    return same;
}

void CopyPermissions(const fs::path&, const fs::path&) {
    // ReplaceFileW carries the replaced file's attributes and security over;
    // a new file takes its folder's, as Windows users expect.
}

int ReplaceWith(const fs::path& replacement, const fs::path& target) {
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr))
            return 0;
        const DWORD error = ::GetLastError();
        // The old file could not be removed or renamed because it is open
        // elsewhere: both files are as they were. Say "in use", which is what
        // the user can do something about.
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_SHARING_VIOLATION ||
            error == ERROR_LOCK_VIOLATION)
            return ERROR_SHARING_VIOLATION;
        // ReplaceFileW refuses some file systems (a network share, FAT);
        // there the move below is the best there is.
        if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
            error != ERROR_INVALID_FUNCTION)
            return static_cast<int>(error);
    }
    if (::MoveFileExW(replacement.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
               ? ERROR_SHARING_VIOLATION
               : static_cast<int>(error);
}

void SyncFolder(const fs::path&) {
    // NTFS makes the rename durable itself (MOVEFILE_WRITE_THROUGH, journal).
}

const char* ProgramSuffix() {
    return ".exe";
}

unsigned long ProcessId() {
    return ::GetCurrentProcessId();
}

void FailWritesBeyondFileSizeLimit() {
    // Windows has no file-size signal: a write beyond a quota fails by itself.
}

}  // namespace Platform
