// Field aliases, fields written only when not empty, ordered maps with their own value forms, and readers
// of values that take only text keys.
#include <gtest/gtest.h>

#include "ombrelix/record/ordered_map.hpp"

#include "test_records.hpp"

namespace rectest {

struct Kinded {
    std::string name;
    std::uint64_t gbm = 0;
    std::vector<std::uint64_t> events;
    record::OrderedMap<std::string, record::Value> extra;
    friend bool operator==(const Kinded&, const Kinded&) = default;
};
const record::RecordDesc& describe(record::Tag<Kinded>) {
    using ExtraForm = record::OrderedMapOf<record::Codec<std::string>, record::JsonValueForm>;
    // Only events and extra are marked defaulted, so they may be absent on read, while leaving out
    // name or gbm is an error.
    static const auto desc = record::RecordBuilder<Kinded>("Kinded")
                                 .field("name", &Kinded::name)
                                 .field("gbm", &Kinded::gbm, record::alias("GBM"))
                                 .field("events", &Kinded::events, record::defaulted, record::skip_if_empty)
                                 .field("extra", &Kinded::extra, record::defaulted, record::with<ExtraForm>)
                                 .build();
    return desc;
}

// A record whose sequence form is fixed at two fields, with a later field of its map form.
struct Grown {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::optional<std::uint64_t> later;
    friend bool operator==(const Grown&, const Grown&) = default;
};
// skip_if_absent keeps later out of written maps when it is nullopt, and only_in_maps keeps it out
// of the positional form, so arrays stay at exactly two elements on both read and write.
const record::RecordDesc& describe(record::Tag<Grown>) {
    static const auto desc = record::RecordBuilder<Grown>("Grown")
                                 .field("a", &Grown::a)
                                 .field("b", &Grown::b)
                                 .field("later", &Grown::later, record::skip_if_absent, record::only_in_maps)
                                 .build();
    return desc;
}

}  // namespace rectest

using namespace rectest;
using record::Value;
using record::ValueFlavor;

namespace {

// Parses the JSON into a generic Value first and then decodes that Value with the given flavor, so
// the Value path is tested rather than the direct JSON reader. The text must parse, because the
// parse result is dereferenced as is; the answer is "<ok>" or the error text.
std::string read_error(std::string_view json, ValueFlavor flavor = ValueFlavor::buffered(true)) {
    auto v = record::from_json<Value>(json);
    auto r = record::from_value<Kinded>(*v, flavor);
    return r.ok() ? "<ok>" : r.error().text();
}

}  // namespace

// Test record for three field options: gbm is read under the name "gbm" or the alias "GBM", events
// is left out of written output when empty, and extra is an insertion-ordered map whose keys and
// values go through their own form.
TEST(FieldOptions, AliasesNameTheSameField) {
    EXPECT_EQ(record::from_json<Kinded>(R"({"name":"a","GBM":3})")->gbm, 3u);
    // The alias and the name fill the same slot, so giving both is a duplicate of the primary
    // name; matching is exact, so "Gbm" matches neither and gbm is reported missing.
    EXPECT_EQ(read_error(R"({"name":"a","gbm":3,"GBM":4})"), "duplicate field `gbm`");
    EXPECT_EQ(read_error(R"({"name":"a","Gbm":3})"), "missing field `gbm`");
    // Output uses the primary name, not the alias; the empty events is dropped, while extra has no
    // skip option and is written as {}.
    EXPECT_EQ(record::to_json(*record::from_json<Kinded>(R"({"name":"a","GBM":3})")).value(),
              R"({"name":"a","gbm":3,"extra":{}})");
}

TEST(FieldOptions, EmptyContainersAreLeftOut) {
    const Kinded with{"a", 1, {7}, {}};
    EXPECT_EQ(record::to_json(with).value(), R"({"name":"a","gbm":1,"events":[7],"extra":{}})");
    EXPECT_EQ(record::to_json(Kinded{"a", 1, {}, {}}).value(), R"({"name":"a","gbm":1,"extra":{}})");
    // Reading the written text back gives an equal record, so dropping the empty list loses
    // nothing.
    EXPECT_EQ(*record::from_json<Kinded>(record::to_json(with).value()), with);
}

TEST(FieldOptions, AFieldOnlyInMapsLeavesTheSequenceFormAsItWas) {
    EXPECT_EQ(*record::from_json<Grown>(R"({"a":1,"b":2,"later":3})"), (Grown{1, 2, 3}));
    EXPECT_EQ(*record::from_json<Grown>("[1,2]"), (Grown{1, 2, std::nullopt}));
    // One element is too few, and with three the reader stops after the second, so the third is
    // reported as trailing characters at its column.
    EXPECT_EQ(record::from_json<Grown>("[1]").error().text(),
              "invalid length 1, expected struct Grown with 2 elements at line 1 column 3");
    EXPECT_EQ(record::from_json<Grown>("[1,2,3]").error().text(), "trailing characters at line 1 column 6");
    EXPECT_EQ(record::to_json(Grown{1, 2, 3}).value(), R"({"a":1,"b":2,"later":3})");
    // A positional writer leaves it out, so that what it writes reads back.
    const Grown grown{1, 2, 3};
    // to_msgpack writes the positional array form by default, so later is not written and reads
    // back as nullopt rather than 3.
    EXPECT_EQ(*record::from_msgpack<Grown>(record::to_msgpack(grown)), (Grown{1, 2, std::nullopt}));
}

TEST(FieldOptions, OrderedMapValuesThroughTheirForm) {
    // "b" appears twice; the map keeps the position of the first "b" and the value of the last,
    // giving {"b":{"x":1},"a":null}.
    auto k = record::from_json<Kinded>(R"({"name":"a","gbm":1,"extra":{"b":[1.5],"a":null,"b":{"x":1}}})");
    ASSERT_TRUE(k.ok()) << k.error().text();
    EXPECT_EQ(record::to_json(k->extra).value(), R"({"b":{"x":1},"a":null})");
    EXPECT_EQ(read_error(R"({"name":"a","gbm":1,"extra":{"b":1,"c":2,"b":3,"d":4,"e":5,"f":6,"g":7,"h":8,"b":9}})"),
              "<ok>");
    // Built by hand because JSON text cannot hold an integer key: extra becomes {"k": {1: null}},
    // a non-text key one level inside a value.
    Value bad = *record::from_json<Value>(R"({"name":"a","gbm":1})");
    Value extra = Value::map();
    extra.push_entry(Value::str("k"), Value::map());
    extra.value(0).push_entry(Value::u64(1), Value());
    bad.push_entry(Value::str("extra"), std::move(extra));
    EXPECT_EQ(record::from_value<Kinded>(bad).error().text(), "invalid type: integer `1`, expected a string");
}

TEST(FieldOptions, StrKeysOnly) {
    Value dict = *record::from_json<Value>(R"({"name":"a","gbm":1})");
    dict.push_entry(Value::u64(2), Value());
    // With the python flavor and str_keys set, the integer key is refused before any field
    // matching.
    ValueFlavor str_keys = ValueFlavor::python();
    str_keys.str_keys = true;
    EXPECT_EQ(record::from_value<Kinded>(dict, str_keys).error().text(), "dict keys must have type str");
    // Buffered values take an integer key as a field's position.
    EXPECT_EQ(record::from_value<Kinded>(dict).error().text(), "invalid type: null, expected a sequence");
}
