// The composed-identifier grammar, parsed by hand as an ordered-choice grammar: the first alternative that
// matches wins, repetitions are greedy and nothing is backtracked into. Failures that users should hear of
// carry a label; the error is reported at the farthest position where a labelled failure happened, with
// every label recorded there (found by a second pass, so successful parses never collect labels).
#include <algorithm>
#include <optional>

#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/grammar_scanner.hpp"

namespace ombrelix::core {
namespace {

// Labels shown in error texts; the two literal labels carry their own double quotes, so an
// expected list reads ":{" and "->".
constexpr std::string_view kComposedIdentifier = "composed identifier";
constexpr std::string_view kOpenOptions = "\":{\"";
constexpr std::string_view kMetricOptions = "metric options";
constexpr std::string_view kMetricOption = "metric option";
constexpr std::string_view kOptionSeparator = "option separator ','";
constexpr std::string_view kEndOfOptions = "end of option '}'";
constexpr std::string_view kArrow = "\"->\"";
constexpr std::string_view kMapping = "composed identifier mapping";
constexpr std::string_view kEof = "EOF";

// Pattern differs from Plain only in also accepting "*" as a component.
enum class Form { Plain, Pattern };

class Parser {
public:
    explicit Parser(std::string_view text) : scan_(text) {}

    // Second pass: collect the labels recorded exactly at `position`.
    void collect_at(std::size_t position) {
        // From now on expect() stops moving error_position_ and only gathers the labels recorded
        // exactly there, so this pass must run the same rule over the same text as the failed one.
        collecting_ = true;
        error_position_ = position;
    }
    std::size_t error_position() const { return error_position_; }
    std::vector<std::string_view> take_expected() { return std::move(expected_); }

    // Applies a whole-text rule: the parse must end exactly at the end of the text.
    template <class Rule>
    bool parse_all(Rule&& rule) {
        const std::optional<std::size_t> end = rule(std::size_t{0});
        if (end && *end == scan_.text().size()) return true;
        // A rule that matched but stopped short records EOF where it stopped: "a b" ends at 1, so
        // the error is at 1 with ":{", metric options and EOF.
        if (end) expect(*end, kEof);
        return false;
    }

    std::optional<std::size_t> form(std::size_t start, Form kind, ComposedIdentifier& out) {
        std::size_t pos = start;
        // A leading '@' is skipped and is not part of the first component's view.
        if (at(pos) == '@') ++pos;
        std::optional<std::size_t> end = component(pos, kind);
        if (!end) {
            expect(pos, kComposedIdentifier);
            // Both positions are recorded; they differ only when an '@' was skipped.
            expect(start, kComposedIdentifier);
            return std::nullopt;
        }
        out.components.push_back(slice(pos, *end));
        pos = *end;
        while (at(pos) == '.') {
            end = component(pos + 1, kind);
            // A failed component after '.' records no label and leaves the dot unconsumed: "a."
            // ends at 1 and fails at the end-of-text check there.
            if (!end) break;
            out.components.push_back(slice(pos + 1, *end));
            pos = *end;
        }
        if (const auto options_end = metric_options(pos, out)) return options_end;
        // Options are optional, so the form still succeeds at pos; the label only counts if the
        // parse fails at this same position.
        expect(pos, kMetricOptions);
        return pos;
    }

    std::optional<std::size_t> mapping(std::size_t start, ComposedIdentifierMapping& out) {
        // Each failure of the mapping also records its label at the start, so an error at the
        // start lists "composed identifier mapping".
        auto fail = [&] {
            expect(start, kMapping);
            return std::nullopt;
        };
        const auto source_end = form(start, Form::Pattern, out.source);
        if (!source_end) return fail();
        // Whitespace is allowed on both sides of "->" but not inside a form.
        std::size_t pos = whitespace(*source_end);
        if (!scan_.starts_with(pos, "->")) {
            expect(pos, kArrow);
            return fail();
        }
        const auto target_end = form(whitespace(pos + 2), Form::Pattern, out.target);
        if (!target_end) return fail();
        return target_end;
    }

private:
    char at(std::size_t pos) const { return scan_.at(pos); }
    std::string_view slice(std::size_t begin, std::size_t end) const { return scan_.slice(begin, end); }
    std::size_t whitespace(std::size_t pos) const { return scan_.whitespace(pos); }

    // The first pass keeps only the farthest failure position (0 if none); the second adds each
    // distinct label recorded at that position, in the order met.
    void expect(std::size_t pos, std::string_view label) {
        if (!collecting_) {
            error_position_ = std::max(error_position_, pos);
        } else if (pos == error_position_ && std::find(expected_.begin(), expected_.end(), label) == expected_.end()) {
            expected_.push_back(label);
        }
    }

    std::optional<std::size_t> component(std::size_t pos, Form kind) const {
        // Tried in order, and the first match wins: an identifier, then an address text, then "*"
        // only in pattern form.
        if (auto end = scan_.identifier(pos)) return end;
        if (auto end = scan_.address(pos)) return end;
        if (kind == Form::Pattern && at(pos) == '*') return pos + 1;
        return std::nullopt;
    }

    struct Value {
        std::size_t end;
        std::string_view text;
    };

    // A double-quoted text (no escapes), else an identifier, else a number.
    std::optional<Value> value(std::size_t pos) const {
        // The view excludes the quotes: "usd" with quotes from 0 ends at 5 and yields the text at
        // 1..4.
        if (auto end = scan_.quoted(pos)) return Value{*end, slice(pos + 1, *end - 1)};
        if (auto end = scan_.identifier(pos)) return Value{*end, slice(pos, *end)};
        if (auto number = scan_.number(pos)) return Value{number->end, slice(pos, number->end)};
        return std::nullopt;
    }

    // name = value, else a value alone.
    std::optional<std::size_t> metric_option(std::size_t pos, ComposedIdentifier& out) {
        // Tries name=value first; without '=' or a value after it, the text is reread as a
        // positional value, so "x=" gives positional x and then fails at '='.
        if (auto name_end = scan_.identifier(pos)) {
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
        // Whitespace is skipped on both sides of the comma.
        if (at(pos) != ',') {
            expect(pos, kOptionSeparator);
            return std::nullopt;
        }
        return whitespace(pos + 1);
    }

    // ":{", options separated by commas (a separator followed by no option is not consumed), "}".
    std::optional<std::size_t> metric_options(std::size_t pos, ComposedIdentifier& out) {
        if (!scan_.starts_with(pos, ":{")) {
            expect(pos, kOpenOptions);
            return std::nullopt;
        }
        // Options go into a scratch value and are moved into out only once '}' matches, so a
        // failed options part leaves out's options empty.
        ComposedIdentifier options;
        pos = whitespace(pos + 2);
        // Empty braces ":{}" pass: the failed first option only records a label, and the '}' check
        // follows.
        if (auto end = metric_option(pos, options)) {
            pos = *end;
            while (auto next = separator(pos)) {
                end = metric_option(*next, options);
                // After a trailing comma the pos stays before it: in "a:{x, }" the option fails at
                // 6, farther than the '}' check at 4, so the error is at 6 with "metric option".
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

    GrammarScanner scan_;
    bool collecting_ = false;
    std::size_t error_position_ = 0;
    std::vector<std::string_view> expected_;
};

ComposedIdentifierError make_error(std::string_view text, std::size_t position,
                                   std::vector<std::string_view> expected) {
    // locate turns the byte position into a 1-based line and character column; the labels are
    // sorted by their bytes.
    const TextLocation location = locate(text, position);
    std::sort(expected.begin(), expected.end());
    return ComposedIdentifierError{location.line, location.column, location.offset, std::move(expected)};
}

// Runs `rule` over the whole text; on failure runs it again to collect the labels at the farthest failure.
template <class Out, class Rule>
Result<Out, ComposedIdentifierError> run(std::string_view text, Rule rule) {
    Out out;
    Parser parser(text);
    // On failure out may be partly filled, but it is not returned.
    if (parser.parse_all([&](std::size_t pos) { return rule(parser, pos, out); })) return out;

    // A fresh parser, so no labels from the first pass leak in; its output goes into a discarded
    // value.
    Parser collector(text);
    collector.collect_at(parser.error_position());
    Out ignored;
    (void)collector.parse_all([&](std::size_t pos) { return rule(collector, pos, ignored); });
    // The error position comes from the first pass; the second supplies only the labels.
    return err(make_error(text, parser.error_position(), collector.take_expected()));
}

}  // namespace

Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier(std::string_view text) {
    return run<ComposedIdentifier>(
        text, [](Parser& p, std::size_t pos, ComposedIdentifier& out) { return p.form(pos, Form::Plain, out); });
}

Result<ComposedIdentifier, ComposedIdentifierError> parse_composed_identifier_pattern(std::string_view text) {
    return run<ComposedIdentifier>(
        text, [](Parser& p, std::size_t pos, ComposedIdentifier& out) { return p.form(pos, Form::Pattern, out); });
}

Result<ComposedIdentifierMapping, ComposedIdentifierError> parse_composed_identifier_mapping(std::string_view text) {
    return run<ComposedIdentifierMapping>(
        text, [](Parser& p, std::size_t pos, ComposedIdentifierMapping& out) { return p.mapping(pos, out); });
}

}  // namespace ombrelix::core
