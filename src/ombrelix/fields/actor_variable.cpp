/*
 * Implements the parser of actor variables. It renders its actor-to-variable table as debug text.
 * It turns a three-part name such as alice.variables.cash into an ActorVariable field, but only
 * when that actor is listed with that variable. It writes such a field back as the bare variable
 * name. The metric argument of parse is ignored, because every part it needs comes from the
 * composed identifier.
 */
#include "ombrelix/fields/actor_variable.hpp"

#include "ombrelix/fields/actor_variable_parser.hpp"
#include "ombrelix/fields/option_binder.hpp"

namespace ombrelix::fields {

std::string ActorVariableParser::debug_text() const {
    std::string out = "ActorVariableParser { variables: {";
    bool first_actor = true;
    for (const auto& [actor, names] : variables_) {
        if (!first_actor) out += ", ";
        first_actor = false;
        out += actor.debug_text() + ": {";
        bool first_name = true;
        for (const auto& name : names) {
            if (!first_name) out += ", ";
            first_name = false;
            out += name.debug_text();
        }
        out += '}';
    }
    out += "} }";
    return out;
}

Result<DynField, Error> ActorVariableParser::parse(std::string_view, const core::ComposedIdentifier& name) const {
    // The binder is finished before any option is taken, so a name that carries options is refused
    // here, before its parts are checked.
    auto bound = OptionBinder(name).finish();
    if (!bound.ok()) return err(bound.error().to_error());

    const auto& parts = name.components;
    if (parts.size() != 3 || parts[1] != "variables") {
        return err(Error("Actor variable parser only supports three-part identifiers: <actor>.variables.<name>"));
    }
    // The comparator is transparent, so the plain text parts find identifiers without an
    // Identifier being built for the lookup.
    const auto actor = variables_.find(parts[0]);
    if (actor == variables_.end() || !actor->second.contains(parts[2])) {
        return err(Error("Actor " + std::string(parts[0]) + " doesn't possess variable " + std::string(parts[2])));
    }
    auto variable = core::Identifier::create(parts[2]);
    if (!variable.ok()) return err(Error(variable.error().text()));
    return DynField::make(ActorVariable{std::move(*variable)});
}

Result<void, Error> ActorVariableParser::write_metric_text(const Field& field, std::string& out) const {
    const auto* variable = field.as<ActorVariable>();
    // A field of any type other than ActorVariable lands here, and parse never builds one.
    if (variable == nullptr) return err(Error("Parser has been changed during runtime"));
    out += variable->name.text();
    return {};
}

}  // namespace ombrelix::fields
