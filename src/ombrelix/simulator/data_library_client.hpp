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

// Sets the loader of the process-wide client (the data library calls it at start-up). The loader keeps the
// client, or the failure to build it, for the life of the process: every call gets the same client or a
// failure with the same text.
void register_data_library_client_loader(DataLibraryClientLoader loader);

// The process-wide client, through the registered loader. Without one: "the data library is not
// available".
Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client();

}  // namespace ombrelix::simulator
