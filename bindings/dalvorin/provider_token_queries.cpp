// token_info and all_token_info of DalvorinDataProvider.
#include "bindings/dalvorin/column_classes.hpp"
#include "bindings/dalvorin/dalvorin_data_provider.hpp"
#include "bindings/dalvorin/py_token_info.hpp"
#include "ombrelix/data/py_query/token_queries.hpp"

namespace ombrelix::bindings {

// Both texts are read first, then parsed blockchain before token. A bad blockchain is therefore
// the error reported even when the token is bad too.
Result<py::Ref, ModuleError> token_info(const DalvorinDataProvider& self, const py::Args& a) {
    constexpr std::string_view kQuery = "token_info";
    const auto blockchain_text = a.get<std::string>(0);
    const auto token_text = a.get<std::string>(1);
    const auto blockchain = OMBRELIX_TRY(parsed_argument(kQuery, data::parse_blockchain(blockchain_text)));
    const auto token = OMBRELIX_TRY(parsed_argument(kQuery, data::TokenDescriptor::parse(token_text)));
    auto row = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_token_info(client, blockchain, token, std::move(stop));
    }));
    // A token the query does not find gives None.
    if (!row) return py::to_py(py::None{});
    return py::wrap(PyTokenInfo::from_row(std::move(*row)));
}

// The blockchain text is converted and parsed in one expression; a parse failure names
// all_token_info.
Result<py::Ref, ModuleError> all_token_info(const DalvorinDataProvider& self, const py::Args& a) {
    const auto blockchain =
        OMBRELIX_TRY(parsed_argument("all_token_info", data::parse_blockchain(a.get<std::string>(0))));
    auto rows = OMBRELIX_TRY(run_query(self, [&](const data::DalvorinClient& client, std::stop_token stop) {
        return data::py_query_all_token_info(client, blockchain, std::move(stop));
    }));
    // All rows become one columnar Python object.
    return py::wrap(data::AllTokenColumns::from_rows(std::move(rows)));
}

}  // namespace ombrelix::bindings
