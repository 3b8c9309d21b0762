/*
 * Maps the two global fields to and from their metric names: parsing accepts exactly
 * "current_time" or "last_update" with no options, and writing gives back the same name.
 */
#include "ombrelix/fields/global_field.hpp"

#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/fields/unknown_field.hpp"

namespace ombrelix::fields {

std::string_view GlobalField::variant_name() const noexcept {
    return kind == Kind::CurrentTime ? "CurrentTime" : "LastUpdate";
}

std::string_view GlobalField::metric() const noexcept {
    return kind == Kind::CurrentTime ? "current_time" : "last_update";
}

// Any other metric fails as an unknown field before the options are looked at, so an unknown name
// carrying options reports the name, not the options.
Result<DynField, Error> GlobalFieldParser::parse(std::string_view metric, const core::ComposedIdentifier& name) const {
    GlobalField field;
    if (metric == "current_time") {
        field.kind = GlobalField::Kind::CurrentTime;
    } else if (metric == "last_update") {
        field.kind = GlobalField::Kind::LastUpdate;
    } else {
        return err(UnknownField{std::string(metric)}.to_error());
    }
    // No parameters: every option is refused.
    auto bound = OptionBinder(name).finish();
    // With no take calls every option stays unused, so finish fails on the first present one, a
    // named option before any positional one.
    if (!bound.ok()) return err(bound.error().to_error());
    return DynField::make(field);
}

Result<void, Error> GlobalFieldParser::write_metric_text(const Field& field, std::string& out) const {
    const auto* global = field.as<GlobalField>();
    if (global == nullptr) return err(parser_switched());
    out += global->metric();
    return {};
}

}  // namespace ombrelix::fields
