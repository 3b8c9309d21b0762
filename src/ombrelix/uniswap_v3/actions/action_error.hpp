#pragma once
// Why a user-level pool action could not be resolved against its pool: one text, handed back as the
// transaction's error ("Invalid amount", "Negative amount", a tick math code such as "T", ...).
#include <string>
#include <utility>

#include "ombrelix/num/conversion_error.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

class ActionError {
public:
    explicit ActionError(std::string text) : text_(std::move(text)) {}
    explicit ActionError(const MathError& e) : text_(e.text()) {}
    explicit ActionError(const PoolError& e) : text_(e.text()) {}
    explicit ActionError(const num::ConversionError& e) : text_(e.text()) {}

    const std::string& text() const { return text_; }

    friend bool operator==(const ActionError&, const ActionError&) = default;

private:
    std::string text_;
};

}  // namespace ombrelix::uniswap_v3
