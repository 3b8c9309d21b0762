/*
 * Tests reading and writing a GenericPayload, a name plus identifier-keyed arguments, as JSON,
 * msgpack and buffered values. It reads either an object or a two-element array. Unknown keys are
 * skipped, and argument order is kept as written. Names and argument keys must be identifiers. It
 * also checks the payload's own JSON value and its tagged form behind TxRequestPayload.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

// Returns "no error" on success, so an unexpected parse shows up as a mismatched message rather
// than a crash on error().
std::string json_error(std::string_view json) {
    auto payload = record::from_json<GenericPayload>(json);
    return payload.ok() ? "no error" : payload.error().message;
}

TEST(GenericPayload, KeepsTheOrderOfItsArguments) {
    // The keys z, a, m are not sorted and must come back in this order, so args keep insertion
    // order.
    const std::string json = R"({"name":"mint","args":{"z":1,"a":{"b":2.5},"m":"x"}})";
    const GenericPayload payload = record::from_json<GenericPayload>(json).value();
    EXPECT_EQ(record::to_json(payload).value(), json);
    // The positional form [name, args] reads to the same payload as the object form.
    EXPECT_EQ(record::from_json<GenericPayload>(R"(["mint",{"z":1,"a":{"b":2.5},"m":"x"}])").value(), payload);
    EXPECT_EQ(record::from_msgpack<GenericPayload>(record::to_msgpack(payload)).value(), payload);
    // Msgpack round-trips both positionally and with named fields.
    EXPECT_EQ(record::from_msgpack<GenericPayload>(record::to_msgpack(payload, {.named = true})).value(), payload);
}

TEST(GenericPayload, EmptyArgumentsAndOtherKeys) {
    const GenericPayload empty = record::from_json<GenericPayload>(R"({"name":"swap","args":{}})").value();
    EXPECT_EQ(empty.name.text(), "swap");
    EXPECT_TRUE(empty.args.entries.empty());
    EXPECT_EQ(record::to_json(empty).value(), R"({"name":"swap","args":{}})");
    // Unknown keys before and after the known ones are skipped whatever their value, null
    // included.
    EXPECT_EQ(record::from_json<GenericPayload>(R"({"memo":[1],"name":"swap","args":{},"x":null})").value(), empty);
    EXPECT_EQ(empty.debug_text(), "GenericPayload { name: Identifier(SharedStr(\"swap\")), args: {} }");
    const GenericPayload one = record::from_json<GenericPayload>(R"({"name":"swap","args":{"amount":5}})").value();
    // arg returns a pointer to the value, or nullptr when the key is absent.
    EXPECT_EQ(one.arg("amount")->as_u64(), 5u);
    EXPECT_EQ(one.arg("other"), nullptr);
    EXPECT_EQ(one.debug_text(),
              "GenericPayload { name: Identifier(SharedStr(\"swap\")), args: {Identifier(SharedStr(\"amount\")): 5} }");
}

TEST(GenericPayload, NamesAndKeysAreIdentifiers) {
    // The identifier's own message.
    const std::string not_identifier = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n";
    struct Case {
        std::string_view json;
        std::string message;
    };
    // Each bad key fails the whole payload, even after a valid key such as "ok". A wrong name and
    // a wrong key give the same message.
    const Case cases[] = {
        {R"({"name":"1swap","args":{}})", not_identifier},
        {R"({"name":"swap","args":{"1a":2}})", not_identifier},
        {R"({"name":"swap","args":{"ok":1,"a-b":2}})", not_identifier},
        {R"({"name":5,"args":{}})", "invalid type: integer `5`, expected a string"},
        {R"({"name":"swap","args":[1]})", "invalid type: sequence, expected a map"},
        {R"({"name":"swap"})", "missing field `args`"},
        {R"({"args":{}})", "missing field `name`"},
        {R"({"name":"a","name":"b","args":{}})", "duplicate field `name`"},
        {R"({"name":"a","args":{},"args":{}})", "duplicate field `args`"},
        {R"(["mint"])", "invalid length 1, expected struct GenericPayload with 2 elements"},
        {R"("swap")", "invalid type: string \"swap\", expected struct GenericPayload"},
        {R"(7)", "invalid type: integer `7`, expected struct GenericPayload"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_error(c.json), c.message) << c.json;
    // From a buffered JSON value (configured events) a longer array names its length.
    const auto value = record::from_json<record::Value>(R"(["mint",{},3])").value();
    EXPECT_EQ(record::from_value<GenericPayload>(value, record::ValueFlavor::json_value()).error().message,
              "invalid length 3, expected fewer elements in array");
}

// Each payload's own JSON value must equal the one its generic PayloadOf wrapper writes. The last
// case carries a negative number, a list with null and 18446744073709551615 (2^64 − 1), which must
// come back exactly.
TEST(GenericPayload, ItsOwnJsonValueIsTheOneItsFormWrites) {
    for (const char* json : {R"({"name":"swap","args":{}})", R"({"name":"mint","args":{"z":1,"a":{"b":2.5},"m":"x"}})",
                             R"({"name":"raw_swap","args":{"n":-7,"l":[true,null,"t"],"big":18446744073709551615}})"}) {
        GenericPayload payload = record::from_json<GenericPayload>(json).value();
        // Taken from a copy before the next line moves the payload away.
        const record::Value written = PayloadOf<GenericPayload>(payload).json_value();
        const record::Value own = std::move(payload).into_json_value();
        EXPECT_EQ(own, written) << json;
        EXPECT_EQ(record::to_json(own).value(), json);
    }
}

// The tagged form is a one-key object whose key is the type tag. It reads into a TxRequestPayload
// and writes back the same text.
TEST(GenericPayload, AsATaggedPayload) {
    const std::string json = R"({"GenericPayload":{"name":"swap","args":{"b":1,"a":[true,null]}}})";
    record::JsonTextReader reader(json);
    std::unique_ptr<TxRequestPayload> payload;
    ASSERT_TRUE(TaggedPayload::read(reader, payload).ok());
    EXPECT_EQ(payload->type_tag(), "GenericPayload");
    std::string written;
    record::JsonWriter writer(written);
    TaggedPayload::write(writer, payload);
    EXPECT_EQ(written, json);

    // The identifier rule holds inside the tagged form too: the argument key "9" starts with a
    // digit.
    record::JsonTextReader bad(R"({"GenericPayload":{"name":"swap","args":{"9":1}}})");
    std::unique_ptr<TxRequestPayload> refused;
    EXPECT_FALSE(TaggedPayload::read(bad, refused).ok());
}

}  // namespace
}  // namespace ombrelix::simulator
