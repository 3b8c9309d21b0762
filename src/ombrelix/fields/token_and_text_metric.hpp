#pragma once
// The shape shared by the Uniswap V3 pool and actor metrics: each variant may take a token (by name or as
// positional option 0, resolved in the whitelist) and one named-only text (the pool's tick, the actor's
// position label), each absent, required or optional. One table row per variant drives parsing, writing,
// hashing and the debug form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/fields/whitelist.hpp"

namespace ombrelix::fields {

enum class ParameterUse : std::uint8_t { Absent, Required, Optional };

struct TokenAndTextVariant {
    std::string_view name;    // the variant name of stored forms ("TotalVolume")
    std::string_view metric;  // the metric text ("total_volume")
    ParameterUse token;
    ParameterUse text;
};

// The parameters of one parsed metric; members a variant does not have stay empty.
struct TokenAndText {
    std::optional<WhitelistIndex> token;
    std::optional<core::SharedStr> text;

    friend bool operator==(const TokenAndText&, const TokenAndText&) = default;
};

class TokenAndTextMetrics {
public:
    // `text_name` is the name of the text parameter ("tick" or "position").
    constexpr TokenAndTextMetrics(std::span<const TokenAndTextVariant> variants, std::string_view text_name)
        : variants_(variants), text_name_(text_name) {}

    std::span<const TokenAndTextVariant> variants() const noexcept { return variants_; }
    std::string_view text_name() const noexcept { return text_name_; }

    // The index of the variant whose metric text is exactly `metric`, or UnknownField.
    Result<std::size_t, Error> find(std::string_view metric) const;
    // Binds the token, then the text, then refuses left-over options.
    Result<TokenAndText, Error> bind(std::size_t variant, const core::ComposedIdentifier& name,
                                     const Whitelist& whitelist) const;
    // The metric text, with the present parameters as options sorted by name.
    Result<void, Error> write(std::size_t variant, const TokenAndText& values, const Whitelist& whitelist,
                              std::string& out) const;
    // The variant index, then each parameter the variant has (a presence flag first when it is optional).
    void hash(std::size_t variant, const TokenAndText& values, FieldHasher& hasher) const noexcept;
    // The variant name and, when it has parameters, " { token: .., <text name>: .. }" (Some/None for
    // optional ones).
    std::string debug_text(std::size_t variant, const TokenAndText& values) const;

private:
    std::span<const TokenAndTextVariant> variants_;
    std::string_view text_name_;
};

}  // namespace ombrelix::fields
