#include "ombrelix/simulator/data_library_client.hpp"

#include <atomic>
#include <mutex>
#include <optional>

namespace ombrelix::simulator {
namespace {

std::atomic<DataLibraryClientLoader> registered_loader{nullptr};

struct ClientCell {
    std::once_flag once;
    std::optional<Result<std::shared_ptr<DataLibraryClient>, Error>> outcome;
};

ClientCell& process_cell() {
    static ClientCell cell;
    return cell;
}

}  // namespace

void register_data_library_client_loader(DataLibraryClientLoader loader) { registered_loader.store(loader); }

Result<std::shared_ptr<DataLibraryClient>, Error> shared_data_library_client() {
    const DataLibraryClientLoader loader = registered_loader.load();
    if (loader == nullptr) return err(Error("the data library is not available"));
    ClientCell& cell = process_cell();
    std::call_once(cell.once, [&] { cell.outcome.emplace(loader()); });
    if (cell.outcome->ok()) return cell.outcome->value();
    return err(Error(cell.outcome->error().message()));
}

}  // namespace ombrelix::simulator
