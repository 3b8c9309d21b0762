/*
 * Writes the debug forms of options, raw identifiers and identifier kinds through
 * core::DebugFormatter, each nesting its parts' own debug forms as fields of a tuple or record.
 */
#include "ombrelix/expr/identifier_kind.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {

void RawOption::write_debug(core::DebugFormatter& f) const {
    // An empty tuple name prints the bare pair, as (Some("pair"), "WETH/USDC").
    auto tuple = f.tuple("");
    if (name) {
        tuple.field([&](core::DebugFormatter& g) { g.tuple("Some").field(*name).finish(); });
    } else {
        tuple.field(core::DebugRaw{"None"});
    }
    tuple.field(value).finish();
}

void RawIdentifier::write_debug(core::DebugFormatter& f) const {
    f.record("RawIdentifier")
        .field("name", name)
        .field("options", core::debug_list(options))
        .field("position", position)
        .finish();
}

void IdentifierKind::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const Unchecked& v) { f.tuple("Unchecked").field(v.raw).finish(); },
                   [&](const Field& v) {
                       // Passed as DebugRaw so the field's own debug text appears as written,
                       // Field(ProtocolField { .. }), rather than as a quoted string.
                       const std::string field = v.field.debug_text();
                       f.tuple("Field").field(core::DebugRaw{field}).finish();
                   },
                   [&](const Local& v) { f.tuple("Local").field(v.name).finish(); },
               },
               value_);
}

}  // namespace ombrelix::expr
