/*
 * Splits embedded table text into numbered lines and each line into comma-separated fields, all of
 * them views into the input.
 */
#include "ombrelix/data/tables/csv_line.hpp"

namespace ombrelix::data {

std::optional<CsvLines::Line> CsvLines::next() {
    if (done_) return std::nullopt;
    // The count is raised before the line is returned, so the first line is numbered 1.
    ++number_;
    std::string_view line;
    const std::size_t feed = rest_.find('\n');
    // Empty text takes this branch as well and yields one empty line.
    if (feed == std::string_view::npos) {
        line = rest_;
        done_ = true;
    } else {
        line = rest_.substr(0, feed);
        rest_.remove_prefix(feed + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // For text ending in "\n", "a,b\n" yields one line and no trailing empty one.
        if (rest_.empty()) done_ = true;
    }
    return Line{line, number_};
}

namespace {

std::string_view unquoted(std::string_view field) {
    // A lone quote is kept as it is, and a field of just two quotes becomes empty.
    if (field.size() > 1 && field.front() == '"' && field.back() == '"') return field.substr(1, field.size() - 2);
    return field;
}

}  // namespace

void split_csv_line(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            // Each quote flips the state, so commas between quotes do not split.
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted) {
            fields.push_back(unquoted(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last field is always pushed, so an empty line gives one empty field and "a," gives two.
    fields.push_back(unquoted(line.substr(start)));
}

}  // namespace ombrelix::data
