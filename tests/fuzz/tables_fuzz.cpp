// The embedded tables' text (CSV lines of pools and known tokens) and their field parsers.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/data/tables/known_tokens_table.hpp"
#include "ombrelix/data/tables/pools_table.hpp"
#include "ombrelix/data/tables/table_fields.hpp"

using namespace ombrelix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    (void)data::load_uniswap_v3_pools_csv(text);
    (void)data::load_known_tokens_csv(text);
    (void)data::parse_table_integer<std::int64_t>(text);
    (void)data::parse_table_integer<std::uint8_t>(text);
    (void)data::parse_table_float(text);
    (void)data::parse_table_date(text);
    return 0;
}
