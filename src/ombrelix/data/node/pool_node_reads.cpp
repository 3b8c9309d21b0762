/*
 * Runs the two pool reads over a NodeClient. Slot0 is read with eth_call and then decoded by the
 * slot0 decoder. The block time is read with eth_getBlockByNumber, followed by a small scan of the
 * header's raw JSON. The timestamp's raw text is parsed as a hex quantity and then checked to fit
 * int64 and the calendar range, each check with its own error.
 */
#include "ombrelix/data/node/pool_node_reads.hpp"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/data/node/raw_json.hpp"

namespace ombrelix::data::node {
namespace {

// A JSON-RPC quantity of at most 64 bits ("0x" and hexadecimal digits, in quotes).
std::optional<std::uint64_t> quantity_of(std::string_view raw) {
    // Five characters is the shortest form: quotes, "0x" and one digit, so "\"0x\"" is refused.
    // substr(1) skips the opening quote.
    if (raw.size() < 5 || raw.front() != '"' || raw.back() != '"' || !raw.substr(1).starts_with("0x"))
        return std::nullopt;
    // This takes the digits between "0x and the closing quote: "\"0x5f5e100\"" gives 5f5e100,
    // which is 100000000.
    const std::string_view digits = raw.substr(3, raw.size() - 4);
    // Sixteen hex digits fill 64 bits, so no shift below drops a digit; leading zeros count toward
    // the limit.
    if (digits.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = ascii::hex_value(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::optional<std::uint64_t> header_timestamp(std::string_view header) {
    // Only an object is scanned; any other raw text has no timestamp.
    if (!header.starts_with('{')) return std::nullopt;
    for (const auto& [key, value] : raw_members(header))
        if (key == "timestamp") return quantity_of(value);
    return std::nullopt;
}

// The time `seconds` after 1970-01-01T00:00:00Z, when it has a calendar date.
std::optional<record::UtcDateTime> time_of_header(std::uint64_t seconds) {
    // Seconds above INT64_MAX cannot become the signed seconds of a UtcDateTime.
    if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    const record::UtcDateTime time{static_cast<std::int64_t>(seconds), 0};
    if (!record::within_calendar(time)) return std::nullopt;
    return time;
}

}  // namespace

Result<Slot0Return, Error> fetch_slot0(NodeClient& node, const core::EthAddr& pool, std::uint64_t block,
                                       std::stop_token stop) {
    // A node or transport error returns here; otherwise the decoder judges the returned bytes.
    const auto answer = OMBRELIX_TRY(node.rpc().eth_call(encode_slot0_call({pool, {}}), block, std::move(stop)));
    return decode_slot0_return(answer);
}

Result<record::UtcDateTime, Error> fetch_block_timestamp(NodeClient& node, std::uint64_t block, std::stop_token stop) {
    const auto header = OMBRELIX_TRY(node.rpc().eth_get_block_by_number(block, std::move(stop)));
    // The node answered null, so it has no such block.
    if (!header) return err(Error("Block not found"));
    const std::optional<std::uint64_t> seconds = header_timestamp(*header);
    if (!seconds) return err(Error("Block " + std::to_string(block) + " has no valid timestamp"));
    const std::optional<record::UtcDateTime> time = time_of_header(*seconds);
    if (!time) {
        return err(Error("Block " + std::to_string(block) +
                         " has a timestamp with no calendar date: " + std::to_string(*seconds)));
    }
    return *time;
}

}  // namespace ombrelix::data::node
