/*
 * Registers UserOrRaw as an untagged enum, trying Raw before User, with its description built once
 * into a static on first call.
 */
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"

namespace ombrelix::uniswap_v3 {

const record::EnumDesc& describe(record::Tag<UserOrRaw>) {
    static const auto desc = record::EnumBuilder<UserOrRaw>("UserOrRaw")
                                 .untagged()
                                 .newtype<RawUniswapV3Action>("Raw")
                                 .newtype<PyUniswapV3Action>("User")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
