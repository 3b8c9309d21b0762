"""Configurations that read in a way their writer may not expect warn the person running the script: each
warning is a UserWarning issued when the call that builds (SimulatorConfig.build, UniswapV3NativeFactory.build
and build_from_config, SpotOracleBuilder.with_config) returns, failing or not, once per call."""
import pathlib
import warnings

import pytest

import ombrelix
from dalvorin_child import run_in_child

EXAMPLE = (pathlib.Path(__file__).parents[2] / "examples" / "arbitrage.yaml").read_text()
GBM = "gbm: {s0: 2000, mu: 0, vol: 0.8}"
NO_DATA_SOURCE = "DALVORIN_CONFIG environment variable not set"
HISTORICAL = ("spot.spot_list[0] (WETH/USDC) is read as a historical entry, priced from the pair's recorded rates "
              "through the data service; it ignores ")
DEX = "univ3_weth_usdc_500.dex_spot"
MARKET = 'common.market_spot:{pair="WETH/USDC"}'
GENERATION = "{pools: [{pool_name: univ3_weth_usdc_500, swap: {frequency: {poisson: {nb_of_users_to_simulate: 3}}}}]}"


def edited(*changes):
    text = EXAMPLE
    for old, new in changes:
        assert old in text, old
        text = text.replace(old, new)
    return text


def user_warnings(call, failure=None):
    """The texts of the UserWarnings that call() issues; with `failure`, call() must raise an error that says so."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("default")
        if failure is None:
            call()
        else:
            with pytest.raises(Exception, match=failure):
                call()
    return [str(w.message) for w in caught if w.category is UserWarning]


def build(text):
    return lambda: ombrelix.SimulatorConfig.from_yaml(text).build()


def misread_entries_offline():
    """Spot entries whose process does not read are historical: offline their build fails on the missing data
    source, after the warning."""
    return [user_warnings(build(edited((GBM, entry))), NO_DATA_SOURCE)
            for entry in ("gmb: {s0: 2000, mu: 0, vol: 0.8}", "gbm: {s0: 2000, mu: 0, volatility: 0.8}",
                          "gbm: {s0: 2000, mu: 0, vol: high}")]


def test_a_spot_entry_read_as_historical_says_what_it_ignores():
    assert run_in_child(misread_entries_offline) == [
        [HISTORICAL + "`gmb`"],
        [HISTORICAL + "`gbm` (which does not read: unknown field `volatility`, expected one of `s0`, `mu`, `vol`)"],
        [HISTORICAL + "`gbm` (which does not read: invalid value: string \"high\", expected a Decimal type "
                      "representing a fixed-point number)"],
    ]


def test_a_process_without_its_volatility_warns_and_builds():
    got = user_warnings(build(edited((GBM, "gbm: {s0: 2000, mu: 0}"))))
    assert got == ["spot.spot_list[0] (WETH/USDC): gbm without `vol` takes it as 0"]
    assert user_warnings(build(edited((GBM, "ou: {s0: 2000, mean: 2000, vol: 0.8}")))) == []


def missing_decimals_offline():
    """A custom pool that does not give both decimals looks its tokens up: offline that fails, after the
    warning; on each of the three paths that build pools."""
    factory = ombrelix.implementations.UniswapV3NativeFactory()

    def world():
        spot = ombrelix.SpotOracleBuilder("USDC")
        spot.add_custom_process("WETH/USDC", [1438269973], [2000])
        return ombrelix.SimulationTime.block_range(0, 10, False), ombrelix.SharedStateBuilder(spot)

    state = {"symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": 0.0005, "decimals0": 18,
             "initial_balance": {"amount": 1000, "unit": "token1"}}
    pools = {"initial_state": {"custom_state": {"pools": [dict(state, pool_name="pool")]}}}
    neither = {key: value for key, value in state.items() if key != "decimals0"}
    return [user_warnings(call, NO_DATA_SOURCE) for call in (
        build(edited(("              decimals1: 6\n", ""))),
        lambda: factory.build_from_config(*world(), pools),
        lambda: factory.build("pool", *world(), {"Custom": neither}),
    )]


def test_a_custom_pool_without_both_decimals_says_they_are_looked_up(capfd):
    one = ("a custom pool with `decimals0` but without `decimals1` looks both tokens' decimals up through the data "
           "service; the given `decimals0` is not used")
    assert run_in_child(missing_decimals_offline) == [
        ["pool univ3_weth_usdc_500: " + one],
        ["pool pool: " + one],
        ["pool pool: a custom pool without `decimals0` and `decimals1` looks both tokens' decimals up through the "
         "data service"],
    ]


def test_an_arbitrageur_without_actors_warns_and_never_trades():
    text = edited(('actors:\n  - name: alice      # an empty wallet: its core generator observes "common"\n', ""))
    built = []
    assert user_warnings(lambda: built.append(ombrelix.SimulatorConfig.from_yaml(text).build())) == [
        "use_arbitrageur has no effect without an actor: the arbitrageur trades toward the market price, which "
        "only actors observe (an actor with an empty wallet will do)"]
    result = built[0].run_to_dict()
    assert MARKET not in result and len(set(result[DEX]["values"])) == 1
    assert user_warnings(build(EXAMPLE)) == []


def test_each_call_issues_its_warnings_once():
    config = ombrelix.SimulatorConfig.from_yaml(edited(
        ("  use_arbitrageur: true\n", "  use_arbitrageur: true\n  plot_output: true\n"),
        ("      initial_state:\n", f"      random_generation_params: {GENERATION}\n      initial_state:\n")))
    expected = ["configuration setting `plot_output` is read but has no effect",
                "configuration setting `random_generation_params` is read but has no effect"]
    assert user_warnings(lambda: [config.build(), config.build()]) == expected * 2

    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="plot_output"):
            config.build()


def test_the_factory_and_the_spot_oracle_builder_warn_once_per_call(capfd):
    factory = ombrelix.implementations.UniswapV3NativeFactory()
    time = ombrelix.SimulationTime.block_range(0, 10, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [1438269973], [2000])
    generation = {"pools": [{"pool_name": "p", "swap": {"frequency": {"poisson": {"nb_of_users_to_simulate": 3}}}}]}
    config = {"initial_state": {}, "random_generation_params": generation}
    assert user_warnings(lambda: factory.build_from_config(time, ombrelix.SharedStateBuilder(spot), config)) == [
        "configuration setting `random_generation_params` is read but has no effect"]

    other = ombrelix.SpotOracleBuilder("USDC")
    entries = {"spot_list": [{"name": "WETH/USDC", "gbm": {"s0": 2000, "vol": 0.8}},
                             {"name": "WBTC/USDC", "ou": {"s0": 30000, "vol": 0.8}}]}
    assert user_warnings(lambda: other.with_config(time, entries)) == [
        "spot_list[1] (WBTC/USDC): ou without `mean` takes it as 0"]
