#pragma once
// Records of a configuration read as the configuration reader reads them: the text (JSON, or the same text
// taken as YAML, whose flow style holds every JSON text used here) is buffered whole, then the record is read
// from the buffered value. Cases run from both; only the word for null differs ("null", "unit value").
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace configtest {

namespace record = ombrelix::record;

enum class Source { Json, Yaml };
inline constexpr Source kSources[] = {Source::Json, Source::Yaml};

inline const char* source_name(Source s) { return s == Source::Json ? "JSON" : "YAML"; }

inline record::Value buffered(Source s, std::string_view text) {
    if (s == Source::Json) {
        auto v = record::from_json<record::Value>(text);
        EXPECT_TRUE(v.ok()) << text << ": " << v.error().text();
        return v.ok() ? *v : record::Value();
    }
    auto doc = record::load_yaml(text);
    EXPECT_TRUE(doc.ok()) << text << ": " << doc.error().text();
    return doc.ok() ? doc->root : record::Value();
}

template <class T>
ombrelix::Result<T, record::ReadError> read_as(Source s, std::string_view text) {
    const record::Value v = buffered(s, text);
    return record::from_value<T>(v, record::ValueFlavor::buffered(s == Source::Json));
}

// The message of reading T, or "<ok>".
template <class T>
std::string error_of(Source s, std::string_view text) {
    auto r = read_as<T>(s, text);
    return r.ok() ? "<ok>" : r.error().text();
}

// A message as the source words it: "{null}" is "null" from JSON, "unit value" from YAML.
inline std::string worded(Source s, std::string message) {
    const std::string word = s == Source::Json ? "null" : "unit value";
    for (std::size_t at; (at = message.find("{null}")) != std::string::npos;) message.replace(at, 6, word);
    return message;
}

struct ErrorCase {
    std::string text;
    std::string message;  // "<ok>" for a text that reads
};

// Each case from JSON and from YAML.
template <class T>
void expect_errors(const std::vector<ErrorCase>& cases) {
    for (Source s : kSources)
        for (const ErrorCase& c : cases)
            EXPECT_EQ(error_of<T>(s, c.text), worded(s, c.message)) << source_name(s) << ": " << c.text;
}

// The JSON text of a record written into a JSON value.
template <class T>
std::string written(const T& v) {
    auto value = record::to_value(v, record::ValueLayout{.json_value = true});
    EXPECT_TRUE(value.ok());
    return value.ok() ? record::to_json(*value).value() : "";
}

}  // namespace configtest
