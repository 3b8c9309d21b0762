// YAML configuration texts: into the generic value and the protocol parser configuration, then written.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/fields/protocol_parser_config.hpp"
#include "ombrelix/record/yaml.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    if (const auto v = record::from_yaml<record::Value>(text); v.ok()) {
        fuzz::check_msgpack_round_trip(v.value());
        (void)record::to_json(v.value());
    }
    if (const auto config = record::from_yaml<fields::ProtocolParserConfig>(text); config.ok()) {
        fuzz::check_msgpack_round_trip(config.value());
    }
    return 0;
}
