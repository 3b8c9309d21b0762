/*
 * Turns aggregation texts into resolved fields. The composed-identifier grammar splits the text,
 * and the protocol part is looked up in the simulator registry. Then that protocol's own parser,
 * or its actor parser, reads the metric, so the stored DynField is whatever that parser builds.
 * The list and mapping helpers send each text down the same path and stop at the first error.
 * Debug output goes through DebugFormatter, and the stored form of AggregationOp is described for
 * the record layer.
 */
#include "ombrelix/fields/aggregation_field.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::fields {
namespace {

// Quoted in every grammar and shape error so the user sees the form that is accepted.
constexpr std::string_view kFieldShape = "(*.)?<protocol>.<metric>(:{<options>})?";

// The grammar's own text stays the error, and `message` is added as context around it.
Error grammar_error(std::string message, const core::ComposedIdentifierError& cause) {
    return Error(cause.text()).context(std::move(message));
}

struct OpDebug {
    AggregationOp op;
    // Sum is the only AggregationOp, so the unit name is written without reading `op`.
    void write_debug(core::DebugFormatter& f) const { f.unit("Sum"); }
};

}  // namespace

Result<AggregationField, Error> AggregationField::from_composed_identifier(const core::ComposedIdentifier& name,
                                                                           const SimulatorRegistry& registry) {
    const auto& parts = name.components;
    // Example: "*.pool.total_fees" has three parts with "*" first, so actor is true, the protocol
    // is "pool" and the metric is "total_fees". "pool.total_fees" has two parts, so actor is
    // false. Three parts without the star, or any other count, fail.
    const bool actor = parts.size() == 3 && parts[0] == "*";
    if (parts.size() != 2 && !actor) {
        return err(Error(name.text() + " is not a valid aggregation field: should be " + std::string(kFieldShape)));
    }
    const std::string_view protocol_name = actor ? parts[1] : parts[0];
    const std::string_view metric = parts.back();

    auto entry = registry.find_protocol(protocol_name);
    if (!entry.ok()) return err(entry.error().to_error());
    // The registry entry holds two parsers, and the star form selects the actor parser.
    const FieldParser& parser = actor ? *(*entry)->second.actor : *(*entry)->second.protocol;
    // The whole name is passed along as well, so the parser can read the options written after the
    // metric.
    DynField field = OMBRELIX_TRY(parser.parse(metric, name));

    // The registry lookup used the raw text, so the protocol name is validated again here as an
    // identifier or an address.
    auto protocol = core::IdentifierOrAddr::create(protocol_name);
    if (!protocol.ok()) return err(Error(protocol.error().text()));
    return AggregationField{actor, std::move(*protocol), std::move(field)};
}

Result<AggregationField, Error> AggregationField::parse(std::string_view text, const SimulatorRegistry& registry) {
    auto name = core::parse_composed_identifier_pattern(text);
    if (!name.ok()) {
        return err(grammar_error(
            std::string(text) + " is not a valid aggregation field, should be " + std::string(kFieldShape),
            name.error()));
    }
    return from_composed_identifier(*name, registry);
}

std::string AggregationField::debug_text() const { return core::debug_string(*this); }

void AggregationField::write_debug(core::DebugFormatter& f) const {
    f.record("AggregationField")
        .field("actor", actor)
        .field("protocol", protocol)
        .field("field", core::DebugRaw{field.debug_text()})
        .finish();
}

void AggregationTargetInfo::write_debug(core::DebugFormatter& f) const {
    f.record("AggregationTargetInfo").field("field", field).field("op", OpDebug{op}).finish();
}

void AggregationOutputInfo::write_debug(core::DebugFormatter& f) const {
    f.record("AggregationOutputInfo").field("from", from).field("to", to).finish();
}

Result<std::vector<AggregationField>, Error> parse_aggregation_fields(std::span<const std::string> texts,
                                                                      const SimulatorRegistry& registry) {
    std::vector<AggregationField> fields;
    fields.reserve(texts.size());
    // OMBRELIX_TRY leaves the function at the first failing text, and the fields parsed before it
    // are dropped.
    for (const std::string& text : texts) fields.push_back(OMBRELIX_TRY(AggregationField::parse(text, registry)));
    return fields;
}

Result<std::vector<AggregationTargetInfo>, Error> parse_aggregation_targets(std::span<const std::string> texts,
                                                                            const SimulatorRegistry& registry) {
    std::vector<AggregationTargetInfo> targets;
    targets.reserve(texts.size());
    for (const std::string& text : texts) {
        targets.push_back(AggregationTargetInfo{OMBRELIX_TRY(AggregationField::parse(text, registry))});
    }
    return targets;
}

Result<AggregationOutputInfo, Error> parse_aggregation_mapping(std::string_view text,
                                                               const SimulatorRegistry& registry) {
    // The mapping grammar splits the text into source and target. Each side then goes through the
    // same resolution as a single field.
    auto mapping = core::parse_composed_identifier_mapping(text);
    if (!mapping.ok()) {
        return err(grammar_error(std::string(text) + " is not a valid aggregation field mapping, should be " +
                                     std::string(kFieldShape) + " -> " + std::string(kFieldShape),
                                 mapping.error()));
    }
    AggregationField from = OMBRELIX_TRY(AggregationField::from_composed_identifier(mapping->source, registry));
    AggregationField to = OMBRELIX_TRY(AggregationField::from_composed_identifier(mapping->target, registry));
    return AggregationOutputInfo{std::move(from), std::move(to)};
}

const record::EnumDesc& describe(record::Tag<AggregationOp>) {
    // A function-local static, so the description is built once, on first use, and every later
    // call shares it.
    static const auto desc =
        record::EnumBuilder<AggregationOp>("AggregationOp").unit("Sum", AggregationOp::Sum).build();
    return desc;
}

}  // namespace ombrelix::fields
