// TOML texts (the data-source configuration file): into the generic value and the configuration record.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/record/toml.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    if (const auto v = record::load_toml(text); v.ok()) {
        fuzz::check_msgpack_round_trip(v.value());
        fuzz::check_json_round_trip(v.value());
    }
    (void)data::parse_data_source_toml(text);
    return 0;
}
