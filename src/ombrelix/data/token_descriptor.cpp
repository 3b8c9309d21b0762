/*
 * Parses a token descriptor from text, trying an address first and then a symbol, and writes it
 * back as text.
 */
#include "ombrelix/data/token_descriptor.hpp"

#include "ombrelix/data/address_parse_error.hpp"

namespace ombrelix::data {

Result<TokenDescriptor, Error> TokenDescriptor::parse(std::string_view text) {
    // The address is tried first, so text that parses as an address never becomes a symbol, even
    // when it would also be a valid symbol.
    if (auto address = parse_hex_address(text); address.ok()) return TokenDescriptor(*address);
    if (auto symbol = core::TokenSymbol::create(text); symbol.ok()) return TokenDescriptor(std::move(symbol).value());
    // The reasons behind both the address failure and the symbol failure are dropped; only this
    // fixed message is returned.
    return err(Error("invalid token descriptor: must be an Ethereum address or a valid token symbol"));
}

std::string TokenDescriptor::text() const {
    // An address is always written in lower-case hex, whatever case the parsed text used.
    if (const Address* held = address()) return held->lower_hex();
    return std::string(symbol()->text());
}

}  // namespace ombrelix::data
