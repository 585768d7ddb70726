#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

EFileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EFileKind::Regular;
    if (S_ISDIR(mode)) return EFileKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EFileKind::Device;
    if (S_ISFIFO(mode)) return EFileKind::Fifo;
    if (S_ISSOCK(mode)) return EFileKind::Socket;
    return EFileKind::Other;
}

}  // namespace

SFileStatus QueryFile(const fs::path& path) {
    SFileStatus status;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) status.error = errno;
        return status;
    }
    status.kind = KindOf(info.st_mode);
    status.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return status;
}

int CheckWritable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    const int access = S_ISDIR(info.st_mode) ? W_OK | X_OK : W_OK;
    if (::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) != 0) return errno;
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    return 0;
}

std::optional<bool> SameExistingFile(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return std::nullopt;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void CopyPermissions(const fs::path& original, const fs::path& copy) {
    struct stat info {};
    if (::stat(original.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::chmod(copy.c_str(), info.st_mode & 07777);
}

int ReplaceWith(const fs::path& replacement, const fs::path& target) {
    return ::rename(replacement.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

const char* ProgramSuffix() {
    return "";
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(::getpid());
}

void FailWritesBeyondFileSizeLimit() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace Platform
