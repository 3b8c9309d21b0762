#pragma once
// The loopback JSON-RPC node of the tests (tests/python/fakes/jsonrpc_node.py), started with the venv's
// Python and stopped by its process id. The first path segment of a URL picks the node's behaviour.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "support/json_lines.hpp"
#include "support/python_fake.hpp"

namespace ombrelix::data::node::test {

// A key no text of ours may show.
inline constexpr const char* kTestKey = "k3y-ombrelix/7f3a+SECRET";

class FakeNode {
public:
    explicit FakeNode(std::string record_path)
        : record_path_(std::move(record_path)),
          process_(OMBRELIX_TEST_PYTHON, OMBRELIX_FAKE_NODE, {"--record", record_path_}) {}

    bool running() const { return process_.running(); }
    int port() const { return process_.port(); }
    std::string url(const std::string& scenario) const {
        return "http://127.0.0.1:" + std::to_string(process_.port()) + "/" + scenario;
    }
    // Every request the node received, in order: {"path", "query", "headers", "body"}.
    std::vector<record::Value> requests() const { return test_support::read_json_lines(record_path_); }
    // The requests whose path is `path`.
    std::vector<record::Value> requests_to(const std::string& path) const {
        std::vector<record::Value> out;
        for (auto& r : requests())
            if (r.find("path")->text() == path) out.push_back(r);
        return out;
    }

private:
    std::string record_path_;
    test_support::PythonFake process_;
};

}  // namespace ombrelix::data::node::test
