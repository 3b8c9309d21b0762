/*
 * Exercises Wallet's balance rules: converting whole-token holdings to smallest units, credits and
 * debits with their error texts, and balance and liquidity checks. It also covers position lookup,
 * id allocation, and undoing changes recorded through a Wallet::Ref. Transfer amounts are in
 * smallest units, while error texts and float views divide by the token's decimals from
 * tokens_metadata, so 2000000 at six decimals reads as 2 USDC. Warnings go through the log, which
 * LogCapture collects for checking.
 */
#include <gtest/gtest.h>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/simulator/wallet.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

Wallet usdc_wallet(std::string_view balance) {
    // The balance is given in whole tokens and is scaled by USDC's six decimals; the position list
    // is empty.
    Wallet wallet = Wallet::from_holdings({{token("USDC"), dec(balance)}}, {{token("USDC"), metadata("USDC", 6)}}, {},
                                          ident("alice"));
    return wallet;
}

uniswap_v3::LPTokenUniv3 position(std::string id, std::uint32_t liquidity) {
    // Only id, pool and liquidity are set; the other fields keep their defaults.
    uniswap_v3::LPTokenUniv3 token;
    token.token_id = std::move(id);
    token.pool_name = "pool";
    token.liquidity = num::BigUint::from_digits({liquidity});
    return token;
}

TEST(Wallet, FromHoldingsConvertsWholeTokensAndDropsUnknownOnes) {
    // Taking first empties the capture, so only warnings from this call are counted below.
    LogCapture::instance().take();
    const Wallet wallet = Wallet::from_holdings({{token("WETH"), dec("1.5")}, {token("XYZ"), dec("3")}},
                                                {{token("WETH"), metadata("WETH", 18)}}, {}, ident("alice"));
    EXPECT_EQ(wallet.holdings.size(), 1u);
    // 1.5 WETH at 18 decimals is 1.5 × 10^18 smallest units; XYZ has no metadata and is dropped
    // with one warning.
    EXPECT_EQ(wallet.balance(token("WETH")).inner.to_string(), "1500000000000000000.0");
    EXPECT_EQ(wallet.balance_of_float(token("WETH")), 1.5);
    EXPECT_TRUE(wallet.mapping_token_ids.empty());
    const auto lines = LogCapture::instance().take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::Warn);
    EXPECT_EQ(lines[0].target, "simulator::wallet");
    EXPECT_EQ(lines[0].message, "Holding of XYZ dropped: no token metadata");
    // Too large for the decimal once in smallest units.
    const Wallet huge = Wallet::from_holdings({{token("WETH"), dec("1e20")}}, {{token("WETH"), metadata("WETH", 18)}},
                                              {}, ident("alice"));
    EXPECT_TRUE(huge.balance(token("WETH")).inner.is_nan());
}

TEST(Wallet, Transfers) {
    struct Case {
        const char* operation;  // "credit" or "debit"
        const char* balance;    // "" for a token never held
        const char* amount;
        const char* after;  // "" for no entry; "NaN"
        const char* error;  // "" for success
    };
    // Debiting an absent token by 0 succeeds without creating an entry, while debiting it by 1
    // fails. A debit down to exactly 0 keeps the entry. Failed operations leave the balance as it
    // was, and negative or NaN amounts fail with a conversion error.
    const Case cases[] = {
        {"credit", "", "5", "5", ""},
        {"credit", "1", "2.5", "3.5", ""},
        {"credit", "79228162514264337593543950335", "1", "NaN", ""},  // overflow poisons the balance
        {"credit", "1", "-1", "1", "Failed to convert value"},
        {"credit", "1", "NaN", "1", "Failed to convert value"},
        {"debit", "", "0", "", ""},
        {"debit", "", "1", "", "Insufficient balance: 0.000001 USDC required, 0 available for actor alice action None"},
        {"debit", "3", "3", "0", ""},
        {"debit", "3", "1", "2", ""},
        {"debit", "1000000", "2000000", "1000000",
         "Insufficient balance: 2 USDC required, 1 available for actor alice action None"},
        {"debit", "1", "-1", "1", "Failed to convert value"},
        {"debit", "1", "NaN", "1", "Failed to convert value"},
    };
    for (const Case& c : cases) {
        // Holdings are cleared but the USDC metadata stays, so error texts can still turn units
        // into whole tokens: 1 unit is 0.000001 USDC.
        Wallet wallet = usdc_wallet("0");
        wallet.holdings.clear();
        if (*c.balance) wallet.holdings.emplace(token("USDC"), amount(c.balance));
        const auto result = std::string(c.operation) == "credit"
                                ? wallet.transfer_to(token("USDC"), amount(c.amount))
                                : wallet.transfer_from_with_reason(token("USDC"), amount(c.amount));
        SCOPED_TRACE(std::string(c.operation) + " " + c.amount + " on " + c.balance);
        EXPECT_EQ(result.ok() ? std::string() : result.error().text(), c.error);
        const auto entry = wallet.holdings.find(token("USDC"));
        if (!*c.after) {
            EXPECT_EQ(entry, wallet.holdings.end());
        } else {
            ASSERT_NE(entry, wallet.holdings.end());
            // Normalized so that, for example, 1 + 2.5 compares as "3.5" without trailing zeros.
            EXPECT_EQ(entry->second.inner.is_nan() ? "NaN" : entry->second.inner.normalized().to_string(), c.after);
        }
    }
}

TEST(Wallet, InsufficientBalanceNamesTheAction) {
    Wallet wallet = usdc_wallet("1");
    // The optional reason is shown as Some("swap"), or None when absent; debug_text lists the same
    // amounts as floats.
    const auto result = wallet.transfer_from_with_reason(token("USDC"), amount("2000000"), "swap");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(),
              "Insufficient balance: 2 USDC required, 1 available for actor alice action Some(\"swap\")");
    EXPECT_EQ(result.error().debug_text(),
              "InsufficientBalances { amount: 2.0, token: TokenSymbol(SharedStr(\"USDC\")), available: 1.0, "
              "actor_name: Identifier(SharedStr(\"alice\")), action_name: Some(\"swap\") }");
    // Without metadata the float views are 0.
    wallet.tokens_metadata.clear();
    EXPECT_EQ(wallet.transfer_from_with_reason(token("USDC"), amount("2000000")).error().text(),
              "Insufficient balance: 0 USDC required, 0 available for actor alice action None");
}

TEST(Wallet, HasEnoughBalance) {
    LogCapture::instance().take();
    Wallet wallet = usdc_wallet("2");
    // A balance equal to the requirement is enough, and nothing is logged.
    EXPECT_TRUE(wallet.has_enough_balance(amount("2000000"), token("USDC")));
    EXPECT_TRUE(LogCapture::instance().take().empty());
    // A shortfall logs two lines, the second naming the action passed in.
    EXPECT_FALSE(wallet.has_enough_balance(amount("3000000"), token("USDC"), "mint"));
    const auto lines = LogCapture::instance().take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, log::Level::Warn);
    EXPECT_EQ(lines[0].message, "Warning: Insufficient balance - 3 USDC required, 2 available for actor alice");
    EXPECT_EQ(lines[1].message, "Action: mint");
    // NaN on either side counts as not enough, and a token never held covers only a requirement of
    // 0.
    EXPECT_FALSE(wallet.has_enough_balance(amount("NaN"), token("USDC")));
    wallet.holdings[token("USDC")] = Amount{num::Decimal::nan()};
    EXPECT_FALSE(wallet.has_enough_balance(amount("1"), token("USDC")));
    EXPECT_FALSE(wallet.has_enough_balance(amount("1"), token("DAI")));
    EXPECT_TRUE(wallet.has_enough_balance(amount("0"), token("DAI")));
}

TEST(Wallet, BalanceOfFloat) {
    Wallet wallet = usdc_wallet("1.5");
    // The float view needs both a holding and metadata; if either is missing it is 0.
    EXPECT_EQ(wallet.balance_of_float(token("USDC")), 1.5);
    wallet.holdings.emplace(token("DAI"), amount("7"));  // held without metadata
    EXPECT_EQ(wallet.balance_of_float(token("DAI")), 0.0);
    wallet.tokens_metadata.emplace(token("WETH"), metadata("WETH", 18));  // metadata without holding
    EXPECT_EQ(wallet.balance_of_float(token("WETH")), 0.0);
}

TEST(Wallet, HasEnoughLiquidity) {
    const Wallet wallet = usdc_wallet("0");
    const auto held = position("42", 1000);
    // Builds a signed liquidity change from a sign flag and a one-digit magnitude. It checks the
    // change against the given position, not the wallet's own list, which is empty here.
    const auto check = [&](bool negative, std::uint32_t value, std::optional<std::string> action = std::nullopt) {
        return wallet.has_enough_liquidity(held, SignedBigInt{negative, num::BigUint::from_digits({value})},
                                           std::move(action));
    };
    EXPECT_TRUE(check(false, 1000).ok());
    EXPECT_TRUE(check(false, 0).ok());
    // A negative change passes whatever its size. A positive one may equal the position's
    // liquidity but not exceed it, so 1001 against 1000 fails.
    EXPECT_TRUE(check(true, 5000).ok());
    const auto short_by_one = check(false, 1001, "burn");
    ASSERT_FALSE(short_by_one.ok());
    EXPECT_EQ(short_by_one.error().text(),
              "Insufficient liquidity for token 42 owned by actor alice action Some(\"burn\")");
    // A position with zero liquidity cannot cover even 1.
    EXPECT_FALSE(
        wallet.has_enough_liquidity(position("7", 0), SignedBigInt{false, num::BigUint::from_digits({1})}).ok());
}

TEST(Wallet, AllocateTokenIdCountsPerPositionToken) {
    Wallet wallet = Wallet::from_holdings({}, {}, {position("42", 1)}, ident("alice"));
    // Ids count up per (id, pool) key, each suffixed "_#" and its count, and are kept in
    // mapping_token_ids in issue order.
    EXPECT_EQ(wallet.allocate_token_id("42", "pool").value(), "42_#1");
    EXPECT_EQ(wallet.allocate_token_id("42", "pool").value(), "42_#2");
    EXPECT_EQ(wallet.mapping_token_ids.at({"42", "pool"}), (std::vector<std::string>{"42_#1", "42_#2"}));
    // The pool must match a held position's pool; a mismatch fails and adds no position.
    const auto missing = wallet.allocate_token_id("42", "other");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "Missing ERC721 token 42 for actor alice action None");
    EXPECT_EQ(wallet.erc721_tokens.size(), 1u);
}

TEST(Wallet, PositionTokensByIdFindAndReplaceTheFirst) {
    Wallet wallet =
        Wallet::from_holdings({}, {}, {position("7", 1), position("7", 2), position("8", 3)}, ident("alice"));
    // With two positions sharing id 7, lookup returns the first.
    EXPECT_EQ(wallet.erc721_token("7").value()->liquidity, num::BigUint(1));
    const auto missing = wallet.erc721_token("9", "swap");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "Missing ERC721 token 9 for actor alice action Some(\"swap\")");

    auto replacement = position("7", 5);
    replacement.pool_name = "other";
    // Replacement matches by id alone, so the first id-7 entry is overwritten even though the pool
    // differs, and the second is untouched.
    wallet.replace_erc721(replacement);
    EXPECT_EQ(wallet.erc721_tokens[0], replacement);
    EXPECT_EQ(wallet.erc721_tokens[1], position("7", 2));
    const auto before = wallet.erc721_tokens;
    // An id that is not held leaves the list unchanged, with no error.
    wallet.replace_erc721(position("9", 1));
    EXPECT_EQ(wallet.erc721_tokens, before);
}

TEST(Wallet, RecordedChangesUndoCollectAndSet) {
    Wallet wallet = usdc_wallet("5");
    const Wallet before = wallet;
    core::ChangeLog<WalletChange> log;
    {
        // Changes made through the Ref are recorded in log. The Ref lives only in this block, so
        // it is gone before undo_all writes to the wallet directly.
        Wallet::Ref ref(wallet, log.recorder());
        // collect_into adds to the balance: 3 and then 4 give 7 WETH.
        ASSERT_TRUE(Wallet::collect_into(ref, token("WETH"), amount("3"), "UniswapV3 collect wallet").ok());
        ASSERT_TRUE(Wallet::collect_into(ref, token("WETH"), amount("4")).ok());
        // set_value overwrites rather than adds, so USDC ends at 2, not 3.
        Wallet::set_value(ref, token("USDC"), amount("1"));
        Wallet::set_value(ref, token("USDC"), amount("2"));
        EXPECT_FALSE(Wallet::collect_into(ref, token("USDC"), amount("-1")).ok());
    }
    EXPECT_EQ(wallet.balance(token("WETH")).inner, dec("7"));
    EXPECT_EQ(wallet.balance(token("USDC")).inner, dec("2"));
    // Undoing every recorded change restores the starting wallet and removes the WETH entry that
    // collect created, rather than leaving it at 0.
    log.undo_all(wallet);
    EXPECT_EQ(wallet, before);
    EXPECT_FALSE(wallet.holdings.contains(token("WETH")));
}

}  // namespace
}  // namespace ombrelix::simulator
