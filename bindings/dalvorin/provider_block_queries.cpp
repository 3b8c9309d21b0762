// blocks_by_number and blocks_by_timestamp of DalvorinDataProvider: they run on Ethereum alone, so the
// blockchain is only checked.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/py_query/block_queries.hpp"

namespace ombrelix::bindings {
namespace {

constexpr std::string_view kQuery = "blocks query";

}  // namespace

Result<py::Ref, ModuleError> blocks_by_number(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto begin = a.get<std::uint64_t>(1);
    const auto end = a.get_or<std::optional<std::uint64_t>>(2, std::nullopt);
    OMBRELIX_TRY(parsed_argument(kQuery, data::parse_blockchain(blockchain_text)));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_blocks_by_number(client, begin, end, std::move(stop));
    }));
    return py::wrap(data::BlockInfoColumns::from_rows(std::move(rows)));
}

Result<py::Ref, ModuleError> blocks_by_timestamp(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto begin = a.get<record::UtcDateTime>(1);
    const auto end = a.get_or<std::optional<record::UtcDateTime>>(2, std::nullopt);
    OMBRELIX_TRY(parsed_argument(kQuery, data::parse_blockchain(blockchain_text)));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_blocks_by_timestamp(client, begin, end, std::move(stop));
    }));
    return py::wrap(data::BlockInfoColumns::from_rows(std::move(rows)));
}

}  // namespace ombrelix::bindings
