#pragma once
// The on-chain integers of pool-action records: unsigned 128-bit amounts, unsigned 160-bit square-root
// prices and the signed 256-bit swap amount. Written as decimal text ("-" before a negative value); read as
// "StringOrNumber": a 64-bit integer (unsigned, or signed for the signed type), or a text of digits, decimal
// or hexadecimal after one "0x", "_" skipped, with any number of leading "-" for the signed type.
#include <string>

#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::uniswap_v3 {

template <unsigned Bits>
struct SimUintConfig {
    num::Uint<Bits> value;

    // "SimUint128Config(1000)".
    std::string debug_text() const { return "SimUint" + std::to_string(Bits) + "Config(" + value.to_string() + ")"; }

    friend bool operator==(const SimUintConfig&, const SimUintConfig&) = default;
};
using SimUint128Config = SimUintConfig<128>;
using SimUint160Config = SimUintConfig<160>;

struct SimInt256Config {
    num::I256 value;

    // "SimInt256Config(-2500000)".
    std::string debug_text() const { return "SimInt256Config(" + value.to_string() + ")"; }

    friend bool operator==(const SimInt256Config&, const SimInt256Config&) = default;
};

// Defined for 128 and 160 bits.
template <unsigned Bits>
record::Status record_read(record::Reader& r, SimUintConfig<Bits>& out);
template <unsigned Bits>
void record_write(record::Writer& w, const SimUintConfig<Bits>& value);

record::Status record_read(record::Reader& r, SimInt256Config& out);
void record_write(record::Writer& w, const SimInt256Config& value);

}  // namespace ombrelix::uniswap_v3
