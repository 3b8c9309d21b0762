/*
 * Renders a WalletError two ways: text() for messages and debug_text() for a form that names the
 * variant and its fields. Both visit kind() with one lambda per alternative and share action_debug
 * for the optional action name. In text(), the Conversion and MissingToken alternatives give fixed
 * phrases without their field values, while debug_text() shows them.
 */
#include "ombrelix/simulator/wallet_error.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {
namespace {

using E = WalletError;

// Shows a present action as Some("...") with the action quoted, and an absent one as None.
std::string action_debug(const std::optional<std::string>& action) {
    return action ? "Some(" + core::debug_quoted(*action) + ")" : std::string("None");
}

// Every enumerator returns inside the switch.
std::string kind_name(ConversionErrorKind kind) {
    switch (kind) {
        case ConversionErrorKind::Overflow: return "Overflow";
        case ConversionErrorKind::Negative: return "Negative";
        case ConversionErrorKind::NonInteger: return "NonInteger";
        case ConversionErrorKind::NaN: return "NaN";
    }
    // Reached only when the kind holds a value outside the four enumerators, which the underlying
    // uint8_t allows; that value is shown as "NaN".
    return "NaN";
}

}  // namespace

std::string WalletError::text() const {
    return std::visit(Overloaded{
                          [](const E::InsufficientBalances& e) {
                              // The amounts are the float views stored in the error, printed
                              // through display_f64, for example 2 and 1 for 2000000 and 1000000
                              // units of a token with 6 decimals.
                              return "Insufficient balance: " + display_f64(e.amount) + " " +
                                     std::string(e.token.text()) + " required, " + display_f64(e.available) +
                                     " available for actor " + std::string(e.actor_name.text()) + " action " +
                                     action_debug(e.action_name);
                          },
                          [](const E::InsufficientLiquidity& e) {
                              return "Insufficient liquidity for token " + e.token_id + " owned by actor " +
                                     std::string(e.actor_name.text()) + " action " + action_debug(e.action_name);
                          },
                          [](const E::MissingERC721& e) {
                              return "Missing ERC721 token " + e.token_id + " for actor " +
                                     std::string(e.actor_name.text()) + " action " + action_debug(e.action_name);
                          },
                          [](const E::Conversion&) { return std::string("Failed to convert value"); },
                          [](const E::MissingToken&) { return std::string("Missing token id"); },
                      },
                      kind());
}

std::string WalletError::debug_text() const {
    return std::visit(Overloaded{
                          [](const E::InsufficientBalances& e) {
                              // debug_f64 is used here, in contrast to display_f64 in text(), and
                              // the token and actor use their own debug texts.
                              return "InsufficientBalances { amount: " + debug_f64(e.amount) +
                                     ", token: " + e.token.debug_text() + ", available: " + debug_f64(e.available) +
                                     ", actor_name: " + e.actor_name.debug_text() +
                                     ", action_name: " + action_debug(e.action_name) + " }";
                          },
                          [](const E::InsufficientLiquidity& e) {
                              // The token id is quoted here but appears bare in text().
                              return "InsufficientLiquidity { token_id: " + core::debug_quoted(e.token_id) +
                                     ", actor_name: " + e.actor_name.debug_text() +
                                     ", action_name: " + action_debug(e.action_name) + " }";
                          },
                          [](const E::MissingERC721& e) {
                              return "MissingERC721 { token_id: " + core::debug_quoted(e.token_id) +
                                     ", actor_name: " + e.actor_name.debug_text() +
                                     ", action_name: " + action_debug(e.action_name) + " }";
                          },
                          [](const E::Conversion& e) { return "Conversion(" + kind_name(e.kind) + ")"; },
                          [](const E::MissingToken& e) {
                              // Only the debug form shows the token name.
                              return "MissingToken { token_name: " + core::debug_quoted(e.token_name) + " }";
                          },
                      },
                      kind());
}

}  // namespace ombrelix::simulator
