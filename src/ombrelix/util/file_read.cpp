/*
 * Reads a whole file into one string: sized by fstat, filled by read until end of file, and grown
 * through a stack buffer when the file holds more than its reported size.
 */
#include "ombrelix/util/file_read.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrelix::util {

Result<std::string, FileReadError> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only this failure has opened false; every later one has true.
    if (fd < 0) return err(FileReadError{false, errno});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0) return err(FileReadError{true, errno});
    if (S_ISDIR(info.st_mode)) return err(FileReadError{true, EISDIR});
    // A zero or negative size starts empty, so all bytes arrive through the spill buffer.
    std::string content(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0, '\0');
    std::size_t filled = 0;
    char spill[4096];  // past the size found by fstat: the file grew, or reports no size
    for (;;) {
        const bool room = filled < content.size();
        char* target = room ? content.data() + filled : spill;
        const std::size_t want = room ? content.size() - filled : sizeof spill;
        const ssize_t n = ::read(fd, target, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return err(FileReadError{true, errno});
        }
        if (n == 0) break;
        if (room)
            filled += static_cast<std::size_t>(n);
        else {
            content.append(spill, static_cast<std::size_t>(n));
            filled = content.size();
        }
    }
    // Trims the zeros left when the file shrank after fstat.
    content.resize(filled);
    return content;
}

}  // namespace ombrelix::util
