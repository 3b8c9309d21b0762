#pragma once
// DalvorinDataProvider: historical chain and pool data for scripts. An instance holds the process-wide
// data-library client and the data providers' runtime; each query method converts its arguments, parses
// their texts, runs one query body on the runtime while the caller waits without the interpreter lock
// (Ctrl-C stops the query and raises KeyboardInterrupt), and returns a record or column object. Failures are
// DalvorinDataProviderError ("DalvorinDataProvider error: Error in <query>: ..."), uniswap_v3_pool_info's
// RuntimeError.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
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
// A query body's failure: its whole chain after the prefix.
inline ModuleError provider_error(const Error& error) {
    return ModuleError::from_error(ModuleErrorKind::DalvorinDataProvider, error);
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
