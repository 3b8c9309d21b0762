/*
 * Gives an observable owner its debug text and its stored form as a tagged enum.
 */
#include "ombrelix/simulator/observable_owner.hpp"

namespace ombrelix::simulator {

std::string ObservableOwner::debug_text() const {
    if (const auto* position = generator_position()) return "Generator(" + std::to_string(*position) + ")";
    if (const auto* id = protocol_id()) return "Protocol(" + id->debug_text() + ")";
    return "BaseField";
}

const record::EnumDesc& describe(record::Tag<ObservableOwner>) {
    // Each index names the variant alternative of the same place, so 0 carries the position, 1 the
    // id, 2 nothing; built once and reused.
    static const auto desc = record::EnumBuilder<ObservableOwner>("ObservableOwner")
                                 .newtype<0>("Generator")
                                 .newtype<1>("Protocol")
                                 .unit<2>("BaseField")
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
