#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"

namespace ombrelix::protocols {

const record::RecordDesc& describe(record::Tag<UniswapV3HistoricalState>) {
    static const auto desc = record::RecordBuilder<UniswapV3HistoricalState>("UniswapV3HistoricalState")
                                 .field("address", &UniswapV3HistoricalState::address)
                                 .build();
    return desc;
}

}  // namespace ombrelix::protocols
