/*
 * Reads and writes a SerializedDecimal through Envelope, a variant whose two alternatives are the
 * same one-field Amount struct, so only the variant's index carries the unit: index 0 is Scaled
 * and 1 is Unscaled in both record_read and record_write. The describe overloads give the record
 * layer the struct and the internally tagged enum (tag key "type"), whose variant names follow
 * that order. read_decimal_of_unit reads through record_read, then rejects any unit other than the
 * expected one.
 */
#include "ombrelix/num/typed_decimal.hpp"

#include <variant>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::num {

namespace {

// The enum as the record layer sees it: two struct variants of one field each.
struct Amount {
    Decimal value;
};
// Both alternatives are Amount, so std::get and emplace must name an index, never a type; swapping
// the order here or in the enum descriptor would swap the units.
struct Envelope : std::variant<Amount, Amount> {
    using variant::variant;
};

const record::RecordDesc& describe(record::Tag<Amount>) {
    static const auto desc = record::RecordBuilder<Amount>("SerializedDecimal").field("value", &Amount::value).build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<Envelope>) {
    static const auto desc = record::EnumBuilder<Envelope>("SerializedDecimal")
                                 .internally_tagged("type")
                                 .struct_variant<0>("Scaled")
                                 .struct_variant<1>("Unscaled")
                                 .build();
    return desc;
}

constexpr std::size_t index_of(DecimalUnit unit) { return unit == DecimalUnit::Scaled ? 0 : 1; }

}  // namespace

Result<void, record::ReadError> record_read(record::Reader& r, SerializedDecimal& out) {
    Envelope e;
    OMBRELIX_TRY(record::Codec<Envelope>::read(r, e));
    out.unit = e.index() == 0 ? DecimalUnit::Scaled : DecimalUnit::Unscaled;
    const std::variant<Amount, Amount>& held = e;
    out.value = held.index() == 0 ? std::get<0>(held).value : std::get<1>(held).value;
    return {};
}

void record_write(record::Writer& w, const SerializedDecimal& s) {
    Envelope e;
    if (index_of(s.unit) == 0)
        e.emplace<0>(Amount{s.value});
    else
        e.emplace<1>(Amount{s.value});
    record::Codec<Envelope>::write(w, e);
}

Result<void, record::ReadError> read_decimal_of_unit(record::Reader& r, DecimalUnit unit, Decimal& out) {
    SerializedDecimal s;
    OMBRELIX_TRY(record_read(r, s));
    // The value is read in full before the unit is compared, so a wrong unit fails with this
    // message rather than a parse error.
    if (s.unit != unit)
        return err(r.error("expected " + std::string(unit_name(unit)) + ", found " + std::string(unit_name(s.unit))));
    out = s.value;
    return {};
}

}  // namespace ombrelix::num
