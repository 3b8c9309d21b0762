#pragma once
// A token as the data queries take it: by its 20-byte address or by its symbol. Python callers name it by
// text: "0x" (lower-case x) and exactly 40 hexadecimal digits of either case is an address; any other valid
// token symbol ("0X..." and "0x" with 39 digits included) is a symbol.
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/token_symbol.hpp"

namespace ombrelix::data {

class TokenDescriptor {
public:
    using Address = core::EthAddr;
    using Symbol = core::TokenSymbol;

    TokenDescriptor(Address address) : value_(address) {}
    TokenDescriptor(Symbol symbol) : value_(std::move(symbol)) {}

    // Fails with "invalid token descriptor: must be an Ethereum address or a valid token symbol".
    static Result<TokenDescriptor, Error> parse(std::string_view text);

    const Address* address() const noexcept { return std::get_if<Address>(&value_); }
    const Symbol* symbol() const noexcept { return std::get_if<Symbol>(&value_); }

    // The form in call texts (and so in cache-file names): "0x" and 40 lower-case digits, or the symbol as held.
    std::string text() const;

    friend bool operator==(const TokenDescriptor&, const TokenDescriptor&) = default;

private:
    std::variant<Address, Symbol> value_;
};

}  // namespace ombrelix::data
