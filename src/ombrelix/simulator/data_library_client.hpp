#pragma once
// The data library's client as the engine holds it: a shared handle passed on to whatever fetches
// historical data. It holds the data service's endpoints and credentials, so nothing of it is ever printed.
//
// The data library sits above the engine: it registers the loader of the process-wide client at start-up
// (`register_data_library_client_loader`), and engine records that refer to the client (saved states)
// attach it through `shared_data_library_client`.
#include <memory>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::simulator {

class DataLibraryClient {
public:
    virtual ~DataLibraryClient() = default;
};

using DataLibraryClientLoader = Result<std::shared_ptr<DataLibraryClient>, Error> (*)();

// Sets the loader that builds the process-wide client (the data library calls it once at start-up).
void register_data_library_client_loader(DataLibraryClientLoader loader);

// The process-wide client, built by the registered loader on the first call. Its outcome, client or
// failure, is kept for the life of the process: later calls get the same client or a failure with the same
// text. Without a registered loader: "the data library is not available" (nothing kept).
Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client();

}  // namespace ombrelix::simulator
