// token_info and all_token_info of DalvorinDataProvider.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_token_info.hpp"
#include "ombrelix/data/py_query/token_queries.hpp"

namespace ombrelix::bindings {

Result<py::Ref, ModuleError> token_info(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain_text = a.get<std::string>(0);
    const auto token_text = a.get<std::string>(1);
    const auto blockchain = data::parse_blockchain(blockchain_text);
    if (!blockchain) return err(provider_error("Error in token_info: " + blockchain.error().message()));
    const auto token = data::TokenDescriptor::parse(token_text);
    if (!token) return err(provider_error("Error in token_info: " + token.error().message()));
    auto row = self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_token_info(client, *blockchain, *token, std::move(stop));
    });
    if (!row) return err(provider_error(row.error()));
    if (!*row) return py::to_py(py::None{});
    return py::wrap(PyTokenInfo::from_row(std::move(**row)));
}

Result<py::Ref, ModuleError> all_token_info(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain = data::parse_blockchain(a.get<std::string>(0));
    if (!blockchain) return err(provider_error("Error in all_token_info: " + blockchain.error().message()));
    auto rows = self.run([&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_all_token_info(client, *blockchain, std::move(stop));
    });
    if (!rows) return err(provider_error(rows.error()));
    return py::wrap(data::AllTokenColumns::from_rows(std::move(rows).value()));
}

}  // namespace ombrelix::bindings
