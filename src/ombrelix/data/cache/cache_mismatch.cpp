/*
 * Compares a stored and a fresh result by their serialized text and, when they differ, writes both
 * as JSON cache files under paths tagged with a random number. The number comes from a per-thread
 * xoshiro256++ generator seeded once from the operating system, so threads draw independently
 * without locking.
 */
#include "ombrelix/data/cache/cache_mismatch.hpp"

#include <array>
#include <random>

#include <sys/random.h>

#include "ombrelix/data/cache/cache_body.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/cache_status.hpp"
#include "ombrelix/util/path_text.hpp"
#include "ombrelix/util/xoshiro256pp.hpp"

namespace ombrelix::data {
namespace {

util::Xoshiro256PlusPlus seeded_generator() {
    std::array<std::uint8_t, 32> seed{};
    // A short or failed getrandom falls back to std::random_device, one draw per seed byte,
    // keeping only each draw's low eight bits.
    if (::getrandom(seed.data(), seed.size(), 0) != static_cast<ssize_t>(seed.size())) {
        std::random_device device;
        for (auto& byte : seed) byte = static_cast<std::uint8_t>(device());
    }
    return util::Xoshiro256PlusPlus::from_seed(seed);
}

}  // namespace

std::uint32_t draw_mismatch_number() {
    thread_local util::Xoshiro256PlusPlus generator = seeded_generator();
    return static_cast<std::uint32_t>(generator.next() >> 32);
}

std::pair<std::string, std::string> mismatch_paths(const std::string& path, std::uint32_t number) {
    const std::string tag = "mismatch_" + mismatch_number_text(number);
    // The two paths differ only in their last suffix, so both files of a mismatch share one
    // number.
    const std::string tagged = util::with_extension(path, util::path_extension(path).value_or("") + tag);
    const std::string tagged_extension = util::path_extension(tagged).value_or("");
    return {util::with_extension(tagged, tagged_extension + ".ref.json"),
            util::with_extension(tagged, tagged_extension + ".call.json")};
}

// Compact JSON, or MessagePack for a result that JSON cannot hold (a map key that is not text).
template <CacheResult T>
std::string comparable_text(const T& result) {
    // The MessagePack bytes are copied into a std::string so that both kinds of text compare with
    // the same operator.
    auto json = encode_json_compact(result);
    if (json.ok()) return std::move(json).value();
    const record::Bytes packed = encode_msgpack_body(result);
    return std::string(packed.begin(), packed.end());
}

template <CacheResult T>
std::string verification_text(const T& result) {
    if constexpr (std::is_same_v<T, TokenPairPoolsList>) {
        // The query stamps its rows with its own time: comparing it would make every verification differ.
        TokenPairPoolsList timeless = result;
        // Only a copy is cleared, so the caller's rows keep their times, and the mismatch files
        // still hold them.
        for (auto& row : timeless) row.evaluated_at = {};
        return comparable_text(timeless);
    } else {
        return comparable_text(result);
    }
}

template <CacheResult T>
void write_mismatch_files(std::string_view call, const std::string& path, std::uint32_t number, const T& reference,
                          const T& fresh) {
    // Both files go through write_json_file, so each is skipped silently if its path already
    // exists, and failures only log.
    const auto [reference_path, call_path] = mismatch_paths(path, number);
    write_json_file(call, reference_path, reference);
    write_json_file(call, call_path, fresh);
}

template <CacheResult T>
std::optional<std::uint32_t> check_cache_mismatch(std::string_view call, const std::string& path, const T& reference,
                                                  const T& fresh) {
    // Each side is serialized in full on every verification, even when they agree.
    if (verification_text(reference) == verification_text(fresh)) return std::nullopt;
    // The number is returned even if writing either file failed, since write_json_file reports
    // nothing back.
    const std::uint32_t number = draw_mismatch_number();
    write_mismatch_files(call, path, number, reference, fresh);
    return number;
}

#define OMBRELIX_DEFINE_CACHE_MISMATCH(T)                                                                         \
    template std::optional<std::uint32_t> check_cache_mismatch<T>(std::string_view, const std::string&, const T&, \
                                                                  const T&);                                      \
    template std::string verification_text<T>(const T&);                                                          \
    template void write_mismatch_files<T>(std::string_view, const std::string&, std::uint32_t, const T&, const T&);
OMBRELIX_FOR_EACH_CACHE_RESULT(OMBRELIX_DEFINE_CACHE_MISMATCH)
#undef OMBRELIX_DEFINE_CACHE_MISMATCH

}  // namespace ombrelix::data
