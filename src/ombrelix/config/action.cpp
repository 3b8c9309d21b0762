/*
 * Gives conditions, custom variables and actions their debug text and the record descriptions the
 * record layer reads and writes them by. Each template serves both the configuration side and the
 * converted side, and each description is built on its first call and kept in a function-local
 * static. The action's call object is flattened, so its keys sit beside the named fields.
 */
#include "ombrelix/config/action.hpp"

#include "ombrelix/config/json_value_debug.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/text_form.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::config {

// Reading and writing go to the text alone through core::BareSharedStr; the condition adds no
// field of its own around it.
record::Status record_read(record::Reader& r, RawConditionConfig& out) {
    return core::BareSharedStr::read(r, out.text);
}
void record_write(record::Writer& w, const RawConditionConfig& v) { core::BareSharedStr::write(w, v.text); }

void RawConditionConfig::write_debug(core::DebugFormatter& f) const {
    f.tuple("RawConditionConfig").field(text.view()).finish();
}

template <class Side>
void CustomVariableOf<Side>::write_debug(core::DebugFormatter& f) const {
    // Side::name supplies the shown name, so each side can label itself; the JSON value is shown
    // through debug_json.
    f.record(Side::name("CustomVariable")).field("name", name).field("value", debug_json(value)).finish();
}

template <class Side>
void ActionOf<Side>::write_debug(core::DebugFormatter& f) const {
    // The call object shows as a map in its entries' order, each value through debug_json.
    auto call_debug = [this](core::DebugFormatter& g) {
        auto map = g.map();
        for (const auto& [key, value] : call.entries) map.entry(key, debug_json(value));
        map.finish();
    };
    f.record(Side::name("Action"))
        .field("action_name", action_name)
        .field("condition", condition)
        .field("protocol_id", protocol_id)
        .field("custom_variables", core::debug_list(custom_variables))
        .field("call", call_debug)
        .finish();
}

template <class Side>
const record::RecordDesc& describe(record::Tag<CustomVariableOf<Side>>) {
    using V = CustomVariableOf<Side>;
    static const auto desc = record::RecordBuilder<V>(Side::name("CustomVariable"))
                                 .field("name", &V::name)
                                 .field("value", &V::value, record::with<record::JsonValueForm>)
                                 .build();
    return desc;
}

template <class Side>
const record::RecordDesc& describe(record::Tag<ActionOf<Side>>) {
    using A = ActionOf<Side>;
    using CallForm = record::OrderedMapOf<record::Codec<std::string>, record::JsonValueForm>;
    static const auto desc =
        record::RecordBuilder<A>(Side::name("Action"))
            .field("action_name", &A::action_name)
            .field("condition", &A::condition, record::skip_if_absent)
            .field("protocol_id", &A::protocol_id)
            .field("custom_variables", &A::custom_variables, record::defaulted, record::skip_if_empty)
            .flatten(&A::call, record::with<CallForm>)
            .build();
    return desc;
}

// Explicit instantiations for both sides, so code that sees only the header's declarations links
// against these definitions.
template struct CustomVariableOf<ConfigSide>;
template struct CustomVariableOf<ConvertedSide>;
template struct ActionOf<ConfigSide>;
template struct ActionOf<ConvertedSide>;
template const record::RecordDesc& describe(record::Tag<CustomVariableOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<CustomVariableOf<ConvertedSide>>);
template const record::RecordDesc& describe(record::Tag<ActionOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<ActionOf<ConvertedSide>>);

}  // namespace ombrelix::config
