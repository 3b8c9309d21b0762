/*
 * Turns a description given as texts into a resolved one, checking ids, then targets, then rules,
 * and returning the first failure.
 */
#include "ombrelix/simulator/observable_description_texts.hpp"

#include "ombrelix/fields/aggregation_field.hpp"

namespace ombrelix::simulator {

Result<fields::ObservableDescription, Error> observable_description_from_texts(
    const std::vector<std::string>& protocol_ids, const std::vector<std::string>& aggregation_targets,
    const std::vector<std::string>& aggregation_outputs, const fields::SimulatorRegistry& registry) {
    fields::ObservableDescription description;
    for (const std::string& text : protocol_ids) {
        auto id = core::IdentifierOrAddr::create(text);
        // An invalid id returns its validation text as a plain Error, before any target or rule is
        // parsed.
        if (!id.ok()) return err(Error(id.error().text()));
        description.protocol_ids.push_back(std::move(id).value());
    }
    // The targets are parsed as one list, and its failure ends the call.
    description.aggregation_targets = OMBRELIX_TRY(fields::parse_aggregation_targets(aggregation_targets, registry));
    for (const std::string& text : aggregation_outputs)
        description.aggregation_outputs.push_back(OMBRELIX_TRY(fields::parse_aggregation_mapping(text, registry)));
    return description;
}

}  // namespace ombrelix::simulator
