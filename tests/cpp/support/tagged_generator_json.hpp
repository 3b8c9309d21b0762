#pragma once
// A transaction generator's stored form under its type tag, as JSON text, and a generator read back from such
// a text (the reading's message when it fails). The generator's type must be registered before reading.
#include <memory>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::test_support {

inline std::string tagged_json(const simulator::TxGenerator& g) {
    std::string out;
    record::JsonWriter w(out);
    simulator::TaggedTxGenerator::write(w, g.clone());
    return out;
}

inline Result<std::unique_ptr<simulator::TxGenerator>, std::string> read_tagged_json(std::string_view json) {
    record::JsonTextReader r(json);
    std::unique_ptr<simulator::TxGenerator> out;
    auto status = simulator::TaggedTxGenerator::read(r, out);
    if (!status.ok()) return err(status.error().message);
    return out;
}

}  // namespace ombrelix::test_support
