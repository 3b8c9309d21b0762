#pragma once
// Records declared for the record layer's tests, shaped like the rows and configuration records that use it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace rectest {

namespace record = ombrelix::record;

// A 20-byte address with the shared fixed-bytes form.
struct Address {
    std::array<std::uint8_t, 20> bytes{};
    friend bool operator==(const Address&, const Address&) = default;
};
record::Status record_read(record::Reader& r, Address& a);
void record_write(record::Writer& w, const Address& a);
Address address_of(std::uint8_t fill);

struct BlockRow {
    std::uint64_t number = 0;
    record::UtcDateTime timestamp;
    friend bool operator==(const BlockRow&, const BlockRow&) = default;
};
const record::RecordDesc& describe(record::Tag<BlockRow>);

struct TokenRow {
    Address address;
    std::optional<std::string> name;
    std::optional<std::string> symbol;
    std::uint8_t decimals = 0;
    bool verified = false;
    friend bool operator==(const TokenRow&, const TokenRow&) = default;
};
const record::RecordDesc& describe(record::Tag<TokenRow>);

struct AmountRow {
    unsigned __int128 lp_amount = 0;
    double rate = 0;
    std::int64_t tick = 0;
    friend bool operator==(const AmountRow&, const AmountRow&) = default;
};
const record::RecordDesc& describe(record::Tag<AmountRow>);

// A record that refuses unknown keys, with an optional and a defaulted field.
struct Endpoint {
    std::string url;
    std::optional<std::string> api_key;
    bool enable_compression = false;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};
const record::RecordDesc& describe(record::Tag<Endpoint>);

enum class Mode { Simulation, Backtest, Replay };
const record::EnumDesc& describe(record::Tag<Mode>);

}  // namespace rectest
