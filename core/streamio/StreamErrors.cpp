#include "streamio/StreamErrors.h"

#include <cerrno>
#include <string>

namespace StreamIO {

// errno values: of the system calls on POSIX, of the C runtime (_wfopen and
// the like) on Windows, whose system calls report through ErrorFromWin32.
std::int32_t ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kErrNone;
        case ENOENT:
            return kErrNotFound;
        case ENOTDIR:
            return kErrPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrTooManyOpen;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrAccessDenied;
        case EBADF:
            return kErrInvalidHandle;
        case ENOMEM:
            return kErrOutOfMemory;
        case EROFS:
            return kErrWriteProtect;
        case EWOULDBLOCK:  // a refused flock()
#if EAGAIN != EWOULDBLOCK
        case EAGAIN:
#endif
        case ETXTBSY:
            return kErrSharing;
        case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
        case EOPNOTSUPP:
#endif
        case ENOTTY:
            return kErrNotSupported;
        case ENXIO:
        case ENODEV:
            return kErrDeviceMissing;
        case EEXIST:
            return kErrExists;
        case EINVAL:
            return kErrInvalidParameter;
        case EPIPE:
            return kErrBrokenPipe;
        case ENOSPC:
#ifdef EDQUOT  // no disk quotas in the Windows C runtime
        case EDQUOT:
#endif
            return kErrDiskFull;
        case EBUSY:
            return kErrBusy;
        case ENAMETOOLONG:
            return kErrNameTooLong;
        case EFBIG:
            return kErrFileTooLarge;
        case EIO:
            return kErrIoDevice;
        case ETIMEDOUT:
            return kErrTimeout;
        case ELOOP:
            return kErrCannotResolveName;
        default:
            return kErrSystemBase | (err & 0xFFFF);
    }
}

std::int32_t ErrorFromWin32(unsigned long err) {
    // The table is Windows' own, so most numbers keep their meaning as they are;
    // only neighbours that say the same thing in other words are folded onto the
    // code the callers test for.
    switch (err) {
        case 8:  // not enough memory
            return kErrOutOfMemory;
        case 336:  // a folder where a file was wanted
            return kErrAccessDenied;
        case 15:   // invalid drive
        case 161:  // bad path name
        case 267:  // not a directory
            return kErrPathNotFound;
        case 33:  // lock violation: another program holds a lock on the range
            return kErrSharing;
        case 39:    // the disk is full (handle)
        case 1295:  // disk quota exceeded
            return kErrDiskFull;
        case 183:  // already exists (CreateDirectory, MoveFile)
            return kErrExists;
        case 232:  // the pipe is being closed
            return kErrBrokenPipe;
        case 1167:  // the device is not connected (a USB device pulled out)
            return kErrDeviceMissing;
        case 121:   // semaphore time-out: a serial read or write that ran out of time
        case 258:   // wait time-out
        case 1121:  // counter time-out
            return kErrTimeout;
        default:
            break;
    }
    // Bit 29 and above belong to HRESULTs and our own codes: keep only the number.
    if (err >= static_cast<unsigned long>(kErrApplicationBit))
        return kErrSystemBase | static_cast<std::int32_t>(err & 0xFFFF);
    return static_cast<std::int32_t>(err);
}

std::string DescribeError(std::int32_t code) {
    switch (code) {
        case kErrNone:
            return "no error";
        case kErrNotFound:
            return "not found";
        case kErrPathNotFound:
            return "folder not found";
        case kErrTooManyOpen:
            return "too many open streams";
        case kErrAccessDenied:
            return "access denied";
        case kErrInvalidHandle:
            return "no such stream, or the stream is not open";
        case kErrUnexpected:
            return "unexpected error or invalid data";
        case kErrOutOfMemory:
            return "out of memory, or the in-memory disk is not available";
        case kErrWriteProtect:
            return "the medium is write-protected";
        case kErrSeek:
            return "invalid seek origin";
        case kErrWriteFault:
            return "cannot write (not open for writing, or a short write)";
        case kErrReadFault:
            return "cannot read (not open for reading)";
        case kErrGeneral:
            return "general failure";
        case kErrSharing:
            return "in use by another stream (sharing conflict)";
        case kErrEndOfData:
            return "end of data reached";
        case kErrNotSupported:
            return "operation not supported";
        case kErrDeviceMissing:
            return "device not present";
        case kErrExists:
            return "already exists";
        case kErrInvalidParameter:
            return "invalid parameter";
        case kErrBrokenPipe:
            return "the other end has gone";
        case kErrOpenFailed:
            return "a pipe cannot be truncated";
        case kErrDiskFull:
            return "disk full";
        case kErrBufferTooSmall:
            return "value too long (string over 65535 code units, or buffer too small)";
        case kErrInvalidName:
            return "invalid name";
        case kErrNegativeSeek:
            return "seek before the start";
        case kErrSeekRefused:
            return "seek refused (pipe, or beyond the end)";
        case kErrBusy:
            return "device busy";
        case kErrNameTooLong:
            return "name too long";
        case kErrFileTooLarge:
            return "file too large";
        case kErrIoDevice:
            return "input/output error";
        case kErrTimeout:
            return "timed out";
        case 10048:
            return "the address is already in use";
        case 10049:
            return "the address is not available";
        case 10051:
            return "the network cannot be reached";
        case 10052:
            return "the network dropped the connection";
        case 10053:
            return "the connection was aborted";
        case 10054:
            return "the connection was reset by the other end";
        case 10057:
            return "not connected";
        case 10060:
            return "the connection attempt timed out";
        case 10061:
            return "the connection was refused";
        case 10065:
            return "the host cannot be reached";
        case 10092:
            return "the socket library is not available";
        case 11001:
            return "the host name is not known";
        case kErrCannotResolveName:
            return "too many symbolic links";
        case kErrSerialUnavailable:
            return "serial transport is not available";
        case kErrIpUnavailable:
            return "IP transport is not available in this program";
        default:
            break;
    }
    if ((code & ~0xFFFF) == kErrSystemBase) return "system error " + std::to_string(code & 0xFFFF);
    return "error " + std::to_string(code);
}

}  // namespace StreamIO
