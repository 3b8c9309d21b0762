#pragma once
// The pool's failures as the simulator sees them: general error values whose text is the pool error's
// ("LOK", "Uint conversion error: ...") and which keep the typed PoolError for Error::source.
#include <string>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::protocols {

inline Error pool_error(uniswap_v3::PoolError error) {
    std::string text = error.text();
    return Error::from_source(std::move(error), std::move(text));
}

// The refusal of an amount at or beyond the width it is handed on in.
inline Error too_large_for(unsigned bits, bool is_signed = false) {
    return pool_error(num::ConversionError{num::ConversionError::Reason::TooLarge, bits, is_signed});
}

}  // namespace ombrelix::protocols
