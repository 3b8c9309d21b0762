#include "ombrelix/record/toml_nesting.hpp"

#include <cstddef>
#include <cstdint>

namespace ombrelix::record {
namespace {

// Walks the text as TOML's lexical structure: table headers, keys, strings, comments and the brackets of
// values. It never recurses deeper than the limit: every nested value opens one more level.
class NestingScan {
public:
    explicit NestingScan(std::string_view text) : s_(text) {}

    Status run() {
        int table_depth = 1;  // the root table
        for (;;) {
            skip_space(true);
            if (eof()) return {};
            lost_ = false;
            if (peek() == '[') {
                const Key header = OMBRELIX_TRY(this->header());
                if (!lost_) table_depth = 1 + header.segments;
            } else {
                OMBRELIX_TRY(key_value(table_depth));
            }
            skip_line();
        }
    }

private:
    struct Key {
        int segments = 0;
        std::size_t last_start = 0;
    };

    bool eof() const { return i_ >= s_.size(); }
    char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

    // Spaces and tabs; with `lines`, also line breaks and comments.
    void skip_space(bool lines) {
        while (!eof()) {
            const char c = peek();
            if (c == ' ' || c == '\t') {
                ++i_;
            } else if (lines && (c == '\n' || c == '\r')) {
                ++i_;
            } else if (lines && c == '#') {
                skip_line();
            } else {
                return;
            }
        }
    }
    void skip_line() {
        while (!eof() && peek() != '\n') ++i_;
        if (!eof()) ++i_;
    }

    // The table or array opened at `start` is level `depth`.
    Status open(int depth, std::size_t start) const {
        if (depth < kTomlMaxDepth) return {};
        return err(error_at(start));
    }

    ReadError error_at(std::size_t offset) const {
        std::uint32_t line = 1;
        std::uint32_t column = 1;
        for (std::size_t k = 0; k < offset; ++k) {
            const auto b = static_cast<unsigned char>(s_[k]);
            if (b == '\n') {
                ++line;
                column = 1;
            } else if ((b & 0xC0) != 0x80) {  // columns count characters, not UTF-8 continuation bytes
                ++column;
            }
        }
        return ReadError("recursion limit exceeded", line, column);
    }

    // "[a.b]" or "[[a.b]]": every segment opens a table below the root.
    Result<Key, ReadError> header() {
        ++i_;
        if (peek() == '[') ++i_;
        const Key k = OMBRELIX_TRY(key(1));
        if (!lost_) OMBRELIX_TRY(open(1 + k.segments, k.last_start));
        return k;
    }

    // A dotted key whose first segment lies in a table at level `depth`: every segment but the last opens
    // one more table.
    Result<Key, ReadError> key(int depth) {
        Key k;
        for (;;) {
            skip_space(false);
            if (k.segments > 0) OMBRELIX_TRY(open(depth + k.segments, k.last_start));
            k.last_start = i_;
            if (peek() == '"' || peek() == '\'') {
                string();
            } else {
                const std::size_t start = i_;
                while (!eof() && is_bare_key_char(peek())) ++i_;
                if (i_ == start) lost_ = true;
            }
            if (lost_) return k;
            ++k.segments;
            skip_space(false);
            if (peek() != '.') return k;
            ++i_;
        }
    }

    // Bare keys are ASCII letters, digits, '_' and '-'; anything else that is not TOML's punctuation is
    // taken as part of one too, so that no library extension can hide a segment from the count.
    static bool is_bare_key_char(char c) {
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
            case '\n':
            case '.':
            case '=':
            case '[':
            case ']':
            case '{':
            case '}':
            case ',':
            case '#':
            case '"':
            case '\'': return false;
            default: return true;
        }
    }

    // "key = value" in a table at level `depth`.
    Status key_value(int depth) {
        const Key k = OMBRELIX_TRY(key(depth));
        if (lost_) return {};
        skip_space(false);
        if (peek() != '=') {
            lost_ = true;
            return {};
        }
        ++i_;
        return value(depth + k.segments - 1);
    }

    // A value inside a container at level `depth`.
    Status value(int depth) {
        skip_space(false);
        switch (peek()) {
            case '"':
            case '\'': string(); return {};
            case '{':
                OMBRELIX_TRY(open(depth + 1, i_));
                ++i_;
                return inline_table(depth + 1);
            case '[':
                OMBRELIX_TRY(open(depth + 1, i_));
                ++i_;
                return array(depth + 1);
            default:
                // Numbers, booleans and date-times (which may hold a space).
                while (!eof()) {
                    const char c = peek();
                    if (c == ',' || c == ']' || c == '}' || c == '#' || c == '\n' || c == '\r') break;
                    ++i_;
                }
                return {};
        }
    }

    // The key/value pairs of an inline table, or the values of an array, up to `close`.
    template <class Element>
    Status elements(char close, Element element) {
        for (;;) {
            skip_space(true);
            if (peek() == close) {
                ++i_;
                return {};
            }
            if (eof()) {
                lost_ = true;
                return {};
            }
            OMBRELIX_TRY(element());
            if (lost_) return {};
            skip_space(true);
            if (peek() == close) continue;
            if (peek() != ',') {
                lost_ = true;
                return {};
            }
            ++i_;
        }
    }
    Status inline_table(int depth) {
        return elements('}', [&] { return key_value(depth); });
    }
    Status array(int depth) {
        return elements(']', [&] { return value(depth); });
    }

    // A basic or literal string, single- or multi-line, starting at its opening quote.
    void string() {
        const char q = peek();
        const bool multi = peek(1) == q && peek(2) == q;
        i_ += multi ? 3 : 1;
        while (!eof()) {
            const char c = peek();
            if (c == '\\' && q == '"') {
                i_ += 2;
            } else if (c == q && (!multi || (peek(1) == q && peek(2) == q))) {
                i_ += multi ? 3 : 1;
                // A multi-line string may end with one or two quotes just before its delimiter.
                for (int extra = 0; multi && extra < 2 && peek() == q; ++extra) ++i_;
                return;
            } else if (!multi && c == '\n') {
                break;
            } else {
                ++i_;
            }
        }
        lost_ = true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool lost_ = false;  // the text left TOML's structure: skip to the next line
};

}  // namespace

Status check_toml_nesting(std::string_view text) { return NestingScan(text).run(); }

}  // namespace ombrelix::record
