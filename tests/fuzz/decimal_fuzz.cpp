// Decimal texts: a decimal read from text shows a text that reads back as the same value, and the
// arithmetic on two decimals never fails outside its documented results.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/num/decimal.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    const std::size_t cut = text.find('|');
    const auto a = num::Decimal::from_str(text.substr(0, cut));
    if (!a.ok()) return 0;
    const auto back = num::Decimal::from_str(a->to_string());
    OMBRELIX_FUZZ_CHECK(back.ok());
    OMBRELIX_FUZZ_CHECK(back->to_string() == a->to_string());
    (void)a->debug_string();
    (void)a->to_f64();
    if (cut == std::string_view::npos) return 0;
    const auto b = num::Decimal::from_str(text.substr(cut + 1));
    if (!b.ok()) return 0;
    (void)a->checked_add(*b);
    (void)a->checked_sub(*b);
    (void)a->checked_mul(*b);
    (void)a->checked_div(*b);
    return 0;
}
