#pragma once
// One integer read within bounds, the range check that the integer forms share (num::IntForm, the pool's
// integer map keys, the integer codecs): which tokens count as integers, which texts, and which failure is which.
#include <optional>
#include <string_view>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/token.hpp"

namespace ombrelix::record {

struct BoundedInteger {
    Hint hint = Hint::Any;
    __int128 min = 0;
    __int128 max = 0;
    std::string_view expected;  // names the type in errors ("a 24 bit signed integer", "i32")
    bool wide_tokens = false;   // 128-bit integer tokens are integers too
    // The integer a text stands for, or none; null: a text is no integer.
    std::optional<__int128> (*text)(const Token&) = nullptr;
};

// Integer tokens and the texts `bounds.text` reads give their value when it lies in [min, max]; any other
// token fails as an invalid type, an integer or text out of range or an unread text as an invalid value.
Status read_bounded_integer(Reader& r, const BoundedInteger& bounds, __int128& out);

}  // namespace ombrelix::record
