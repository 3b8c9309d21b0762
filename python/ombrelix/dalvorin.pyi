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
        """The bound at a block number."""

    @staticmethod
    def timestamp(t: datetime.datetime | int) -> BlockNumberOrTimestamp:
        """The bound at a UTC datetime or a Unix time in whole seconds."""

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
        """The token's address in lowercase hex."""

    @property
    def name(self) -> str:
        """The token's name."""

    @property
    def symbol(self) -> str:
        """The token's symbol."""

    @property
    def decimals(self) -> int:
        """The token's decimals."""

    @property
    def verified(self) -> bool:
        """Whether the token is verified."""

    def to_dict(self) -> dict[str, Any]:
        """The five fields as a dict."""

@final
@type_check_only
class UniswapV3PoolInfo:
    """A pool's tokens, fee tier, tick spacing and creation."""

    @property
    def token0(self) -> str:
        """The address of token0 in lowercase hex."""

    @property
    def token1(self) -> str:
        """The address of token1 in lowercase hex."""

    @property
    def token0_symbol(self) -> str:
        """The symbol of token0."""

    @property
    def token1_symbol(self) -> str:
        """The symbol of token1."""

    @property
    def token0_decimals(self) -> int:
        """The decimals of token0."""

    @property
    def token1_decimals(self) -> int:
        """The decimals of token1."""

    @property
    def created_at_timestamp(self) -> datetime.datetime:
        """The pool's creation time (UTC)."""

    @property
    def created_at_block(self) -> int:
        """The pool's creation block."""

    @property
    def fee_tier(self) -> Decimal:
        """The pool's fee as a fraction (0.0005 for 5 basis points)."""

    @property
    def tick_spacing(self) -> int:
        """The pool's tick spacing."""

    def to_dict(self) -> dict[str, Any]:
        """Every field but the creation block, as a dict."""

@final
@type_check_only
class UniswapV3PoolSlot0Data:
    """A pool's slot0 at a block."""

    @property
    def timestamp(self) -> int:
        """The block's time in Unix seconds."""

    @property
    def block_number(self) -> int:
        """The block."""

    @property
    def tick(self) -> int:
        """The pool's tick."""

    @property
    def sqrt_price_ratio_x96(self) -> int:
        """The pool's square-root price as a Q64.96 number."""

    def to_dict(self) -> dict[str, int]:
        """The four fields as a dict."""

@final
@type_check_only
class FieldDesc:
    """A column of a query result: its name, doc and type."""

    @property
    def name(self) -> str:
        """The column's name."""

    @property
    def doc(self) -> str | None:
        """The column's doc, or None."""

    @property
    def type(self) -> str | None:
        """The type of the column's values, as a text."""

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
