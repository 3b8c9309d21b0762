// blocks_by_number and blocks_by_timestamp of DalvorinDataProvider: they run on Ethereum alone, so the
// blockchain is only checked.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/py_query/block_queries.hpp"

namespace ombrelix::bindings {
namespace {

// The two methods differ only in the type of their bounds and in their body.
template <class Bound, class Body>
Result<py::Ref, ModuleError> block_columns(const DalvorinDataProvider& self, const py::Args& a, Body body) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto begin = a.get<Bound>(1);
    const auto end = a.get_or<std::optional<Bound>>(2, std::nullopt);
    OMBRELIX_TRY(parsed_argument("blocks query", data::parse_blockchain(blockchain_text)));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return body(client, begin, end, std::move(stop));
    }));
    return py::wrap(data::BlockInfoColumns::from_rows(std::move(rows)));
}

}  // namespace

Result<py::Ref, ModuleError> blocks_by_number(const DalvorinDataProvider& self, const py::Args& a) {
    return block_columns<std::uint64_t>(self, a, &data::py_query_blocks_by_number);
}

Result<py::Ref, ModuleError> blocks_by_timestamp(const DalvorinDataProvider& self, const py::Args& a) {
    return block_columns<record::UtcDateTime>(self, a, &data::py_query_blocks_by_timestamp);
}

}  // namespace ombrelix::bindings
