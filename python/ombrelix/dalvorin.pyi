# Type stubs of ombrelix.dalvorin (an attribute of the module; see __init__.pyi). The result classes of the
# provider's queries are no attributes of any module: they are declared here for type checkers only.
import datetime
from collections.abc import Sequence
from decimal import Decimal
from typing import Any, ClassVar, Self, SupportsIndex, final, type_check_only

__all__ = ["DalvorinDataProvider", "BlockNumberOrTimestamp", "DalvorinDataProviderError"]

class DalvorinDataProviderError(Exception):
    """A failed query of the data provider."""

@final
class DalvorinDataProvider:
    """Historical chain and pool data from the data service, Ethereum nodes and the on-disk call cache.

    The data source is the file config_path names, else the one the DALVORIN_CONFIG environment variable
    names; the first provider of a process fixes it for the process."""

    def __new__(cls, config_path: str | None = None) -> Self: ...
    def token_info(self, blockchain: str, token: str) -> TokenInfo | None:
        """A token by symbol or address, or None."""

    def all_token_info(self, blockchain: str) -> AllTokenColumns:
        """Every known token, as columns."""

    def blocks_by_number(
        self, blockchain: str, begin: SupportsIndex, end: SupportsIndex | None = None
    ) -> BlockInfoColumns:
        """The blocks from number begin to end, as columns."""

    def blocks_by_timestamp(
        self, blockchain: str, begin: datetime.datetime, end: datetime.datetime | None = None
    ) -> BlockInfoColumns:
        """The blocks between two UTC times, as columns."""

    def uniswap_v3_pool_info(self, contract: str) -> UniswapV3PoolInfo | None:
        """A pool's tokens, fee tier and creation, or None."""

    def uniswap_v3_token_pair_pools(
        self, token0: str, token1: str | None = None
    ) -> UniswapV3TokenPairPoolsRowDataColumns:
        """The pools of a token, or of a pair of tokens, as columns."""

    def uniswap_v3_pool_liquidity_positions_by_number(
        self, contract: str, block_number: SupportsIndex
    ) -> UniswapV3PoolLiquidityPositionsRowDataColumns:
        """A pool's liquidity positions at a block, as columns."""

    def uniswap_v3_pool_liquidity_positions_by_timestamp(
        self, contract: str, timestamp: datetime.datetime
    ) -> UniswapV3PoolLiquidityPositionsRowDataColumns:
        """A pool's liquidity positions at a UTC time, as columns."""

    def uniswap_v3_pool_slot0_data(self, contract: str, date: BlockNumberOrTimestamp) -> UniswapV3PoolSlot0Data:
        """A pool's slot0 at a block or time."""

    def uniswap_v3_pool_calls(
        self,
        contract: str,
        begin: BlockNumberOrTimestamp,
        end: BlockNumberOrTimestamp | None = None,
        limit: SupportsIndex | None = None,
        offset: SupportsIndex | None = None,
    ) -> UniswapV3PoolCallsRowDataColumns:
        """A pool's recorded calls (mints, burns, swaps, collects) in a range, as columns."""

    def uniswap_v3_pool_exchange_rate(
        self,
        contract: str,
        begin: BlockNumberOrTimestamp,
        end: BlockNumberOrTimestamp | None = None,
        limit: SupportsIndex | None = None,
        offset: SupportsIndex | None = None,
    ) -> UniswapV3PoolExchangeRateRowDataColumns:
        """A pool's exchange rates in a range, as columns."""

    def get_univ3_pool_info(
        self, token0: str, token1: str, token0_address: str, token1_address: str
    ) -> dict[str, float | str | list[float | str]]:
        """The pool chosen for a token pair, as a dict of its numbers and texts."""

    def get_spot_values(
        self, pool_address: str, begin: str, end: str | None = None, limit: SupportsIndex | None = None
    ) -> tuple[list[datetime.datetime], list[float]]:
        """A pool's spot values over blocks (block numbers as texts): their times and values."""

    def get_spot_values_at_timestamps(self, pool_address: str, timestamps: Sequence[datetime.datetime]) -> list[float]:
        """A pool's spot values at UTC times."""

    def get_timestamps_from_interval(
        self, timestamp_start: datetime.datetime, timestamp_end: datetime.datetime
    ) -> list[datetime.datetime]:
        """The times of the blocks between two UTC times."""

@final
class BlockNumberOrTimestamp:
    """A bound of a range query: a block number or a UTC time."""

    @staticmethod
    def block_number(n: SupportsIndex) -> BlockNumberOrTimestamp:
        """A query bound at a block number.

        `n` is the block's number, an int from 0 to 2**64 - 1: OverflowError outside that range,
        TypeError for a value that is not an int. Pass the bound as `begin`, `end` or `date` of the data
        provider's pool queries."""

    @staticmethod
    def timestamp(t: datetime.datetime | int) -> BlockNumberOrTimestamp:
        """A query bound at a moment in time.

        `t` is a `datetime.datetime` in UTC (tzinfo `datetime.timezone.utc`; microseconds are kept) or
        an int of Unix seconds. Raises TypeError for anything else (a naive datetime, another time zone,
        a float) and ValueError for an int whose date lies outside the calendar. Pass the bound as
        `begin`, `end` or `date` of the data provider's pool queries."""

    def __eq__(self, other: object, /) -> bool: ...
    def __ne__(self, other: object, /) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

# ---- the results of the provider's queries ----

@final
@type_check_only
class TokenInfo:
    """A token: address, name, symbol, decimals, whether it is verified."""

    @property
    def address(self) -> str:
        """The token's address: "0x" and 40 lowercase hex digits."""

    @property
    def name(self) -> str:
        """The token's name, or "" when none is known."""

    @property
    def symbol(self) -> str:
        """The token's symbol, or "" when none is known."""

    @property
    def decimals(self) -> int:
        """The token's decimals: one whole token is 10**decimals of its smallest units."""

    @property
    def verified(self) -> bool:
        """Whether the token is marked as verified."""

    def to_dict(self) -> dict[str, Any]:
        """The token as a new dict: address, name, symbol, decimals and verified."""

@final
@type_check_only
class UniswapV3PoolInfo:
    """A pool's tokens, fee tier, tick spacing and creation."""

    @property
    def token0(self) -> str:
        """The address of the pool's token0: "0x" and 40 lowercase hex digits."""

    @property
    def token1(self) -> str:
        """The address of the pool's token1: "0x" and 40 lowercase hex digits."""

    @property
    def token0_symbol(self) -> str:
        """The symbol of token0, or "" when none is known."""

    @property
    def token1_symbol(self) -> str:
        """The symbol of token1, or "" when none is known."""

    @property
    def token0_decimals(self) -> int:
        """The decimals of token0: one whole token is 10**decimals of its smallest units."""

    @property
    def token1_decimals(self) -> int:
        """The decimals of token1: one whole token is 10**decimals of its smallest units."""

    @property
    def created_at_timestamp(self) -> datetime.datetime:
        """When the pool was created, a `datetime.datetime` in UTC."""

    @property
    def created_at_block(self) -> int:
        """The block at which the pool was created."""

    @property
    def fee_tier(self) -> Decimal:
        """The pool's fee on the amount a swap puts in, as a `decimal.Decimal` fraction (0.0005 is 0.05 %)."""

    @property
    def tick_spacing(self) -> int:
        """The pool's tick spacing: the ticks that bound a position are multiples of it."""

    def to_dict(self) -> dict[str, Any]:
        """The pool as a new dict: every attribute in order but `created_at_block`."""

@final
@type_check_only
class UniswapV3PoolSlot0Data:
    """A pool's slot0 at a block."""

    @property
    def timestamp(self) -> int:
        """The time of the block, in Unix seconds."""

    @property
    def block_number(self) -> int:
        """The block at which the pool was read."""

    @property
    def tick(self) -> int:
        """The pool's current tick at that block."""

    @property
    def sqrt_price_ratio_x96(self) -> int:
        """The pool's square-root price at that block, times 2**96, as an int.

        (sqrt_price_ratio_x96 / 2**96) ** 2 is the price of token0 in token1, both counted in smallest
        units."""

    def to_dict(self) -> dict[str, int]:
        """The values as a new dict: timestamp, block_number, tick and sqrt_price_ratio_x96."""

@final
@type_check_only
class FieldDesc:
    """A column of a query result: its name, doc and type."""

    @property
    def name(self) -> str:
        """The column's name, the key of its list in `move_as_dict()`."""

    @property
    def doc(self) -> str | None:
        """A description of the column, or None (`describe()` gives None)."""

    @property
    def type(self) -> str | None:
        """The type of the column's values as a text, such as "Sequence[int]", or None."""

@final
@type_check_only
class AllTokenColumns:
    """Every known token as columns: address, name, symbol, decimals, verified."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""

@final
@type_check_only
class BlockInfoColumns:
    """Blocks as columns: number, timestamp."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""

@final
@type_check_only
class UniswapV3PoolCallsRowDataColumns:
    """A pool's recorded calls as columns: timestamp, block_number, trace_index, call_name, from, data."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""

@final
@type_check_only
class UniswapV3TokenPairPoolsRowDataColumns:
    """A pair's pools as columns: addresses, tokens, fee tier, value locked, volume and fees."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""

@final
@type_check_only
class UniswapV3PoolExchangeRateRowDataColumns:
    """A pool's exchange rates as columns: timestamp, block_number, exchange_rate."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""

@final
@type_check_only
class UniswapV3PoolLiquidityPositionsRowDataColumns:
    """A pool's liquidity positions as columns: token_id, owner, tick_lower, tick_upper, lp_amount."""

    @staticmethod
    def describe() -> list[FieldDesc]:
        """Describe the fields with their name, doc, and type.

        Returns
        -------
        Sequence[FieldDesc]
            One description per column, in column order.

        Example
        -------
        >>> import ombrelix
        >>> provider = ombrelix.dalvorin.DalvorinDataProvider()
        >>> columns = type(provider.all_token_info("Ethereum"))
        >>> for field in columns.describe():
        ...     print(f"{field.name} ({field.type}) {field.doc}")"""

    def move_as_dict(self) -> dict[str, list[Any]]:
        """Move result structure into a Python dictionary, after which, the result structure will be empty.

        Parameters
        ----------
        self: ombrelix result structure

        Returns
        -------
        dict
            One list per column, under the column's name.

        Example
        -------
        >>> import pandas
        >>> blocks = provider.blocks_by_number("Ethereum", 100, 200)
        >>> frame = pandas.DataFrame.from_dict(blocks.move_as_dict())"""
