/*
 * Reads and writes a SerializedDecimal through Form, a variant of two distinct one-field bodies,
 * so the alternative's type, not its index, carries the unit. Each body's value goes through
 * DecimalText, which writes the decimal's to_string and, on reading, takes a string token and
 * parses it with Decimal::from_str. A parse failure becomes a reader error carrying the parser's
 * text. describe_body builds one static descriptor per body type.
 */
#include "ombrelix/num/typed_decimal_form.hpp"

#include <variant>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::num {
namespace {

// A decimal as its text: "NaN" or the plain number with its scale.
struct DecimalText {
    static record::Status read(record::Reader& r, Decimal& out) {
        const record::Token t = OMBRELIX_TRY(r.next(record::Hint::Str));
        // A token of another kind, such as a bare number, is rejected as a type error rather than
        // converted.
        if (t.kind != record::Kind::Str) return err(r.invalid_type(t, "a Decimal type representing a fixed-point number"));
        auto value = Decimal::from_str(t.text);
        if (!value.ok()) return err(r.error(value.error().text()));
        out = *value;
        return {};
    }
    static void write(record::Writer& w, const Decimal& v) { w.str(v.to_string()); }
};

struct ScaledBody {
    Decimal value;
};
struct UnscaledBody {
    Decimal value;
};
struct Form : std::variant<ScaledBody, UnscaledBody> {
    using variant::variant;
};

template <class Body>
const record::RecordDesc& describe_body(const char* name) {
    // Each Body instantiation has its own static, so name is used only on the first call for that
    // type.
    static const auto desc =
        record::RecordBuilder<Body>(name).field("value", &Body::value, record::with<DecimalText>).build();
    return desc;
}
const record::RecordDesc& describe(record::Tag<ScaledBody>) { return describe_body<ScaledBody>("Scaled"); }
const record::RecordDesc& describe(record::Tag<UnscaledBody>) { return describe_body<UnscaledBody>("Unscaled"); }
const record::EnumDesc& describe(record::Tag<Form>) {
    static const auto desc = record::EnumBuilder<Form>("SerializedDecimal")
                                 .internally_tagged("type")
                                 .struct_variant<ScaledBody>("Scaled")
                                 .struct_variant<UnscaledBody>("Unscaled")
                                 .build();
    return desc;
}

}  // namespace

record::Status record_read(record::Reader& r, SerializedDecimal& out) {
    Form form;
    OMBRELIX_TRY(record::Codec<Form>::read(r, form));
    if (const auto* scaled = std::get_if<ScaledBody>(&form)) {
        out = {DecimalUnit::Scaled, scaled->value};
    } else {
        out = {DecimalUnit::Unscaled, std::get<UnscaledBody>(form).value};
    }
    return {};
}

void record_write(record::Writer& w, const SerializedDecimal& value) {
    if (value.unit == DecimalUnit::Scaled) {
        record::Codec<Form>::write(w, Form(ScaledBody{value.value}));
    } else {
        record::Codec<Form>::write(w, Form(UnscaledBody{value.value}));
    }
}

}  // namespace ombrelix::num
