#pragma once
// What one actor owns: a balance per token in the token's smallest units, the metadata that interprets
// those balances, its Uniswap V3 position tokens, the ids issued from them, and an opaque store of the
// Python side. A wallet is plain revertible data: inside a transaction it changes only through a
// RevertibleRef<Wallet>, whose records undo the transaction when it fails.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/revertible_ordered_map.hpp"
#include "ombrelix/core/revertible_ref.hpp"
#include "ombrelix/core/revertible_vec.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/big_uint.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/typed_decimal.hpp"
#include "ombrelix/simulator/token_metadata.hpp"
#include "ombrelix/simulator/wallet_error.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3.hpp"

namespace ombrelix::simulator {

// An amount in a token's smallest units; NaN once arithmetic on it has overflowed.
using Amount = num::TypedDecimal<num::Unscaled>;

// The key of the ids issued from one position token: (token id, pool name).
using TokenIdKey = std::pair<std::string, std::string>;

// A wallet's maps hold their entries in the order of their keys: a sum over the holdings, a listing of them
// and the saved form come out the same in a run, its fork and a run restored from any document.
using Holdings = core::RevertibleOrderedMap<core::TokenSymbol, Amount>;
using TokensMetadata = core::RevertibleOrderedMap<core::TokenSymbol, TokenMetadata>;
using Erc721Tokens = core::RevertibleVec<uniswap_v3::LPTokenUniv3>;
using MappingTokenIds = core::RevertibleOrderedMap<TokenIdKey, std::vector<std::string>>;
// The bytes of one Python metadata object, made by the object's own `dumps`. Python gets the object back by
// unpickling them, which runs code: they go back only when admitted, that is made by the object in this
// process, or read from a text inside a PickleReading that allows pickles (pickle_reading.hpp; the reader
// refuses them otherwise). Written, compared and shown by their bytes alone.
struct PickledMetadata {
    std::vector<std::uint8_t> bytes;
    bool admitted = false;

    friend bool operator==(const PickledMetadata& a, const PickledMetadata& b) { return a.bytes == b.bytes; }
};
using UserMetadataStore = core::RevertibleOrderedMap<std::string, PickledMetadata>;

// A signed integer of any size, as liquidity requests come in.
struct SignedBigInt {
    bool negative = false;
    num::BigUint magnitude;
};

// One recorded change of a wallet, named by the field it belongs to.
struct WalletChange {
    struct HoldingsEntry {
        core::ChangeOf<Holdings> change;
    };
    struct TokensMetadataEntry {
        core::ChangeOf<TokensMetadata> change;
    };
    struct Erc721Token {
        core::ChangeOf<Erc721Tokens> change;
    };
    struct ActorName {
        core::Identifier previous;
    };
    struct MappingTokenIdsEntry {
        core::ChangeOf<MappingTokenIds> change;
    };
    struct UserMetadataEntry {
        core::ChangeOf<UserMetadataStore> change;
    };

    std::variant<HoldingsEntry, TokensMetadataEntry, Erc721Token, ActorName, MappingTokenIdsEntry, UserMetadataEntry>
        kind;
};

struct Wallet {
    using Change = WalletChange;
    using Ref = core::RevertibleRef<Wallet>;

    // Built with its owner's name (`Wallet{.actor_name = name}`): a wallet has no empty value.
    Holdings holdings{};
    TokensMetadata tokens_metadata{};
    Erc721Tokens erc721_tokens{};
    core::Identifier actor_name;
    MappingTokenIds mapping_token_ids{};
    UserMetadataStore user_metadata_store{};

    // A wallet of `actor` holding `holdings` (whole tokens), converted to smallest units with the decimals of
    // `metadata`; tokens without metadata are left out with a warning, amounts that cannot be converted become
    // NaN.
    static Wallet from_holdings(std::unordered_map<core::TokenSymbol, num::Decimal> holdings,
                                std::unordered_map<core::TokenSymbol, TokenMetadata> metadata,
                                std::vector<uniswap_v3::LPTokenUniv3> erc721_tokens, core::Identifier actor);

    // The balance of `token` (zero when the wallet has none).
    Amount balance(const core::TokenSymbol& token) const;
    // The balance in whole tokens; 0 without metadata for the token.
    double balance_of_float(const core::TokenSymbol& token) const;

    // Credit. A negative or NaN amount fails (Conversion) and changes nothing; a sum that overflows leaves NaN.
    Result<void, WalletError> transfer_to(const core::TokenSymbol& token, const Amount& amount,
                                          std::optional<std::string_view> reason = std::nullopt);
    // Debit after a balance test (InsufficientBalances, with `reason` as the action). A negative or NaN
    // amount fails (Conversion); a zero amount does nothing; a token never held stays absent.
    Result<void, WalletError> transfer_from_with_reason(const core::TokenSymbol& token, const Amount& amount,
                                                        std::optional<std::string_view> reason = std::nullopt);
    // Whether the balance covers `amount`: never for a NaN amount or balance. Logs a warning when not.
    bool has_enough_balance(const Amount& amount, const core::TokenSymbol& token,
                            std::optional<std::string_view> action_name = std::nullopt) const;
    // Whether `position` holds at least `amount` of liquidity (a zero or negative amount always passes).
    Result<void, WalletError> has_enough_liquidity(const uniswap_v3::LPTokenUniv3& position, const SignedBigInt& amount,
                                                   std::optional<std::string> action_name = std::nullopt) const;

    // Credit inside a transaction, recorded on `wallet`. Fails as transfer_to does.
    static Result<void, WalletError> collect_into(Ref& wallet, const core::TokenSymbol& token, const Amount& amount,
                                                  std::optional<std::string_view> reason = std::nullopt);
    // Sets a balance inside a transaction, recorded on `wallet`.
    static void set_value(Ref& wallet, const core::TokenSymbol& token, const Amount& value);

    // The first position token with this id, in list order; MissingERC721 (naming `action_name`) when none.
    Result<const uniswap_v3::LPTokenUniv3*, WalletError> erc721_token(
        std::string_view token_id, std::optional<std::string> action_name = std::nullopt) const;
    // Puts `token` in the place of the first position token with its id; nothing when there is none.
    void replace_erc721(uniswap_v3::LPTokenUniv3 token);

    // The next id issued from the position token (token_id, pool_name): "<token_id>_#<k>", k counting from 1.
    // MissingERC721 when the wallet holds no such token.
    Result<std::string, WalletError> allocate_token_id(std::string_view token_id, std::string_view pool_name);

    // Undoes one recorded change.
    void revert(WalletChange&& change);

    // Wallet { holdings: {...}, tokens_metadata: {...}, erc721_tokens: [...], actor_name: ..., ... }.
    std::string debug_text() const;

    friend bool operator==(const Wallet&, const Wallet&) = default;

private:
    // The float view of an amount of `token` (whole tokens), for messages.
    double float_view(const core::TokenSymbol& token, const Amount& amount) const;
};

// References to the wallet's fields, recording through the wallet's reference (which must outlive them).
core::RevertibleRef<Holdings> holdings_of(Wallet::Ref& wallet);

}  // namespace ombrelix::simulator
