/*
 * Turns errno codes into two kinds of text. The first is the system's message followed by the
 * number. The second is a short kind name, where several codes can share one kind and any unlisted
 * code falls back to "uncategorized error".
 */
#include "ombrelix/util/os_error.hpp"

#include <cerrno>
#include <cstring>

namespace ombrelix::util {

std::string os_error_text(int code) {
    // Where the library writes the message into this buffer, the message is cut to fit its 256
    // bytes.
    char buffer[256];
    // The GNU strerror_r returns the message, which need not be in `buffer`.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    // The message is copied into the result before `buffer` goes out of scope.
    return std::string(message) + " (os error " + std::to_string(code) + ")";
}

std::string_view io_error_kind_text(int code) {
    // Case labels must have distinct values on the target platform. An alias equal to a listed
    // code, such as EWOULDBLOCK where it equals EAGAIN, gets that code's kind.
    switch (code) {
        case ENOENT: return "entity not found";
        // EACCES and EPERM both read as "permission denied", so the kind alone cannot tell them
        // apart.
        case EACCES:
        case EPERM: return "permission denied";
        case ECONNREFUSED: return "connection refused";
        case ECONNRESET: return "connection reset";
        case EHOSTUNREACH: return "host unreachable";
        case ENETUNREACH: return "network unreachable";
        case ECONNABORTED: return "connection aborted";
        case ENOTCONN: return "not connected";
        case EADDRINUSE: return "address in use";
        case EADDRNOTAVAIL: return "address not available";
        case ENETDOWN: return "network down";
        case EPIPE: return "broken pipe";
        case EEXIST: return "entity already exists";
        case EAGAIN: return "operation would block";
        case ENOTDIR: return "not a directory";
        case EISDIR: return "is a directory";
        case ENOTEMPTY: return "directory not empty";
        case EROFS: return "read-only filesystem or storage medium";
        case ELOOP: return "filesystem loop or indirection limit (e.g. symlink loop)";
        case ESTALE: return "stale network file handle";
        case EINVAL: return "invalid input parameter";
        case ETIMEDOUT: return "timed out";
        case ENOSPC: return "no storage space";
        case ESPIPE: return "seek on unseekable file";
        case EDQUOT: return "quota exceeded";
        case EFBIG: return "file too large";
        case EBUSY: return "resource busy";
        case ETXTBSY: return "executable file busy";
        case EDEADLK: return "deadlock";
        case EXDEV: return "cross-device link or rename";
        case EMLINK: return "too many links";
        // A name that is too long is reported as an invalid filename, not as a length error.
        case ENAMETOOLONG: return "invalid filename";
        case E2BIG: return "argument list too long";
        case EINTR: return "operation interrupted";
        // A call the system lacks and an operation not supported on the object read the same.
        case ENOSYS:
        case EOPNOTSUPP: return "unsupported";
        case ENOMEM: return "out of memory";
        case EINPROGRESS: return "in progress";
        // Zero, negative numbers and every unlisted code land here.
        default: return "uncategorized error";
    }
}

}  // namespace ombrelix::util
