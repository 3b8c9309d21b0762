#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector_form.hpp"

#include "ombrelix/num/int_form.hpp"
#include "ombrelix/num/uint_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

void zero_pair(record::Writer& w, bool doubles) {
    w.begin_seq(2);
    for (int i = 0; i < 2; ++i) {
        if (doubles) {
            w.f64(0.0);
        } else {
            w.u64(0);
        }
    }
    w.end_seq();
}

}  // namespace

record::Status record_read(record::Reader& r, UniswapV3MetricsCollector&) { return r.skip(); }

void record_write(record::Writer& w, const UniswapV3MetricsCollector&) {
    w.begin_record("UniswapV3MetricsCollector", 14);
    w.field("id");
    w.str("");
    w.field("fee");
    num::UintForm<24>::write(w, num::Uint<24>());
    w.field("tick_spacing");
    num::write_signed(w, 0);
    w.field("tokens");
    w.begin_seq(2);
    w.str("");
    w.str("");
    w.end_seq();
    w.field("token_decimals");
    zero_pair(w, false);
    w.field("last_tick");
    num::write_signed(w, 0);
    w.field("last_liquidity");
    num::UintForm<128>::write(w, num::U128());
    w.field("last_sqrt_price_x96");
    num::UintForm<160>::write(w, num::U160());
    w.field("ticks_liquidity_net");
    w.begin_map(0);
    w.end_map();
    w.field("total_volume");
    zero_pair(w, true);
    w.field("total_fee");
    zero_pair(w, true);
    w.field("lvr");
    w.begin_record("ProtocolLvr", 5);
    w.field("last_block");
    w.u64(0);
    for (const char* name : {"last_price", "last_price_before", "current_vol_delta", "volatility"}) {
        w.field(name);
        w.f64(0.0);
    }
    w.end_record();
    w.field("positions");
    w.begin_map(0);
    w.end_map();
    w.field("labeled_positions");
    w.begin_map(0);
    w.end_map();
    w.end_record();
}

}  // namespace ombrelix::uniswap_v3
