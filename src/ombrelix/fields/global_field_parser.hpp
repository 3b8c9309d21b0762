/*
 * Declares the final parser class for one-part field names; being final,
 * FieldParser::as<GlobalFieldParser> can find it by its dynamic type alone.
 */
#pragma once
// The registry's base parser: one-part field names, the global fields. It has no state.
#include "ombrelix/fields/field_parser.hpp"

namespace ombrelix::fields {

class GlobalFieldParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "GlobalFieldParser";

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    std::string debug_text() const override { return "GlobalFieldParser"; }
    // With no members to copy, a clone is simply a new default instance.
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<GlobalFieldParser>(); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;
};

}  // namespace ombrelix::fields
