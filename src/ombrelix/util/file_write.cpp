#include "ombrelix/util/file_write.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fmt/format.h>

namespace ombrelix::util {
namespace {

// Writes all pieces with as few system calls as the kernel allows; the error code, or 0.
int write_all(int fd, std::initializer_list<std::string_view> pieces) {
    std::vector<iovec> rest;
    for (std::string_view p : pieces)
        if (!p.empty()) rest.push_back({const_cast<char*>(p.data()), p.size()});
    std::size_t first = 0;
    while (first < rest.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd, rest.data() + first, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        auto done = static_cast<std::size_t>(n);
        while (first < rest.size() && done >= rest[first].iov_len) done -= rest[first++].iov_len;
        if (first < rest.size()) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + done;
            rest[first].iov_len -= done;
        }
    }
    return 0;
}

}  // namespace

std::string temp_path_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return fmt::format("{}.{}.{}.{}.tmp", path.substr(0, name_at), path.substr(name_at), ::getpid(),
                       static_cast<long>(::syscall(SYS_gettid)));
}

Result<std::string, FileWriteError> write_temp_file(const std::string& path,
                                                    std::initializer_list<std::string_view> pieces) {
    std::string temp = temp_path_beside(path);
    // A temporary of this name is a leftover of a killed writer that had this process and thread id.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return err(FileWriteError{FileWriteError::Step::Create, errno});
    int failure = write_all(fd, pieces);
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure != 0) {
        ::unlink(temp.c_str());
        return err(FileWriteError{FileWriteError::Step::Write, failure});
    }
    return temp;
}

Result<void, FileWriteError> replace_file(const std::string& path, std::initializer_list<std::string_view> pieces) {
    const std::string temp = OMBRELIX_TRY(write_temp_file(path, pieces));
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return err(FileWriteError{FileWriteError::Step::Name, code});
    }
    return {};
}

Result<void, FileWriteError> create_file_once(const std::string& path, std::initializer_list<std::string_view> pieces) {
    const std::string temp = OMBRELIX_TRY(write_temp_file(path, pieces));
    if (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST) {
        ::unlink(temp.c_str());
        return {};
    }
    const int link_error = errno;
    if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EMLINK) {
        ::unlink(temp.c_str());
        return err(FileWriteError{FileWriteError::Step::Name, link_error});
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int rename_error = errno;
    ::unlink(temp.c_str());
    if (rename_error == EEXIST) return {};
    const int code = rename_error == EINVAL || rename_error == ENOSYS ? EOPNOTSUPP : rename_error;
    return err(FileWriteError{FileWriteError::Step::Name, code});
}

}  // namespace ombrelix::util
