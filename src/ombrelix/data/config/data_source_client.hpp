#pragma once
// The data library's client as the engine sees it: for now the process-wide data-source configuration.
// `register_data_source_client()` gives the engine its loader (at module start-up); the first engine record
// that refers to the client then loads the configuration from DALVORIN_CONFIG, once for the process.
#include "ombrelix/data/config/data_source_config.hpp"
#include "ombrelix/simulator/data_library_client.hpp"

namespace ombrelix::data {

class DataSourceClient final : public simulator::DataLibraryClient {
public:
    explicit DataSourceClient(SharedDataSource source) : source_(std::move(source)) {}
    const DataSource& source() const { return *source_; }

private:
    SharedDataSource source_;
};

void register_data_source_client();

}  // namespace ombrelix::data
