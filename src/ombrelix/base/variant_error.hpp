#pragma once
// The shared shape of a component error with several kinds, each kind a struct of its own data (or a
// type of its own): the kinds, access to the one held, and equality. The component keeps its texts.
//
//   struct WalletErrorKinds {                       // the kinds, declared before the error
//       struct MissingToken { std::string token_name; };
//       struct Conversion { ConversionErrorKind kind; };
//       using Kind = std::variant<MissingToken, Conversion>;
//   };
//   class WalletError : public VariantError<WalletErrorKinds> {
//   public:
//       using VariantError::VariantError;
//       std::string text() const;                   // the component's own texts
//   };
//
// The kinds stay reachable as members of the error (WalletError::Conversion); errors made of other types
// name them with KindsOf<A, B>. Two errors compare equal when they hold equal kinds (where the kinds can
// be compared).
#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace ombrelix {

template <class... Kinds>
struct KindsOf {
    using Kind = std::variant<Kinds...>;
};

template <class Kinds>
class VariantError : public Kinds {
public:
    using Kind = typename Kinds::Kind;

    template <class K>
        requires(!std::is_base_of_v<VariantError, std::remove_cvref_t<K>> && std::is_constructible_v<Kind, K &&>)
    VariantError(K&& kind) : kind_(std::forward<K>(kind)) {}

    const Kind& kind() const noexcept { return kind_; }
    // The kind K when it is the one held, else null.
    template <class K>
    const K* as() const noexcept {
        return std::get_if<K>(&kind_);
    }
    template <class K>
    bool is() const noexcept {
        return std::holds_alternative<K>(kind_);
    }

    friend bool operator==(const VariantError& a, const VariantError& b)
        requires std::equality_comparable<Kind>
    {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

}  // namespace ombrelix
