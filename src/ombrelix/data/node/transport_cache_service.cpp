/*
 * Runs a single node request through the cache store, following the store's action. It computes
 * the request's key and reads its file before deciding anything. The file then feeds the answer
 * directly, or is compared with the node's answer, or is rewritten from it. A CachedRequest
 * carries the method, parameters, store, key and start time through these steps. Its report
 * methods write the one RPC-log line each request gets.
 */
#include "ombrelix/data/node/transport_cache_service.hpp"

#include <chrono>

#include <fmt/format.h>

#include "ombrelix/data/cache/cache_mismatch.hpp"
#include "ombrelix/data/cache/cache_status.hpp"
#include "ombrelix/data/node/cache_data.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/util/file_write.hpp"
#include "ombrelix/util/log.hpp"
#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::data::node {
namespace {

using Clock = std::chrono::steady_clock;
// The log target used for the warning about an unusable cache file.
constexpr std::string_view kTarget = "cache_common::transport_cache_service";

// One request on its way through the cache.
struct CachedRequest {
    std::string method;
    record::Value params;
    std::shared_ptr<const CacheStore> store;
    std::string key;
    std::optional<std::string> path_text;  // the cache file, as the log shows it
    Clock::time_point start;

    // Counts from `start`, which is set after the action is read and before the file read. It
    // therefore covers the cache read and any node call.
    std::uint64_t elapsed_ms() const {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }
    void report_success(std::optional<CacheStatus> status) const {
        CallOutcome::Success success{elapsed_ms(), std::nullopt};
        // The cache file appears in the log only when both a status and a display path exist.
        if (status && path_text) success.cached = CallOutcome::CachedFile{*status, *path_text};
        store->log_rpc(method, params, CallOutcome{success});
    }
    void report_failure(std::string text, bool with_path) const {
        store->log_rpc(
            method, params,
            CallOutcome{CallOutcome::Failure{std::move(text), elapsed_ms(), with_path ? path_text : std::nullopt}});
    }
    // Logs the failure with the file path. It returns a Refused error whose text adds the key,
    // e.g. "Missing cache data in Read mode (key: rpc/<method>/<hash>)".
    TransportError fail(std::string_view message) const {
        report_failure(std::string(message), true);
        return TransportError::make(TransportError::Kind::Refused, fmt::format("{} (key: {})", message, key));
    }
};

// The file text as the store records it.
std::string cache_file_text(const CachedRequest& r, const CacheData& data) {
    // The method and compact parameters on the first line, then the separator line, then the data
    // JSON and a final newline.
    return r.method + "(" + compact_json(r.params) + ")\n__DATA(JSON)__\n" + cache_data_json(data) + "\n";
}

void record_answer(const CachedRequest& r, const ResponsePacket& packet) {
    auto data = response_to_cache_data(packet);
    // An answer that cannot become cache data writes no file and is logged as a failure without a
    // path. cached_call still returns it to the caller.
    if (!data) return r.report_failure(data.error().text, false);
    // A failed write is the store's own business: the answer counts as recorded.
    (void)r.store->write(r.key, cache_file_text(r, *data));
    r.report_success(CacheStatus::write());
}

void verify_answer(const CachedRequest& r, const std::optional<std::string>& recorded_text,
                   const ResponsePacket& packet) {
    const auto data = response_to_cache_data(packet);
    // Only a batch conversion failure aborts the check. Any other error answer is compared as a
    // null value.
    if (!data && data.error().batch) return r.report_failure(data.error().text, false);
    record::Value fresh;  // null for an error answer
    if (data)
        if (auto value = cache_data_value(*data)) fresh = std::move(*value);
    std::optional<record::Value> recorded;
    if (recorded_text)
        if (const auto file = split_cache_file(*recorded_text))
            if (auto value = parse_json(file->body)) recorded = std::move(value).value();
    // A recorded body that cannot be read never passes: it differs from every answer.
    if (recorded && json_values_equal(*recorded, fresh)) return;
    const std::uint32_t number = draw_mismatch_number();
    // Mismatch files are written only when the store has a cache directory. An unreadable
    // recording is written to the ref file as null.
    if (const auto& dir = r.store->cache_dir()) {
        const auto [ref_path, call_path] = transport_mismatch_paths(*dir, r.key, number);
        (void)util::replace_file(ref_path, {pretty_json(recorded.value_or(record::Value()))});
        (void)util::replace_file(call_path, {pretty_json(fresh)});
    }
    // A mismatch is logged as a success carrying the mismatch number, and the node's answer is
    // still passed on.
    r.report_success(CacheStatus::mismatch_of(number));
}

}  // namespace

std::string cache_key(std::string_view method, const record::Value& params) {
    util::SipHasher13 hasher;
    hasher.write(canonical_json(params));
    // The 0xFF byte is hashed after the canonical JSON. The 64-bit result is formatted as unpadded
    // lower-case hex, giving "rpc/eth_call/<hex>".
    hasher.write_byte(0xFF);
    return fmt::format("rpc/{}/{:x}", method, hasher.finish());
}

std::pair<std::string, std::string> transport_mismatch_paths(const std::string& cache_dir, std::string_view key,
                                                             std::uint32_t number) {
    std::string base = cache_dir;
    // A "/" is added only when missing. An empty directory leaves the paths relative to the key,
    // e.g. "rpc/m/ab.mismatch_<n>.ref.json".
    if (!base.empty() && base.back() != '/') base += '/';
    base += key;
    base += ".mismatch_" + mismatch_number_text(number);
    return {base + ".ref.json", base + ".call.json"};
}

Result<ResponsePacket, TransportError> cached_call(std::string method, record::Value params,
                                                   std::shared_ptr<const CacheStore> store,
                                                   const RequestPacket& request, Transport& inner,
                                                   std::stop_token stop) {
    // The key is computed before the display path, because the path is derived from it.
    CachedRequest r{std::move(method), std::move(params), std::move(store), {}, {}, {}};
    r.key = cache_key(r.method, r.params);
    r.path_text = cache_file_display_path(r.key, r.store->cache_dir());
    const CacheAction action = r.store->action();
    r.start = Clock::now();
    const std::optional<std::string> text = r.store->read(r.key);
    // A file is split only when text was read. A response is built only when the split body
    // converts, so `cached` implies `file`, which implies `text`.
    const std::optional<TransportCacheFile> file = text ? split_cache_file(*text) : std::nullopt;
    std::optional<RpcResponse> cached;
    if (file)
        if (auto response = cache_data_to_response(file->body)) cached = std::move(response).value();

    const auto answer_from_cache = [&]() -> Result<ResponsePacket, TransportError> {
        r.report_success(CacheStatus::read());
        return ResponsePacket(std::move(*cached));
    };
    // Each branch follows the action table in the header. A return here ends the request without
    // contacting the node.
    switch (action) {
        case CacheAction::Read:
            if (!text) return err(r.fail("Missing cache data in Read mode"));
            if (!cached) return err(r.fail("Invalid cache data in Read mode"));
            return answer_from_cache();
        case CacheAction::Verify:
            if (!text) return err(r.fail("Missing cache data in Verify mode"));
            // Verify needs a readable header but not a usable body. An unreadable body still
            // reaches the comparison and is reported as a mismatch.
            if (!file) return err(r.fail("Invalid cache data in Verify mode"));
            break;
        case CacheAction::Cache:
        case CacheAction::TryRead:
            if (cached) return answer_from_cache();
            if (text) OMBRELIX_WARN(kTarget, "Invalid cache data for {}, skipping caching", r.key);
            break;
        case CacheAction::Write: break;
    }

    auto answer = inner.call(request, stop);
    if (!answer) {
        // Abandoned before the node answered: nothing is written and nothing is logged.
        if (answer.error().kind != TransportError::Kind::Cancelled) r.report_failure(answer.error().text, false);
        return answer;
    }
    // Verify never rewrites the cache file; only Cache and Write record.
    if (action == CacheAction::Verify) verify_answer(r, text, *answer);
    if (action == CacheAction::Cache || action == CacheAction::Write) record_answer(r, *answer);
    return answer;
}

}  // namespace ombrelix::data::node
