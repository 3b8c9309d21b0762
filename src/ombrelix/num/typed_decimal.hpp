#pragma once
// Decimals tagged with the unit they count in. Wallets hold amounts in a token's smallest units (`Unscaled`);
// whole-token amounts (`Scaled`) only pass on their way in. The unit lives in the type; on the wire the
// pair travels as a SerializedDecimal whose tag names the unit.
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

enum class DecimalUnit : std::uint8_t { Scaled, Unscaled };

constexpr std::string_view unit_name(DecimalUnit unit) { return unit == DecimalUnit::Scaled ? "Scaled" : "Unscaled"; }

// Amounts in whole tokens.
struct Scaled {
    static constexpr DecimalUnit kUnit = DecimalUnit::Scaled;
    static constexpr std::string_view kPath = "simulator::wallet::holdings_decimals::Scaled";
};
// Amounts in a token's smallest units.
struct Unscaled {
    static constexpr DecimalUnit kUnit = DecimalUnit::Unscaled;
    static constexpr std::string_view kPath = "simulator::wallet::holdings_decimals::Unscaled";
};

// The wire form of a tagged amount, an internally tagged enum: {"type": "Scaled" | "Unscaled", "value":
// decimal text} as a map (JSON, named MessagePack), [tag, decimal text] as a MessagePack array; read from
// either, with the tag anywhere in a map and other keys ignored.
struct SerializedDecimal {
    DecimalUnit unit = DecimalUnit::Unscaled;
    Decimal value;
};
Result<void, record::ReadError> record_read(record::Reader& r, SerializedDecimal& out);
void record_write(record::Writer& w, const SerializedDecimal& s);
// A serialized decimal that must carry `unit` ("expected Unscaled, found Scaled" otherwise).
Result<void, record::ReadError> read_decimal_of_unit(record::Reader& r, DecimalUnit unit, Decimal& out);

template <class Unit>
struct TypedDecimal {
    Decimal inner;

    SerializedDecimal serialized() const { return {Unit::kUnit, inner}; }
    // The amount of a serialized decimal of this unit; another unit fails with "expected Unscaled, found
    // Scaled" (for an Unscaled target).
    static Result<TypedDecimal, record::ReadError> from_serialized(const SerializedDecimal& s) {
        if (s.unit != Unit::kUnit)
            return err(record::ReadError("expected " + std::string(unit_name(Unit::kUnit)) + ", found " +
                                         std::string(unit_name(s.unit))));
        return TypedDecimal{s.value};
    }
    // "TypedDecimal { inner: Normal(5), _marker: PhantomData<...::Unscaled> }"
    std::string debug_string() const {
        return "TypedDecimal { inner: " + inner.debug_string() + ", _marker: PhantomData<" + std::string(Unit::kPath) +
               "> }";
    }
    friend bool operator==(const TypedDecimal& a, const TypedDecimal& b) { return a.inner == b.inner; }
};

template <class Unit>
Result<void, record::ReadError> record_read(record::Reader& r, TypedDecimal<Unit>& out) {
    return read_decimal_of_unit(r, Unit::kUnit, out.inner);
}
template <class Unit>
void record_write(record::Writer& w, const TypedDecimal<Unit>& d) {
    record_write(w, d.serialized());
}

}  // namespace ombrelix::num
