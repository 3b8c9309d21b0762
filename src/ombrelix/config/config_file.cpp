/*
 * Defines how a configuration text is read into a ConfigFile. ConfigFile is an enum tagged by the
 * "version" key, and its single variant ConfigVersion is a record: its environment is flattened to
 * the top level and unknown keys are refused. JSON text goes straight to the generic reader. YAML
 * text is first loaded into a document, checked to be the only one, and then read through a value
 * reader with the YAML text flavor. The debug writers print the same structure field by field.
 */
#include "ombrelix/config/config_file.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::config {

const record::RecordDesc& describe(record::Tag<ConfigVersion>) {
    // Built once on the first call and shared after that. Only "actors" is marked defaulted here;
    // the flattened environment contributes its own top-level key.
    static const auto desc = record::RecordBuilder<ConfigVersion>("ConfigVersion")
                                 .field("common", &ConfigVersion::common)
                                 .field("actors", &ConfigVersion::actors, record::defaulted)
                                 .flatten(&ConfigVersion::simulation_or_backtest_environment)
                                 .field("spot", &ConfigVersion::spot)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<ConfigFile>) {
    static const auto desc = record::EnumBuilder<ConfigFile>("ConfigFile")
                                 .internally_tagged("version")
                                 .newtype<ConfigVersion>("1.0.0")
                                 .build();
    return desc;
}

Result<ConfigFile, record::ReadError> config_from_json(std::string_view text) {
    return record::from_json<ConfigFile>(text);
}

// A second document is refused before the first is read: a configuration is one document, and the faults of
// a first document that is not the whole configuration would mislead.
Result<ConfigFile, record::ReadError> config_from_yaml(std::string_view text) {
    // A fault in the YAML text itself returns through OMBRELIX_TRY before the document count is
    // looked at.
    const record::YamlDocument doc = OMBRELIX_TRY(record::load_yaml(text));
    if (doc.more_documents) return err(record::ReadError(std::string(record::kYamlMoreThanOneDocument)));
    // The reader walks the already-loaded tree, not the text, so it has no line or column to give.
    record::ValueReader r(doc.root, record::yaml_text_flavor());
    return record::read_new<ConfigFile>(r);
}

void ConfigVersion::write_debug(core::DebugFormatter& f) const {
    f.record("ConfigVersion")
        .field("common", common)
        .field("actors", core::debug_list(actors))
        .field("simulation_or_backtest_environment", simulation_or_backtest_environment)
        .field("spot", spot)
        .finish();
}

// ConfigFile has one alternative, so v1() always succeeds and the tuple is always labelled
// Version100.
void ConfigFile::write_debug(core::DebugFormatter& f) const { f.tuple("Version100").field(v1()).finish(); }

}  // namespace ombrelix::config
