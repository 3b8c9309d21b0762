#pragma once
// Line and field splitting shared by the two embedded tables. Fields are views into the table text, which
// lives as long as the process, so loading a table copies nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::data {

// Walks a table text line by line. Lines end at a line feed; a carriage return directly before it is
// dropped too, one anywhere else stays. A line feed at the very end starts no further line.
class CsvLines {
public:
    explicit CsvLines(std::string_view text) : rest_(text), done_(false) {}

    // The next line and its number (the first line is 1), or nothing after the last one.
    struct Line {
        std::string_view text;
        std::size_t number;
    };
    std::optional<Line> next();

private:
    std::string_view rest_;
    std::size_t number_ = 0;
    bool done_;
};

// Splits one line at commas outside double quotes into `fields` (emptied first, reused between lines).
// A field longer than one byte that both begins and ends with a double quote loses those two quotes;
// nothing else is unquoted or trimmed.
void split_csv_line(std::string_view line, std::vector<std::string_view>& fields);

// Reads every line after the header, split into fields, and hands it to `on_row(fields, line_number)`,
// stopping at the first error. A line with fewer than `columns` fields fails with
// "<file_name>:<line>: expected <columns> columns, got <n>".
template <class OnRow>
Result<void, Error> for_each_table_row(std::string_view text, std::string_view file_name, std::size_t columns,
                                       OnRow&& on_row) {
    std::vector<std::string_view> fields;
    fields.reserve(columns);
    CsvLines lines(text);
    (void)lines.next();  // the header, never read
    while (auto line = lines.next()) {
        split_csv_line(line->text, fields);
        if (fields.size() < columns) {
            return err(Error(std::string(file_name) + ":" + std::to_string(line->number) + ": expected " +
                             std::to_string(columns) + " columns, got " + std::to_string(fields.size())));
        }
        OMBRELIX_TRY(on_row(fields, line->number));
    }
    return {};
}

}  // namespace ombrelix::data
