#pragma once
// The loopback data service (tests/python/fakes/grpc_data_service.py) and the raw HTTP/2 peer
// (tests/python/fakes/h2_peer.py) of the gRPC tests: each started once per test program in a folder of its
// own, scripted per method by scenario files, with their request logs read back as JSON values.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "support/json_lines.hpp"
#include "support/python_fake.hpp"

namespace ombrelix::data::test {

class ScriptedPeer {
public:
    // `script` is a file of tests/python/fakes/; `extra` are further arguments.
    ScriptedPeer(const std::string& script, const std::vector<std::string>& extra = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-grpc-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/scenarios");
        std::vector<std::string> args{"--scenarios", folder_ + "/scenarios", "--record", record_path()};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<test_support::PythonFake>(OMBRELIX_TEST_PYTHON,
                                                              std::string(OMBRELIX_FAKES_DIR) + "/" + script, args);
    }
    ~ScriptedPeer() {
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool running() const { return process_->running(); }
    int port() const { return process_->port(); }
    std::string url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(port());
    }
    void stop() { process_->stop(); }

    // Scripts the answers of `method` (its name alone, "GetBlocksByNumber"): one answer object, or
    // {"calls": [...]}. The file is written aside and renamed into place.
    void script(const std::string& method, const std::string& json) const {
        const std::string path = folder_ + "/scenarios/" + method + ".json";
        {
            std::ofstream out(path + ".tmp");
            out << json;
        }
        std::filesystem::rename(path + ".tmp", path);
    }
    // Removes every scenario and empties the request log.
    void reset() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/scenarios"))
            std::filesystem::remove(entry.path());
        std::ofstream truncate(record_path(), std::ios::trunc);
    }

    // Every request received since the last reset, in order.
    std::vector<record::Value> requests() const { return test_support::read_json_lines(record_path()); }

private:
    std::string record_path() const { return folder_ + "/requests.jsonl"; }

    std::string folder_;
    std::unique_ptr<test_support::PythonFake> process_;
};

// The data service, started on first use and shared by the tests of the program.
inline ScriptedPeer& data_service() {
    static ScriptedPeer peer("grpc_data_service.py");
    return peer;
}

// The raw HTTP/2 peer, started on first use.
inline ScriptedPeer& h2_peer() {
    static ScriptedPeer peer("h2_peer.py");
    return peer;
}

// A value of a request log as compact JSON text.
inline std::string json_text(const record::Value* value) {
    return value ? record::to_json(*value).value() : std::string("absent");
}

// Tests against the data service: each starts with no scenario and an empty request log.
class DataServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data_service().running()) << "the loopback data service did not start";
        data_service().reset();
    }
    ScriptedPeer& service() { return data_service(); }
};

// Tests against the raw HTTP/2 peer.
class H2PeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h2_peer().running()) << "the raw HTTP/2 peer did not start";
        h2_peer().reset();
    }
    ScriptedPeer& peer() { return h2_peer(); }
};

}  // namespace ombrelix::data::test
