/*
 * Checks the externally tagged JSON codecs for open families: protocol states, request payloads
 * and transaction generators. Each member is written as an object with a single key, its type tag,
 * holding its body, and reading looks that tag up among the registered types. The tests round-trip
 * an empty state, a generic payload and a pool state, and they check the messages for wrong
 * shapes, unknown tags and extra keys.
 */
#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "uniswap_v3/pool_fixture.hpp"

namespace ombrelix::simulator {
namespace {

// Reads one member with the given codec and returns its error message, or "no error" on success.
template <class Codec, class Member>
std::string read_error(std::string_view json) {
    record::JsonTextReader r(json);
    std::unique_ptr<Member> out;
    const auto status = Codec::read(r, out);
    return status.ok() ? "no error" : status.error().message;
}

TEST(OpenFamilies, TaggedMembersReadAndWrite) {
    record::JsonTextReader state_json(R"({"EmptyState": null})");
    std::unique_ptr<ProtocolState> state;
    ASSERT_TRUE(TaggedProtocolState::read(state_json, state).ok());
    EXPECT_EQ(state->type_tag(), "EmptyState");
    EXPECT_EQ(state->debug_text(), "EmptyState");
    std::string written;
    record::JsonWriter writer(written);
    TaggedProtocolState::write(writer, state);
    // The null body is kept and written without spaces.
    EXPECT_EQ(written, R"({"EmptyState":null})");

    const std::string payload_json = R"({"GenericPayload":{"name":"swap","args":{"x":1}}})";
    record::JsonTextReader payload_reader(payload_json);
    std::unique_ptr<TxRequestPayload> payload;
    ASSERT_TRUE(TaggedPayload::read(payload_reader, payload).ok());
    std::string payload_written;
    record::JsonWriter payload_writer(payload_written);
    TaggedPayload::write(payload_writer, payload);
    // The payload's name and args come back byte for byte.
    EXPECT_EQ(payload_written, payload_json);
}

TEST(OpenFamilies, PoolStateAsAProtocolState) {
    const std::unique_ptr<ProtocolState> pool = make_protocol_state(uniswap_v3::testing::fresh_pool());
    std::string written;
    record::JsonWriter writer(written);
    TaggedProtocolState::write(writer, pool);
    ASSERT_TRUE(written.starts_with(R"({"UniswapV3State":{)")) << written;
    record::JsonTextReader reader(written);
    std::unique_ptr<ProtocolState> back;
    ASSERT_TRUE(TaggedProtocolState::read(reader, back).ok());
    // The tag selects the concrete wrapper, whose pool equals the one written.
    const auto* typed = dynamic_cast<const ProtocolStateOf<uniswap_v3::UniswapV3State>*>(back.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->state(), uniswap_v3::testing::fresh_pool());
}

TEST(OpenFamilies, Failures) {
    // An object with no tag key is refused.
    EXPECT_EQ((read_error<TaggedTxGenerator, TxGenerator>("{}")), "expected externally tagged dyn TxGenerator");
    EXPECT_EQ((read_error<TaggedPayload, TxRequestPayload>(R"("swap")")),
              "invalid type: string \"swap\", expected dyn TxRequestPayload");
    EXPECT_EQ((read_error<TaggedProtocolState, ProtocolState>(R"({"Nope": null})")).substr(0, 24),
              "unknown variant `Nope`, ");
    // A second key after the tagged member fails the read.
    EXPECT_EQ((read_error<TaggedProtocolState, ProtocolState>(R"({"EmptyState": null, "x": 1})")).substr(0, 14),
              "trailing comma");
    // The registered tags, in this order.
    EXPECT_EQ(protocol_state_types().tags(), (std::vector<std::string_view>{"EmptyState", "UniswapV3State"}));
}

}  // namespace
}  // namespace ombrelix::simulator
