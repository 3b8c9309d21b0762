/*
 * Holds the built-in protocol metric catalogues as YAML text compiled into the program, handed out
 * by two accessors. Each document names a protocol, lists its components, and then lists its
 * protocol-level metrics and its actor-level metrics. Every metric has a display name, a doc line
 * and the symbol used in field text. Where a metric takes options, it also has a parameter list
 * whose entries give a name, a type and sometimes optional_name.
 */
#include "ombrelix/fields/builtin_protocol_configs.hpp"

namespace ombrelix::fields {
namespace {

// The Uniswap V3 catalogue. The raw literal's yaml delimiter lets the text hold quotes and
// parentheses without escapes. Types written as Option<...> mark parameters that may be absent,
// while a bare Token or String must be given; for example lower_bound_price and upper_bound_price
// both need a position label. The symbols liquidity and total_fees appear in both the protocol
// list and the actor list. Because these are separate lists, which metric a text names depends on
// which list it is read against. Unquoted doc values that continue on a second indented line are
// YAML plain scalars and fold into one line joined by a space.
constexpr std::string_view kUniswapV3 = R"yaml(name: UniswapV3
components:
  - Whitelist<Token>
protocol_metrics:
  - name: "DEX Spot"
    doc: "Price of token0 in units of token1"
    symbol: dex_spot
  - name: "Current Tick Liquidity"
    doc: "Liquidity parameter in the pool for the current tick"
    symbol: liquidity
  - name: "Total Volume"
    doc: "Total volume of swaps in the pool in units of the user numéraire"
    symbol: total_volume_numeraire
  - name: "Total Token Volume"
    doc: "Total volume of swaps in the pool for the token0 or token1"
    symbol: total_volume
    parameters:
      - name: token
        type: Token
        optional_name: true
  - name: "Total Token Holdings"
    doc: "Total holdings of token0 or token1 in the pool"
    symbol: total_holdings
    parameters:
      - name: token
        type: Token
        optional_name: true
  - name: "Total Token Fees"
    doc: "Total fees of token0, token1 or numeraire (if omitted) in the pool"
    symbol: total_fees
    parameters:
      - name: token
        type: Option<Token>
        optional_name: true
  - name: "Total Value Locked"
    doc: "Total value locked in the pool in units of the user numéraire"
    symbol: total_value_locked
  - name: "Current Tick"
    doc: "Current tick of the pool"
    symbol: current_tick
actor_metrics:
  - name: "Position Active Liquidity"
    doc: "Position active liquidity in the pool for the current tick"
    symbol: active_liquidity
    parameters:
      - name: position
        type: Option<String>
  - name: "Position Liquidity"
    doc: "Position liquidity in the pool"
    symbol: liquidity
    parameters:
      - name: position
        type: Option<String>
  - name: "User Token Amount"
    doc: "User actual amount of token0 or token1 in the pool (on the position if provided)"
    symbol: token_amount
    parameters:
      - name: token
        type: Token
        optional_name: true
      - name: position
        type: Option<String>
  - name: "User Position Value"
    doc: "Shows the value of the actor's position in the pool, in units of numeraire."
    symbol: net_position
    parameters:
      - name: position
        type: Option<String>
  - name: "Total fees"
    doc: Total fees collected or not by the position or the portfolio in units of the
      user numéraire
    symbol: total_fees
    parameters:
      - name: position
        type: Option<String>
  - name: "Total fees not collected"
    doc: "Total fees not collected"
    symbol: fees_not_collected
    parameters:
      - name: token
        type: Option<Token>
        optional_name: true
      - name: position
        type: Option<String>
  - name: "total fees collected"
    doc: "Total fees collected"
    symbol: fees_collected
    parameters:
      - name: token
        type: Option<Token>
        optional_name: true
      - name: position
        type: Option<String>
  - name: "Absolute Impermanent Loss"
    doc: Impermanent loss in units of the user numéraire for the position or the total
      portfolio
    symbol: abs_impermanent_loss
    parameters:
      - name: position
        type: Option<String>
  - name: "Relative Impermanent Loss"
    doc: "Impermanent loss in percentage points for the position or the total portfolio"
    symbol: perc_impermanent_loss
    parameters:
      - name: position
        type: Option<String>
  - name: "Static Portfolio Value"
    doc: Value of the static portfolio in units of the user numéraire for the position
      or the total portfolio
    symbol: static_ptf_value
    parameters:
      - name: position
        type: Option<String>
  - name: "Permanent/Realized Loss"
    doc: "Permanent/Realized loss in units of the user numéraire for the position"
    symbol: permanent_loss
    parameters:
      - name: position
        type: Option<String>
  - name: "Loss Versus Rebalancing"
    doc: Loss versus rebalancing in units of the user numéraire for the position or
      the portfolio
    symbol: loss_versus_rebalancing
    parameters:
      - name: position
        type: Option<String>
  - name: "Position Lower Bound"
    doc: "Lower bound of the position"
    symbol: lower_bound_price
    parameters:
      - name: position
        type: String
  - name: "Position Relative Upper Bound pct"
    doc: "Upper bound of the position"
    symbol: upper_bound_price
    parameters:
      - name: position
        type: String
)yaml";

// The Compound V2 catalogue. `&token` anchors the first parameter list, and each `*token` alias
// reuses that same list. As a result, every protocol metric and the first four actor metrics take
// one token parameter, and editing the anchored list changes all of them at once. The remaining
// actor metrics, from debt_collateral_ratio to total_fees, take no parameters and describe the
// actor as a whole rather than one market. Unlike the Uniswap document, this one carries a
// singleton key whose value is compound_v2.
constexpr std::string_view kCompoundV2 = R"yaml(name: CompoundV2
singleton: compound_v2
components:
  - Whitelist<Token>
protocol_metrics:
  - name: "Borrow APR"
    doc: "The Borrow APR prevailing in the Market"
    symbol: borrow_rate_apr
    parameters: &token
      - name: token
        type: Token
        optional_name: true
  - name: "Supply APR"
    doc: "The Supply APR prevailing in the Market"
    symbol: supply_rate_apr
    parameters: *token
  - name: "Utilisation Ratio"
    doc: "The underlying utilisation ratio"
    symbol: utilisation_ratio
    parameters: *token
  - name: "Total Cash"
    doc: "Total cash amount in the cToken contract"
    symbol: total_cash
    parameters: *token
  - name: "Total Borrow"
    doc: "The total amount of token borrowed in the market"
    symbol: total_borrow
    parameters: *token
  - name: "Total Reserves"
    doc: "The total amount of token in the protocol reserves"
    symbol: total_reserves
    parameters: *token
  - name: "Total Supply"
    doc: "The total cToken supply"
    symbol: total_supply
    parameters: *token
  - name: "Borrow Amounts"
    doc: "Amount of borrowed tokens in the block during borrow transactions"
    symbol: borrowed
    parameters: *token
  - name: "Repaid Amounts"
    doc: "Amount of repaid tokens in the block during repay transactions"
    symbol: repaid
    parameters: *token
  - name: "Minted Amounts"
    doc: "Amount of deposited tokens in the block (by mint transactions)"
    symbol: deposited
    parameters: *token
  - name: "Redeemed Amounts"
    doc: "Amount of redeemed tokens in the block (by redeem transactions)"
    symbol: redeemed
    parameters: *token
  - name: "Seized Amounts"
    doc: "Amount of seized tokens in the block"
    symbol: seized
    parameters: *token
actor_metrics:
  - name: "Current Debt"
    doc: "Current value, in token units, of the actor debt in the specific market"
    symbol: current_debt
    parameters: *token
  - name: "Current Collateral"
    doc: "Current value, in token units, of the actor collateral in the specific market"
    symbol: current_collateral
    parameters: *token
  - name: "Cumulated Collateral Interests"
    doc: "The cumulated amount of collateral interests generated in the specific market"
    symbol: cumulated_collateral_interests
    parameters: *token
  - name: "Cumulated Debt Interests"
    doc: "The cumulated amount of debt interests generated in the specific market"
    symbol: cumulated_debt_interests
    parameters: *token
  - name: "Debt Collateral Ratio"
    doc: "The ratio between the total debt value of the actor and her total collateral value"
    symbol: debt_collateral_ratio
  - name: "Liquidation Threshold"
    doc: "The largest allowed value for debt_collateral_ratio before the position becomes liquidatable"
    symbol: liquidation_threshold
  - name: "Total Debt"
    doc: "Total value, in numeraire units, of the actor debt in Compound V2"
    symbol: total_debt
  - name: "Total Collateral"
    doc: "Total value, in numeraire units, of the actor collateral in Compound V2"
    symbol: total_collateral
  - name: "Total Cumulated Collateral Interests"
    doc: "The total amount, in numeraire units, of the collateral interests generated by the actor strategy"
    symbol: total_cumulated_collateral_interests
  - name: "Total Cumulated Debt Interests"
    doc: "The total amount, in numeraire units, of the debt interests generated by the actor strategy"
    symbol: total_cumulated_debt_interests
  - name: "Position value"
    doc: "Shows the net value of the actor's position in units of numeraire."
    symbol: net_position
  - name: "Total Fees"
    doc: "The result of (Total Cumulated collateral interests - Total Cumulated debt interests)"
    symbol: total_fees
)yaml";

}  // namespace

// Both accessors return views of string literals, which have static storage. The views therefore
// stay valid for the whole program, and nothing is copied.
std::string_view uniswap_v3_metric_config_yaml() noexcept { return kUniswapV3; }
// Returned exactly as stored, with its anchor and aliases still unexpanded in the text.
std::string_view compound_v2_metric_config_yaml() noexcept { return kCompoundV2; }

}  // namespace ombrelix::fields
