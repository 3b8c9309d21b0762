#include "ombrelix/util/file_write.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fmt/format.h>

namespace ombrelix::util {
namespace {

// How often one process sweeps one folder: a sweep reads the whole folder, which may hold many entries.
constexpr std::chrono::seconds kSweepInterval{60};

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

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

enum class Hold { Free, Held, Unknown };

// Takes the exclusive lock of `fd` (waiting for it, or not): Unknown where the file system has no locks.
Hold lock_exclusive(int fd, bool wait) {
    int result = 0;
    do result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    if (result == 0) return Hold::Free;
    return errno == EWOULDBLOCK ? Hold::Held : Hold::Unknown;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in the folder `dir` is still the file open as `fd`.
bool still_named(int dir, const char* name, int fd) {
    struct stat by_fd{};
    struct stat by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::fstatat(dir, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_file(by_fd, by_name);
}

// Removes the regular file `name` of the folder `dir` unless a writer holds its lock (also when locks are
// unknown there, if `unknown_hold` allows). The lock is kept while the name is checked and removed, so a
// writer that opened the file just before cannot go on with it unnoticed (it checks the name under the lock).
bool remove_unheld(int dir, const char* name, bool unknown_hold) {
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool removed = false;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const Hold hold = lock_exclusive(fd, false);
        if ((hold == Hold::Free || (hold == Hold::Unknown && unknown_hold)) && still_named(dir, name, fd))
            removed = ::unlinkat(dir, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

// The writer's process id of a temporary's name ".<name>.<pid>.<tid>.tmp"; none for any other name.
std::optional<pid_t> writer_of(std::string_view name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
    name.remove_suffix(kSuffix.size());
    const auto number_at_end = [&]() -> std::optional<long long> {
        const std::size_t dot = name.rfind('.');
        const std::string_view digits = name.substr(dot + 1);
        if (dot == std::string_view::npos || digits.empty() || digits.size() > 10) return std::nullopt;
        long long value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        name = name.substr(0, dot);
        return value;
    };
    const auto tid = number_at_end();
    const auto pid = tid ? number_at_end() : std::nullopt;
    if (!pid || *pid <= 0 || *pid > INT_MAX || name.size() < 2) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Sweeps `folder` unless this process did in the last interval. Best effort: a sweep skipped while another
// thread looks at the table (or in a child forked while one did) is made up by a later write.
void sweep_now_and_then(const std::string& folder) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::chrono::steady_clock::time_point> last_sweep;
    const auto now = std::chrono::steady_clock::now();
    {
        const std::unique_lock lock(mutex, std::try_to_lock);
        if (!lock) return;
        const auto [at, first] = last_sweep.try_emplace(folder, now);
        if (!first && now - at->second < kSweepInterval) return;
        at->second = now;
    }
    remove_stale_temporaries(folder);
}

// A temporary written whole, and the lock that tells sweepers its writer lives (released at the end, once
// the temporary has its final name or is gone).
class TempFile {
public:
    TempFile(std::string name, int lock_fd) : name_(std::move(name)), lock_fd_(lock_fd) {}
    TempFile(TempFile&& other) noexcept : name_(std::move(other.name_)), lock_fd_(std::exchange(other.lock_fd_, -1)) {}
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile() {
        if (lock_fd_ >= 0) ::close(lock_fd_);
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int lock_fd_;
};

// The new file `temp`, open for writing, and a second descriptor holding its lock (-1 where the file system
// has no locks).
Result<std::pair<int, int>, FileWriteError> create_locked(const std::string& temp) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int code = errno;
            // A temporary of this name is a leftover of a killed writer that had this process and thread id.
            if (code == EEXIST && remove_unheld(AT_FDCWD, temp.c_str(), true)) continue;
            return err(FileWriteError{FileWriteError::Step::Create, code});
        }
        const Hold hold = lock_exclusive(fd, true);
        if (hold == Hold::Unknown) return std::pair{fd, -1};
        // A sweeper that took the file between its creation and the lock has removed it: start again.
        if (hold == Hold::Free && still_named(AT_FDCWD, temp.c_str(), fd)) {
            const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (lock_fd >= 0) return std::pair{fd, lock_fd};
            const int code = errno;
            ::unlink(temp.c_str());
            ::close(fd);
            return err(FileWriteError{FileWriteError::Step::Create, code});
        }
        ::close(fd);
    }
    return err(FileWriteError{FileWriteError::Step::Create, EAGAIN});
}

// Writes the pieces into a new temporary file beside `path`; on failure nothing is left behind.
Result<TempFile, FileWriteError> write_temp_file(const std::string& path,
                                                 std::initializer_list<std::string_view> pieces) {
    sweep_now_and_then(folder_of(path));
    std::string temp = temp_path_beside(path);
    const auto [fd, lock_fd] = OMBRELIX_TRY(create_locked(temp));
    TempFile file(std::move(temp), lock_fd);
    int failure = write_all(fd, pieces);
    // The lock lives on in `lock_fd`; the close still reports what the file system could not write.
    if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
    if (failure != 0) {
        ::unlink(file.name().c_str());
        return err(FileWriteError{FileWriteError::Step::Write, failure});
    }
    return file;
}

}  // namespace

std::string temp_path_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return fmt::format("{}.{}.{}.{}.tmp", path.substr(0, name_at), path.substr(name_at), ::getpid(),
                       static_cast<long>(::syscall(SYS_gettid)));
}

Result<void, FileWriteError> replace_file(const std::string& path, std::initializer_list<std::string_view> pieces) {
    const TempFile temp = OMBRELIX_TRY(write_temp_file(path, pieces));
    if (::rename(temp.name().c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.name().c_str());
        return err(FileWriteError{FileWriteError::Step::Name, code});
    }
    return {};
}

Result<void, FileWriteError> create_file_once(const std::string& path, std::initializer_list<std::string_view> pieces) {
    const TempFile temp = OMBRELIX_TRY(write_temp_file(path, pieces));
    const char* temp_name = temp.name().c_str();
    if (::link(temp_name, path.c_str()) == 0 || errno == EEXIST) {
        ::unlink(temp_name);
        return {};
    }
    const int link_error = errno;
    if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EMLINK) {
        ::unlink(temp_name);
        return err(FileWriteError{FileWriteError::Step::Name, link_error});
    }
    if (::renameat2(AT_FDCWD, temp_name, AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int rename_error = errno;
    ::unlink(temp_name);
    if (rename_error == EEXIST) return {};
    const int code = rename_error == EINVAL || rename_error == ENOSYS ? EOPNOTSUPP : rename_error;
    return err(FileWriteError{FileWriteError::Step::Name, code});
}

std::size_t remove_stale_temporaries(const std::string& folder) {
    DIR* stream = ::opendir(folder.empty() ? "." : folder.c_str());
    if (stream == nullptr) return 0;
    const int dir = ::dirfd(stream);
    std::vector<std::string> stale;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(stream)) {
        // This process's own temporaries are its live writers' (or leftovers its threads clear themselves).
        const std::optional<pid_t> writer = writer_of(entry->d_name);
        if (writer && *writer != self && process_gone(*writer)) stale.emplace_back(entry->d_name);
    }
    std::size_t removed = 0;
    for (const std::string& name : stale) removed += remove_unheld(dir, name.c_str(), false) ? 1 : 0;
    ::closedir(stream);
    return removed;
}

}  // namespace ombrelix::util
