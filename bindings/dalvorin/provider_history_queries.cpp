// The queries of DalvorinDataProvider over a pool's history: its recorded calls and exchange rates, its spot
// values over blocks and at moments, the block times of an interval, and the pool chosen for a token pair.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/provider_datetime.hpp"
#include "ombrelix/data/py_query/history_queries.hpp"
#include "ombrelix/data/py_query/provider_arguments.hpp"

namespace ombrelix::bindings {
namespace {

// The arguments of the two range queries, in their order: contract, begin, end, limit, offset.
struct RangeArgs {
    // Pool address as text; pool_contract parses it only after every argument has been read.
    std::string contract;
    // Required; RangeArgs holds its own value, not the Borrowed wrapper it came through.
    core::BlockNumberOrTimestamp begin;
    // nullopt when the caller omits the end; bound_of unwraps it.
    std::optional<core::BlockNumberOrTimestamp> end;
    // limit and offset pass to the query unchanged, and are nullopt when omitted.
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> offset;

    // Braced: the arguments are converted in their order.
    static RangeArgs read(const py::Args& a) {
        using OptionalBound = std::optional<py::Borrowed<core::BlockNumberOrTimestamp>>;
        return RangeArgs{a.get<std::string>(0), *a.get<py::Borrowed<core::BlockNumberOrTimestamp>>(1),
                         bound_of(a.get_or<OptionalBound>(2, std::nullopt)),
                         a.get_or<std::optional<std::uint32_t>>(3, std::nullopt),
                         a.get_or<std::optional<std::uint32_t>>(4, std::nullopt)};
    }
    // An absent argument stays nullopt. A present one is dereferenced twice: once through the
    // optional, once through Borrowed.
    static std::optional<core::BlockNumberOrTimestamp> bound_of(
        const std::optional<py::Borrowed<core::BlockNumberOrTimestamp>>& bound) {
        if (!bound) return std::nullopt;
        return **bound;
    }
};

// Builds a list of exactly times.size() slots. Each converted datetime's reference is taken over
// by PyList_SET_ITEM, and any leap second among them warns.
py::Ref datetimes_to_py(const std::vector<record::UtcDateTime>& times) {
    py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(times.size())));
    for (std::size_t i = 0; i < times.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), provider_datetime(times[i]).release());
    return list;
}

// A number of the pool map as a float, a text as a str; anything else has no Python value here.
std::optional<py::Ref> pool_scalar_to_py(const record::Value& value) {
    switch (value.kind()) {
        // Integers become floats, so a u64 above 2^53 is rounded; e.g. 2^53+1 comes back as 2^53.
        case record::Kind::U64: return py::to_py(static_cast<double>(value.as_u64()));
        case record::Kind::I64: return py::to_py(static_cast<double>(value.as_i64()));
        case record::Kind::F64: return py::to_py(value.as_f64());
        case record::Kind::Str: return py::to_py(value.text());
        // Null, Bool, Seq, Map and the remaining kinds land here, and the caller skips them.
        default: return std::nullopt;
    }
}

// Numbers, texts and lists of them; a null, a flag or an object leaves its key out.
py::Ref pool_map_to_py(const record::Value& map) {
    py::Ref dict = py::Ref::check(PyDict_New());
    for (std::size_t i = 0; i < map.map_size(); ++i) {
        const record::Value& value = map.value(i);
        std::optional<py::Ref> item;
        // A sequence keeps only its scalar elements; e.g. [1, null, "a"] gives [1.0, "a"]. An
        // empty or fully skipped sequence still gives [], so its key stays.
        if (value.is_seq()) {
            item = py::Ref::check(PyList_New(0));
            for (const record::Value& element : value.items())
                if (auto scalar = pool_scalar_to_py(element))
                    if (PyList_Append(item->get(), scalar->get()) < 0) py::throw_error_set();
        } else {
            item = pool_scalar_to_py(value);
        }
        // Each key is taken through text(). A value that converted to nullopt leaves its key out
        // of the dict.
        if (item && PyDict_SetItem(dict.get(), py::to_py(map.key(i).text()).get(), item->get()) < 0)
            py::throw_error_set();
    }
    return dict;
}

}  // namespace

Result<py::Ref, ModuleError> uniswap_v3_pool_calls(const DalvorinDataProvider& self, const py::Args& a) {
    // All five arguments are converted before the contract text is parsed.
    const RangeArgs args = RangeArgs::read(a);
    // A parse failure carries this query's name and returns through OMBRELIX_TRY before any query
    // runs.
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(args.contract, "uniswap_v3_pool_calls"));
    // run_query supplies the client and stop token; the resulting rows become one columnar Python
    // object.
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_calls(client, contract, args.begin, args.end, args.limit, args.offset,
                                                    std::move(stop));
    }));
    return py::wrap(data::UniswapV3PoolCallsRowDataColumns::from_rows(std::move(rows)));
}

// Same flow as uniswap_v3_pool_calls, with exchange-rate rows and this query's name in errors.
Result<py::Ref, ModuleError> uniswap_v3_pool_exchange_rate(const DalvorinDataProvider& self, const py::Args& a) {
    const RangeArgs args = RangeArgs::read(a);
    const simulator::Asset contract = OMBRELIX_TRY(pool_contract(args.contract, "uniswap_v3_pool_exchange_rate"));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_uniswap_v3_pool_exchange_rate(client, contract, args.begin, args.end, args.limit,
                                                            args.offset, std::move(stop));
    }));
    return py::wrap(data::UniswapV3PoolExchangeRateRowDataColumns::from_rows(std::move(rows)));
}

// Unlike the range queries, the bounds here are block-number texts, not BlockNumberOrTimestamp
// objects. The result is a tuple of a datetime list and the values.
Result<py::Ref, ModuleError> get_spot_values(const DalvorinDataProvider& self, const py::Args& a) {
    const auto pool_text = a.get<std::string>(0);
    const auto begin_text = a.get<std::string>(1);
    const auto end_text = a.get_or<std::optional<std::string>>(2, std::nullopt);
    const auto limit = a.get_or<std::optional<std::uint32_t>>(3, std::nullopt);
    // All three texts are parsed in one lambda, so the first failing parse stops the rest.
    // parsed_argument then wraps that failure once with the query name.
    const auto parse = [&]() -> Result<std::tuple<core::EthAddr, std::uint64_t, std::optional<std::uint64_t>>, Error> {
        const core::EthAddr pool = OMBRELIX_TRY(data::parse_asset_address(pool_text));
        const std::uint64_t begin = OMBRELIX_TRY(data::parse_block_number_text(begin_text));
        std::optional<std::uint64_t> end;
        // No end text leaves end as nullopt, an open range.
        if (end_text) end = OMBRELIX_TRY(data::parse_block_number_text(*end_text));
        return std::tuple{pool, begin, end};
    };
    const auto [pool, begin, end] = OMBRELIX_TRY(parsed_argument("get_spot_values", parse()));
    auto columns = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        std::optional<core::BlockNumberOrTimestamp> end_bound;
        // The parsed numbers become block-number bounds inside the query lambda.
        if (end) end_bound = core::BlockNumber{*end};
        return data::py_query_get_spot_values(client, pool, core::BlockNumber{begin}, end_bound, limit,
                                              std::move(stop));
    }));
    // Times go through provider_datetime one by one, so any leap second among them warns.
    return py::to_py(std::tuple{datetimes_to_py(columns.times), py::to_py(columns.values)});
}

Result<py::Ref, ModuleError> get_spot_values_at_timestamps(const DalvorinDataProvider& self, const py::Args& a) {
    const auto pool_text = a.get<std::string>(0);
    // The list of instants is converted before the pool text is parsed.
    const auto instants = a.get<std::vector<record::UtcDateTime>>(1);
    const core::EthAddr pool =
        OMBRELIX_TRY(parsed_argument("get_spot_values_at_timestamps", data::parse_asset_address(pool_text)));
    auto values = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_get_spot_values_at_timestamps(client, pool, instants, std::move(stop));
    }));
    return py::to_py(values);
}

// start and end pass to the query as given; nothing here checks their order.
Result<py::Ref, ModuleError> get_timestamps_from_interval(const DalvorinDataProvider& self, const py::Args& a) {
    const auto start = a.get<record::UtcDateTime>(0);
    const auto end = a.get<record::UtcDateTime>(1);
    auto times = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_get_timestamps_from_interval(client, start, end, std::move(stop));
    }));
    return datetimes_to_py(times);
}

// The four texts go to the query unparsed, unlike the other queries here. pool_map_to_py then
// drops null, flag and object values from the returned map.
Result<py::Ref, ModuleError> get_univ3_pool_info(const DalvorinDataProvider& self, const py::Args& a) {
    const auto token0 = a.get<std::string>(0);
    const auto token1 = a.get<std::string>(1);
    const auto token0_address = a.get<std::string>(2);
    const auto token1_address = a.get<std::string>(3);
    auto map = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_get_pool_info(client, token0, token1, token0_address, token1_address, std::move(stop));
    }));
    return pool_map_to_py(map);
}

}  // namespace ombrelix::bindings
