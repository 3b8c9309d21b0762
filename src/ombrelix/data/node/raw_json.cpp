/*
 * Cuts raw member and element texts out of JSON that is already validated, without decoding
 * anything. RawScanner moves one position forward through the text. `take` consumes an expected
 * punctuation character after blanks, `key` returns a quoted key's inner text, and `value` returns
 * the span of one whole value. `raw_members` and `raw_elements` alternate these calls and check
 * nothing themselves, relying on the text being valid.
 */
#include "ombrelix/data/node/raw_json.hpp"

namespace ombrelix::data::node {
namespace {

class RawScanner {
public:
    explicit RawScanner(std::string_view text) : text_(text) {}

    // `c` is consumed only if it is the next non-blank character; otherwise the position stays
    // just after the blanks.
    bool take(char c) {
        skip_blank();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // The raw text of the value that starts here.
    std::string_view value() {
        skip_blank();
        const std::size_t start = at_;
        // Depth counts open brackets, and strings are skipped whole so that brackets inside them
        // do not count. For {"a":[1]} the loop stops right after the last '}', when depth is back
        // to 0.
        int depth = 0;
        do {
            const char c = text_[at_];
            if (c == '"') {
                skip_string();
            } else if (c == '[' || c == '{') {
                ++depth;
                ++at_;
            } else if (c == ']' || c == '}') {
                --depth;
                ++at_;
            } else if (depth == 0) {
                while (at_ < text_.size() && !ends_scalar(text_[at_])) ++at_;
            } else {
                ++at_;
            }
        } while (depth > 0 && at_ < text_.size());
        return text_.substr(start, at_ - start);
    }
    std::string_view key() {
        skip_blank();
        // `start` skips the opening quote. After skip_string the position is one past the closing
        // quote, so at_ - 1 excludes that quote: "ab" gives ab.
        const std::size_t start = at_ + 1;
        skip_string();
        return text_.substr(start, at_ - 1 - start);
    }

private:
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool ends_scalar(char c) { return c == ',' || c == ']' || c == '}' || c == ':' || blank(c); }
    void skip_blank() {
        while (at_ < text_.size() && blank(text_[at_])) ++at_;
    }
    void skip_string() {
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::pair<std::string_view, std::string_view>> raw_members(std::string_view object) {
    std::vector<std::pair<std::string_view, std::string_view>> members;
    RawScanner scan(object);
    // An empty object, or text that is not an object, gives no members.
    if (!scan.take('{') || scan.take('}')) return members;
    do {
        const std::string_view key = scan.key();
        // The colon is consumed without checking it, since valid input always has it.
        scan.take(':');
        members.emplace_back(key, scan.value());
    } while (scan.take(','));
    return members;
}

std::vector<std::string_view> raw_elements(std::string_view array) {
    std::vector<std::string_view> elements;
    RawScanner scan(array);
    // An empty array, or text that is not an array, gives no elements.
    if (!scan.take('[') || scan.take(']')) return elements;
    do elements.push_back(scan.value());
    while (scan.take(','));
    return elements;
}

}  // namespace ombrelix::data::node
