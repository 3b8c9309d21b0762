#pragma once
// The whole state of one native pool during a run, and its recorded writes
// (core::RevertibleRef<UniswapV3State>, alias UniswapV3StateRef). Its stored form is declared here, next to
// the type, so that every code that boxes the state as a protocol state sees it (the form's rules and the
// forms of its parts: pool_state_form.hpp).
#include <string_view>

#include "ombrelix/core/boxed_change.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/revertible_ref.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"
#include "ombrelix/uniswap_v3/pool/observation_array.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_change.hpp"
#include "ombrelix/uniswap_v3/pool/positions.hpp"
#include "ombrelix/uniswap_v3/pool/slot0.hpp"
#include "ombrelix/uniswap_v3/pool/tick_bitmap.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::uniswap_v3 {

struct UniswapV3State {
    using Change = UniswapV3StateChange;
    // Its member name among the protocol states.
    static constexpr std::string_view kTypeTag = "UniswapV3State";

    // Liquidity of the positions whose range holds the current tick.
    U128 liquidity;
    // Fees earned per unit of liquidity since the pool began (Q128.128, wrapping), per token.
    core::Pair<U256> fee_growth_global_x128;
    // The protocol's share of swap fees so far, per token.
    core::Pair<U128> protocol_fees;
    Positions positions;
    TicksMap ticks;
    TickBitmap tick_bitmap;
    ObservationArray observations;
    Slot0 slot0;
    UniswapV3MetricsCollector metrics_collector;

    // Undoes one recorded change (changes are undone newest first).
    void revert(Change&& change);
    // The same for a boxed change, as the simulator's protocol-state log holds them; a change of another
    // state's type is an internal fault naming UniswapV3StateChange.
    void revert(core::BoxedChange change);

    std::string debug_text() const;

    // Content equality: hash-map order does not count.
    friend bool operator==(const UniswapV3State&, const UniswapV3State&) = default;
};

record::Status record_read(record::Reader& r, UniswapV3State& out);
void record_write(record::Writer& w, const UniswapV3State& v);

}  // namespace ombrelix::uniswap_v3

template <>
class ombrelix::core::RevertibleRef<ombrelix::uniswap_v3::UniswapV3State>
    : public ombrelix::core::RevertibleRefBase<ombrelix::uniswap_v3::UniswapV3State> {
public:
    using State = uniswap_v3::UniswapV3State;
    using RevertibleRefBase::RevertibleRefBase;

    void set_liquidity(const num::U128& value);
    void set_fee_growth_global_x128(const Pair<num::U256>& value);
    void set_protocol_fees(const Pair<num::U128>& value);
    // Any field of slot0: write the whole record.
    void set_slot0(const uniswap_v3::Slot0& value);

    const uniswap_v3::UniswapV3MetricsCollector& metrics() const { return value_->metrics_collector; }
    // A write of the metrics collector: `write` changes it and returns the change that undoes it.
    template <class Write>
    void change_metrics(Write&& write) {
        recorder_.record({uniswap_v3::UniswapV3StateChange::MetricsCollectorField{write(value_->metrics_collector)}});
    }

    RevertibleRef<uniswap_v3::Positions> positions() &;
    RevertibleRef<uniswap_v3::TicksMap> ticks() &;
    RevertibleRef<uniswap_v3::TickBitmap> tick_bitmap() &;
    RevertibleRef<uniswap_v3::ObservationArray> observations() &;
};

namespace ombrelix::uniswap_v3 {
using UniswapV3StateRef = core::RevertibleRef<UniswapV3State>;
}  // namespace ombrelix::uniswap_v3
