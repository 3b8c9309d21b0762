#pragma once
// The deepest nesting a condition may have. Every walk over a tree (type check, field collection,
// evaluation, debug text, destruction) recurses as deep as the tree, so the grammar refuses deeper texts
// before they can exhaust the native stack.
namespace ombrelix::expr {

// Levels: one per parenthesised group, NOT operand, call's argument list, right operand of a power, and
// per link of a left-associative chain (AND, OR, + - * /), whose tree is as deep as the chain is long.
inline constexpr unsigned kMaxNesting = 1000;

}  // namespace ombrelix::expr
