#pragma once
// DalvorinDataProvider: historical chain and pool data for scripts. An instance holds the process-wide
// data-library client and the data providers' runtime. Every query method takes one route: it converts its
// arguments, parses their texts (`parsed_argument`, `pool_contract`), runs its body `data::py_query_<name>` on
// the runtime while the caller waits without the interpreter lock (`run_query`; Ctrl-C stops the query and raises
// KeyboardInterrupt), and returns a record or column object. Failures, of a parse or of the body, are named
// after the query by `data::query_failure` and raised as DalvorinDataProviderError ("DalvorinDataProvider
// error: Error in <query>: ..."); uniswap_v3_pool_info raises them as RuntimeError.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/py_query/query_failure.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::bindings {

struct DalvorinDataProvider {
    data::SharedDalvorinClient client;
    std::shared_ptr<util::AsyncRuntime> runtime;

    // Runs `body(client, stop)` on the runtime and waits for its result.
    template <class Body>
    auto run(Body&& body) const {
        return runtime->block_on([client = client, &body](std::stop_token stop) { return body(*client, stop); });
    }
};

// The provider's error with `text` after its prefix.
inline ModuleError provider_error(std::string text) {
    return ModuleError(ModuleErrorKind::DalvorinDataProvider, std::move(text));
}
// A failure of a query method: its whole chain after the prefix.
inline ModuleError provider_error(const Error& error) {
    return ModuleError::from_error(ModuleErrorKind::DalvorinDataProvider, error);
}

// Runs a method's body (a `data::py_query_<name>`, whose failure names the query) on the provider's runtime;
// its failure is the provider's error.
template <class Body>
auto run_query(const DalvorinDataProvider& self, Body&& body) {
    return self.run(std::forward<Body>(body)).map_error([](const Error& error) { return provider_error(error); });
}

// An argument text of `query` as its reader gave it; a failure is the provider's error "Error in <query>: " and
// the reader's message.
template <class T>
Result<T, ModuleError> parsed_argument(std::string_view query, Result<T, Error> parsed) {
    if (!parsed) return err(provider_error(data::query_failure(query, parsed.error())));
    return std::move(parsed).value();
}

// The pool-address argument of `query`, or the provider's error "Error in <query>: " and the address parser's
// reason.
Result<simulator::Asset, ModuleError> pool_contract(std::string_view text, std::string_view query);

// The query methods, by the query they run (one file each group).
Result<py::Ref, ModuleError> token_info(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> all_token_info(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> blocks_by_number(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> blocks_by_timestamp(const DalvorinDataProvider& self, const py::Args& a);
py::Ref uniswap_v3_pool_info(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_token_pair_pools(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_number(const DalvorinDataProvider& self,
                                                                           const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_pool_liquidity_positions_by_timestamp(const DalvorinDataProvider& self,
                                                                              const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_pool_slot0_data(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_pool_calls(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> uniswap_v3_pool_exchange_rate(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> get_univ3_pool_info(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> get_spot_values(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> get_spot_values_at_timestamps(const DalvorinDataProvider& self, const py::Args& a);
Result<py::Ref, ModuleError> get_timestamps_from_interval(const DalvorinDataProvider& self, const py::Args& a);

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::DalvorinDataProvider>();
}  // namespace ombrelix::py
