/*
 * Reads bounded integer map keys. When a key arrives as text, decimal_key is handed to the
 * bounded-integer reader to parse it.
 */
#include "ombrelix/uniswap_v3/pool/integer_key_form.hpp"

#include <charconv>
#include <optional>

#include "ombrelix/record/bounded_integer.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// JSON holds integer keys as their decimal text.
std::optional<__int128> decimal_key(const record::Token& t) {
    // The whole text must parse as a long long: "12a" yields no value, and so does a number beyond
    // the long long range.
    long long v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

}  // namespace

record::Status read_integer_key(record::Reader& r, __int128 min, __int128 max, std::string_view type, __int128& out) {
    return record::read_bounded_integer(r, {record::Hint::Int, min, max, type, false, &decimal_key}, out);
}

}  // namespace ombrelix::uniswap_v3
