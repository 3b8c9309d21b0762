// blocks_by_number and blocks_by_timestamp of DalvorinDataProvider.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/engine_queries/block_queries.hpp"

namespace ombrelix::bindings {
namespace {

// The block queries run on Ethereum alone: the blockchain is only checked.
Result<py::Ref, ModuleError> block_columns(Result<data::BlockInfoList, simulator::SimulatorError> rows) {
    if (!rows) return err(provider_error("Error in blocks query: " + rows.error().text()));
    return py::wrap(data::BlockInfoColumns::from_rows(std::move(rows).value()));
}

}  // namespace

Result<py::Ref, ModuleError> blocks_by_number(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto begin = a.get<std::uint64_t>(1);
    const auto end = a.get_or<std::optional<std::uint64_t>>(2, std::nullopt);
    if (auto chain = data::parse_blockchain(blockchain_text); !chain) {
        return err(provider_error("Error in blocks query: " + chain.error().message()));
    }
    return block_columns(self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::engine_queries::blocks_by_number(client, begin, end, std::move(stop));
    }));
}

Result<py::Ref, ModuleError> blocks_by_timestamp(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto begin = a.get<record::UtcDateTime>(1);
    const auto end = a.get_or<std::optional<record::UtcDateTime>>(2, std::nullopt);
    if (auto chain = data::parse_blockchain(blockchain_text); !chain) {
        return err(provider_error("Error in blocks query: " + chain.error().message()));
    }
    return block_columns(self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::engine_queries::blocks_by_timestamp(client, begin, end, std::move(stop));
    }));
}

}  // namespace ombrelix::bindings
