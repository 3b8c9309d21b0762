/*
 * Defines the description functions and the Address hooks declared in test_records.hpp. Each
 * describe builds its description once in a function-local static and returns that one object by
 * reference. The builders' strings are what the formats see, so wire names like `api-key` and type
 * names like `EndpointDescriptor` differ from the C++ names.
 */
#include "test_records.hpp"

namespace rectest {

// Address goes through the shared fixed-bytes helpers over its 20 bytes in both directions.
record::Status record_read(record::Reader& r, Address& a) { return record::read_fixed_bytes(r, a.bytes); }
void record_write(record::Writer& w, const Address& a) { record::write_fixed_bytes(w, a.bytes); }

Address address_of(std::uint8_t fill) {
    Address a;
    // Byte i is fill + i, wrapping modulo 256: fill 250 gives 250 to 255, then 0 to 13.
    for (std::size_t i = 0; i < a.bytes.size(); ++i) a.bytes[i] = static_cast<std::uint8_t>(fill + i);
    return a;
}

const record::RecordDesc& describe(record::Tag<BlockRow>) {
    static const auto desc = record::RecordBuilder<BlockRow>("BlockInfo")
                                 .field("number", &BlockRow::number)
                                 .field("timestamp", &BlockRow::timestamp)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<TokenRow>) {
    static const auto desc = record::RecordBuilder<TokenRow>("TokenInfo")
                                 .field("address", &TokenRow::address)
                                 .field("name", &TokenRow::name)
                                 .field("symbol", &TokenRow::symbol)
                                 .field("decimals", &TokenRow::decimals)
                                 .field("verified", &TokenRow::verified)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<AmountRow>) {
    static const auto desc = record::RecordBuilder<AmountRow>("AmountRow")
                                 .field("lp_amount", &AmountRow::lp_amount, record::with<record::HexU128>)
                                 .field("rate", &AmountRow::rate)
                                 .field("tick", &AmountRow::tick)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Endpoint>) {
    static const auto desc = record::RecordBuilder<Endpoint>("EndpointDescriptor")
                                 .field("url", &Endpoint::url)
                                 .field("api-key", &Endpoint::api_key)
                                 .field("enable-compression", &Endpoint::enable_compression, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<Mode>) {
    static const auto desc = record::EnumBuilder<Mode>("Mode")
                                 .unit("Simulation", Mode::Simulation)
                                 .unit("Backtest", Mode::Backtest)
                                 .unit("Replay", Mode::Replay)
                                 .build();
    return desc;
}

}  // namespace rectest
