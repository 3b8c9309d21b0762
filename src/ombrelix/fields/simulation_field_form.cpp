// The stored form of a simulation field, read through a mirror of its variants (a field object is held by
// its shared pointer until the whole value is read).
#include <memory>
#include <variant>

#include "ombrelix/fields/field_types.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

using Object = std::shared_ptr<const Field>;
// Field objects are read and written through TaggedField, the type-tag envelope that names each
// field's concrete type.
constexpr auto tagged = record::with<TaggedField>;

// These mirror structs hold the field object as a shared pointer to Field rather than a DynField.
// Each pointer is wrapped into a DynField only after the whole form has been read.
struct BaseForm {
    Object field;
};
struct ProtocolForm {
    Object field;
    core::IdentifierOrAddr protocol;
};
struct ActorForm {
    Object field;
    core::IdentifierOrAddr protocol;
    core::Identifier actor;
};

// The record names match the variant names in the enum description below, and the member names
// become the stored keys.
const record::RecordDesc& describe(record::Tag<BaseForm>) {
    static const auto desc =
        record::RecordBuilder<BaseForm>("BaseField").field("field", &BaseForm::field, tagged).build();
    return desc;
}
const record::RecordDesc& describe(record::Tag<ProtocolForm>) {
    static const auto desc = record::RecordBuilder<ProtocolForm>("ProtocolField")
                                 .field("field", &ProtocolForm::field, tagged)
                                 .field("protocol", &ProtocolForm::protocol)
                                 .build();
    return desc;
}
const record::RecordDesc& describe(record::Tag<ActorForm>) {
    static const auto desc = record::RecordBuilder<ActorForm>("ActorProtocolField")
                                 .field("field", &ActorForm::field, tagged)
                                 .field("protocol", &ActorForm::protocol)
                                 .field("actor", &ActorForm::actor)
                                 .build();
    return desc;
}

// The alternatives are in the same order as SimulationField::Variant, so indexes 0, 1 and 2
// correspond directly when reading and when writing.
struct SimulationFieldForm : std::variant<BaseForm, ProtocolForm, ActorForm> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<SimulationFieldForm>) {
    static const auto desc = record::EnumBuilder<SimulationFieldForm>("SimulationField")
                                 .struct_variant<0>("BaseField")
                                 .struct_variant<1>("ProtocolField")
                                 .struct_variant<2>("ActorProtocolField")
                                 .build();
    return desc;
}

}  // namespace

Result<SimulationField, record::ReadError> record_read(record::Reader& r, record::Tag<SimulationField>) {
    // OMBRELIX_TRY returns any read error at once, so a SimulationField is built only from a form
    // that was read in full.
    SimulationFieldForm form = OMBRELIX_TRY(record::read_new<SimulationFieldForm>(r));
    switch (form.index()) {
        case 0: return SimulationField(BaseField{DynField(std::move(std::get<0>(form).field))});
        case 1: {
            auto& f = std::get<1>(form);
            return SimulationField(ProtocolField{DynField(std::move(f.field)), std::move(f.protocol)});
        }
        // The form has only three alternatives, so the default case handles index 2, the actor
        // field.
        default: {
            auto& f = std::get<2>(form);
            return SimulationField(
                ActorProtocolField{DynField(std::move(f.field)), std::move(f.protocol), std::move(f.actor)});
        }
    }
}

void record_write(record::Writer& w, const SimulationField& value) {
    // The form starts as an empty BaseForm; the visit then replaces it with the alternative that
    // matches the field's own variant.
    SimulationFieldForm form;
    std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, BaseField>) {
                form.emplace<0>(BaseForm{f.field.shared()});
            } else if constexpr (std::is_same_v<F, ProtocolField>) {
                // The field object goes in by its shared pointer, while the protocol key and the
                // actor are copied into the form.
                form.emplace<1>(ProtocolForm{f.field.shared(), f.protocol});
            } else {
                form.emplace<2>(ActorForm{f.field.shared(), f.protocol, f.actor});
            }
        },
        value.variant());
    // The form is written through its enum description, so the variant's name from describe tags
    // the members that follow.
    record::Codec<SimulationFieldForm>::write(w, form);
}

}  // namespace ombrelix::fields
