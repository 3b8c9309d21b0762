/*
 * Resolves the reference vector directory from OMBRELIX_ORACLE_DIR, or else from the built-in test
 * data path. It reads a named gzip file whole into memory and turns a JSON integer or decimal text
 * into a 64-bit value.
 */
#include "oracle_files.hpp"

#include <cstdlib>
#include <stdexcept>

#include <zlib.h>

namespace ombrelix::oracle {

std::string oracle_dir() {
    if (const char* dir = std::getenv("OMBRELIX_ORACLE_DIR"); dir != nullptr && *dir != '\0') return dir;
    return std::string(OMBRELIX_TEST_DATA_DIR) + "/uniswap_v3";
}

std::string read_gzip_file(const std::string& name) {
    const std::string path = oracle_dir() + "/" + name;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    std::string content;
    char buffer[1 << 16];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) content.append(buffer, std::size_t(n));
    // gzread returns 0 at the end and a negative count on error; the flag is taken before gzclose
    // so the file is closed on both paths.
    const bool failed = n < 0;
    gzclose(file);
    if (failed) throw std::runtime_error("cannot decompress " + path);
    return content;
}

std::int64_t to_i64(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::stoll(value.get<std::string>());
}

}  // namespace ombrelix::oracle
