#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "node/node_fixture.hpp"
#include "ombrelix/data/node/cache_data.hpp"
#include "ombrelix/data/node/canonical_json.hpp"

namespace ombrelix::data::node::test {
namespace {

class TransportStoreTest : public NodeTest {};

const FileCacheStore& file_store(const std::shared_ptr<const CacheStore>& s) {
    return dynamic_cast<const FileCacheStore&>(*s);
}

record::Value json(std::string_view text) { return parse_json(text).value(); }

TEST_F(TransportStoreTest, SettingsFromTheEnvironment) {
    auto s = transport_cache_store_from_env();
    EXPECT_EQ(s->cache_dir(), std::nullopt);
    EXPECT_EQ(s->action(), CacheAction::Cache);
    EXPECT_EQ(file_store(s).log_file(), std::nullopt);
    EXPECT_EQ(file_store(s).correlation_id(), std::to_string(::getpid()));
    EXPECT_EQ(s->read("rpc/x/1"), std::nullopt);
    EXPECT_TRUE(s->write("rpc/x/1", "text").ok());
    EXPECT_TRUE(events().empty());

    env_.set("DALVORIN_CACHE_DIR", "");
    env_.set("DALVORIN_CORRELATION_ID", "");
    for (const std::string& value : {std::string("cache"), std::string(" Read")}) {
        env_.set("DALVORIN_CACHE_ACTION", value);
        s = transport_cache_store_from_env();
        EXPECT_EQ(s->cache_dir(), std::nullopt);
        EXPECT_EQ(file_store(s).correlation_id(), std::to_string(::getpid()));
        EXPECT_EQ(messages(log::Level::Warn),
                  std::vector<std::string>{"Invalid DALVORIN cache action '" + value +
                                           "': Matching variant not found; fallback to default Cache"});  // B
    }
    env_.set("DALVORIN_CACHE_ACTION", "\xff");
    env_.set("DALVORIN_LOG", "\xfe");
    env_.set("DALVORIN_CORRELATION_ID", "run 8");
    s = transport_cache_store_from_env();
    EXPECT_EQ(file_store(s).correlation_id(), "run 8");
    const auto lines = events();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].target, "cache_common::cache_store");
    EXPECT_EQ(
        lines[0].message,  // A
        R"(DALVORIN cache action error: environment variable was not valid unicode: "\xFF"; fallback to default Cache)");
    EXPECT_EQ(lines[1].message,  // C
              R"(DALVORIN log filename error: environment variable was not valid unicode: "\xFE"; fallback to no log)");
}

TEST_F(TransportStoreTest, WritesReplaceWholeFilesAndReadOnlyActionsWriteNothing) {
    const auto writing = store(CacheAction::Write);
    ASSERT_TRUE(writing->write("rpc/eth_call/abc", "first").ok());
    EXPECT_EQ(read_file(path("rpc/eth_call/abc.json")), "first");
    ASSERT_TRUE(writing->write("rpc/eth_call/abc", "2").ok());
    EXPECT_EQ(writing->read("rpc/eth_call/abc"), "2");
    for (CacheAction action : {CacheAction::Read, CacheAction::TryRead, CacheAction::Verify}) {
        EXPECT_TRUE(store(action)->write("rpc/eth_call/abc", "other").ok());
        EXPECT_EQ(store(action)->read("rpc/eth_call/abc"), "2");
    }
    EXPECT_TRUE(writing->write("a/b.c", "x").ok());
    EXPECT_EQ(read_file(path("a/b.json")), "x");
    write_file(path("rpc/eth_call/bad.json"), "\xff");
    EXPECT_EQ(writing->read("rpc/eth_call/bad"), std::nullopt);

    write_file(path("blocked"), "a file where a folder should be");
    auto failed = writing->write("blocked/x/y", "z");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "creating cache dir: " + path("blocked/x"));
    EXPECT_EQ(cache_file_display_path("rpc/m/h", std::nullopt), std::nullopt);
    EXPECT_EQ(cache_file_display_path("rpc/m/h", dir_.string()), path("rpc/m/h.json"));
}

TEST_F(TransportStoreTest, LogsOneLinePerRequest) {
    const auto s = store(CacheAction::Cache);
    s->log_rpc("eth_blockNumber", record::Value(),
               CallOutcome{CallOutcome::Success{3, CallOutcome::CachedFile{CacheStatus::read(), "/c/x.json"}}});
    s->log_rpc("eth_call", json(R"([{"to":"0x1","data":"0x2"},"0x10"])"),
               CallOutcome{CallOutcome::Failure{"e", 4, std::nullopt}});
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("[t] 20")) << lines[0];
    EXPECT_EQ(lines[0].substr(4 + 24), ": RPC eth_blockNumber(null) -> Success in 3_ms [Read /c/x.json]");
    EXPECT_EQ(lines[1].substr(4 + 24), R"(: RPC eth_call([{"data":"0x2","to":"0x1"},"0x10"]) -> Failure(e) in 4_ms)");
    // A log in a missing folder loses the line without a word.
    FileCacheStore("t", std::nullopt, path("missing/calls.log"), CacheAction::Cache)
        .log_rpc("m", record::Value(), CallOutcome{CallOutcome::Log{1}});
    EXPECT_TRUE(events().empty());
}

TEST(TransportCacheFile, Splits) {
    const auto parts = split_cache_file("m(null)\n__DATA(JSON)__\n");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->first_line, "m(null)");
    EXPECT_EQ(parts->body, "");
    for (std::string_view bad : {"m(null)\n__DATA(JSON)__", "m(null)\n", "m(null)\r\n__DATA(JSON)__\r\n{}",
                                 "m(null)\n__DATA(JSON)__ \n{}", "\xff\n__DATA(JSON)__\n{}"})
        EXPECT_FALSE(split_cache_file(bad).has_value()) << bad;
}

TEST(CanonicalJson, SortsObjectMembersAtEveryDepth) {
    EXPECT_EQ(canonical_json(json(R"({"b":1,"a":2})")), R"({"a":2,"b":1})");
    EXPECT_EQ(canonical_json(json(R"({"ab":1,"a":2})")), R"({"a":2,"ab":1})");
    EXPECT_EQ(canonical_json(json(R"([{"z":[{"y":1,"x":2}],"c":null},3])")), R"([{"c":null,"z":[{"x":2,"y":1}]},3])");
    EXPECT_EQ(canonical_json(json(R"([1.50,1,1.0,1e16,1.5e-7,-0,"\u0061\/\t\u0001é"])")),
              "[1.5,1,1.0,1e16,1.5e-7,-0.0,\"a/\\t\\u0001é\"]");
    EXPECT_EQ(compact_json(json(R"({"b":1, "a":[true]})")), R"({"b":1,"a":[true]})");
}

// Members compare in the order canonical_json writes them: by key, the repeats of a key in their own order.
TEST(CanonicalJson, ComparesValuesAsJson) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // clang-format off
    const Case cases[] = {
        {R"({"a":1,"a":2})",              R"({"a":1,"a":2})",              true},
        {R"([{"x":{"k":[1],"k":null}}])", R"([{"x":{"k":[1],"k":null}}])", true},
        {R"({"b":1,"a":{"d":2,"c":3}})",  R"({"a":{"c":3,"d":2},"b":1})",  true},
        {R"({"a":1,"b":2,"a":3})",        R"({"b":2,"a":1,"a":3})",        true},
        {R"({"a":1,"a":2})",              R"({"a":2,"a":1})",              false},
        {R"({"a":1,"a":1})",              R"({"a":1,"b":1})",              false},
        {R"({"a":1})",                    R"({"a":1,"a":1})",              false},
        {R"({"a":1})",                    R"({"a":1.0})",                  false},
        {R"({"a":1,"b":2})",              R"({"a":1,"c":2})",              false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(json_values_equal(json(c.a), json(c.b)), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(json_values_equal(json(c.b), json(c.a)), c.equal) << c.b << " vs " << c.a;
        EXPECT_TRUE(json_values_equal(json(c.a), json(c.a))) << c.a;
    }
}

TEST(CacheDataRecord, ConvertsResponsesBothWays) {
    RpcResponse twelve{record::Value::u64(1), std::string("12")};
    const CacheData data = response_to_cache_data(ResponsePacket(twelve)).value();
    EXPECT_EQ(cache_data_json(data), R"({"id":1,"payload":12})");

    RpcResponse text{record::Value::u64(7), std::string(R"("0xab")")};
    const std::string body = cache_data_json(response_to_cache_data(ResponsePacket(text)).value());
    EXPECT_EQ(body, R"({"id":7,"payload":"0xab"})");
    const RpcResponse back = cache_data_to_response(body + " \r\n").value();
    EXPECT_EQ(back.id, record::Value::u64(7));
    EXPECT_EQ(back.result(), R"("0xab")");
    EXPECT_EQ(cache_data_to_response(R"({"payload":null,"extra":1,"id":"x"})").value().result(), "null");
    EXPECT_EQ(cache_data_to_response(R"([null,{"a": [1, 2]}])").value().result(), R"({"a": [1, 2]})");

    RpcResponse failed{record::Value::u64(1), RpcErrorPayload{3, "execution reverted", std::string(R"("0x08c3")")}};
    EXPECT_EQ(response_to_cache_data(ResponsePacket(failed)).error().text,
              R"(error code 3: execution reverted, data: "0x08c3")");
    EXPECT_EQ(RpcErrorPayload({-32001, "block not found", std::nullopt}).text(), "error code -32001: block not found");
    EXPECT_EQ(response_to_cache_data(ResponsePacket(std::vector<RpcResponse>{twelve})).error().text,
              "Batch requests are not supported yet");

    for (std::string_view id : {"-1", "1.5", "true"}) {
        const std::string error =
            cache_data_to_response(std::string(R"({"id":)") + std::string(id) + R"(,"payload":1})").error();
        EXPECT_TRUE(error.ends_with(", expected a string, a number, or null")) << error;
    }
    EXPECT_EQ(cache_data_to_response(R"({"id":1})").error(), "missing field `payload`");
    EXPECT_EQ(cache_data_to_response(R"({"id":1,"id":2,"payload":1})").error(), "duplicate field `id`");
    EXPECT_EQ(cache_data_to_response(R"([1])").error(), "invalid length 1, expected struct CacheData with 2 elements");
    EXPECT_TRUE(cache_data_to_response(R"({"id":1,"payload":1} x)").error().starts_with("trailing characters"));
}

TEST_F(TransportStoreTest, AKilledWriterLeavesTheOldFileOrTheNewOne) {
    const auto s = store(CacheAction::Write, false);
    const std::string old_text = "m(null)\n__DATA(JSON)__\n" + std::string(3'000'000, 'o') + "\n";
    const std::string new_text = "m(null)\n__DATA(JSON)__\n" + std::string(5'000'000, 'n') + "\n";
    ASSERT_TRUE(s->write("rpc/m/h", old_text).ok());
    std::mt19937 random(7);
    int replaced = 0;
    for (int round = 0; round < 40; ++round) {
        // The child tells when its first write is whole, so that however slow the machine each round replaces
        // the file at least once before the kill lands at a random point of a later write.
        int first_written[2];
        ASSERT_EQ(::pipe(first_written), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)s->write("rpc/m/h", round % 2 ? new_text : old_text);
            (void)!::write(first_written[1], "w", 1);
            for (;;) (void)s->write("rpc/m/h", round % 2 ? new_text : old_text);
        }
        char signal_byte = 0;
        ASSERT_EQ(::read(first_written[0], &signal_byte, 1), 1);
        ::close(first_written[0]);
        ::close(first_written[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = read_file(path("rpc/m/h.json"));
        EXPECT_TRUE(now == old_text || now == new_text) << now.size();
        replaced += now == new_text;
        for (const auto& entry : std::filesystem::directory_iterator(path("rpc/m")))
            if (entry.path().filename().string().starts_with(".")) std::filesystem::remove(entry.path());
    }
    EXPECT_GT(replaced, 0);
}

}  // namespace
}  // namespace ombrelix::data::node::test
