#pragma once
// A recorded pool call read back from its row: the arguments of mint, burn, swap or collect, as the replay
// of historical calls needs them.
#include <cstdint>
#include <optional>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/abi/pool_call_decoder.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data {

// Ticks hold 24-bit values. A burn has no recipient argument: its recipient is always none.
struct MintCall {
    std::optional<core::EthAddr> recipient;
    num::U128 amount;
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    friend bool operator==(const MintCall&, const MintCall&) = default;
};
struct BurnCall {
    std::optional<core::EthAddr> recipient;
    num::U128 amount;
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    friend bool operator==(const BurnCall&, const BurnCall&) = default;
};
struct SwapCall {
    std::optional<core::EthAddr> recipient;
    num::I256 amount_specified;
    bool zero_for_one = false;
    num::U256 sqrt_price_limit_x96;  // the 256 bits read, although the contract declares 160
    friend bool operator==(const SwapCall&, const SwapCall&) = default;
};
struct CollectCall {
    std::optional<core::EthAddr> recipient;
    num::U128 amount0_requested;  // read at 256 bits; 2^128 or more is kept as 2^128 - 1
    num::U128 amount1_requested;
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    friend bool operator==(const CollectCall&, const CollectCall&) = default;
};

struct UniswapV3PoolCall : std::variant<MintCall, BurnCall, SwapCall, CollectCall> {
    using variant::variant;
};

const record::RecordDesc& describe(record::Tag<MintCall>);
const record::RecordDesc& describe(record::Tag<BurnCall>);
const record::RecordDesc& describe(record::Tag<SwapCall>);
const record::RecordDesc& describe(record::Tag<CollectCall>);

// Reads the arguments object of a call of the given kind (keys are the interface's parameter names; other
// keys are passed over). Anything but an object fails, for example "invalid type: sequence, expected struct
// variant UniswapV3PoolCall::Swap"; the messages carry no position.
Result<UniswapV3PoolCall, Error> read_call_arguments(PoolCallKind kind, const record::Value& data);

}  // namespace ombrelix::data
