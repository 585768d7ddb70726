#pragma once
// What the system says about a path, and the steps of a safe replace. The
// functions that can fail return 0 or a system error number (SystemError.h).
#include <filesystem>
#include <optional>

namespace Platform {

enum class EFileKind {
    Missing,
    Regular,
    Folder,
    Device,  // a character or block device: a terminal, a serial port, NUL, COM1
    Fifo,    // a named pipe
    Socket,
    Other,
};

struct SFileStatus {
    EFileKind kind = EFileKind::Missing;
    // Nobody may write it (no write permission bits; the read-only attribute).
    // Root passes every access check on POSIX, so this also counts for root.
    bool readOnly = false;
    // 0, or why the path could not be looked at (a missing path is not an error).
    int error = 0;
};

// Follows symbolic links.
SFileStatus QueryFile(const std::filesystem::path& path);

// Whether this process may write into an existing file (for a folder: create
// files in it). A file without any write permission counts as not writable,
// also for root. 0 or the reason.
int CheckWritable(const std::filesystem::path& path);

// Whether both paths name the same existing file (device and inode; volume
// and file index). Nothing when either does not exist or cannot be opened.
std::optional<bool> SameExistingFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Gives `copy` the permissions of the regular file `original`, as far as the
// system has them.
void CopyPermissions(const std::filesystem::path& original, const std::filesystem::path& copy);

// Puts the finished, flushed file `replacement` in the place of `target`, in
// one step: either the old or the new file is there afterwards, never neither
// and never a mixture. `target` is a regular file or does not exist. A target
// another program holds open without letting it be replaced fails with
// kSysSharing and stays as it was.
int ReplaceWith(const std::filesystem::path& replacement, const std::filesystem::path& target);

// Makes a finished replace in `folder` durable where the system needs that.
void SyncFolder(const std::filesystem::path& folder);

// A number that tells this process from others for names of temporary files.
unsigned long ProcessId();

// What the file name of a program ends in: ".exe" on Windows, nothing elsewhere.
const char* ProgramSuffix();

// A write beyond the file-size limit (ulimit -f) should fail like any write
// error instead of ending the process. Call once at program start.
void FailWritesBeyondFileSizeLimit();

}  // namespace Platform
