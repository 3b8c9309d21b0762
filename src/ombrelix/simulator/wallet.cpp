/*
 * Carries out the wallet's operations: building a wallet from whole-token holdings, reading
 * balances in smallest units or as floats, crediting and debiting, checking balance and liquidity,
 * finding position tokens and issuing ids from them, undoing recorded changes, and the debug text.
 * Changes take two paths. The member operations (transfer_to, transfer_from_with_reason,
 * replace_erc721, allocate_token_id) change the fields in place. The static collect_into and
 * set_value go through a Wallet::Ref, whose recorded WalletChange entries revert later undoes.
 * Sums and differences use checked arithmetic that turns an overflow into NaN rather than an
 * error, and refused_amount screens every credit and debit before any arithmetic.
 */
#include "ombrelix/simulator/wallet.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

constexpr std::string_view kTarget = "simulator::wallet";

// Used only in log lines; an absent reason prints as a fixed phrase.
std::string_view reason_text(std::optional<std::string_view> reason) {
    return reason ? *reason : std::string_view("No reason provided");
}

// The amount's display: its decimal text followed by the unit.
std::string unscaled_text(const Amount& amount) { return amount.inner.to_string() + "(unscaled)"; }

// Amounts that may not enter a credit or a debit: NaN would poison the balance, a negative amount would
// turn the operation around.
std::optional<WalletError> refused_amount(const Amount& amount) {
    // The NaN test comes first, so a NaN amount is reported as NaN and never reaches the sign
    // test.
    if (amount.inner.is_nan()) return WalletError(WalletError::Conversion{ConversionErrorKind::NaN});
    if (amount.inner.signum() < 0) return WalletError(WalletError::Conversion{ConversionErrorKind::Negative});
    return std::nullopt;
}

// balance + amount, NaN when either is NaN or the sum overflows.
Amount credited(const Amount& balance, const Amount& amount) {
    // checked_add yields an empty optional on overflow, and the balance then becomes NaN instead
    // of the operation failing.
    return Amount{balance.inner.checked_add(amount.inner).value_or(num::Decimal::nan())};
}

// Wraps a holdings map change as a WalletChange, so changes recorded through holdings_of land in
// the wallet's record and revert sends them back to the holdings map.
WalletChange lift_holdings(core::ChangeOf<Holdings>&& change) {
    return {WalletChange::HoldingsEntry{std::move(change)}};
}

// Shared by transfer_to and collect_into, and logged before the credit is applied.
void log_credit(const Amount& amount, const core::TokenSymbol& token, std::optional<std::string_view> reason) {
    OMBRELIX_DEBUG(kTarget, "Transfer {} of {} to wallet if the token exist for {}", unscaled_text(amount),
                   token.text(), reason_text(reason));
}

// Renders entries in the map's iteration order as "{k: v, k: v}"; an empty map gives "{}".
template <class Map, class KeyText, class ValueText>
std::string map_debug(const Map& map, KeyText key_text, ValueText value_text) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ", ";
        first = false;
        out += key_text(key) + ": " + value_text(value);
    }
    return out + "}";
}

// Renders items in order as "[a, b]"; an empty vector gives "[]".
template <class T, class Text>
std::string list_debug(const std::vector<T>& items, Text text) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += text(items[i]);
    }
    return out + "]";
}

}  // namespace

Wallet Wallet::from_holdings(std::unordered_map<core::TokenSymbol, num::Decimal> holdings,
                             std::unordered_map<core::TokenSymbol, TokenMetadata> metadata,
                             std::vector<uniswap_v3::LPTokenUniv3> erc721_tokens, core::Identifier actor) {
    // Every field but the name starts empty.
    Wallet wallet{.actor_name = std::move(actor)};
    for (auto& [token, whole] : holdings) {
        const auto known = metadata.find(token);
        // A holding is kept only when its token has metadata, since the decimals are needed for
        // the conversion.
        if (known == metadata.end()) {
            OMBRELIX_WARN(kTarget, "Holding of {} dropped: no token metadata", token.text());
            continue;
        }
        std::optional<num::Decimal> units;
        // pow10 yields an optional. When it is empty or the product overflows, units stays empty
        // and the holding becomes NaN. For example, 1.5 whole tokens with 6 decimals gives 1.5 ×
        // 10^6 = 1500000 units.
        if (const auto scale = num::Decimal::pow10(known->second.decimals)) units = whole.checked_mul(*scale);
        wallet.holdings.emplace(token, Amount{units.value_or(num::Decimal::nan())});
    }
    // Metadata is moved only after the loop, because the loop still looks tokens up in it. Every
    // metadata entry is kept, including those for tokens with no holding.
    wallet.tokens_metadata.insert(std::make_move_iterator(metadata.begin()), std::make_move_iterator(metadata.end()));
    wallet.erc721_tokens.assign(std::make_move_iterator(erc721_tokens.begin()),
                                std::make_move_iterator(erc721_tokens.end()));
    return wallet;
}

Amount Wallet::balance(const core::TokenSymbol& token) const {
    const auto entry = holdings.find(token);
    // A token with no entry reads as a default Amount; no entry is created.
    return entry == holdings.end() ? Amount{} : entry->second;
}

double Wallet::float_view(const core::TokenSymbol& token, const Amount& amount) const {
    const auto metadata = tokens_metadata.find(token);
    // Without metadata the float view is 0.0, whatever the amount.
    if (metadata == tokens_metadata.end()) return 0.0;
    // Scales by the token's decimals: 2500000 units with 6 decimals reads as 2.5.
    return amount.inner.to_scaled_f64(metadata->second.decimals);
}

double Wallet::balance_of_float(const core::TokenSymbol& token) const { return float_view(token, balance(token)); }

Result<void, WalletError> Wallet::transfer_to(const core::TokenSymbol& token, const Amount& amount,
                                              std::optional<std::string_view> reason) {
    // The refusal comes before try_emplace, so a refused amount adds no entry for a new token.
    if (auto refused = refused_amount(amount)) return err(std::move(*refused));
    // try_emplace inserts a default entry for a token not yet held and leaves an existing entry
    // alone.
    Amount& entry = holdings.try_emplace(token).first->second;
    log_credit(amount, token, reason);
    entry = credited(entry, amount);
    return {};
}

Result<void, WalletError> Wallet::transfer_from_with_reason(const core::TokenSymbol& token, const Amount& amount,
                                                            std::optional<std::string_view> reason) {
    if (auto refused = refused_amount(amount)) return err(std::move(*refused));
    // A zero debit returns before the balance test, so it succeeds even for a token never held.
    if (amount.inner.is_zero()) return {};
    const Amount available = balance(token);
    // Only a non-NaN balance is tested; with a NaN balance the debit goes on to the subtraction.
    // For example, a balance of 1000000 against an amount of 2000000 fails here.
    if (!available.inner.is_nan() && available.inner < amount.inner) {
        std::optional<std::string> action;
        if (reason) action.emplace(*reason);
        // The error carries float views, which are 0 for both figures when the token has no
        // metadata.
        return err(WalletError::InsufficientBalances{float_view(token, amount), token, float_view(token, available),
                                                     actor_name, std::move(action)});
    }
    OMBRELIX_DEBUG(kTarget, "Transfer {} of {} from wallet. for {}", unscaled_text(amount), token.text(),
                   reason_text(reason));
    // Only an existing entry is changed; a token without one gets none. A failed checked_sub
    // leaves NaN.
    const auto entry = holdings.find(token);
    if (entry != holdings.end()) {
        entry->second = Amount{entry->second.inner.checked_sub(amount.inner).value_or(num::Decimal::nan())};
    }
    return {};
}

bool Wallet::has_enough_balance(const Amount& amount, const core::TokenSymbol& token,
                                std::optional<std::string_view> action_name) const {
    const Amount available = balance(token);
    // A NaN on either side counts as not enough, since NaN cannot be compared.
    const bool comparable = !available.inner.is_nan() && !amount.inner.is_nan();
    if (comparable && available.inner >= amount.inner) return true;
    OMBRELIX_WARN(kTarget, "Warning: Insufficient balance - {} {} required, {} available for actor {}",
                  display_f64(float_view(token, amount)), token.text(), display_f64(float_view(token, available)),
                  actor_name.text());
    // The action goes in its own debug line, after the warning.
    if (action_name) OMBRELIX_DEBUG(kTarget, "Action: {}", *action_name);
    return false;
}

Result<void, WalletError> Wallet::has_enough_liquidity(const uniswap_v3::LPTokenUniv3& position,
                                                       const SignedBigInt& amount,
                                                       std::optional<std::string> action_name) const {
    // Negative or zero amounts pass at once. Otherwise the position's liquidity is compared with
    // the magnitude: liquidity 500 against an amount of 700 fails and names the position's token
    // id.
    if (amount.negative || amount.magnitude.is_zero() || position.liquidity >= amount.magnitude) return {};
    return err(WalletError::InsufficientLiquidity{position.token_id, actor_name, std::move(action_name)});
}

core::RevertibleRef<Holdings> holdings_of(Wallet::Ref& wallet) {
    // The returned reference records holdings changes through `wallet`, with lift_holdings tagging
    // each record as a HoldingsEntry.
    return wallet.field<&lift_holdings>(&Wallet::holdings);
}

Result<void, WalletError> Wallet::collect_into(Ref& wallet, const core::TokenSymbol& token, const Amount& amount,
                                               std::optional<std::string_view> reason) {
    if (auto refused = refused_amount(amount)) return err(std::move(*refused));
    log_credit(amount, token, reason);
    auto holdings = holdings_of(wallet);
    auto entry = holdings.entry_or_default(token);  // a missing holding starts at 0
    // set records the change, so reverting restores the previous balance, or removes an entry that
    // entry_or_default created.
    entry.set(credited(entry.get(), amount));
    return {};
}

void Wallet::set_value(Ref& wallet, const core::TokenSymbol& token, const Amount& value) {
    OMBRELIX_DEBUG(kTarget, "Value set to {} for {} to the wallet", unscaled_text(value), token.text());
    auto holdings = holdings_of(wallet);
    // No refused_amount check runs here, so a NaN or negative value is stored as given.
    holdings.insert(token, value);
}

Result<const uniswap_v3::LPTokenUniv3*, WalletError> Wallet::erc721_token(
    std::string_view token_id, std::optional<std::string> action_name) const {
    // Linear search; the first position with a matching id wins, whatever its pool.
    const auto found = std::find_if(erc721_tokens.begin(), erc721_tokens.end(),
                                    [&](const uniswap_v3::LPTokenUniv3& t) { return t.token_id == token_id; });
    if (found == erc721_tokens.end()) {
        return err(WalletError::MissingERC721{std::string(token_id), actor_name, std::move(action_name)});
    }
    return &*found;
}

void Wallet::replace_erc721(uniswap_v3::LPTokenUniv3 token) {
    const auto found = std::find_if(erc721_tokens.begin(), erc721_tokens.end(),
                                    [&](const uniswap_v3::LPTokenUniv3& t) { return t.token_id == token.token_id; });
    // Replaces only the first match, in place and unrecorded.
    if (found != erc721_tokens.end()) *found = std::move(token);
}

Result<std::string, WalletError> Wallet::allocate_token_id(std::string_view token_id, std::string_view pool_name) {
    // The wallet must hold a token that matches both the id and the pool name.
    const bool held = std::any_of(erc721_tokens.begin(), erc721_tokens.end(), [&](const uniswap_v3::LPTokenUniv3& t) {
        return t.token_id == token_id && t.pool_name == pool_name;
    });
    if (!held) return err(WalletError::MissingERC721{std::string(token_id), actor_name, std::nullopt});
    // operator[] creates the list on the first issue for a key. For ("42", "poolA"), the first
    // call gives "42_#1" and the next gives "42_#2". The same id in another pool counts from 1
    // again.
    auto& issued = mapping_token_ids[TokenIdKey(token_id, pool_name)];
    std::string id = std::string(token_id) + "_#" + std::to_string(issued.size() + 1);
    issued.push_back(id);
    return id;
}

void Wallet::revert(WalletChange&& change) {
    // Each record goes back to the field it came from; ActorName simply restores the previous
    // name.
    std::visit(
        Overloaded{
            [&](WalletChange::HoldingsEntry& c) { core::revert_change(holdings, std::move(c.change)); },
            [&](WalletChange::TokensMetadataEntry& c) { core::revert_change(tokens_metadata, std::move(c.change)); },
            [&](WalletChange::Erc721Token& c) { core::revert_change(erc721_tokens, std::move(c.change)); },
            [&](WalletChange::ActorName& c) { actor_name = std::move(c.previous); },
            [&](WalletChange::MappingTokenIdsEntry& c) { core::revert_change(mapping_token_ids, std::move(c.change)); },
            [&](WalletChange::UserMetadataEntry& c) { core::revert_change(user_metadata_store, std::move(c.change)); },
        },
        change.kind);
}

// Fields appear in declaration order. Pickled metadata shows only its bytes as decimal numbers,
// not its admitted flag.
std::string Wallet::debug_text() const {
    const auto quoted = [](const std::string& s) { return core::debug_quoted(s); };
    const auto byte_text = [](std::uint8_t b) { return std::to_string(b); };
    return "Wallet { holdings: " +
           map_debug(
               holdings, [](const core::TokenSymbol& t) { return t.debug_text(); },
               [](const Amount& a) { return a.debug_string(); }) +
           ", tokens_metadata: " +
           map_debug(
               tokens_metadata, [](const core::TokenSymbol& t) { return t.debug_text(); },
               [](const TokenMetadata& m) { return m.debug_text(); }) +
           ", erc721_tokens: " +
           list_debug(static_cast<const std::vector<uniswap_v3::LPTokenUniv3>&>(erc721_tokens),
                      [](const uniswap_v3::LPTokenUniv3& t) { return t.debug_text(); }) +
           ", actor_name: " + actor_name.debug_text() + ", mapping_token_ids: " +
           map_debug(
               mapping_token_ids,
               [&](const TokenIdKey& k) { return fmt::format("({}, {})", quoted(k.first), quoted(k.second)); },
               [&](const std::vector<std::string>& ids) { return list_debug(ids, quoted); }) +
           ", user_metadata_store: " +
           map_debug(user_metadata_store, quoted,
                     [&](const PickledMetadata& metadata) { return list_debug(metadata.bytes, byte_text); }) +
           " }";
}

}  // namespace ombrelix::simulator
