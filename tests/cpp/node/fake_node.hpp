#pragma once
// The loopback JSON-RPC node of the tests (tests/python/fakes/jsonrpc_node.py), started with the venv's
// Python and stopped by its process id. The first path segment of a URL picks the node's behaviour.
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"

namespace ombrelix::data::node::test {

// A key no text of ours may show.
inline constexpr const char* kTestKey = "k3y-ombrelix/7f3a+SECRET";

class FakeNode {
public:
    explicit FakeNode(std::string record_path) : record_path_(std::move(record_path)) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the node never outlives the test program
            ::dup2(pipe_fds[1], STDOUT_FILENO);
            ::close(pipe_fds[0]);
            ::execl(OMBRELIX_TEST_PYTHON, OMBRELIX_TEST_PYTHON, OMBRELIX_FAKE_NODE, "--record", record_path_.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe_fds[1]);
        std::string line;
        pollfd waiting{pipe_fds[0], POLLIN, 0};
        char c;
        while (::poll(&waiting, 1, 20'000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(pipe_fds[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~FakeNode() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    FakeNode(const FakeNode&) = delete;
    FakeNode& operator=(const FakeNode&) = delete;

    bool running() const { return port_ > 0; }
    std::string url(const std::string& scenario) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + scenario;
    }
    // Every request the node received, in order: {"path", "query", "headers", "body"}.
    std::vector<record::Value> requests() const {
        std::vector<record::Value> out;
        std::ifstream in(record_path_);
        for (std::string line; std::getline(in, line);) out.push_back(record::from_json<record::Value>(line).value());
        return out;
    }
    // The requests whose path is `path`.
    std::vector<record::Value> requests_to(const std::string& path) const {
        std::vector<record::Value> out;
        for (auto& r : requests())
            if (r.find("path")->text() == path) out.push_back(r);
        return out;
    }

private:
    std::string record_path_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ombrelix::data::node::test
