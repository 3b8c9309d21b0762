#pragma once
// Drains a stream of rows: every row in stream order, or the first error with the rows gathered so far
// dropped and the rest of the stream unread.
#include <optional>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::data {

// `next()` yields Result<std::optional<Row>, Error>: a row, the end (none), or an error.
template <class Row, class Next>
Result<std::vector<Row>, Error> stream_map_to_vec(Next&& next) {
    std::vector<Row> rows;
    for (;;) {
        std::optional<Row> row = OMBRELIX_TRY(next());
        if (!row) return rows;
        rows.push_back(std::move(*row));
    }
}

}  // namespace ombrelix::data
