/*
 * Feeds parameters and trees into a SipHash-1-3 hasher in a fixed byte layout. Each node writes a
 * one-byte kind, usually its variant index, and then its payload. Texts and lists are preceded by
 * their length, and integers are written as eight little-endian bytes. The recursive methods call
 * one another (function to statement to boolean to expression to identifier and time), so the
 * bytes follow the tree in depth-first order.
 */
#include "ombrelix/expr/tree_signature.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::expr {

void TreeSignature::integer(std::uint64_t value) {
    // Bytes are written least significant first, whatever the host's byte order, so equal values
    // hash the same on every platform.
    for (int i = 0; i < 8; ++i) hasher_.write_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void TreeSignature::text(std::string_view value) {
    // The length prefix separates adjacent texts: "ab" followed by "c" feeds different bytes from
    // "a" followed by "bc".
    integer(value.size());
    hasher_.write(value);
}

void TreeSignature::decimal(const num::Decimal& value) {
    // Every NaN feeds only the tag 0, so all NaNs hash alike; any other value feeds tag 1, then
    // its sign, its scale as one byte and its mantissa.
    kind(value.is_nan() ? 0 : 1);
    if (value.is_nan()) return;
    kind(value.is_sign_negative() ? 1 : 0);
    kind(static_cast<std::uint8_t>(value.scale()));
    const num::Decimal::Mantissa mantissa = value.mantissa();
    // The mantissa is fed as its low 64 bits and then the next 64 bits.
    integer(static_cast<std::uint64_t>(mantissa));
    integer(static_cast<std::uint64_t>(mantissa >> 64));
}

void TreeSignature::identifier(const IdentifierKind& value) {
    std::visit(Overloaded{
                   [&](const IdentifierKind::Unchecked& v) {
                       // Tags 0, 1 and 2 are written by hand here instead of taken from the
                       // variant index.
                       kind(0);
                       text(v.raw.name);
                       integer(v.raw.options.size());
                       for (const RawOption& option : v.raw.options) {
                           // An unnamed option feeds tag 0 and no name, so it cannot be confused
                           // with an option whose name is empty.
                           kind(option.name ? 1 : 0);
                           if (option.name) text(*option.name);
                           text(option.value);
                       }
                       integer(v.raw.position);
                   },
                   [&](const IdentifierKind::Field& v) {
                       kind(1);
                       // A checked field is fed as its named MessagePack encoding, with the length
                       // in front.
                       const record::Bytes form = record::to_msgpack(v.field, {.named = true});
                       integer(form.size());
                       hasher_.write(form);
                   },
                   [&](const IdentifierKind::Local& v) {
                       kind(2);
                       text(v.name);
                   },
               },
               value.variant());
}

void TreeSignature::time(const TimeReference& value) {
    // The variant index is the tag, so adding or reordering TimeReference alternatives changes
    // every signature that contains a time.
    kind(static_cast<std::uint8_t>(value.variant().index()));
    std::visit(Overloaded{
                   [](const TimeReference::LastUpdate&) {},
                   [](const TimeReference::CurrentTime&) {},
                   [&](const TimeReference::DelayedCurrentTime& v) {
                       kind(static_cast<std::uint8_t>(v.delay.unit));
                       integer(static_cast<std::uint64_t>(v.delay.count));
                   },
                   [&](const TimeReference::ExactTime& v) { decimal(v.years); },
               },
               value.variant());
}

void TreeSignature::expression(const Expression& value) {
    // This tag likewise depends on the order of the alternatives in Expression's node variant.
    kind(static_cast<std::uint8_t>(value.node.index()));
    std::visit(Overloaded{
                   [&](const Expression::Literal& v) { decimal(v.value); },
                   [&](const Expression::Identifier& v) { identifier(v.identifier); },
                   [&](const Expression::Arithmetic& v) {
                       kind(static_cast<std::uint8_t>(v.op));
                       expression(*v.left);
                       expression(*v.right);
                   },
                   [&](const Expression::Call& v) {
                       text(v.function);
                       integer(v.arguments.size());
                       for (const Expression& argument : v.arguments) expression(argument);
                   },
                   [&](const Expression::Aggregation& v) {
                       text(v.function);
                       kind(static_cast<std::uint8_t>(v.metric.variant().index()));
                       // Only a Call1 metric has a function name, which is fed between the
                       // metric's kind and its identifier.
                       if (const auto* call = std::get_if<MetricArgument::Call1>(&v.metric.variant()))
                           text(call->function);
                       identifier(v.metric.identifier());
                       time(v.window.begin);
                       time(v.window.end);
                   },
               },
               value.node);
}

void TreeSignature::boolean(const BooleanExpression& value) {
    kind(static_cast<std::uint8_t>(value.node.index()));
    std::visit(Overloaded{
                   [&](const BooleanExpression::Comparison& v) {
                       kind(static_cast<std::uint8_t>(v.op));
                       expression(*v.left);
                       expression(*v.right);
                   },
                   [&](const BooleanExpression::Logical& v) {
                       kind(static_cast<std::uint8_t>(v.op));
                       boolean(*v.left);
                       boolean(*v.right);
                   },
                   [&](const BooleanExpression::Not& v) { boolean(*v.operand); },
                   [&](const BooleanExpression::Literal& v) { kind(v.value ? 1 : 0); },
               },
               value.node);
}

void TreeSignature::statement(const Statement& value) {
    kind(static_cast<std::uint8_t>(value.node.index()));
    std::visit(Overloaded{
                   [&](const Statement::Assign& v) {
                       text(v.variable);
                       expression(v.value);
                   },
                   [&](const Statement::IfElse& v) {
                       boolean(v.condition);
                       // Each branch is preceded by its length, so moving a statement from the
                       // then branch to the else branch changes the bytes.
                       integer(v.then_branch.size());
                       for (const Statement& s : v.then_branch) statement(s);
                       integer(v.else_branch.size());
                       for (const Statement& s : v.else_branch) statement(s);
                   },
                   [&](const Statement::Return& v) { expression(v.value); },
               },
               value.node);
}

void TreeSignature::function(const CustomFunction& value) {
    // The name is fed here as well as by the caller in `seal`, so a map key and the function's own
    // name both count.
    text(value.name);
    integer(value.args.size());
    for (const std::string& arg : value.args) text(arg);
    integer(value.statements.size());
    for (const Statement& s : value.statements) statement(s);
}

}  // namespace ombrelix::expr
