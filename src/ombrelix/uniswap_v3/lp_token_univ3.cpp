/*
 * Describes how an LPTokenUniv3 is written and read, and formats one for debugging. The record
 * description lists the fields in declaration order. It routes the three big integers through
 * Digits, which writes their 32-bit digit list and reads a list of any length back. The two fee
 * growths go through NullAsNaN.
 */
#include "ombrelix/uniswap_v3/lp_token_univ3.hpp"

#include <fmt/format.h>

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// A big integer as its digits: the shortest list on writing; any number of digits on reading.
struct Digits {
    static record::Status read(record::Reader& r, num::BigUint& out) {
        // The depth before the sequence opens is kept so that r.fail can report a failed element
        // or sequence end at this level.
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_seq(r, "a sequence of unsigned 32-bit numbers"));
        std::vector<std::uint32_t> digits;
        for (;;) {
            auto more = r.next_element();
            if (!more) return err(r.fail(std::move(more).error(), level));
            // next_element yields false at the end of the sequence and an error on malformed
            // input.
            if (!*more) break;
            // emplace_back creates the slot first, and the element is decoded straight into it.
            auto st = record::Codec<std::uint32_t>::read(r, digits.emplace_back());
            if (!st) return err(r.fail(std::move(st).error(), level));
        }
        out = num::BigUint::from_digits(std::move(digits));
        return {};
    }
    static void write(record::Writer& w, const num::BigUint& v) {
        record::Codec<std::vector<std::uint32_t>>::write(w, v.digits());
    }
};

}  // namespace

const record::RecordDesc& describe(record::Tag<LPTokenUniv3>) {
    using T = LPTokenUniv3;
    static const auto desc =
        record::RecordBuilder<T>("LPTokenUniv3")
            .field("token_id", &T::token_id)
            .field("tick_lower", &T::tick_lower)
            .field("tick_upper", &T::tick_upper)
            .field("liquidity", &T::liquidity, record::with<Digits>)
            .field("pool_name", &T::pool_name)
            .field("fee_growth_inside_0_last_x128", &T::fee_growth_inside_0_last_x128, record::with<record::NullAsNaN>)
            .field("fee_growth_inside_1_last_x128", &T::fee_growth_inside_1_last_x128, record::with<record::NullAsNaN>)
            .field("tokens_owed_0", &T::tokens_owed_0, record::with<Digits>)
            .field("tokens_owed_1", &T::tokens_owed_1, record::with<Digits>)
            .build();
    return desc;
}

// Strings are quoted with debug_quoted, big integers are printed in decimal, and fee growths go
// through plain_float_text.
std::string LPTokenUniv3::debug_text() const {
    return fmt::format(
        "LPTokenUniv3 {{ token_id: {}, tick_lower: {}, tick_upper: {}, liquidity: {}, pool_name: {}, "
        "fee_growth_inside_0_last_x128: {}, fee_growth_inside_1_last_x128: {}, tokens_owed_0: {}, tokens_owed_1: {} }}",
        core::debug_quoted(token_id), tick_lower, tick_upper, liquidity.to_string(), core::debug_quoted(pool_name),
        record::plain_float_text(fee_growth_inside_0_last_x128),
        record::plain_float_text(fee_growth_inside_1_last_x128), tokens_owed_0.to_string(), tokens_owed_1.to_string());
}

}  // namespace ombrelix::uniswap_v3
