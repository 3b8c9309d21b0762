#pragma once
// YAML texts: exactly one document, read once into a record::Value (anchors and aliases expanded, at most
// 10,000 nodes made by aliases, nesting up to 127 levels, local tags refused), then read as YAML text:
// errors carry the node's line and column, null is a "unit value", and a plain scalar read as text gives
// its text (so 1.0 reads as the string "1.0" where text is wanted).
#include <string_view>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::record {

struct YamlDocument {
    Value root;
    bool more_documents = false;  // another document follows the first
};

// The first document of a YAML text; an empty stream fails with "EOF while parsing a value".
Result<YamlDocument, ReadError> load_yaml(std::string_view text);

inline ValueFlavor yaml_text_flavor() {
    ValueFlavor f;
    f.source = SourceKind::Yaml;
    f.positions = true;
    f.plain_scalars_as_text = true;
    f.empty_map_is_unit = false;
    return f;
}

inline constexpr std::string_view kYamlMoreThanOneDocument =
    "deserializing from YAML containing more than one document is not supported";

template <class T>
Result<T, ReadError> from_yaml(std::string_view text) {
    const YamlDocument doc = OMBRELIX_TRY(load_yaml(text));
    ValueReader r(doc.root, yaml_text_flavor());
    T out = OMBRELIX_TRY(read_new<T>(r));
    if (doc.more_documents) return err(ReadError(std::string(kYamlMoreThanOneDocument)));
    return out;
}

}  // namespace ombrelix::record
