/*
 * Turns the data provider's column structs into Python classes. Each struct has a static table of
 * its columns, giving the name, the type hint for describe() and a mover, and both class methods
 * walk that table. describe() builds FieldDesc objects from the names and hints alone and leaves
 * the data untouched. move_as_dict() calls each column's mover in table order; the mover converts
 * every element to Python and then empties the native vector. The table alone decides which
 * columns are exposed and what their dict keys are, so a field left out of it is neither described
 * nor moved.
 */
#include "bindings/dalvorin/column_classes.hpp"

#include <span>
#include <utility>

#include "bindings/dalvorin/field_desc.hpp"
#include "bindings/docstrings.hpp"
#include "bindings/py/record_value.hpp"

namespace ombrelix::bindings {
namespace {

// The Python value of one element of a column.
template <class T>
py::Ref element_to_py(const T& value) {
    // The generic case goes through py::to_py. The exact-type overloads below win over this
    // template for addresses, fees, 128-bit amounts and record values.
    return py::to_py(value);
}
// An address becomes lowercase hex text, a fee becomes a Decimal made from its text, and a 128-bit
// amount becomes a Python int.
py::Ref element_to_py(const core::EthAddr& address) { return py::to_py(address.lower_hex()); }
py::Ref element_to_py(const num::Decimal& fee) { return py::make_decimal(fee.to_string()); }
py::Ref element_to_py(const unsigned __int128& amount) { return py::u128_to_py(amount); }
py::Ref element_to_py(const record::Value& object) { return py::value_to_py(object); }

// Recovers the owning struct from a pointer to data member, so move_column<&T::field> needs no
// separate type argument.
template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Columns = C;
};

// Moves one column into a new list. The column's storage is released only once the list is complete: a
// failing conversion leaves the column whole.
template <auto Member>
py::Ref move_column(typename MemberTraits<decltype(Member)>::Columns& columns) {
    auto& column = columns.*Member;
    // The list is created at full length with empty slots. PyList_SET_ITEM steals each reference,
    // so release() hands ownership to the list without an extra increment.
    py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(column.size())));
    for (size_t i = 0; i < column.size(); ++i) {
        // vector<bool> hands out proxies: read each element as its value type.
        const typename std::decay_t<decltype(column)>::value_type& element = column[i];
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), element_to_py(element).release());
    }
    // Swapping with a fresh empty vector frees the capacity, which clear() would keep. A second
    // move_as_dict therefore yields empty lists.
    std::decay_t<decltype(column)>().swap(column);
    return list;
}

// One row of a column table; move points at the move_column instantiation for that field.
template <class Columns>
struct Column {
    const char* name;
    const char* hint;  // describe()'s type text
    py::Ref (*move)(Columns&);
};

// Declared only. Each column struct gets an explicit specialization below, and a type without one
// has no table, so using it is an error.
template <class Columns>
std::span<const Column<Columns>> columns_of();

// #field stringifies the member name, so each dict key and each describe() name equals the C++
// field name.
#define OMBRELIX_COLUMN(Type, field, hint) \
    Column<Type> { #field, hint, &move_column<&Type::field> }

template <>
std::span<const Column<data::AllTokenColumns>> columns_of() {
    using T = data::AllTokenColumns;
    // A function-local static built once; the returned span points into it for the life of the
    // process.
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, address, "Sequence[str]"),   OMBRELIX_COLUMN(T, name, "Sequence[str]"),
        OMBRELIX_COLUMN(T, symbol, "Sequence[str]"),    OMBRELIX_COLUMN(T, decimals, "Sequence[int]"),
        OMBRELIX_COLUMN(T, verified, "Sequence[bool]"),
    };
    return table;
}

template <>
std::span<const Column<data::BlockInfoColumns>> columns_of() {
    using T = data::BlockInfoColumns;
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, number, "Sequence[int]"),
        OMBRELIX_COLUMN(T, timestamp, "Sequence[int]"),
    };
    return table;
}

template <>
std::span<const Column<data::UniswapV3PoolCallsRowDataColumns>> columns_of() {
    using T = data::UniswapV3PoolCallsRowDataColumns;
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, timestamp, "Sequence[int]"),   OMBRELIX_COLUMN(T, block_number, "Sequence[int]"),
        OMBRELIX_COLUMN(T, trace_index, "Sequence[int]"), OMBRELIX_COLUMN(T, call_name, "Sequence[str]"),
        OMBRELIX_COLUMN(T, from, "Sequence[PyWallet]"),   OMBRELIX_COLUMN(T, data, "Sequence[PyJsonMap]"),
    };
    return table;
}

template <>
std::span<const Column<data::UniswapV3TokenPairPoolsRowDataColumns>> columns_of() {
    using T = data::UniswapV3TokenPairPoolsRowDataColumns;
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, pool_address, "Sequence[str]"),
        OMBRELIX_COLUMN(T, created_at, "Sequence[str]"),
        OMBRELIX_COLUMN(T, token0_address, "Sequence[str]"),
        OMBRELIX_COLUMN(T, token0_symbol, "Sequence[str]"),
        OMBRELIX_COLUMN(T, token0_decimals, "Sequence[int]"),
        OMBRELIX_COLUMN(T, token1_address, "Sequence[str]"),
        OMBRELIX_COLUMN(T, token1_symbol, "Sequence[str]"),
        OMBRELIX_COLUMN(T, token1_decimals, "Sequence[int]"),
        OMBRELIX_COLUMN(T, fee_tier, "Sequence[decimal.Decimal]"),
        OMBRELIX_COLUMN(T, evaluated_at, "Sequence[str]"),
        OMBRELIX_COLUMN(T, total_value_locked_usd, "Sequence[float]"),
        OMBRELIX_COLUMN(T, volume_usd, "Sequence[float]"),
        OMBRELIX_COLUMN(T, fees_usd, "Sequence[float]"),
    };
    return table;
}

template <>
std::span<const Column<data::UniswapV3PoolExchangeRateRowDataColumns>> columns_of() {
    using T = data::UniswapV3PoolExchangeRateRowDataColumns;
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, timestamp, "Sequence[int]"),
        OMBRELIX_COLUMN(T, block_number, "Sequence[int]"),
        OMBRELIX_COLUMN(T, exchange_rate, "Sequence[float]"),
    };
    return table;
}

template <>
std::span<const Column<data::UniswapV3PoolLiquidityPositionsRowDataColumns>> columns_of() {
    using T = data::UniswapV3PoolLiquidityPositionsRowDataColumns;
    static const Column<T> table[] = {
        OMBRELIX_COLUMN(T, token_id, "Sequence[Optional[int]]"), OMBRELIX_COLUMN(T, owner, "Sequence[PyWallet]"),
        OMBRELIX_COLUMN(T, tick_lower, "Sequence[int]"),         OMBRELIX_COLUMN(T, tick_upper, "Sequence[int]"),
        OMBRELIX_COLUMN(T, lp_amount, "Sequence[PyBigInt]"),
    };
    return table;
}

#undef OMBRELIX_COLUMN

// Static, so it needs no instance. It reads only names and hints, and the FieldDesc's middle field
// is left empty.
template <class Columns>
py::Ref describe_columns() {
    const auto columns = columns_of<Columns>();
    py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(columns.size())));
    for (size_t i = 0; i < columns.size(); ++i) {
        py::Ref field = py::wrap(FieldDesc{columns[i].name, std::nullopt, columns[i].hint});
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), field.release());
    }
    return list;
}

// Column by column: a failure drops the dict (and the columns already moved into it), keeps the failing
// column and the later ones.
template <class Columns>
py::Ref move_as_dict(Columns& self) {
    // Keys are inserted in table order, so the dict order matches describe(). For example,
    // BlockInfoColumns gives {'number': [...], 'timestamp': [...]}.
    py::Ref dict = py::Ref::check(PyDict_New());
    for (const auto& column : columns_of<Columns>()) {
        py::Ref list = column.move(self);
        // PyDict_SetItemString takes its own reference, and the local list Ref is dropped at the
        // end of the iteration.
        if (PyDict_SetItemString(dict.get(), column.name, list.get()) < 0) py::throw_error_set();
    }
    return dict;
}

// Every column class shares the module "ombrelix" and a native path of "ombrelix::dalvorin::" plus
// the Python name; no slots are set.
template <class Columns>
py::ClassDef column_class(const char* name) {
    py::ClassDef def;
    def.name = name;
    def.module = "ombrelix";
    def.native_path = std::string("ombrelix::dalvorin::") + name;
    def.methods = {
        documented_static<&describe_columns<Columns>>(docs::columns::describe),
        py::method<&move_as_dict<Columns>>(docs::columns::move_as_dict.name, docs::columns::move_as_dict.signature,
                                           docs::columns::move_as_dict.text, name),
    };
    return def;
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

using bindings::column_class;

// Each specialization passes the Python class name, which also forms the native path.
template <>
ClassDef class_def<data::AllTokenColumns>() {
    return column_class<data::AllTokenColumns>("AllTokenColumns");
}
template <>
ClassDef class_def<data::BlockInfoColumns>() {
    return column_class<data::BlockInfoColumns>("BlockInfoColumns");
}
template <>
ClassDef class_def<data::UniswapV3PoolCallsRowDataColumns>() {
    return column_class<data::UniswapV3PoolCallsRowDataColumns>("UniswapV3PoolCallsRowDataColumns");
}
template <>
ClassDef class_def<data::UniswapV3TokenPairPoolsRowDataColumns>() {
    return column_class<data::UniswapV3TokenPairPoolsRowDataColumns>("UniswapV3TokenPairPoolsRowDataColumns");
}
template <>
ClassDef class_def<data::UniswapV3PoolExchangeRateRowDataColumns>() {
    return column_class<data::UniswapV3PoolExchangeRateRowDataColumns>("UniswapV3PoolExchangeRateRowDataColumns");
}
template <>
ClassDef class_def<data::UniswapV3PoolLiquidityPositionsRowDataColumns>() {
    return column_class<data::UniswapV3PoolLiquidityPositionsRowDataColumns>(
        "UniswapV3PoolLiquidityPositionsRowDataColumns");
}

}  // namespace ombrelix::py
