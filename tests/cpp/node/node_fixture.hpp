#pragma once
// The node tests' fixture: the call-cache fixture (own folder, no DALVORIN_ variable, captured events) and
// one loopback node for the whole test program. Every test checks that the test key shows in no event.
#include <atomic>
#include <memory>
#include <sstream>
#include <string>

#include "cache/cache_fixture.hpp"
#include "node/fake_node.hpp"
#include "ombrelix/data/node/cache_store.hpp"

namespace ombrelix::data::node::test {

using data::test::CacheTest;
using data::test::read_file;
using data::test::write_file;
using test_support::LogCapture;

// Started on first use, stopped (and its folder removed) when the test program ends.
inline FakeNode& fake_node() {
    struct Home {
        std::string folder = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-node-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) std::abort();
            return pattern;
        }();
        FakeNode node{folder + "/requests.jsonl"};
        ~Home() { std::filesystem::remove_all(folder); }
    };
    static Home home;
    return home.node;
}

// A path no other test uses, for scenarios that count their requests.
inline std::string unique(const std::string& scenario) {
    static std::atomic<int> next{0};
    return scenario + "/" + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

inline void expect_no_key(const std::string& text) {
    EXPECT_EQ(text.find(kTestKey), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

class NodeTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        ASSERT_TRUE(fake_node().running()) << "the loopback node did not start";
    }
    void TearDown() override {
        for (const auto& line : LogCapture::instance().take()) expect_no_key(line.message);
        log_lines();  // checks them for the key
        CacheTest::TearDown();
    }
    // A store over this test's folder.
    std::shared_ptr<const CacheStore> store(CacheAction action, bool log = true) {
        return std::make_shared<const FileCacheStore>("t", dir_.string(),
                                                      log ? std::optional(path("calls.log")) : std::nullopt, action);
    }
    // The call log's lines, each checked for the key.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines = CacheTest::log_lines();
        for (const std::string& line : lines) expect_no_key(line);
        return lines;
    }
};

}  // namespace ombrelix::data::node::test
