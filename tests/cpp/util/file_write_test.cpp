// Temporaries of writers that no longer exist are swept; those of live writers, in this process or others,
// and every other file stay.
#include "ombrelix/util/file_write.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ombrelix::util {
namespace {

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-write-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (pid_t child : children_) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void touch(const std::string& name) const { std::ofstream(path(name)) << "partial"; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A child that runs `work` and then waits until the test ends.
    template <class Work>
    pid_t live_child(Work work) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            work();
            (void)::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        children_.push_back(child);
        return child;
    }
    // A process id that no process has any more.
    static pid_t gone_pid() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    std::string dir_;
    std::vector<pid_t> children_;
};

std::string temp_name(const std::string& entry, pid_t pid, long tid) {
    return "." + entry + "." + std::to_string(pid) + "." + std::to_string(tid) + ".tmp";
}

TEST_F(FileWriteTest, OnlyTemporariesOfGoneUnlockedWritersAreRemoved) {
    const pid_t gone = gone_pid();
    const pid_t live = live_child([] {});
    const std::string locked = temp_name("locked", gone, gone);
    // A writer whose process id this process cannot see (another pid namespace or host) still holds its lock.
    live_child([&] { ::flock(::open(path(locked).c_str(), O_WRONLY | O_CREAT, 0666), LOCK_EX); });
    const std::vector<std::string> kept = {
        locked,
        temp_name("live", live, live),         // a writer alive, or a process that took the id over
        temp_name("own", ::getpid(), 12345),   // this process's own
        ".entry.tmp",                          // no writer in the name
        temp_name("x", gone, gone).substr(1),  // no leading dot: a final name
        ".." + std::to_string(gone) + "." + std::to_string(gone) + ".tmp",  // no entry name
        ".entry.12a.7.tmp",
        "blocks_by_number-4D534748CB81AA99",
    };
    for (const std::string& name : kept)
        if (name != locked) touch(name);
    std::filesystem::create_directory(path(temp_name("folder", gone, gone)));
    touch(temp_name("a", gone, gone));
    touch(temp_name("b-4D534748CB81AA99", gone, 1));

    EXPECT_EQ(remove_stale_temporaries(dir_), 2u);
    std::vector<std::string> expected = kept;
    expected.push_back(temp_name("folder", gone, gone));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
}

TEST_F(FileWriteTest, AWriteSweepsItsFolder) {
    const pid_t gone = gone_pid();
    touch(temp_name("entry", gone, gone));
    touch(temp_name("other", gone, 7));
    ASSERT_TRUE(create_file_once(path("entry"), {"line\n", "body"}).ok());
    EXPECT_EQ(files(), std::vector<std::string>{"entry"});
    std::ifstream in(path("entry"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "line\nbody");
}

}  // namespace
}  // namespace ombrelix::util
