/*
 * Registers a loader that reads the configuration from DALVORIN_CONFIG and wraps it in a
 * `DataSourceClient`; a load failure returns early through `OMBRELIX_TRY`.
 */
#include "ombrelix/data/config/data_source_client.hpp"

namespace ombrelix::data {
namespace {

Result<std::shared_ptr<simulator::DataLibraryClient>, Error> load_client() {
    auto source = OMBRELIX_TRY(load_data_source_config());
    return std::shared_ptr<simulator::DataLibraryClient>(std::make_shared<DataSourceClient>(std::move(source)));
}

}  // namespace

void register_data_source_client() { simulator::register_data_library_client_loader(&load_client); }

}  // namespace ombrelix::data
