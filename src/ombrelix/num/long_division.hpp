#pragma once
// Division of integers held in little-endian 64-bit limbs, the one division behind Uint's / and %, divmod
// and wide_mul_div: Knuth's long division (TAOCP vol. 2, 4.3.1, algorithm D) on normalised operands, where
// each quotient limb comes from a multiplication by a reciprocal of the divisor's top limbs computed once
// per call (N. Moeller and T. Granlund, "Improved division by invariant integers", IEEE Transactions on
// Computers 60(2), 2011): one hardware division per call instead of one per quotient limb. A two-limb
// divisor's quotient of one or two limbs takes a hardware division per limb instead: fewer instructions than
// computing the reciprocal and using it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/num/limbs.hpp"

namespace ombrelix::num::detail {

// (hi:lo) / d where hi < d, so that the quotient fits in one limb: one hardware division.
inline std::uint64_t divide_2by1(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem) {
#if defined(__x86_64__)
    std::uint64_t q;
    asm("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d));
    return q;
#else
    const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    rem = std::uint64_t(n % d);
    return std::uint64_t(n / d);
#endif
}

// The three ways of long division, by the divisor's size; below, divide_limbs chooses. Each takes u of ul
// limbs and v of vl limbs with v[vl - 1] != 0 and ul >= vl (at most 16), writes the quotient into
// q[0, ul - vl] and the remainder into r[0, vl), and leaves other limbs of q and r as they are.

// A one-limb divisor: one 2-by-1 step per quotient limb (or a single hardware division for a quotient of
// one limb).
void divide_by_limb(const std::uint64_t* u, std::size_t ul, std::uint64_t d, std::uint64_t* q, std::uint64_t& r);
// A two-limb divisor: one 3-by-2 step per quotient limb.
void divide_by_two_limbs(const std::uint64_t* u, std::size_t ul, const std::uint64_t* v, std::uint64_t* q,
                         std::uint64_t* r);
// Three limbs or more: Knuth's algorithm D. Each quotient limb is estimated from the remainder's top three
// limbs and the divisor's top two, which is exact or one too large (then the divisor is added back).
void divide_long(const std::uint64_t* u, std::size_t ul, const std::uint64_t* v, std::size_t vl, std::uint64_t* q,
                 std::uint64_t* r);

// Divides u (ul limbs) by v (vl limbs); the conditions above hold. q and r must not alias u or v.
inline void divide_limbs(const std::uint64_t* u, std::size_t ul, const std::uint64_t* v, std::size_t vl,
                         std::uint64_t* q, std::uint64_t* r) {
    switch (vl) {
        case 1: divide_by_limb(u, ul, v[0], q, r[0]); return;
        case 2: divide_by_two_limbs(u, ul, v, q, r); return;
        default: divide_long(u, ul, v, vl, q, r); return;
    }
}

// q = u / v and r = u % v at fixed widths; a zero divisor is an internal fault.
template <std::size_t M, std::size_t N>
void divmod_limbs(const std::array<std::uint64_t, M>& u, const std::array<std::uint64_t, N>& v,
                  std::array<std::uint64_t, M>& q, std::array<std::uint64_t, N>& r) {
    static_assert(M <= 16 && N <= 16, "long division works on at most 16 limbs");
    const std::size_t vl = significant_limbs(v.data(), N);
    OMBRELIX_CHECK(vl != 0, "attempt to divide by zero");
    const std::size_t ul = significant_limbs(u.data(), M);
    q = {};
    r = {};
    if (ul < vl) {
        for (std::size_t i = 0; i < ul; ++i) r[i] = u[i];
        return;
    }
    divide_limbs(u.data(), ul, v.data(), vl, q.data(), r.data());
}

}  // namespace ombrelix::num::detail
