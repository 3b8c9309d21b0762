#pragma once
// The answer of all_token_info as columns, one vector per field of the token row, in row order.
#include <cstdint>
#include <string>
#include <vector>

#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

struct AllTokenColumns {
    std::vector<std::string> address;  // "0x" and 40 lower-case digits
    std::vector<std::string> name;     // "" where the row has none
    std::vector<std::string> symbol;   // "" where the row has none
    std::vector<std::uint8_t> decimals;
    std::vector<bool> verified;

    static AllTokenColumns from_rows(TokenInfoList rows);
};

}  // namespace ombrelix::data
