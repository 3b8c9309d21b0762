// The generated JSON-schema documents of the native factory's configuration and their check by the
// validator: golden documents, the generator's naming, the per-thread store, the report and a table of
// instances whose verdicts an independent validator (jsonschema, in the Python tests) must share.
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "ombrelix/config/factory_config_schema.hpp"
#include "ombrelix/config/schema_generator.hpp"
#include "ombrelix/config/schema_validation.hpp"
#include "ombrelix/record/record.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::config;
using record::Value;

// Reads a file from the config folder of the test data directory and parses it as a Value. A parse
// failure is recorded as a non-fatal failure naming the file, and an empty Value is returned, so
// the comparison that follows fails instead of the test stopping.
Value read_data(const std::string& name) {
    std::ifstream in(std::string(OMBRELIX_TEST_DATA_DIR) + "/config/" + name);
    std::stringstream text;
    text << in.rdbuf();
    auto value = record::from_json<Value>(text.str());
    EXPECT_TRUE(value.ok()) << name << ": " << (value.ok() ? "" : value.error().text());
    return value.ok() ? *value : Value();
}

// Used only on literal texts in this file that are meant to parse; the result is taken with
// value() without a check.
Value json(std::string_view text) { return record::from_json<Value>(text).value(); }

// Compact text of a value, as the literals below show (no spaces), so a test can pin the exact
// spelling of one member.
std::string json_text(const Value& v) { return record::to_json(v).value(); }

// On a mismatch, the indented text of the generated document is streamed into the failure message,
// so it can be compared with the golden file line by line.
TEST(FactorySchema, DocumentsEqualTheirGoldenFiles) {
    EXPECT_EQ(factory_config_schema(), read_data("schema_simulation_or_backtest.json"))
        << record::to_json(factory_config_schema(), record::JsonLayout::indented()).value();
    EXPECT_EQ(initial_state_schema(), read_data("schema_initial_state.json"))
        << record::to_json(initial_state_schema(), record::JsonLayout::indented()).value();
}

TEST(FactorySchema, ShapesOfMembers) {
    const Value document = factory_config_schema();
    const Value& definitions = *document.find("definitions");
    const Value& custom = *definitions.find("Pool_for_UniswapV3CustomState")->find("properties");
    // The pool name is a bare reference, with no keywords beside the $ref.
    EXPECT_EQ(json_text(*custom.find("pool_name")), R"({"$ref":"#/definitions/IdentifierOrAddr"})");
    // The description and minimum sit beside an allOf that wraps the reference, not beside a bare
    // $ref; in draft-07, keywords beside $ref are ignored.
    EXPECT_EQ(
        *custom.find("fee_tier"),
        json(
            R"json({"description": "The fee tier of the pool (as a fraction, e.g. 0.0005 for 500 units, not a percentage)",
                       "minimum": 0.0, "allOf": [{"$ref": "#/definitions/Decimal"}]})json"));
    const Value& decimals0 = *custom.find("decimals0");
    // An optional uint8 becomes one type array that includes "null", and it keeps its format; it
    // does not become an anyOf.
    EXPECT_EQ(json_text(*decimals0.find("type")), R"(["integer","null"])");
    EXPECT_EQ(json_text(*decimals0.find("format")), R"("uint8")");
    // An optional reference cannot add "null" to a type array, so it becomes an anyOf with a
    // separate null arm.
    EXPECT_EQ(
        json_text(*definitions.find("Uniswapv3InitialState")->find("properties")->find("custom_state")->find("anyOf")),
        R"([{"$ref":"#/definitions/Pools_for_UniswapV3CustomState"},{"type":"null"}])");
    // Two distributions of the same shape keep separate definitions, whose bodies are equal.
    EXPECT_EQ(*definitions.find("PoissonDistribution"), *definitions.find("LinearDistribution"));
    // A second generation gives the same document, so nothing carried over from the first call
    // changes the result.
    EXPECT_EQ(factory_config_schema(), document);
    // Each definition name is checked against its copy with trailing digits stripped. For example,
    // "Pool2" would fail if "Pool" were also defined. A name made only of digits gives npos, which
    // wraps to 0 when 1 is added, so the base is empty. The second check requires strictly
    // ascending keys, which means the definitions are sorted and unique.
    for (std::size_t i = 0; i < definitions.map_size(); ++i) {
        const std::string& name = definitions.key(i).text();
        const std::string base = name.substr(0, name.find_last_not_of("0123456789") + 1);
        EXPECT_TRUE(base == name || definitions.find(base) == nullptr) << name;  // no numbered second name
        if (i > 0) {
            EXPECT_LT(definitions.key(i - 1).text(), name);
        }
    }
}

TEST(SchemaGenerator, NamesReferencesAndSelfReference) {
    SchemaGenerator g;
    int runs = 0;
    // The body asks for its own key again. The inner call sees that the key is still being built
    // and returns a reference without running its lambda, so the definition of T is a reference to
    // itself.
    const auto body = [&](SchemaGenerator& inner) {
        ++runs;
        return inner.referenced("a::T", "T", [](SchemaGenerator&) { return string_schema(); });  // itself
    };
    EXPECT_EQ(g.referenced("a::T", "T", body), reference_schema("T"));
    // The second request for the same key reuses the stored definition, so the body runs only
    // once.
    EXPECT_EQ(g.referenced("a::T", "T", body), reference_schema("T"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(g.definitions().at("T"), reference_schema("T"));
    // Takes the name T2 before the clash below.
    g.referenced("x::T2", "T2", [](SchemaGenerator&) { return string_schema(); });
    // A different key that wants the taken name T skips T2, which is already held, and is given
    // T3.
    EXPECT_EQ(g.referenced("b::T", "T", [](SchemaGenerator&) { return string_schema(); }), reference_schema("T3"));
    // Wrapping in optional adds "null" to the type array and keeps the format and the minimum.
    EXPECT_EQ(optional_schema(uint8_schema()),
              json(R"({"type": ["integer", "null"], "format": "uint8", "minimum": 0.0})"));
}

// The text uses two-space indentation with $schema as the first key, right after "{\n  " at offset
// 4, and its definitions in sorted key order.
TEST(FactorySchema, InitialStateTextIsSortedAndIndented) {
    const std::string text = initial_state_schema_text().value();
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_EQ(text.find("\"$schema\""), 4u);
    EXPECT_LT(text.find("\"BalanceUnit\""), text.find("\"Decimal\""));
    EXPECT_EQ(json(text), sorted_schema(initial_state_schema()));
}

// Validates against the factory configuration's schema on this thread.
SchemaValidation factory_check(const Value& value) {
    // The compiled store is per thread, as OneCompilationPerThread shows, so the schema is
    // compiled on the calling thread before validation looks it up by key.
    EXPECT_TRUE(compile_factory_config_schema().ok());
    return validate_against_schema(kFactoryConfigSchemaKey, value).value();
}

TEST(SchemaValidation, CasesTableVerdicts) {
    const Value cases = read_data("schema_cases.json");
    ASSERT_TRUE(cases.is_seq());
    for (const Value& c : cases.items()) {
        // Each case holds an "instance" and its expected "valid" verdict; on a mismatch, the
        // instance is printed.
        const bool valid = c.find("valid")->as_bool();
        EXPECT_EQ(factory_check(*c.find("instance")).ok(), valid) << json_text(*c.find("instance"));
    }
}

TEST(SchemaValidation, ReportFormat) {
    // "Initial_state" differs from "initial_state" only in case, which is enough to make the
    // instance invalid.
    const SchemaValidation outcome = factory_check(json(R"({"initial_state": {}, "Initial_state": 1})"));
    ASSERT_FALSE(outcome.ok());
    const std::string text = validation_report_to_error(outcome).error().message();
    // A violation line starts with "> error", then its fields are separated by spaces. Here the
    // message field is empty, so the path is followed by " \n", and the detail is indented JSON
    // that opens with "path".
    EXPECT_EQ(text.substr(0, 19), "> error validation ");
    EXPECT_EQ(text.back(), '\n');
    const std::string& first = outcome.errors.front().title;
    EXPECT_NE(text.find(first + " " + outcome.errors.front().path + " \n  detail: {\n  \"path\": "), std::string::npos)
        << text;
    SchemaValidation missing;
    // Unresolved references are reported as one "> missing <reference>" line each.
    missing.missing = {"#/definitions/X"};
    EXPECT_EQ(validation_report_to_error(missing).error().message(), "> missing #/definitions/X\n");
    // An outcome with no errors and no missing references converts to success.
    EXPECT_TRUE(validation_report_to_error(SchemaValidation{}).ok());
}

// A violation's detail is written as it is (once read through a copy that no longer existed).
TEST(SchemaValidation, ReportKeepsTheDetail) {
    SchemaValidation outcome;
    // The expected text shows the fields in order: kind, title, path, message, then the detail on
    // its own indented line.
    outcome.errors.push_back({"type", "Value type not permitted", "/initial_state",
                              std::string("a detail longer than any short-string buffer"), "{}"});
    EXPECT_EQ(validation_report_to_error(outcome).error().message(),
              "> error type Value type not permitted /initial_state a detail longer than any short-string buffer\n"
              "  detail: {}\n");
}

// Atomic because the document function is also called from a second thread below.
std::atomic<int> compilations{0};
Value counted_document() {
    ++compilations;
    return json(R"({"type": "object"})");
}
// "type" must be a string or an array in draft-07, so this document cannot be compiled.
Value uncompilable_document() { return json(R"({"type": 5})"); }

TEST(SchemaValidation, OneCompilationPerThread) {
    constexpr std::string_view key = "test::Counted";
    // The counter is global, so it is reset before counting.
    compilations = 0;
    ASSERT_TRUE(compile_schema_for_type(key, &counted_document).ok());
    // A second compile of the same key on the same thread reuses the stored schema; the document
    // function is not called again.
    ASSERT_TRUE(compile_schema_for_type(key, &counted_document).ok());
    EXPECT_EQ(compilations, 1);
    // A fresh thread has no stored schema for the key, so it compiles again and raises the count
    // to 2.
    std::thread([&] {
        ASSERT_TRUE(compile_schema_for_type(key, &counted_document).ok());
        EXPECT_TRUE(validate_against_schema(key, json("{}")).value().ok());
    }).join();
    EXPECT_EQ(compilations, 2);
    // Back on the main thread, its own compiled schema is still stored, and 1 is not an object.
    EXPECT_FALSE(validate_against_schema(key, json("1")).value().ok());
}

TEST(SchemaValidation, UncompilableDocumentStoresNothing) {
    constexpr std::string_view key = "test::Uncompilable";
    // Both attempts fail with the same prefix, so a failed compile leaves nothing stored that the
    // second attempt could reuse.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto compiled = compile_schema_for_type(key, &uncompilable_document);
        ASSERT_FALSE(compiled.ok());
        EXPECT_EQ(compiled.error().message().rfind("Schema compilation error: ", 0), 0u) << compiled.error().message();
    }
    // Validation against an uncached root document fails, but without the "Schema compilation
    // error" wording of the keyed path.
    auto uncached = validate_against_root_schema(json("{}"), uncompilable_document());
    ASSERT_FALSE(uncached.ok());
    EXPECT_EQ(uncached.error().message().find("Schema compilation error"), std::string::npos);
}

TEST(SchemaValidation, DecimalPatternAnchoredAtTheStartOnly) {
    const Value document = json(R"({"$schema": "http://json-schema.org/draft-07/schema#", "type": "array",
        "items": {"$ref": "#/definitions/Decimal"}, "definitions": {}})");
    // A copy of the document to which the generator's Decimal definition is added under
    // "definitions".
    Value with_decimal = document;
    SchemaGenerator g;
    // Registers Decimal in g's definitions; the returned schema is not used.
    decimal_subschema(g);
    for (std::size_t i = 0; i < with_decimal.map_size(); ++i)
        if (with_decimal.key(i).text() == "definitions")
            with_decimal.value(i).push_entry(Value::str("Decimal"), g.definitions().at("Decimal"));
    // "12abc" passes because the pattern is anchored only at the start. Underscores and exponents
    // are accepted. Numbers such as -1.5 are not subject to a string pattern. ".5" (no leading
    // digit) and "abc" fail.
    for (const auto& [text, valid] : std::vector<std::pair<const char*, bool>>{
             {R"(["12abc", "1_000.5e-3", -1.5, "-3"])", true}, {R"([".5"])", false}, {R"(["abc"])", false}})
        EXPECT_EQ(validate_against_root_schema(json(text), with_decimal).ok(), valid) << text;
}

}  // namespace
