#include <windows.h>

#include <algorithm>

#include "platform/NativeFile.h"
#include "platform/SystemError.h"

namespace Platform {
namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

HANDLE H(TNativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

int CNativeFile::Open(const std::filesystem::path& path, const SOpenMode& mode) {
    Close();
    DWORD access = 0;
    if (mode.read) access |= GENERIC_READ;
    if (mode.write) access |= GENERIC_WRITE;
    // Deleting and renaming stay allowed unless writing is refused to others:
    // the replace of a file being read must still be possible.
    DWORD share = 0;
    if (mode.shareRead) share |= FILE_SHARE_READ;
    if (mode.shareWrite) share |= FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    DWORD creation = OPEN_EXISTING;
    switch (mode.creation) {
        case ECreation::OpenExisting:
            creation = OPEN_EXISTING;
            break;
        case ECreation::OpenAlways:
        case ECreation::CreateAlways:
            // Truncated below, once the share mode has let us in.
            creation = OPEN_ALWAYS;
            break;
        case ECreation::CreateNew:
            creation = CREATE_NEW;
            break;
    }
    HANDLE handle =
        ::CreateFileW(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return kSysIsFolder;
        }
        return error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : static_cast<int>(error);
    }
    m_handle = reinterpret_cast<TNativeHandle>(handle);
    if (mode.creation == ECreation::CreateAlways && ::GetFileType(handle) == FILE_TYPE_DISK) {
        if (!::SetEndOfFile(handle)) {
            const int error = static_cast<int>(::GetLastError());
            Close();
            return error;
        }
    }
    return 0;
}

int CNativeFile::Close() {
    if (m_handle == kNoHandle) return 0;
    return ::CloseHandle(H(Release())) ? 0 : static_cast<int>(::GetLastError());
}

int CNativeFile::Read(void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    DWORD got = 0;
    if (!::ReadFile(H(m_handle), buffer, static_cast<DWORD>(std::min(count, kMaxChunk)), &got, nullptr)) {
        const DWORD error = ::GetLastError();
        // The writer of a pipe has gone: that is the end of the data.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        return static_cast<int>(error);
    }
    done = got;
    return 0;
}

int CNativeFile::Write(const void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    DWORD put = 0;
    if (!::WriteFile(H(m_handle), buffer, static_cast<DWORD>(std::min(count, kMaxChunk)), &put, nullptr))
        return static_cast<int>(::GetLastError());
    done = put;
    return 0;
}

int CNativeFile::Seek(std::int64_t offset, ESeekFrom from, std::uint64_t& position) {
    const DWORD method = from == ESeekFrom::Begin ? FILE_BEGIN
                         : from == ESeekFrom::End ? FILE_END
                                                  : FILE_CURRENT;
    LARGE_INTEGER distance{}, result{};
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(H(m_handle), distance, &result, method))
        return static_cast<int>(::GetLastError());
    position = static_cast<std::uint64_t>(result.QuadPart);
    return 0;
}

int CNativeFile::Size(std::uint64_t& size) {
    LARGE_INTEGER result{};
    if (!::GetFileSizeEx(H(m_handle), &result)) return static_cast<int>(::GetLastError());
    size = static_cast<std::uint64_t>(result.QuadPart);
    return 0;
}

int CNativeFile::TruncateHere() {
    return ::SetEndOfFile(H(m_handle)) ? 0 : static_cast<int>(::GetLastError());
}

int CNativeFile::Sync() {
    // NUL, a console or a pipe keeps no buffers of its own to flush; asking
    // anyway may even be refused as access denied (Wine does so for NUL).
    if (::GetFileType(H(m_handle)) != FILE_TYPE_DISK) return ERROR_NOT_SUPPORTED;
    if (::FlushFileBuffers(H(m_handle))) return 0;
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED)
        return ERROR_NOT_SUPPORTED;
    return static_cast<int>(error);
}

EFileKind CNativeFile::Kind() {
    switch (::GetFileType(H(m_handle))) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            if (::GetFileInformationByHandle(H(m_handle), &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return EFileKind::Folder;
            return EFileKind::Regular;
        }
        case FILE_TYPE_CHAR:
            return EFileKind::Device;
        case FILE_TYPE_PIPE:
            return EFileKind::Fifo;
        default:
            return EFileKind::Other;
    }
}

}  // namespace Platform
