#include "ombrelix/data/cache/cache_file_writer.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/util/log.hpp"
#include "ombrelix/util/os_error.hpp"

namespace ombrelix::data {
namespace {

constexpr std::string_view kTarget = "dalvorin_cache";

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void report_open_failure(std::string_view call, const std::string& path, int code) {
    OMBRELIX_ERROR(kTarget, "Error opening file for {} in '{}': {}", call, path, util::io_error_kind_text(code));
}

// Writes all pieces with as few system calls as the kernel allows; the error code, or 0.
int write_all(int fd, std::string_view a, std::string_view b) {
    iovec pieces[2] = {{const_cast<char*>(a.data()), a.size()}, {const_cast<char*>(b.data()), b.size()}};
    iovec* next = pieces;
    int left = 2;
    while (left > 0) {
        if (next->iov_len == 0) {
            ++next;
            --left;
            continue;
        }
        const ssize_t n = ::writev(fd, next, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        auto done = static_cast<std::size_t>(n);
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return 0;
}

// Gives the finished temporary file its final name unless something holds that name already: a hard link
// (then the temporary goes), or a rename that refuses to replace where the file system has no hard links.
// 0 when published or when the name was taken; else the code of the failure.
int publish(const std::string& temp, const std::string& path) {
    if (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST) {
        ::unlink(temp.c_str());
        return 0;
    }
    const int link_error = errno;
    if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EMLINK) {
        ::unlink(temp.c_str());
        return link_error;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int rename_error = errno;
    ::unlink(temp.c_str());
    if (rename_error == EEXIST) return 0;
    // Neither call is available: the file cannot be created without the risk of replacing another.
    return rename_error == EINVAL || rename_error == ENOSYS ? EOPNOTSUPP : rename_error;
}

void write_cache_file(std::string_view call, const std::string& path, std::uint64_t count, std::string_view body,
                      CacheFormat format) {
    const std::string temp = cache_temp_path(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return report_open_failure(call, path, errno);
    const std::string header = cache_file_header(call, count, body.size(), format);
    int failure = write_all(fd, header, body);
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure != 0) {
        ::unlink(temp.c_str());
        OMBRELIX_ERROR(kTarget, "Error serializing data for {} in '{}': {}", call, path, util::os_error_text(failure));
        return;
    }
    if (const int code = publish(temp, path); code != 0) report_open_failure(call, path, code);
}

std::string_view bytes_text(const record::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string cache_file_header(std::string_view call, std::uint64_t count, std::size_t body_size, CacheFormat format) {
    return fmt::format("{}\ncount={}, size={}\n__DATA({})__\n", call, count, body_size, cache_format_text(format));
}

std::string cache_temp_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return fmt::format("{}.{}.{}.{}.tmp", path.substr(0, name_at), path.substr(name_at), ::getpid(),
                       static_cast<long>(::syscall(SYS_gettid)));
}

template <CacheResult T>
void write_cache_entry(std::string_view call, const std::string& path, std::uint64_t count, const T& result,
                       CacheFormat format) {
    if (path_exists(path)) return;  // an existing file stays as it is, silently
    if (format == CacheFormat::MessagePack) {
        return write_cache_file(call, path, count, bytes_text(encode_msgpack_body(result)), format);
    }
    const auto body = encode_json_body(result);
    if (!body.ok()) {
        OMBRELIX_ERROR(kTarget, "Error serializing data for {} in '{}': {}", call, path, body.error().text());
        return;
    }
    write_cache_file(call, path, count, body.value(), format);
}

template <CacheResult T>
void write_json_file(std::string_view call, const std::string& path, const T& result) {
    write_cache_entry(call, path, 0, result, CacheFormat::JSON);
}

#define OMBRELIX_DEFINE_CACHE_WRITER(T)                                                                      \
    template void write_cache_entry<T>(std::string_view, const std::string&, std::uint64_t, const T&,       \
                                       CacheFormat);                                                        \
    template void write_json_file<T>(std::string_view, const std::string&, const T&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DEFINE_CACHE_WRITER)
#undef OMBRELIX_DEFINE_CACHE_WRITER

}  // namespace ombrelix::data
