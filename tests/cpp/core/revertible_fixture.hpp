/*
 * Each change alternative stores what a field or container held before it changed. revert takes a
 * change and writes that old content back by visiting the variant. The static builders take the
 * old value, or a nested container's change, as an rvalue and wrap it in the matching alternative;
 * they are passed by address to set_field and field. The defaulted operator== lets tests compare
 * whole states with a model or a checkpoint.
 */
#pragma once
// A small revertible state for the container tests: a record with plain fields (`Position`), a hash map,
// a map of maps, vectors of records and of plain numbers, and a plain field, each with its change kinds.
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/core/revertible_ordered_map.hpp"
#include "ombrelix/core/revertible_vec.hpp"

namespace ombrelix::core::testing {

struct Position {
    std::int64_t liquidity = 0;
    std::string label;

    struct LiquidityWas {
        std::int64_t value;
        friend bool operator==(const LiquidityWas&, const LiquidityWas&) = default;
    };
    struct LabelWas {
        std::string value;
        friend bool operator==(const LabelWas&, const LabelWas&) = default;
    };
    using Change = std::variant<LiquidityWas, LabelWas>;

    // The change is consumed, so the old label is moved back rather than copied.
    void revert(Change&& change) {
        std::visit(
            Overloaded{[&](LiquidityWas& c) { liquidity = c.value; }, [&](LabelWas& c) { label = std::move(c.value); }},
            change);
    }
    // Gets the field's old value from the recording reference and wraps it.
    static Change liquidity_was(std::int64_t&& value) { return LiquidityWas{value}; }
    static Change label_was(std::string&& value) { return LabelWas{std::move(value)}; }

    friend bool operator==(const Position&, const Position&) = default;
};

using Positions = RevertibleMap<int, Position>;
using NestedPositions = RevertibleOrderedMap<int, RevertibleMap<int, Position>>;

struct State {
    Positions positions;
    NestedPositions nested;
    RevertibleVec<Position> list;
    RevertibleVec<std::int64_t> numbers;
    std::int64_t total = 0;

    // A single change inside the map, undone by the map itself.
    struct PositionsChanged {
        ChangeOf<Positions> change;
    };
    // The whole previous map, kept when the field is replaced at once.
    struct PositionsWas {
        Positions value;
    };
    struct NestedChanged {
        ChangeOf<NestedPositions> change;
    };
    struct ListChanged {
        ChangeOf<RevertibleVec<Position>> change;
    };
    struct NumbersChanged {
        ChangeOf<RevertibleVec<std::int64_t>> change;
    };
    struct TotalWas {
        std::int64_t value;
    };
    using Change = std::variant<PositionsChanged, PositionsWas, NestedChanged, ListChanged, NumbersChanged, TotalWas>;

    // Container changes are passed to revert_change on the matching member; the *Was alternatives
    // overwrite the field directly.
    void revert(Change&& change) {
        std::visit(Overloaded{
                       [&](PositionsChanged& c) { revert_change(positions, std::move(c.change)); },
                       [&](PositionsWas& c) { positions = std::move(c.value); },
                       [&](NestedChanged& c) { revert_change(nested, std::move(c.change)); },
                       [&](ListChanged& c) { revert_change(list, std::move(c.change)); },
                       [&](NumbersChanged& c) { revert_change(numbers, std::move(c.change)); },
                       [&](TotalWas& c) { total = c.value; },
                   },
                   change);
    }

    static Change positions_changed(ChangeOf<Positions>&& c) { return PositionsChanged{std::move(c)}; }
    static Change positions_was(Positions&& value) { return PositionsWas{std::move(value)}; }
    static Change nested_changed(ChangeOf<NestedPositions>&& c) { return NestedChanged{std::move(c)}; }
    static Change list_changed(ChangeOf<RevertibleVec<Position>>&& c) { return ListChanged{std::move(c)}; }
    static Change numbers_changed(ChangeOf<RevertibleVec<std::int64_t>>&& c) { return NumbersChanged{std::move(c)}; }
    static Change total_was(std::int64_t&& value) { return TotalWas{value}; }

    friend bool operator==(const State&, const State&) = default;
};

}  // namespace ombrelix::core::testing
