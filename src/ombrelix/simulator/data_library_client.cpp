/*
 * Keeps the one registered client loader, and refuses a registration once any caller has asked for
 * the client.
 */
#include "ombrelix/simulator/data_library_client.hpp"

#include <atomic>

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::simulator {
namespace {

DataLibraryClientLoader registered_loader = nullptr;  // set at start-up, read without locks afterwards
std::atomic<bool> loader_read{false};

}  // namespace

void register_data_library_client_loader(DataLibraryClientLoader loader) {
    OMBRELIX_CHECK(!loader_read.load(std::memory_order_relaxed),
                   "the data library's client loader joins after the client was asked for");
    registered_loader = loader;
}

Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client() {
    // The flag is set on every call, even without a loader, so a loader registered after a failed
    // request still trips the check.
    if (!loader_read.load(std::memory_order_relaxed)) loader_read.store(true, std::memory_order_relaxed);
    if (registered_loader == nullptr) return err(Error("the data library is not available"));
    return registered_loader();
}

}  // namespace ombrelix::simulator
