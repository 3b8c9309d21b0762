/*
 * Builds the read error for a Pair sequence that ended after only `read` of its two elements,
 * failed at the depth `level` where the Pair began.
 */
#include "ombrelix/core/pair_form.hpp"

namespace ombrelix::core {

record::Status pair_element_missing(record::Reader& r, std::size_t read, std::size_t level) {
    return err(
        r.fail(record::ReadError(record::msg::invalid_length(read, "tuple struct Pair with 2 elements")), level));
}

}  // namespace ombrelix::core
