#pragma once
// The one operation around every cached data query: it names the call, answers from the cache file or
// fetches (and writes the file), verifies on request, and logs the call. By the settings' action, when a
// cache folder is set:
//   Cache    read; a failed read is a silent miss: fetch, then write the fetched value    status Read / Write
//   Write    fetch, then write (an existing file stays: delete it to refresh)              status Write
//   Read     read; its value or its error is the result, nothing is fetched                status Read
//   TryRead  read; on a miss fetch, write nothing                                          status Read / None
//   Verify   read (its error is the result); fetch; compare, writing mismatch files       status Read / Mismatch
//            on a difference; the fresh value is the result (a failed fetch: None)
// With no cache folder every action only fetches (status None, not shown in the log). Errors pass through
// unchanged: the fetch's, or the reader's under Read and Verify.
// A call whose `stop` token was set by the time its fetch returns is abandoned: it writes no cache or mismatch
// file and no CALL line (a WILL CALL line may be written already), and returns what the fetch returned.
//
//     auto blocks = cache_result<BlockInfoList>(settings, "blocks_by_number",
//                                               "blockchain = Ethereum, begin = 100, end = Some(200)",
//                                               [&] { return blocks_by_number_uncached(...); });
#include <concepts>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_file_reader.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/cache_mismatch.hpp"
#include "ombrelix/data/cache/cache_settings.hpp"
#include "ombrelix/data/cache/cache_status.hpp"
#include "ombrelix/data/cache/call_log.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"

namespace ombrelix::data {

// `fetch` is the uncached query: called at most once, not at all when the cache answers.
template <CacheResult T, class Fetch>
    requires std::same_as<std::invoke_result_t<Fetch&>, Result<T, Error>>
Result<T, Error> cache_result(const CacheSettings& settings, std::string_view call_name, std::string_view arguments,
                              Fetch&& fetch, std::stop_token stop = {}) {
    const PreparedCall prepared = prepare_call(settings, call_name, arguments);
    const CallStart start = CallStart::now();
    const auto will_call = [&] {
        if (settings.precall) log_will_call(settings, start, prepared.call);
    };
    const auto fetch_now = [&]() -> Result<T, Error> {
        will_call();
        return fetch();
    };

    std::optional<Result<T, Error>> result;
    CacheStatus status;
    if (!prepared.cache_path) {
        result.emplace(fetch_now());
    } else {
        const std::string& path = *prepared.cache_path;
        const auto write_if_fetched = [&] {
            if (result->ok() && !stop.stop_requested())
                write_cache_entry(prepared.call, path, 0, result->value(), settings.format);
        };
        switch (settings.action) {
            case CacheAction::Cache:
                result.emplace(read_cache_entry<T>(prepared.call, path));
                status = CacheStatus::read();
                if (!result->ok()) {
                    result.emplace(fetch_now());
                    write_if_fetched();
                    status = CacheStatus::write();
                }
                break;
            case CacheAction::Write:
                result.emplace(fetch_now());
                write_if_fetched();
                status = CacheStatus::write();
                break;
            case CacheAction::Read:
                result.emplace(read_cache_entry<T>(prepared.call, path));
                status = CacheStatus::read();
                break;
            case CacheAction::TryRead:
                result.emplace(read_cache_entry<T>(prepared.call, path));
                status = CacheStatus::read();
                if (!result->ok()) {
                    result.emplace(fetch_now());
                    status = CacheStatus::none();
                }
                break;
            case CacheAction::Verify: {
                status = CacheStatus::read();
                auto reference = read_cache_entry<T>(prepared.call, path);
                if (!reference.ok()) {
                    result.emplace(std::move(reference));
                    break;
                }
                result.emplace(fetch_now());
                if (!result->ok()) {
                    status = CacheStatus::none();
                    break;
                }
                if (stop.stop_requested()) break;
                if (auto number = check_cache_mismatch(prepared.call, path, reference.value(), result->value()))
                    status = CacheStatus::mismatch_of(*number);
                break;
            }
        }
    }

    if (stop.stop_requested()) return std::move(*result);
    std::optional<std::string> error_text;
    if (!result->ok()) error_text = result->error().message();
    log_call_result(settings, start, status, prepared.call, prepared.cache_path, error_text);
    return std::move(*result);
}

}  // namespace ombrelix::data
