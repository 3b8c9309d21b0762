/*
 * Turns the text arguments of the spot-value methods into a pool address and a block number. Each
 * fails with a message that names what could not be read.
 */
#include "ombrelix/data/py_query/provider_arguments.hpp"

#include <string>

#include "ombrelix/base/integer_text.hpp"
#include "ombrelix/data/address_parse_error.hpp"

namespace ombrelix::data {

Result<core::EthAddr, Error> parse_asset_address(std::string_view text) {
    auto address = parse_hex_address(text);
    // The rejected text is echoed before the parser's reason, so the input "0x12" gives "Invalid
    // asset address 0x12: " followed by that reason.
    if (!address) return err(Error("Invalid asset address " + std::string(text) + ": " + address.error().text()));
    return *address;
}

Result<std::uint64_t, Error> parse_block_number_text(std::string_view text) {
    auto number = parse_integer_text<std::uint64_t>(text);
    // The integer reader's error is turned into text after a fixed prefix; unlike the address, the
    // input itself is not echoed.
    if (!number) return err(Error("Invalid block number: " + std::string(number.error())));
    return *number;
}

}  // namespace ombrelix::data
