#pragma once
// The data library's client as the engine holds it: a shared handle passed on to the engine's own fetches of
// historical data (the spot oracle's exchange rates). The layers above the data library hold the client as its
// own type instead and never cast this view back. It holds the data service's endpoints and credentials, so
// nothing of it is ever printed.
//
// The data library sits above the engine: its loader of the process-wide client joins at start-up
// (`register_data_library_client_loader`, from config::register_builtin_families), and engine records that
// refer to the client (saved states) attach it through `shared_data_library_client`.
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/simulator/spot/exchange_rate.hpp"

namespace ombrelix::simulator {

class DataLibraryClient {
public:
    virtual ~DataLibraryClient() = default;

    // The exchange rates recorded for `pool` at the blocks `first` to `last` (both included), one per block
    // in ascending order (of a block's rows the first the data library's cached query gives); none when the
    // data library knows no such pool; the query's error otherwise. Blocks the calling thread: run it as a
    // runtime task and pass the task's token.
    virtual Result<std::optional<std::vector<ExchangeRate>>, Error> pool_exchange_rates(const Asset& pool,
                                                                                        std::uint64_t first,
                                                                                        std::uint64_t last,
                                                                                        std::stop_token stop) const = 0;
};

using DataLibraryClientLoader = Result<std::shared_ptr<DataLibraryClient>, Error> (*)();

// Sets the loader of the process-wide client, at start-up: an internal fault once the client was asked for.
// The loader keeps the client, or the failure to build it, for the life of the process: every call gets the
// same client or a failure with the same text.
void register_data_library_client_loader(DataLibraryClientLoader loader);

// The process-wide client, through the registered loader. Without one: "the data library is not
// available".
Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client();

}  // namespace ombrelix::simulator
