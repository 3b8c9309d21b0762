#pragma once
// An identifier of a condition, as far as it has been resolved: as written (Unchecked), a simulation field
// (Field) or a custom function's local variable (Local). The grammar writes only Unchecked identifiers;
// the type check replaces each by one of the two others.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::expr {

struct RawOption {
    std::optional<std::string> name;  // absent for a bare value
    std::string value;

    // (Some("pair"), "WETH/USDC").
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const RawOption&, const RawOption&) = default;
};

struct RawIdentifier {
    // As written, without a leading "@" and without the option block: "common.market_spot".
    std::string name;
    std::vector<RawOption> options;  // in the order written
    std::uint64_t position = 0;      // byte offset of the name's first character in the condition

    // RawIdentifier { name: "x", options: [], position: 0 }.
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const RawIdentifier&, const RawIdentifier&) = default;
};

class IdentifierKind {
public:
    struct Unchecked {
        RawIdentifier raw;
        friend bool operator==(const Unchecked&, const Unchecked&) = default;
    };
    struct Field {
        fields::SimulationField field;
        friend bool operator==(const Field&, const Field&) = default;
    };
    struct Local {
        std::string name;
        friend bool operator==(const Local&, const Local&) = default;
    };
    using Variant = std::variant<Unchecked, Field, Local>;

    IdentifierKind(Unchecked v) : value_(std::move(v)) {}
    IdentifierKind(Field v) : value_(std::move(v)) {}
    IdentifierKind(Local v) : value_(std::move(v)) {}

    const Variant& variant() const noexcept { return value_; }
    const RawIdentifier* unchecked() const noexcept {
        const auto* v = std::get_if<Unchecked>(&value_);
        return v ? &v->raw : nullptr;
    }
    const fields::SimulationField* field() const noexcept {
        const auto* v = std::get_if<Field>(&value_);
        return v ? &v->field : nullptr;
    }
    const std::string* local() const noexcept {
        const auto* v = std::get_if<Local>(&value_);
        return v ? &v->name : nullptr;
    }

    // Unchecked(RawIdentifier { .. }), Field(ProtocolField { .. }), Local("x").
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const IdentifierKind&, const IdentifierKind&) = default;

private:
    Variant value_;
};

}  // namespace ombrelix::expr
