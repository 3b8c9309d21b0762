#pragma once
// An Ethereum address as users write it: "0x" and 40 hexadecimal digits, kept in the letter case given.
// Two addresses are equal (and hash alike) when their 20 bytes are, whatever their case.
#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

// The rejected text of EthAddress::create.
class EthAddrParseError {
public:
    explicit EthAddrParseError(SharedStr text) : text_(std::move(text)) {}
    const SharedStr& rejected() const noexcept { return text_; }
    // "The address <text> should be a valid crypto address (^0x[0-9a-fA-F]{40}$)".
    std::string text() const;
    // EthAddrParseError(SharedStr("...")).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;
    friend bool operator==(const EthAddrParseError&, const EthAddrParseError&) = default;

private:
    SharedStr text_;
};

class EthAddress {
public:
    static constexpr std::string_view kPattern = "^0x[0-9a-fA-F]{40}$";

    static Result<EthAddress, EthAddrParseError> create(std::string_view text);
    static bool is_valid(std::string_view text) noexcept;
    // Re-checks a built value inside an enclosing record: a failure is reported under `path` then [0].
    static void validate(const EthAddress& value, const ValidationPath& path, ValidationReport& report);

    // The text as supplied, letter case included.
    std::string_view text() const noexcept { return text_.view(); }
    const SharedStr& shared() const noexcept { return text_; }
    // The 20 decoded bytes.
    const EthAddr& to_address() const noexcept { return addr_; }
    // EthAddress(SharedStr("0x...")).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const EthAddress& a, const EthAddress& b) noexcept { return a.addr_ == b.addr_; }
    // By the bytes, as equality: the order of the lowercase texts.
    friend std::strong_ordering operator<=>(const EthAddress& a, const EthAddress& b) noexcept {
        return a.addr_ <=> b.addr_;
    }

private:
    EthAddress(SharedStr text, EthAddr addr) : text_(std::move(text)), addr_(addr) {}
    SharedStr text_;
    EthAddr addr_;  // decoded once, so comparing and hashing never re-read the text
};

// Stored form: the bare text; reading builds the value through `create`, whose error text is the read error.
Result<EthAddress, record::ReadError> record_read(record::Reader& r, record::Tag<EthAddress>);
void record_write(record::Writer& w, const EthAddress& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::EthAddress> {
    std::size_t operator()(const ombrelix::core::EthAddress& address) const noexcept {
        return std::hash<ombrelix::core::EthAddr>{}(address.to_address());
    }
};
