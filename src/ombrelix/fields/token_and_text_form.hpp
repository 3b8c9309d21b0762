#pragma once
// The stored forms of the token-and-text metrics (the Uniswap V3 pool and actor fields): an externally
// tagged enumeration whose unit variants carry nothing and whose struct variants carry "token" and the text
// member (named `Names::kText`: "tick" or "position"), each required or optional as the variant declares.
// A form is a std::variant with one alternative per variant, so that the record layer's enum reader and
// writer give every text of the stored form.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ombrelix/fields/token_and_text_metric.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields::forms {

struct Unit {};

template <class Names>
struct TokenRequired {
    WhitelistIndex token;
};
template <class Names>
struct TokenOptional {
    std::optional<WhitelistIndex> token;
};
template <class Names>
struct TextRequired {
    std::string text;
};
template <class Names>
struct TextOptional {
    std::optional<std::string> text;
};
template <class Names>
struct TokenRequiredTextOptional {
    WhitelistIndex token;
    std::optional<std::string> text;
};
template <class Names>
struct TokenOptionalTextOptional {
    std::optional<WhitelistIndex> token;
    std::optional<std::string> text;
};

template <class T, class Names>
const record::RecordDesc& describe_members(const char* name) {
    static const auto desc = [&] {
        constexpr bool has_token = requires(T t) { t.token; };
        constexpr bool has_text = requires(T t) { t.text; };
        const std::string text_key(Names::kText);
        record::RecordBuilder<T> builder(name);
        // Every member is written, absent ones as none, so a positional form must give them all.
        if constexpr (has_token && has_text)
            return std::move(builder).field("token", &T::token).field(text_key, &T::text).full_sequence().build();
        else if constexpr (has_token)
            return std::move(builder).field("token", &T::token).full_sequence().build();
        else
            return std::move(builder).field(text_key, &T::text).full_sequence().build();
    }();
    return desc;
}

template <class N>
const record::RecordDesc& describe(record::Tag<TokenRequired<N>>) {
    return describe_members<TokenRequired<N>, N>("TokenRequired");
}
template <class N>
const record::RecordDesc& describe(record::Tag<TokenOptional<N>>) {
    return describe_members<TokenOptional<N>, N>("TokenOptional");
}
template <class N>
const record::RecordDesc& describe(record::Tag<TextRequired<N>>) {
    return describe_members<TextRequired<N>, N>("TextRequired");
}
template <class N>
const record::RecordDesc& describe(record::Tag<TextOptional<N>>) {
    return describe_members<TextOptional<N>, N>("TextOptional");
}
template <class N>
const record::RecordDesc& describe(record::Tag<TokenRequiredTextOptional<N>>) {
    return describe_members<TokenRequiredTextOptional<N>, N>("TokenRequiredTextOptional");
}
template <class N>
const record::RecordDesc& describe(record::Tag<TokenOptionalTextOptional<N>>) {
    return describe_members<TokenOptionalTextOptional<N>, N>("TokenOptionalTextOptional");
}

// The enum description of `Form` from the metric table: unit alternatives become unit variants, the
// others struct variants, each named as the table names it.
template <class Form>
record::EnumDesc describe_form(std::string name, const TokenAndTextMetrics& metrics) {
    record::EnumBuilder<Form> builder(std::move(name));
    using V = record::detail::variant_of<Form>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                const std::string variant(metrics.variants()[I].name);
                if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, Unit>) {
                    builder.template unit<I>(variant);
                } else {
                    builder.template struct_variant<I>(variant);
                }
            }(),
            ...);
    }(std::make_index_sequence<std::variant_size_v<V>>{});
    return builder.build();
}

namespace detail {

inline void put(WhitelistIndex& out, const std::optional<WhitelistIndex>& in) { out = in.value_or(WhitelistIndex{}); }
inline void put(std::optional<WhitelistIndex>& out, const std::optional<WhitelistIndex>& in) { out = in; }
inline void put(std::string& out, const std::optional<core::SharedStr>& in) {
    out = in ? std::string(in->view()) : std::string();
}
inline void put(std::optional<std::string>& out, const std::optional<core::SharedStr>& in) {
    if (in)
        out = std::string(in->view());
    else
        out.reset();
}
inline std::optional<WhitelistIndex> token_of(const WhitelistIndex& in) { return in; }
inline std::optional<WhitelistIndex> token_of(const std::optional<WhitelistIndex>& in) { return in; }
inline std::optional<core::SharedStr> text_of(const std::string& in) { return core::SharedStr(in); }
inline std::optional<core::SharedStr> text_of(const std::optional<std::string>& in) {
    if (!in) return std::nullopt;
    return core::SharedStr(*in);
}

}  // namespace detail

template <class Form>
Form to_form(std::size_t variant, const TokenAndText& values) {
    Form form;
    using V = record::detail::variant_of<Form>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if (variant != I) return;
                auto& alt = form.template emplace<I>();
                if constexpr (requires { alt.token; }) detail::put(alt.token, values.token);
                if constexpr (requires { alt.text; }) detail::put(alt.text, values.text);
            }(),
            ...);
    }(std::make_index_sequence<std::variant_size_v<V>>{});
    return form;
}

// The variant index and the parameters of a form that was read.
template <class Form>
std::pair<std::size_t, TokenAndText> from_form(const Form& form) {
    TokenAndText values;
    std::visit(
        [&](const auto& alt) {
            if constexpr (requires { alt.token; }) values.token = detail::token_of(alt.token);
            if constexpr (requires { alt.text; }) values.text = detail::text_of(alt.text);
        },
        static_cast<const record::detail::variant_of<Form>&>(form));
    return {form.index(), std::move(values)};
}

}  // namespace ombrelix::fields::forms
