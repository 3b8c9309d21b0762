#pragma once
// The request logs that the loopback peers write: one JSON value per line, read back in order.
#include <fstream>
#include <string>
#include <vector>

#include "ombrelix/record/record.hpp"

namespace ombrelix::test_support {

inline std::vector<record::Value> read_json_lines(const std::string& path) {
    std::vector<record::Value> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(record::from_json<record::Value>(line).value());
    return out;
}

}  // namespace ombrelix::test_support
