// The composed-identifier grammar, parsed by hand as an ordered-choice grammar: the first alternative that
// matches wins, repetitions are greedy and nothing is backtracked into. Failures that users should hear of
// carry a label; the error is reported at the farthest position where a labelled failure happened, with
// every label recorded there (found by a second pass, so successful parses never collect labels).
#include <algorithm>
#include <optional>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/core/composed_identifier.hpp"

namespace ombrelix::core {
namespace {

constexpr std::string_view kComposedIdentifier = "composed identifier";
constexpr std::string_view kOpenOptions = "\":{\"";
constexpr std::string_view kMetricOptions = "metric options";
constexpr std::string_view kMetricOption = "metric option";
constexpr std::string_view kOptionSeparator = "option separator ','";
constexpr std::string_view kEndOfOptions = "end of option '}'";
constexpr std::string_view kArrow = "\"->\"";
constexpr std::string_view kMapping = "composed identifier mapping";
constexpr std::string_view kEof = "EOF";

enum class Form { Plain, Pattern };

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Second pass: collect the labels recorded exactly at `position`.
    void collect_at(std::size_t position) {
        collecting_ = true;
        error_position_ = position;
    }
    std::size_t error_position() const { return error_position_; }
    std::vector<std::string_view> take_expected() { return std::move(expected_); }

    // Applies a whole-text rule: the parse must end exactly at the end of the text.
    template <class Rule>
    bool parse_all(Rule&& rule) {
        const std::optional<std::size_t> end = rule(std::size_t{0});
        if (end && *end == text_.size()) return true;
        if (end) expect(*end, kEof);
        return false;
    }

    std::optional<std::size_t> form(std::size_t start, Form kind, ComposedIdentifier& out) {
        std::size_t pos = start;
        if (at(pos) == '@') ++pos;
        std::optional<std::size_t> end = component(pos, kind);
        if (!end) {
            expect(pos, kComposedIdentifier);
            expect(start, kComposedIdentifier);
            return std::nullopt;
        }
        out.components.push_back(slice(pos, *end));
        pos = *end;
        while (at(pos) == '.') {
            end = component(pos + 1, kind);
            if (!end) break;
            out.components.push_back(slice(pos + 1, *end));
            pos = *end;
        }
        if (const auto options_end = metric_options(pos, out)) return options_end;
        expect(pos, kMetricOptions);
        return pos;
    }

    std::optional<std::size_t> mapping(std::size_t start, ComposedIdentifierMapping& out) {
        auto fail = [&] {
            expect(start, kMapping);
            return std::nullopt;
        };
        const auto source_end = form(start, Form::Pattern, out.source);
        if (!source_end) return fail();
        std::size_t pos = whitespace(*source_end);
        if (!text_.substr(pos).starts_with("->")) {
            expect(pos, kArrow);
            return fail();
        }
        const auto target_end = form(whitespace(pos + 2), Form::Pattern, out.target);
        if (!target_end) return fail();
        return target_end;
    }

private:
    char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    std::string_view slice(std::size_t begin, std::size_t end) const { return text_.substr(begin, end - begin); }

    void expect(std::size_t pos, std::string_view label) {
        if (!collecting_) {
            error_position_ = std::max(error_position_, pos);
        } else if (pos == error_position_ &&
                   std::find(expected_.begin(), expected_.end(), label) == expected_.end()) {
            expected_.push_back(label);
        }
    }

    std::size_t whitespace(std::size_t pos) const {
        while (at(pos) == ' ' || at(pos) == '\t' || at(pos) == '\n') ++pos;
        return pos;
    }

    std::optional<std::size_t> identifier(std::size_t pos) const {
        if (!ascii::is_identifier_start(at(pos))) return std::nullopt;
        ++pos;
        while (ascii::is_identifier_continue(at(pos))) ++pos;
        return pos;
    }

    // "0x" and exactly 40 hexadecimal digits; whatever follows the 40th digit is not looked at.
    std::optional<std::size_t> address(std::size_t pos) const {
        if (at(pos) != '0' || at(pos + 1) != 'x') return std::nullopt;
        for (std::size_t i = pos + 2; i < pos + 42; ++i) {
            if (!ascii::is_hex_digit(at(i))) return std::nullopt;
        }
        return pos + 42;
    }

    std::optional<std::size_t> component(std::size_t pos, Form kind) const {
        if (auto end = identifier(pos)) return end;
        if (auto end = address(pos)) return end;
        if (kind == Form::Pattern && at(pos) == '*') return pos + 1;
        return std::nullopt;
    }

    // "0", else a non-zero digit and any digits ("007" matches only the "0").
    std::optional<std::size_t> integer(std::size_t pos) const {
        if (at(pos) == '0') return pos + 1;
        if (at(pos) < '1' || at(pos) > '9') return std::nullopt;
        ++pos;
        while (ascii::is_digit(at(pos))) ++pos;
        return pos;
    }

    std::optional<std::size_t> relative_integer(std::size_t pos) const {
        if (at(pos) == '+' || at(pos) == '-') ++pos;
        return integer(pos);
    }

    // A relative integer, an optional "." with any digits, an optional exponent; an "e" not followed by a
    // relative integer is not part of the number.
    std::optional<std::size_t> number(std::size_t pos) const {
        std::optional<std::size_t> end = relative_integer(pos);
        if (!end) return std::nullopt;
        pos = *end;
        if (at(pos) == '.') {
            ++pos;
            while (ascii::is_digit(at(pos))) ++pos;
        }
        if (at(pos) == 'e' || at(pos) == 'E') {
            if (auto exponent_end = relative_integer(pos + 1)) pos = *exponent_end;
        }
        return pos;
    }

    struct Value {
        std::size_t end;
        std::string_view text;
    };

    // A double-quoted text (no escapes), else an identifier, else a number.
    std::optional<Value> value(std::size_t pos) const {
        if (at(pos) == '"') {
            const std::size_t close = text_.find('"', pos + 1);
            if (close != std::string_view::npos) return Value{close + 1, slice(pos + 1, close)};
        }
        if (auto end = identifier(pos)) return Value{*end, slice(pos, *end)};
        if (auto end = number(pos)) return Value{*end, slice(pos, *end)};
        return std::nullopt;
    }

    // name = value, else a value alone.
    std::optional<std::size_t> metric_option(std::size_t pos, ComposedIdentifier& out) {
        if (auto name_end = identifier(pos)) {
            const std::size_t equals = whitespace(*name_end);
            if (at(equals) == '=') {
                if (auto named = value(whitespace(equals + 1))) {
                    out.named_options.emplace_back(slice(pos, *name_end), named->text);
                    return named->end;
                }
            }
        }
        if (auto positional = value(pos)) {
            out.positional_options.push_back(positional->text);
            return positional->end;
        }
        expect(pos, kMetricOption);
        return std::nullopt;
    }

    std::optional<std::size_t> separator(std::size_t pos) {
        pos = whitespace(pos);
        if (at(pos) != ',') {
            expect(pos, kOptionSeparator);
            return std::nullopt;
        }
        return whitespace(pos + 1);
    }

    // ":{", options separated by commas (a separator followed by no option is not consumed), "}".
    std::optional<std::size_t> metric_options(std::size_t pos, ComposedIdentifier& out) {
        if (!text_.substr(pos).starts_with(":{")) {
            expect(pos, kOpenOptions);
            return std::nullopt;
        }
        ComposedIdentifier options;
        pos = whitespace(pos + 2);
        if (auto end = metric_option(pos, options)) {
            pos = *end;
            while (auto next = separator(pos)) {
                end = metric_option(*next, options);
                if (!end) break;
                pos = *end;
            }
        }
        pos = whitespace(pos);
        if (at(pos) != '}') {
            expect(pos, kEndOfOptions);
            return std::nullopt;
        }
        out.positional_options = std::move(options.positional_options);
        out.named_options = std::move(options.named_options);
        return pos + 1;
    }

    std::string_view text_;
    bool collecting_ = false;
    std::size_t error_position_ = 0;
    std::vector<std::string_view> expected_;
};

ComposedIdentifierError make_error(std::string_view text, std::size_t position,
                                   std::vector<std::string_view> expected) {
    ComposedIdentifierError error;
    error.offset = position;
    const std::string_view before = text.substr(0, position);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    error.column = 1;
    for (char c : before.substr(line_start)) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++error.column;
    }
    std::sort(expected.begin(), expected.end());
    error.expected = std::move(expected);
    return error;
}

// Runs `rule` over the whole text; on failure runs it again to collect the labels at the farthest failure.
template <class Out, class Rule>
Result<Out, ComposedIdentifierError> run(std::string_view text, Rule rule) {
    Out out;
    Parser parser(text);
    if (parser.parse_all([&](std::size_t pos) { return rule(parser, pos, out); })) return out;

    Parser collector(text);
    collector.collect_at(parser.error_position());
    Out ignored;
    (void)collector.parse_all([&](std::size_t pos) { return rule(collector, pos, ignored); });
    return err(make_error(text, parser.error_position(), collector.take_expected()));
}

}  // namespace

Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier(std::string_view text) {
    return run<ComposedIdentifier>(text, [](Parser& p, std::size_t pos, ComposedIdentifier& out) {
        return p.form(pos, Form::Plain, out);
    });
}

Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier_pattern(std::string_view text) {
    return run<ComposedIdentifier>(text, [](Parser& p, std::size_t pos, ComposedIdentifier& out) {
        return p.form(pos, Form::Pattern, out);
    });
}

Result<ComposedIdentifierMapping, ComposedIdentifierError> parse_composed_identifier_mapping(
    std::string_view text) {
    return run<ComposedIdentifierMapping>(text, [](Parser& p, std::size_t pos, ComposedIdentifierMapping& out) {
        return p.mapping(pos, out);
    });
}

}  // namespace ombrelix::core
