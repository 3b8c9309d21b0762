#pragma once
// A loopback peer written in Python (tests/python/fakes/), started with the venv's Python and stopped by its
// process id. The peer prints its port as its first line; it dies with the test program.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ombrelix::test_support {

class PythonFake {
public:
    // Runs `python script args...`; `running()` tells whether it printed a port within 30 seconds.
    PythonFake(const std::string& python, const std::string& script, const std::vector<std::string>& args) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return;
        std::vector<std::string> argv_text{python, script};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipe_fds[1], STDOUT_FILENO);
            ::close(pipe_fds[0]);
            ::execv(python.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(pipe_fds[1]);
        std::string line;
        pollfd waiting{pipe_fds[0], POLLIN, 0};
        char c;
        while (::poll(&waiting, 1, 30'000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(pipe_fds[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~PythonFake() { stop(); }
    PythonFake(const PythonFake&) = delete;
    PythonFake& operator=(const PythonFake&) = delete;

    bool running() const { return port_ > 0 && pid_ > 0; }
    int port() const { return port_; }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ombrelix::test_support
