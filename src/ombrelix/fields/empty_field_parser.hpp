#pragma once
// The placeholder parser of the empty side of the pseudo-protocols ("all" has no protocol fields, "common"
// no actor fields): every metric text is unknown, and it produces no field it could be asked to write.
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {

class EmptyFieldParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "EmptyFieldParser";

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    std::string debug_text() const override { return "EmptyFieldParser"; }
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<EmptyFieldParser>(); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier&) const override {
        return err(UnknownField{std::string(metric)}.to_error());
    }
    // Reached only by a stored field paired with the wrong entry (a ProtocolField on "all", say).
    Result<void, Error> write_metric_text(const Field& field, std::string&) const override {
        return err(UnknownField{std::string(field.type_tag())}.to_error());
    }
};

}  // namespace ombrelix::fields
