#pragma once
// Locating and reading the reference vector files: the directory named by OMBRELIX_ORACLE_DIR when it is
// set, else the project's test data. Files are gzip-compressed (they are large as text).
#include <string>

#include <nlohmann/json.hpp>

#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::oracle {

std::string oracle_dir();
// The decompressed content of `name` in oracle_dir(); an unreadable file fails the test (an exception).
std::string read_gzip_file(const std::string& name);

// A decimal text (or a JSON integer) as a fixed-width integer; a value out of range throws.
template <unsigned Bits>
num::Uint<Bits> to_uint(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return num::Uint<Bits>(value.get<std::uint64_t>());
    auto parsed = num::Uint<Bits>::parse(value.get<std::string>());
    if (!parsed) throw std::runtime_error("not a Uint<" + std::to_string(Bits) + ">: " + value.dump());
    return *parsed;
}
template <unsigned Bits>
num::Int<Bits> to_int(const nlohmann::json& value) {
    if (value.is_number_integer()) return num::Int<Bits>(value.get<std::int64_t>());
    auto parsed = num::Int<Bits>::parse(value.get<std::string>());
    if (!parsed) throw std::runtime_error("not an Int<" + std::to_string(Bits) + ">: " + value.dump());
    return *parsed;
}
std::int64_t to_i64(const nlohmann::json& value);

}  // namespace ombrelix::oracle
