"""An actor's wallet learns the decimals of its tokens through the wallet token lookup: the known-token table
through the call cache with the process-wide data-library client, or the wallet's defaults without one. The
client is fixed for the life of a process, so each environment runs in a child interpreter."""
import ombrelix
from dalvorin_child import run_in_child, write_config
from simulation_run import new_builder, run_calls

ALICE = "0x1b1B569BC799682257848A97973a27aB021a4CA1"


def actor_tokens(*symbols):
    """The metadata (name, decimals) and raw balance of each token of an actor holding 1 of each, as a
    generator reads the actor's wallet during a run; or the text of the add_actor failure."""
    builder = new_builder(0, 1)
    actor = ombrelix.ActorBuilder("alice")
    for symbol in symbols:
        actor.with_balance(symbol, 1)
    try:
        builder.add_actor(actor)
    except Exception as e:  # noqa: BLE001 - the failure is what the parent checks
        return type(e).__name__, str(e)

    def read(clock, state, metrics):
        wallet = state.get_wallet(ALICE)
        return {s: (wallet.tokens_metadata[s].name, wallet.tokens_metadata[s].decimals, wallet.get_balance_of(s))
                for s in symbols}

    (tokens,), _ = run_calls([0], read, builder=builder)
    return tokens


def test_tokens_of_the_known_token_table(tmp_path):
    env = {"DALVORIN_CONFIG": write_config(tmp_path)}
    assert run_in_child(actor_tokens, "AST", "USDC", env=env) == {
        "AST": ("AST coin", 4, 10_000), "USDC": ("USDC coin", 6, 1_000_000)}
    assert run_in_child(actor_tokens, "ast", env=env) == (
        "SimulatorBuilderError", "Error when creating builder: Unknown token symbol ast")


def test_defaults_without_a_data_source():
    tokens = run_in_child(actor_tokens, "USDC", env={"DALVORIN_CONFIG": None})
    assert tokens["USDC"][1:] == (6, 1_000_000)
