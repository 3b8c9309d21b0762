/*
 * Describes the four pool-call argument records and reads one of them from a decoded arguments
 * value. Each describe() builds a static description that names the interface parameters and
 * attaches an argument form to each numeric field. read_call_arguments picks the record type from
 * PoolCallKind. read_variant then requires a map, reads it through that description and wraps the
 * filled call in UniswapV3PoolCall.
 */
#include "ombrelix/data/rows/uniswap_v3_pool_call.hpp"

#include "ombrelix/data/rows/pool_call_argument_form.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::data {

// Mint and Burn use the same fields and forms: a 128-bit amount and two 24-bit ticks. Only the
// record name differs.
const record::RecordDesc& describe(record::Tag<MintCall>) {
    static const auto desc = record::RecordBuilder<MintCall>("Mint")
                                 .field("recipient", &MintCall::recipient)
                                 .field("amount", &MintCall::amount, record::with<U128Argument>)
                                 .field("tickLower", &MintCall::tick_lower, record::with<I24Argument>)
                                 .field("tickUpper", &MintCall::tick_upper, record::with<I24Argument>)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<BurnCall>) {
    static const auto desc = record::RecordBuilder<BurnCall>("Burn")
                                 .field("recipient", &BurnCall::recipient)
                                 .field("amount", &BurnCall::amount, record::with<U128Argument>)
                                 .field("tickLower", &BurnCall::tick_lower, record::with<I24Argument>)
                                 .field("tickUpper", &BurnCall::tick_upper, record::with<I24Argument>)
                                 .build();
    return desc;
}

// sqrtPriceLimitX96 goes through U256Argument, so its value is taken at the full 256 bits.
const record::RecordDesc& describe(record::Tag<SwapCall>) {
    static const auto desc =
        record::RecordBuilder<SwapCall>("Swap")
            .field("recipient", &SwapCall::recipient)
            .field("amountSpecified", &SwapCall::amount_specified, record::with<I256Argument>)
            .field("zeroForOne", &SwapCall::zero_for_one, record::with<ZeroForOneArgument>)
            .field("sqrtPriceLimitX96", &SwapCall::sqrt_price_limit_x96, record::with<U256Argument>)
            .build();
    return desc;
}

// Both requested amounts go through SaturatingU128Argument, so a value of 2^128 or more is kept as
// 2^128 - 1.
const record::RecordDesc& describe(record::Tag<CollectCall>) {
    static const auto desc =
        record::RecordBuilder<CollectCall>("Collect")
            .field("recipient", &CollectCall::recipient)
            .field("amount0Requested", &CollectCall::amount0_requested, record::with<SaturatingU128Argument>)
            .field("amount1Requested", &CollectCall::amount1_requested, record::with<SaturatingU128Argument>)
            .field("tickLower", &CollectCall::tick_lower, record::with<I24Argument>)
            .field("tickUpper", &CollectCall::tick_upper, record::with<I24Argument>)
            .build();
    return desc;
}

namespace {

template <class Call>
Result<UniswapV3PoolCall, Error> read_variant(const record::Value& data, std::string_view variant) {
    // This expectation text appears in every failure, for example "struct variant
    // UniswapV3PoolCall::Swap".
    const std::string expecting = "struct variant UniswapV3PoolCall::" + std::string(variant);
    record::ValueReader r(data, record::ValueFlavor::json_value());
    // There is no positional form: the arguments are always an object.
    if (!data.is_map()) {
        // Only the head token is read, so that the error can name the type actually found instead
        // of a map.
        const record::Token head = r.next(record::Hint::Any).value();
        return err(Error(r.invalid_type(head, expecting).text()));
    }
    Call call;
    // This is the length expectation handed to read_record. Mint has 4 fields, which gives "struct
    // variant UniswapV3PoolCall::Mint with 4 elements", while Collect gives 5.
    const std::string expecting_len =
        expecting + " with " + std::to_string(describe(record::Tag<Call>{}).fields.size()) + " elements";
    auto read =
        record::read_record(r, describe(record::Tag<Call>{}), &call, record::RecordNames{expecting, expecting_len, {}});
    // Reader errors are flattened to their text, so the caller gets a plain Error.
    if (!read.ok()) return err(Error(read.error().text()));
    return UniswapV3PoolCall{std::move(call)};
}

}  // namespace

Result<UniswapV3PoolCall, Error> read_call_arguments(PoolCallKind kind, const record::Value& data) {
    switch (kind) {
        case PoolCallKind::Mint: return read_variant<MintCall>(data, "Mint");
        case PoolCallKind::Burn: return read_variant<BurnCall>(data, "Burn");
        case PoolCallKind::Swap: return read_variant<SwapCall>(data, "Swap");
        case PoolCallKind::Collect: return read_variant<CollectCall>(data, "Collect");
    }
    // Each of the four enumerators returns above. This line is reached only for a PoolCallKind
    // value outside them.
    panic("unknown pool call kind");
}

}  // namespace ombrelix::data
