"""This module is the python Binding API.
It's expose every public item available for python."""

# Type stubs of the module ombrelix (the extension ombrelix._ombrelix that the package re-exports). The eight
# submodules are attributes of the module, not importable by a dotted name at run time: each has its stub file
# beside this one (fee.pyi, ...) so that type checkers and editors know their members and types, and this
# stub imports them as the module's attributes. tests/python/test_stubs.py checks every stub against the built
# module with mypy's stubtest. A type checker also accepts `import ombrelix.fee`, which fails at run time: write
# `ombrelix.fee` or `from ombrelix import fee`.
import datetime
from collections.abc import Mapping, Sequence
from decimal import Decimal
from typing import (
    Any,
    ClassVar,
    NoReturn,
    Protocol,
    Self,
    SupportsIndex,
    TypeAlias,
    TypedDict,
    TypeVar,
    final,
    overload,
    type_check_only,
)

from typing_extensions import disjoint_base

from . import calibration as calibration
from . import dalvorin as dalvorin
from . import execution_cost as execution_cost
from . import fee as fee
from . import implementations as implementations
from . import mc_stats as mc_stats
from . import risk_metrics as risk_metrics
from . import test_common as test_common
from .execution_cost import ExecutionCostModel
from .fee import FeeModel
from .implementations import UniswapV3NativeFactory

__all__ = [
    "ActorBuilder",
    "ActorHandle",
    "MetricName",
    "ObservableDescription",
    "Metrics",
    "MetricRegistry",
    "ObservableRegistration",
    "MutSharedState",
    "RefSharedState",
    "RevertibleSharedState",
    "SharedStateBuilder",
    "SimulationClock",
    "RefSimulationTime",
    "SimulationTime",
    "Simulator",
    "SimulatorBuilder",
    "SimulatorConfig",
    "SpotOracleBuilder",
    "TxRequest",
    "Wallet",
    "LPTokenUniv3",
    "StateERC721",
    "TokenMetadata",
    "WalletState",
    "implementations",
    "fee",
    "execution_cost",
    "dalvorin",
    "calibration",
    "mc_stats",
    "risk_metrics",
    "test_common",
    "version",
    "full_version",
    "activate_log",
]

# An amount of a token: an int as it is, anything else read through its str() as a decimal text.
_Amount: TypeAlias = int | Decimal | float | str
# The values of the dicts a Wallet is made from (type variables, so that a dict[str, int] or a
# dict[str, StateCERC20] is accepted: dicts are invariant in their values).
_AmountT = TypeVar("_AmountT", bound=_Amount)
_MetadataT = TypeVar("_MetadataT", bound=TokenMetadata)

def version() -> str:
    """Return the version of the library"""

def full_version() -> str:
    """Full version and build info

    Return all build details about the library."""

def activate_log() -> None:
    """Install the log output once per process, filtered by the environment variable OMBRELIX_LOG."""

# ---- what scripts give the simulator builder ----

@type_check_only
class _TxRequestLike(Protocol):
    """Any object with the five attributes of a TxRequest."""

    @property
    def protocol(self) -> str: ...
    @property
    def source(self) -> str: ...
    @property
    def sender(self) -> str: ...
    @property
    def order(self) -> float: ...
    @property
    def payload(self) -> Any: ...

@type_check_only
class _TxGeneratorLike(Protocol):
    """A transaction generator written in Python (it may also have register, describe, observe, initialize and
    consume)."""

    def id(self) -> str: ...
    def next(
        self, clock: SimulationClock, state: MutSharedState, metrics: Metrics, /
    ) -> tuple[Sequence[_TxRequestLike], int | None]: ...

@type_check_only
class _ProtocolLike(Protocol):
    """A protocol written in Python (it may also have register, describe and observe)."""

    def id(self) -> str: ...
    def build_tx_payload(self, source: str, sender: str, args: Any, /) -> _TxRequestLike: ...
    def execute_tx(self, clock: SimulationClock, state: RevertibleSharedState, request: TxRequest, /) -> object: ...

@final
@type_check_only
class TxGeneratorAdapter:
    """A transaction generator made by a native factory (UniswapV3NativeFactory.build)."""

@final
@type_check_only
class ProtocolAdapter:
    """A protocol made by a native factory (UniswapV3NativeFactory.build)."""

_TxGenerator: TypeAlias = TxGeneratorAdapter | _TxGeneratorLike
_SimulationProtocol: TypeAlias = ProtocolAdapter | _ProtocolLike

@type_check_only
class _MetricSeries(TypedDict):
    """One metric of run_to_dict: the times of the blocks it was observed at (Unix seconds) and its values."""

    block_timestamps: list[int]
    values: list[float]

# ---- the main classes, in the module's order ----

@final
class ActorBuilder:
    """An actor to add to a simulation: its name, starting balances and required metrics."""

    def __new__(cls, name: str) -> Self: ...
    def with_balance(self, token: str, amount: _Amount) -> Self:
        """Set the actor's starting balance of a token, in whole tokens, and return the builder.

        `token` is the token's symbol ("WETH"); `amount` an int, a float, a `decimal.Decimal` or a text
        holding a decimal number ("1.5", "2e3"). A later call for the same token replaces the amount.
        Give the actor every token it may receive, with 0 if need be: its wallet knows the decimals only
        of the tokens it starts with. Raises `ombrelix.PyWalletError` when `token` is not a token symbol
        (empty, or holding "/"), and ValueError when `amount` is not a decimal number or is too large to
        be held exactly (29 digits at most)."""

    def get_wallet(self) -> dict[str, Decimal | None]:
        """The actor's starting balances: a new dict from token symbol to `decimal.Decimal` whole tokens.

        The amounts are those given to `with_balance`; the order of the tokens carries no meaning."""

    def get_name(self) -> str:
        """The actor's name, as given to `ActorBuilder(name)`."""

    def require_metric(self, metric: str) -> Self:
        """Ask for one metric of the simulation by name, and return the builder.

        `metric` is a metric's name as `Simulator.run_to_dict` writes it ("alice.all.net_position"). It
        is kept as given and read when the simulator is built: `SimulatorBuilder.build` raises
        `ombrelix.SimulatorBuildError` for a name it cannot read. With
        `SimulatorBuilder.set_collect_all_observables(False)` only the metrics that actors require, or
        that generators read, are observed."""

    def require_metrics(self, metrics: Sequence[str]) -> Self:
        """Ask for several metrics of the simulation by name, in order, and return the builder.

        `metrics` is a list (or another sequence) of metric names, each taken as `require_metric` takes
        one; a single str is refused with TypeError."""

@final
class ActorHandle:
    """The handle of an actor added to a simulator builder: it submits the actor's transactions."""

    def get_name(self) -> str:
        """The name of the actor whose requests this handle submits."""

    def submit_tx(self, tx: _TxRequestLike) -> None:
        """Queue one transaction request; the actor sends it at the next block the simulation works on.

        `tx` is a `TxRequest`, or any object with the attributes `protocol`, `source`, `sender`, `order`
        and `payload`. The request is checked now, and not queued when it is refused:
        `ombrelix.ParseError` for a `protocol` that is neither a name nor an address,
        `ombrelix.ParseAddrError` for a `sender` that is not an address ("0x" and 40 hex digits),
        `ombrelix.ObjectConversionError` for a dict payload that is not an action such as
        {"name": "swap", "args": {...}}, TypeError for an attribute of the wrong type, and the object's
        own AttributeError for a missing one."""

    def submit_txs(self, txs: Sequence[_TxRequestLike]) -> None:
        """Queue several transaction requests, all or none.

        `txs` is a list (or another sequence) of requests as `submit_tx` takes them; a single str is
        refused with TypeError. Every request is checked before any is queued: the first one refused
        raises as in `submit_tx`, and none is queued."""

    def pending_tx_count(self) -> int:
        """The number of requests queued through this handle and not yet sent.

        The actor sends the whole queue at the next block the simulation works on, which empties it."""

@final
class MetricName:
    """A metric of a simulation, parsed from its name against a metric registry."""

    def __new__(cls, parameters: MetricRegistry, name: str) -> Self: ...
    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    def __hash__(self, /) -> int: ...
    def __reduce__(self) -> tuple[Any, tuple[bytes]]:
        """Pickles as MetricName.deserialize of the metric's packed form."""

    @staticmethod
    def deserialize(data: bytes | bytearray | Sequence[int]) -> MetricName:
        """The metric of a packed form (what pickling writes)."""

@final
class ObservableDescription:
    """What an observer protocol or generator observes: protocol ids, aggregation targets and outputs."""

    def __new__(
        cls, protocol_ids: Sequence[str], aggregation_targets: Sequence[str], aggregation_outputs: Sequence[str]
    ) -> Self: ...
    @property
    def protocol_ids(self) -> list[str]:
        """all the different protocol ids for metrics, should generally be the protocol id"""

    @protocol_ids.setter
    def protocol_ids(self, value: Sequence[str], /) -> None:
        """Replace the protocol ids by a sequence of str.

        A single str, or an item that is not a str, raises TypeError."""

    @property
    def aggregation_targets(self) -> list[str]:
        """all the different exclusively owned fields that are legal to aggregate into, and which algo they should use"""

    @aggregation_targets.setter
    def aggregation_targets(self, value: Sequence[str], /) -> None:
        """Replace the aggregation targets by a sequence of str.

        A single str, or an item that is not a str, raises TypeError."""

    @property
    def aggregation_outputs(self) -> list[str]:
        """all the different metrics that will be output into aggregations"""

    @aggregation_outputs.setter
    def aggregation_outputs(self, value: Sequence[str], /) -> None:
        """Replace the aggregation outputs by a sequence of str.

        A single str, or an item that is not a str, raises TypeError."""

@final
class Metrics:
    """mirror of [`simulator::ObserverOutputs`]"""

    def get(self, name: MetricName) -> Decimal | None:
        """The metric's last observed value, or None."""

@final
class MetricRegistry:
    """mirror of [`simulator_fields::MetricRegistry`]"""

    def str_to_metric(self, str: str) -> MetricName:
        """The metric of a name."""

    def metric_to_str(self, metric: MetricName) -> str:
        """The name of a metric."""

    def all_actors(self) -> list[str]:
        """The names of the simulation's actors."""

@final
class ObservableRegistration:
    """Wraps a [`ObservableRegistration`] that is later assembled into a [`MetricRegistry`]."""

    def add_uniswap_v3_protocol(self, name: str, token0: str, token1: str) -> None:
        """Register the metrics of a Uniswap V3 pool of two tokens."""

    def add_compound_v2_protocol(self, tokens: Sequence[str]) -> None:
        """Register the metrics of a Compound V2 market of the tokens."""

    def add_yaml_protocol(self, config: str, name: str, params: Sequence[Any]) -> None:
        """Register the metrics a YAML description gives, with its parameters."""

    def add_json_protocol(self, config: str, name: str, params: Sequence[Any]) -> None:
        """Register the metrics a JSON description gives, with its parameters."""

    def add_common(self, tokens: Sequence[str]) -> None:
        """Register the common metrics of the tokens."""

@final
class MutSharedState:
    """The simulation's shared state, lent to a generator's next for that call."""

    def get_parameters(self) -> MetricRegistry:
        """The simulation's metric registry."""

    def get_wallet(self, addr: str) -> Wallet | None:
        """A copy of the wallet at an address, or None."""

    def list_wallets(self) -> list[str]:
        """The addresses of every wallet, in ascending order."""

    def actor_name_to_addr(self, actor_name: str) -> str | None:
        """The wallet address of an actor, or None."""

    def insert_wallet(self, addr: str, py_wallet: Wallet) -> Wallet | None:
        """Store a wallet at an address; returns the wallet it replaced, or None."""

    def ensure_loaded_for_block(self, py_clock: SimulationClock) -> None:
        """Load the spot prices of the clock's block if they are not loaded yet."""

@final
class RefSharedState:
    """The simulation's shared state, lent read-only to an observer for one call."""

    def get_parameters(self) -> MetricRegistry:
        """The simulation's metric registry."""

    def get_wallet(self, addr: str) -> Wallet | None:
        """A copy of the wallet at an address, or None."""

    def list_wallets(self) -> list[str]:
        """The addresses of every wallet, in ascending order."""

    def actor_name_to_addr(self, actor_name: str) -> str | None:
        """The wallet address of an actor, or None."""

@final
class RevertibleSharedState:
    """The simulation's shared state inside a running transaction, lent to a protocol's execute_tx."""

    def get_parameters(self) -> MetricRegistry:
        """The simulation's metric registry."""

    def get_wallet(self, addr: str) -> Wallet | None:
        """A copy of the wallet at an address, or None."""

    def list_wallets(self) -> list[str]:
        """The addresses of every wallet, in ascending order."""

    def actor_name_to_addr(self, actor_name: str) -> str | None:
        """The wallet address of an actor, or None."""

    def insert_wallet(self, addr: str, py_wallet: Wallet) -> Wallet | None:
        """Store a wallet at an address, undone if the transaction fails; returns the wallet it replaced, or None."""

@final
class SharedStateBuilder:
    """mirror of [`simulator::SharedStateBuilder`]"""

    def __new__(cls, spot_oracle_builder: SpotOracleBuilder) -> Self: ...

@final
class SimulationClock:
    """mirror of [`simulator::SimulationClock`]"""

    def current_block(self) -> int:
        """The block being worked."""

    def previous_observable_block(self) -> int:
        """The block before the current one (0 at block 0)."""

    def current_time(self) -> datetime.datetime:
        """The time of the current block (UTC)."""

    def elapsed_time(self) -> datetime.timedelta:
        """The time from the start block to the current block."""

    def simulation_time(self) -> RefSimulationTime:
        """The simulation's time."""

@final
class RefSimulationTime:
    """mirror of [`simulator::SimulationTime`]"""

    def start_block(self) -> int:
        """The first block of the simulation."""

    def start_time(self) -> datetime.datetime:
        """The time of the start block (UTC)."""

    def stop_block(self) -> int | None:
        """The last block of the simulation, or None."""

    def block_at(self, time: datetime.datetime) -> int:
        """The block at a UTC time."""

    def block_at_timestamp(self, timestamp: SupportsIndex) -> int:
        """The block at a Unix time in seconds."""

    def first_block(self) -> int | None:
        """The first block the block provider knows, or None."""

    def first_time(self) -> datetime.datetime | None:
        """The time of the first block the block provider knows, or None."""

    def time_at(self, block: SupportsIndex) -> datetime.datetime:
        """The time of a block (UTC)."""

    def timestamp_at(self, block: SupportsIndex) -> int:
        """The time of a block in Unix seconds."""

    def clock_at(self, block: SupportsIndex) -> SimulationClock:
        """A clock at a block."""

@final
class SimulationTime:
    """The blocks a simulation runs over, synthetic or fetched from the data service."""

    @staticmethod
    def block_range(start_block: SupportsIndex, end_block: SupportsIndex, historical: bool) -> SimulationTime:
        """The blocks from start_block to end_block (with historical=True the real blocks of the data service)."""

    @staticmethod
    def timestamp_range(
        start_timestamp: datetime.datetime, end_timestamp: datetime.datetime, historical: bool
    ) -> SimulationTime:
        """The blocks between two UTC times (with historical=True the real blocks of the data service)."""

    def start_block(self) -> int:
        """The first block."""

    def stop_block(self) -> int | None:
        """The last block, or None."""

@final
@type_check_only
class SingleStepObservables:
    """mirror of [`simulator::SingleStepObservables`]"""

    @property
    def block(self) -> int:
        """The number of the block this step observed."""

    @property
    def time(self) -> datetime.datetime:
        """The time of the block, a `datetime.datetime` in UTC."""

    @property
    def observables(self) -> dict[str, Decimal | None]:
        """The values observed at the block: a new dict from metric name to `decimal.Decimal`.

        A value that is not a number is None."""


@final
class Simulator:
    """A simulation ready to run; iterating it steps from one observation to the next."""

    def run(self) -> None:
        """Will run all events of the simulation"""

    def run_with_gil(self) -> None:
        """Will run all events of the simulation"""

    def run_to_dict(self) -> dict[str, _MetricSeries]:
        """Run the simulation and return every observed metric by name."""

    def to_json(self) -> str:
        """The simulator as one JSON document."""

    @staticmethod
    def from_json(json: str, *, allow_pickle: bool = False) -> Simulator:
        """A simulator from its JSON document; pickled Python objects are read only with allow_pickle=True."""

    def __deepcopy__(self, _memo: dict[int, Any], /) -> Simulator: ...
    def list_protocols(self) -> list[str]:
        """The ids of the simulation's protocols."""

    def get_py_protocol(self, id: str) -> Any:
        """The Python object of a protocol given by a script, or None for an unknown id."""

    def collect_observables(self, _metrics: Sequence[MetricName], _block: SupportsIndex) -> NoReturn:
        """Not implemented: raises NotImplementedError."""

    def __iter__(self) -> Self: ...
    def __next__(self) -> SingleStepObservables: ...

@final
class SimulatorBuilder:
    """Assembles a simulator: protocols, transaction generators, actors and their cost models."""

    def __new__(cls, simulation_time: SimulationTime, builder_shared_state: SharedStateBuilder) -> Self: ...
    def add_actor(self, actor: ActorBuilder) -> ActorHandle:
        """Add an actor; returns its handle."""

    def build(self) -> Simulator:
        """Build the simulator"""

    def add_protocol(self, protocol: _SimulationProtocol) -> None:
        """Add one protocol"""

    def add_protocols(self, protocols: Sequence[_SimulationProtocol]) -> None:
        """Add many protocols"""

    def add_tx_generator(self, tx_gen: _TxGenerator) -> None:
        """Add one transaction generator"""

    def add_tx_generators(self, tx_gens: Sequence[_TxGenerator]) -> None:
        """Add many transaction generators"""

    def add_protocol_with_cost_model(self, protocol: _SimulationProtocol, model: ExecutionCostModel) -> None:
        """Add a protocol together with an execution cost model.

        Equivalent to calling `add_protocol` followed by `set_execution_cost`."""

    def set_observe_all_interval(self, interval: SupportsIndex) -> None:
        """Set the observe all interval"""

    def set_collect_all_observables(self, collect: bool) -> None:
        """Set whether to collect all observables"""

    def set_execution_cost(self, protocol_id: str, model: ExecutionCostModel) -> None:
        """Attach an execution cost model to an already-registered protocol.

        `protocol_id` is the string identifier used when the protocol was registered."""

    def set_fee_model(self, protocol_id: str, model: FeeModel) -> None:
        """Attach a fee model to an already-registered protocol.

        Fees are deducted from the actor's wallet after each transaction,
        regardless of whether the transaction succeeded"""

    def with_rng_seed(self, seed: SupportsIndex) -> None:
        """Fix the RNG seed used for stochastic execution cost models.

        Calling this with the same seed guarantees the same sequence of noise samples
        across runs"""

@final
class SimulatorConfig:
    """A simulation's configuration (version 1.0.0), read from YAML or JSON."""

    @staticmethod
    def from_json(config_str: str) -> SimulatorConfig:
        """Create a new instance of the simulator builder from a json config file"""

    @staticmethod
    def from_yaml(config_str: str) -> SimulatorConfig:
        """Create a new instance of the simulator builder from a yaml config file"""

    def add_protocol_factory(self, factory: UniswapV3NativeFactory) -> None:
        """Build the configuration's pools with this factory."""

    def build(self) -> Simulator:
        """Build the simulator"""

@final
class SpotOracleBuilder:
    """mirror of [`simulator::SpotOracleBuilder`]"""

    def __new__(cls, numeraire: str) -> Self: ...
    @property
    def numeraire(self) -> str:
        """The token in which prices are expressed, as given to `SpotOracleBuilder(numeraire)`.

        Raises ValueError once a `SharedStateBuilder` has taken the builder."""

    def add_gbm_process(
        self, seed: SupportsIndex, time: SimulationTime, pair: str, s0: float, mean: float, vol: float
    ) -> None:
        """Price a pair ("WETH/USDC") by geometric Brownian motion."""

    def add_wgn_process(
        self, seed: SupportsIndex, time: SimulationTime, pair: str, s0: float, mean: float, vol: float
    ) -> None:
        """Price a pair by white Gaussian noise."""

    def add_ou_process(
        self, seed: SupportsIndex, time: SimulationTime, pair: str, s0: float, mean: float, vol: float
    ) -> None:
        """Price a pair by an Ornstein-Uhlenbeck process."""

    def add_historical_process(self, name: str, time: SimulationTime) -> None:
        """Price a pair by its historical rates from the data service."""

    def add_custom_process(self, name: str, timestamps: Sequence[SupportsIndex], path: Sequence[_Amount]) -> None:
        """Price a pair by a given series: Unix times in seconds and their prices."""

    def mandatory_tokens(self) -> set[str]:
        """The tokens the processes price."""

    def with_config(self, simulation_time: SimulationTime, spot_list_config: Mapping[str, Any] | None) -> None:
        """Add the processes of a configuration's spot list (None: none)."""

@final
class TxRequest:
    """mirror of [`simulator::TxRequest`]"""

    def __new__(cls, protocol: str, source: str, sender: str, payload: Any) -> Self: ...
    @staticmethod
    def new_random(protocol: str, source: str, payload: Any) -> TxRequest:
        """A request of the actor named source, sent from that actor's address."""

    @staticmethod
    def new_with_order(protocol: str, source: str, sender: str, order: float, payload: Any) -> TxRequest:
        """A request with its order within the block."""

    @property
    def protocol(self) -> str:
        """The protocol that executes the request: a pool's name, or a protocol's address.

        Assigning takes a str (TypeError otherwise). The text is checked only when the request is handed
        to the simulation (`ActorHandle.submit_tx`, a generator's `next`)."""

    @protocol.setter
    def protocol(self, value: str, /) -> None:
        """Set the protocol's name or address, a str (TypeError otherwise)."""

    @property
    def source(self) -> str:
        """Who made the request: an actor's or a generator's name.

        Assigning takes a str (TypeError otherwise). It is never checked, and changing it leaves
        `sender` as it is."""

    @source.setter
    def source(self, value: str, /) -> None:
        """Set who made the request, a str (TypeError otherwise)."""

    @property
    def sender(self) -> str:
        """The address whose wallet pays and receives for the request: "0x" and 40 hex digits.

        `TxRequest.new_random` sets the address of the actor named `source`. Assigning takes a str
        (TypeError otherwise); the address is checked only when the request is handed to the simulation."""

    @sender.setter
    def sender(self, value: str, /) -> None:
        """Set the sender's address, a str (TypeError otherwise).

        The address is checked when the request is handed to the simulation."""

    @property
    def order(self) -> float:
        """The request's place among the requests of its block, which run in increasing `order`.

        0.0 unless `TxRequest.new_with_order` gives it. Assigning takes a float or a value that converts
        to one, such as an int (TypeError otherwise)."""

    @order.setter
    def order(self, value: float, /) -> None:
        """Set the request's order within its block: a float, or an int.

        Raises TypeError for a value that does not convert to a float."""

    @property
    def payload(self) -> Any:
        """What the protocol is asked to do, kept as the very object given.

        For a native pool, an action dict such as {"name": "swap", "args": {"amount1_in": 500}}; for a
        protocol written in Python, any object its `execute_tx` understands. Assigning takes any object."""

    @payload.setter
    def payload(self, value: Any, /) -> None:
        """Set the payload: any object, kept as it is."""

@disjoint_base
class Wallet:
    """An actor's wallet: balances in each token's smallest units, token metadata and position tokens."""

    @overload
    def __new__(cls) -> Self: ...
    @overload
    def __new__(
        cls,
        holdings: dict[str, _AmountT],
        tokens_metadata: dict[str, _MetadataT],
        erc721_tokens: Sequence[LPTokenUniv3],
        actor_name: str,
        /,
    ) -> Self: ...
    @overload
    def __new__(
        cls,
        *,
        holdings: dict[str, _AmountT],
        tokens_metadata: dict[str, _MetadataT],
        erc721_tokens: Sequence[LPTokenUniv3],
        actor_name: str,
    ) -> Self: ...
    @property
    def holdings(self) -> HoldingsMap:
        """The balances by token symbol, read-only."""

    @property
    def tokens_metadata(self) -> dict[str, TokenMetadata]:
        """The token metadata by symbol."""

    @property
    def actor_name(self) -> str:
        """The name of the wallet's actor."""

    def is_empty(self) -> bool:
        """Check if the holdings is empty
        this method could be counterintuitive we add it for backward compatibility with python"""

    def get_state(self) -> WalletState:
        """A snapshot of the balances."""

    def restore_from_state(self, state: WalletState) -> None:
        """Replace the balances by a snapshot's."""

    def __getstate__(self) -> bytes: ...
    def __setstate__(self, state: bytes, /) -> None: ...
    def get_balance_of(self, token: str) -> int:
        """The balance of a token in its smallest units."""

    def get_balance_of_float(self, token: str) -> float:
        """The balance of a token in whole tokens (0.0 without its metadata)."""

    def get_float_representation(self, amount: _Amount, identifier: str) -> float:
        """The amount as a float (0.0 without the token's metadata)."""

    def has_enough_balance(self, amount: _Amount, identifier: str, action_name: str | None = None) -> bool:
        """Whether the balance of a token covers the amount."""

    def transfer_to(self, token: str, amount: _Amount, action_name: str | None = None) -> None:
        """Add an amount of a token."""

    def transfer_from(self, token: str, amount: _Amount, action_name: str | None = None) -> None:
        """Take an amount of a token; fails when the balance is short."""

    def drop_token(self, token: str) -> None:
        """Remove the holding of a token."""

    def get_list_tokens(self) -> list[str]:
        """The symbols of the tokens held."""

    def get_cerc20_tokens(self) -> list[str]:
        """The tokens whose metadata is an ombrelix.state.StateCERC20."""

    def get_scaled_tokens(self) -> list[str]:
        """The tokens whose metadata is an ombrelix.state.StateScaledBalanceToken."""

    def get_py_metadata(self, symbol: str) -> TokenMetadata | None:
        """The metadata object given for a symbol, or None."""

    def mint_erc721(self, token: LPTokenUniv3) -> None:
        """Add a copy of a position token."""

    def replace_erc721_token(self, erc721_token: LPTokenUniv3) -> None:
        """Replace the position token of the same id."""

    def get_next_token_id(self, token_id: str, pool_name: str) -> str:
        """Issue the next position token id of a pool."""

    def get_erc721_token(self, token_id: str, action_name: str | None = None) -> LPTokenUniv3:
        """A copy of the position token of an id."""

    def get_erc721_tokens(self) -> list[LPTokenUniv3]:
        """Copies of every position token."""

    def get_erc721_tokens_for_pool_name(self, pool_name: str) -> list[LPTokenUniv3]:
        """Copies of the position tokens of a pool."""

    def get_token_id_tick_range(self, token_id: str, action_name: str | None = None) -> list[int]:
        """[tick_lower, tick_upper] of the position token of an id."""

    def has_enough_liquidity(self, token: LPTokenUniv3, amount: SupportsIndex, action_name: str | None = None) -> None:
        """Fail unless the token's liquidity covers the amount."""

@final
class LPTokenUniv3:
    """A Uniswap V3 position token."""

    @overload
    def __new__(
        cls,
        token_id: str,
        tick_lower: SupportsIndex,
        tick_upper: SupportsIndex,
        liquidity: SupportsIndex,
        pool_name: str,
        fee_growth_inside_0_last_x128: float,
        fee_growth_inside_1_last_x128: float,
        tokens_owed_0: SupportsIndex,
        tokens_owed_1: SupportsIndex,
        /,
    ) -> Self: ...
    @overload
    def __new__(
        cls,
        *,
        token_id: str,
        tick_lower: SupportsIndex,
        tick_upper: SupportsIndex,
        liquidity: SupportsIndex,
        pool_name: str,
        fee_growth_inside_0_last_x128: float,
        fee_growth_inside_1_last_x128: float,
        tokens_owed_0: SupportsIndex,
        tokens_owed_1: SupportsIndex,
    ) -> Self: ...
    @property
    def token_id(self) -> str:
        """The position's token id."""

    @property
    def tick_lower(self) -> int:
        """The lower tick of the position's range."""

    @property
    def tick_upper(self) -> int:
        """The upper tick of the position's range."""

    @property
    def liquidity(self) -> int:
        """The position's liquidity."""

    @liquidity.setter
    def liquidity(self, value: SupportsIndex, /) -> None:
        """Set the position's liquidity: an int of zero or more, of any size.

        Raises OverflowError for a negative int, and TypeError for a value that is not an int."""

    @property
    def pool_name(self) -> str:
        """The name of the position's pool."""

    @property
    def fee_growth_inside_0_last_x128(self) -> float:
        """The fee growth of token0 inside the range at the last update (scaled by 2**128, as a float)."""

    @fee_growth_inside_0_last_x128.setter
    def fee_growth_inside_0_last_x128(self, value: float, /) -> None:
        """Set token0's fee growth inside the range: a float, or an int.

        Raises TypeError for a value that does not convert to a float."""

    @property
    def fee_growth_inside_1_last_x128(self) -> float:
        """The fee growth of token1 inside the range at the last update (scaled by 2**128, as a float)."""

    @fee_growth_inside_1_last_x128.setter
    def fee_growth_inside_1_last_x128(self, value: float, /) -> None:
        """Set token1's fee growth inside the range: a float, or an int.

        Raises TypeError for a value that does not convert to a float."""

    @property
    def tokens_owed_0(self) -> int:
        """The token0 owed to the position, in smallest units."""

    @tokens_owed_0.setter
    def tokens_owed_0(self, value: SupportsIndex, /) -> None:
        """Set the amount of token0 owed to the position: an int of zero or more.

        Raises OverflowError for a negative int, and TypeError for a value that is not an int."""

    @property
    def tokens_owed_1(self) -> int:
        """The token1 owed to the position, in smallest units."""

    @tokens_owed_1.setter
    def tokens_owed_1(self, value: SupportsIndex, /) -> None:
        """Set the amount of token1 owed to the position: an int of zero or more.

        Raises OverflowError for a negative int, and TypeError for a value that is not an int."""

    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __getstate__(self) -> bytes: ...
    def __setstate__(self, state: bytes, /) -> None: ...
    def __reduce__(self) -> tuple[type[LPTokenUniv3], tuple[str, int, int, int, str, float, float, int, int]]: ...

@disjoint_base
class StateERC721:
    """A non-fungible token of a pool: its id and pool name."""

    @overload
    def __new__(cls, token_id: str, pool_name: str, /) -> Self: ...
    @overload
    def __new__(cls, *, token_id: str, pool_name: str) -> Self: ...
    @property
    def token_id(self) -> str:
        """The token's id, a str. Read-only: assigning raises AttributeError."""

    @property
    def pool_name(self) -> str:
        """The name of the pool the token belongs to, a str. Read-only: assigning raises AttributeError."""


@disjoint_base
class TokenMetadata:
    """A token's name, symbol and decimals."""

    @overload
    def __new__(cls) -> Self: ...
    @overload
    def __new__(cls, name: str, symbol: str, decimals: SupportsIndex, /) -> Self: ...
    @overload
    def __new__(cls, *, name: str, symbol: str, decimals: SupportsIndex) -> Self: ...
    @property
    def name(self) -> str:
        """The token's name."""

    @property
    def symbol(self) -> str:
        """The token's symbol."""

    @property
    def decimals(self) -> int:
        """The token's decimals."""

    def __getstate__(self) -> bytes | tuple[bytes, dict[str, Any]]: ...
    def __setstate__(self, state: bytes | tuple[bytes, dict[str, Any]], /) -> None: ...

@disjoint_base
class WalletState:
    """A snapshot of a wallet's balances (Wallet.get_state)."""

# ---- classes reached only through values ----

@final
@type_check_only
class HoldingsMap:
    """Readonly struct reprensenting the Hashmap of the holding of the wallet"""

    def __new__(cls, wallet: Wallet) -> Self: ...
    def get(self, key: str, default: SupportsIndex | None = None) -> int | None:
        """The balance of a token in its smallest units, or `default` when the wallet holds none of it.

        `key` is the token's symbol ("USDC"); `default` an int, or None (the default). The map reads the
        wallet at each call, so it always shows the current balances. Raises `ombrelix.PyWalletError` when
        `key` is not a token symbol (empty, or holding "/"), and `ombrelix.DecimalConversionError` when the
        balance is not a whole, non-negative number of units."""

    def keys(self) -> list[str]:
        """The symbols of the tokens the wallet holds, as a new list.

        Their order carries no meaning, but `values` and `items` follow it while the wallet does not change."""

    def values(self) -> list[int]:
        """The wallet's balances, each in its token's smallest units, as a new list in the order of `keys`.

        Raises `ombrelix.DecimalConversionError` when a balance is not a whole, non-negative number of
        units."""

    def items(self) -> list[tuple[str, int]]:
        """The wallet's (symbol, balance) pairs, balances in smallest units, as a new list.

        In the order of `keys`. Raises `ombrelix.DecimalConversionError` when a balance is not a whole,
        non-negative number of units."""

    def __len__(self) -> int: ...
    def __getitem__(self, key: str, /) -> int: ...
    def __iter__(self) -> HoldingsMapIterator: ...

@final
@type_check_only
class HoldingsMapIterator:
    """The symbols of a holdings map."""

    def __iter__(self) -> Self: ...
    def __next__(self) -> str: ...
