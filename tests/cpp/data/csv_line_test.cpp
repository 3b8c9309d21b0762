#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/tables/csv_line.hpp"

namespace ombrelix::data {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    CsvLines lines(text);
    while (auto line = lines.next()) {
        EXPECT_EQ(line->number, out.size() + 1);
        out.emplace_back(line->text);
    }
    return out;
}

TEST(CsvLines, CutsAtLineFeedsAndDropsTheCarriageReturnBeforeOne) {
    using V = std::vector<std::string>;
    EXPECT_EQ(lines_of("h\r\na\r\nb"), (V{"h", "a", "b"}));
    EXPECT_EQ(lines_of("h\na\n"), (V{"h", "a"}));  // a final line feed starts no empty line
    EXPECT_EQ(lines_of("h\n\nb"), (V{"h", "", "b"}));
    EXPECT_EQ(lines_of("h\na\r"), (V{"h", "a\r"}));  // a lone carriage return at the end stays
    EXPECT_EQ(lines_of("h\na\rb\n"), (V{"h", "a\rb"}));
}

std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string_view> fields{"left over"};
    split_csv_line(line, fields);
    return {fields.begin(), fields.end()};
}

TEST(SplitCsvLine, SplitsAtUnquotedCommasAndUnquotesWholeFields) {
    using V = std::vector<std::string>;
    struct Case {
        std::string_view line;
        V fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"", {""}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",1", {"say \"\"hi\"\"", "1"}},  // doubled quotes stay doubled
        {"\"open,x", {"\"open,x"}},                         // the quote never closes
        {"\"", {"\""}},                                     // a lone quote is left as it is
        {" a , b ", {" a ", " b "}},                        // no trimming
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(fields_of(c.line), c.fields) << c.line;
}

}  // namespace
}  // namespace ombrelix::data
