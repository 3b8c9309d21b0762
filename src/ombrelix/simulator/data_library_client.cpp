#include "ombrelix/simulator/data_library_client.hpp"

#include <atomic>

namespace ombrelix::simulator {
namespace {

std::atomic<DataLibraryClientLoader> registered_loader{nullptr};

}  // namespace

void register_data_library_client_loader(DataLibraryClientLoader loader) { registered_loader.store(loader); }

Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client() {
    const DataLibraryClientLoader loader = registered_loader.load();
    if (loader == nullptr) return err(Error("the data library is not available"));
    return loader();
}

}  // namespace ombrelix::simulator
