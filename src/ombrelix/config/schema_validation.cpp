// valijson compiles and validates; nlohmann's JSON values carry the documents to it. Exceptions stay inside
// this file: every one becomes an error value.
#define VALIJSON_USE_EXCEPTIONS 1

#include "ombrelix/config/schema_validation.hpp"

#include <exception>
#include <memory>
#include <unordered_map>

#include <nlohmann/json.hpp>
// g++ 12 misreads code inlined from valijson: a string replace of its JSON-pointer code as an overlapping copy
// (-Wrestrict, at -O3) and std::regex's internal std::function as uninitialized (-Wmaybe-uninitialized, in
// a g++ sanitizer build). Both are known false positives, silenced for this file only (clang has neither warning).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/config/factory_config_schema.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {

namespace {

// The JSON value of a record value, through its JSON text.
Result<nlohmann::json, Error> to_nlohmann(const record::Value& value) {
    auto text = record::to_json(value);
    if (!text) return err(Error(text.error().text()));
    try {
        return nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        return err(Error(e.what()));
    }
}

// "format" only annotates (uint8, uint64), and valijson's format check throws on values that are not texts.
void drop_formats(nlohmann::json& schema) {
    if (schema.is_array()) {
        for (auto& item : schema) drop_formats(item);
        return;
    }
    if (!schema.is_object()) return;
    schema.erase("format");
    for (auto& [key, value] : schema.items()) {
        if ((key == "properties" || key == "definitions" || key == "patternProperties") && value.is_object())
            for (auto& [name, member] : value.items()) drop_formats(member);
        else
            drop_formats(value);
    }
}

// A compiled schema: valijson's schema is its own scope (it owns every subschema it compiled).
Result<std::unique_ptr<valijson::Schema>, Error> compile(const nlohmann::json& document) {
    nlohmann::json copy = document;
    drop_formats(copy);
    auto schema = std::make_unique<valijson::Schema>();
    try {
        valijson::SchemaParser parser(valijson::SchemaParser::kDraft7);
        parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(copy), *schema);
    } catch (const std::exception& e) {
        return err(Error(e.what()));
    }
    return schema;
}

// The JSON pointer of valijson's context ("<root>", "[key]", "[0]").
std::string json_pointer(const std::vector<std::string>& context) {
    std::string pointer;
    for (std::size_t i = 1; i < context.size(); ++i) {
        std::string_view part = context[i];
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
        pointer += '/';
        for (char c : part) {
            if (c == '~')
                pointer += "~0";
            else if (c == '/')
                pointer += "~1";
            else
                pointer += c;
        }
    }
    return pointer;
}

Result<SchemaValidation, Error> validate(const valijson::Schema& schema, const record::Value& value) {
    const nlohmann::json target = OMBRELIX_TRY(to_nlohmann(value));
    valijson::ValidationResults results;
    try {
        valijson::Validator validator;
        validator.validate(schema, valijson::adapters::NlohmannJsonAdapter(target), &results);
    } catch (const std::exception& e) {
        return err(Error(std::string("Schema validation error: ").append(e.what())));
    }
    SchemaValidation outcome;
    valijson::ValidationResults::Error error;
    while (results.popError(error)) {
        const std::string path = json_pointer(error.context);
        const nlohmann::ordered_json dump = {{"path", path}, {"message", error.description}};
        outcome.errors.push_back({"validation", error.description, path, std::nullopt, dump.dump(2)});
    }
    return outcome;
}

std::unordered_map<std::string_view, std::unique_ptr<valijson::Schema>>& thread_store() {
    thread_local std::unordered_map<std::string_view, std::unique_ptr<valijson::Schema>> store;
    return store;
}

}  // namespace

Result<void, Error> compile_schema_for_type(std::string_view key, record::Value (*generate)()) {
    auto& store = thread_store();
    if (store.contains(key)) return {};
    auto document = to_nlohmann(generate());
    if (!document) return err(std::move(document).error().context("Invalid Schema"));
    auto schema = compile(*document);
    if (!schema) return err(Error(std::string("Schema compilation error: ").append(schema.error().message())));
    store.emplace(key, std::move(*schema));
    return {};
}

Result<void, Error> compile_factory_config_schema() {
    return compile_schema_for_type(kFactoryConfigSchemaKey, &factory_config_schema);
}

Result<SchemaValidation, Error> validate_against_schema(std::string_view key, const record::Value& value) {
    const auto& store = thread_store();
    const auto found = store.find(key);
    if (found == store.end()) panic("Compiled schema missing after insertion");
    return validate(*found->second, value);
}

Result<void, Error> validation_report_to_error(const SchemaValidation& outcome) {
    if (outcome.ok()) return {};
    std::string text;
    for (const SchemaViolation& e : outcome.errors) {
        for (const std::string_view part :
             {std::string_view("> error "), std::string_view(e.code), std::string_view(" "), std::string_view(e.title),
              std::string_view(" "), std::string_view(e.path), std::string_view(" "),
              e.detail ? std::string_view(*e.detail) : std::string_view(), std::string_view("\n  detail: "),
              std::string_view(e.dump), std::string_view("\n")})
            text.append(part);
    }
    for (const std::string& url : outcome.missing) text.append("> missing ").append(url).append("\n");
    return err(Error(std::move(text)));
}

Result<record::Value, Error> validate_against_root_schema(record::Value config, record::Value root_schema) {
    auto document = to_nlohmann(root_schema);
    if (!document) return err(std::move(document).error().context("Invalid Schema"));
    const auto schema = OMBRELIX_TRY(compile(*document));
    const SchemaValidation outcome = OMBRELIX_TRY(validate(*schema, config));
    OMBRELIX_TRY(validation_report_to_error(outcome));
    return config;
}

}  // namespace ombrelix::config
