/*
 * Returns references to an aggregate's members by unpacking it with a structured binding of
 * exactly N names, chosen at compile time by an `if constexpr` chain. Only the chosen branch is
 * instantiated, so only that binding's name count must match the type. A mismatch is a compile
 * error, which is how the member count is checked.
 */
#pragma once
// The members of an aggregate in declaration order, as a tuple of references: `aggregate_members<N>(value)`
// compiles only when the type has exactly N members (all direct and public). Records built from their fields
// use it to check, once they are built, that their fields were declared in member order.
#include <cstddef>
#include <tuple>

namespace ombrelix::record::detail {

// The chain below spells out one branch per letter a to z. Raising this limit needs another branch
// and another name.
inline constexpr std::size_t kMaxAggregateMembers = 26;

// `auto&` binds the names to `value`'s own members, and `std::tie` returns lvalue references to
// them. For example, `{int x; double y;}` with N = 2 gives `tuple<int&, double&>`.
#define OMBRELIX_AGGREGATE_TIE(...)   \
    {                                 \
        auto& [__VA_ARGS__] = value;  \
        return std::tie(__VA_ARGS__); \
    }

// A const T makes the binding and the tied references const.
template <std::size_t N, class T>
auto aggregate_members(T& value) {
    // The final `else` stands for N = 26 only because this assertion has already excluded every N
    // outside 1..26.
    static_assert(N >= 1 && N <= kMaxAggregateMembers, "a record built from its fields has 1 to 26 members");
    // clang-format off
    if constexpr (N == 1) OMBRELIX_AGGREGATE_TIE(a)
    else if constexpr (N == 2) OMBRELIX_AGGREGATE_TIE(a, b)
    else if constexpr (N == 3) OMBRELIX_AGGREGATE_TIE(a, b, c)
    else if constexpr (N == 4) OMBRELIX_AGGREGATE_TIE(a, b, c, d)
    else if constexpr (N == 5) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e)
    else if constexpr (N == 6) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f)
    else if constexpr (N == 7) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g)
    else if constexpr (N == 8) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h)
    else if constexpr (N == 9) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i)
    else if constexpr (N == 10) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j)
    else if constexpr (N == 11) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k)
    else if constexpr (N == 12) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l)
    else if constexpr (N == 13) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m)
    else if constexpr (N == 14) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n)
    else if constexpr (N == 15) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o)
    else if constexpr (N == 16) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)
    else if constexpr (N == 17) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q)
    else if constexpr (N == 18) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r)
    else if constexpr (N == 19) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s)
    else if constexpr (N == 20) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t)
    else if constexpr (N == 21) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u)
    else if constexpr (N == 22) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v)
    else if constexpr (N == 23) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w)
    else if constexpr (N == 24) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x)
    else if constexpr (N == 25) OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y)
    else OMBRELIX_AGGREGATE_TIE(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z)
    // clang-format on
}

#undef OMBRELIX_AGGREGATE_TIE

}  // namespace ombrelix::record::detail
