// Requests of raw pool actions made from a template: what is copied, shared and defaulted.
#include <gtest/gtest.h>

#include "ombrelix/generators/tx_request_template.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/util/eip55.hpp"

namespace ombrelix::generators {
namespace {

// A swap with neither recipient nor price limit; only the direction and a positive amount are set.
uniswap_v3::RawUniswapV3Action swap() {
    return uniswap_v3::RawSwap{std::nullopt, true, {num::I256(1000)}, std::nullopt};
}

core::IdentifierOrAddr pool_id() { return core::IdentifierOrAddr::create("univ3_weth_usdc_500").value(); }

TEST(RawActionRequest, TemplateValuesAreTaken) {
    const core::EthAddr sender = core::EthAddr::parse("0xaba8888888888888888888888888888888888888").value();
    // A template that sets every field: order 2.0 and an explicit sender.
    const TxRequestTemplate request{pool_id(), core::SharedStr("Arb"), 2.0, sender};
    simulator::TxRequest made = raw_action_request(request, swap());
    EXPECT_EQ(made.protocol, request.protocol);
    // The data pointers are compared, so this passes only if the request holds the template's text
    // itself.
    EXPECT_EQ(made.source.view().data(), request.source.view().data());  // shared, not copied
    EXPECT_EQ(made.sender, sender);
    EXPECT_EQ(made.order, 2.0);
    // The payload is moved out and read back as the raw action type, which must equal the swap
    // given.
    auto typed = std::move(made).payload_as<uniswap_v3::RawUniswapV3Action>();
    ASSERT_TRUE(typed.ok());
    EXPECT_EQ(typed->payload, swap());
}

TEST(RawActionRequest, WithoutSenderTheSourceNameGivesTheAddress) {
    // With no order and no sender, the order becomes 0.0 and the sender is derived from the source
    // name. The address is compared in its EIP-55 mixed-case text.
    const simulator::TxRequest made = raw_action_request({pool_id(), core::SharedStr("alice"), {}, {}}, swap());
    EXPECT_EQ(made.order, 0.0);
    EXPECT_EQ(util::eip55_text(made.sender), "0x1b1B569BC799682257848A97973a27aB021a4CA1");
    // Only the first 32 bytes of a name count.
    const std::string name(32, 'n');
    const core::EthAddr long_name = raw_action_request({pool_id(), core::SharedStr(name + "x"), {}, {}}, swap()).sender;
    EXPECT_EQ(long_name, raw_action_request({pool_id(), core::SharedStr(name), {}, {}}, swap()).sender);
    EXPECT_NE(long_name, raw_action_request({pool_id(), core::SharedStr(name.substr(1)), {}, {}}, swap()).sender);
}

}  // namespace
}  // namespace ombrelix::generators
