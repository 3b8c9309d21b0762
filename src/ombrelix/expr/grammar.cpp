// The condition grammar, by hand. Each rule takes a position and gives what it matched (a node, the end,
// the nesting height of the node) or nothing; a rule that fails gives back everything it consumed. Failed
// tokens and labels are recorded through `expect`: the first pass keeps only the farthest offset, the
// second collects every item recorded exactly there.
//
// A value operand and a boolean atom fail at a position whatever the caller (the depth matters only to the
// nesting cap, which stops the whole parse), and they are retried there: each precedence level tries again the
// operator its inner level could not complete, and a boolean atom that is no comparison is tried as a group,
// whose inside was just tried as a value. So each remembers where it failed and fails there at once: without
// that, every nested group that fails deep inside multiplied the work (40 of them never ended).
//
// Two failures stop the parse at once instead of backtracking: a nesting deeper than kMaxNesting and a
// number literal that does not convert. Once one is recorded every token fails, so the rules still on the
// stack unwind without matching anything more.
#include "ombrelix/expr/grammar.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/core/grammar_scanner.hpp"
#include "ombrelix/expr/nesting_limit.hpp"

namespace ombrelix::expr {
namespace {

struct Token {
    std::string_view text;
    std::string_view item;  // as listed in the expected set: the text in double quotes
};

constexpr Token kOr{"OR", "\"OR\""}, kOrLower{"or", "\"or\""};
constexpr Token kAnd{"AND", "\"AND\""}, kAndLower{"and", "\"and\""};
constexpr Token kNot{"NOT", "\"NOT\""}, kNotLower{"not", "\"not\""};
constexpr Token kTrue{"true", "\"true\""}, kFalse{"false", "\"false\""};
constexpr Token kOpen{"(", "\"(\""}, kClose{")", "\")\""}, kComma{",", "\",\""};
constexpr Token kOf{"of", "\"of\""}, kBetween{"between", "\"between\""};
constexpr Token kOpenOptions{":{", "\":{\""};
constexpr Token kLastUpdate{"last_update", "\"last_update\""}, kOneDay{"t=t-1/365", "\"t=t-1/365\""};
constexpr Token kDelayed{"t=t-", "\"t=t-\""}, kExact{"t=", "\"t=\""}, kCurrent{"t", "\"t\""};

constexpr std::string_view kExpression = "expression";
constexpr std::string_view kIdentifier = "identifier";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kInteger = "integer";
constexpr std::string_view kComposedIdentifier = "composed identifier";
constexpr std::string_view kMetricOptions = "metric options";
constexpr std::string_view kMetricOption = "metric option";
constexpr std::string_view kOptionSeparator = "option separator ','";
constexpr std::string_view kEndOfOptions = "end of option '}'";
constexpr std::string_view kEof = "EOF";

struct Comparison {
    Token token;
    ComparisonOperator op;
};
// "<" before "<=": at "<=" the first fails on the "=" and the comparison is parsed again with "<=".
constexpr Comparison kComparisons[] = {
    {{"=", "\"=\""}, ComparisonOperator::Eq},   {{"<", "\"<\""}, ComparisonOperator::Lt},
    {{"<=", "\"<=\""}, ComparisonOperator::Le}, {{">", "\">\""}, ComparisonOperator::Gt},
    {{">=", "\">=\""}, ComparisonOperator::Ge},
};

struct Infix {
    Token token;
    int level;  // binding strength, weakest 1
    ArithmeticOperator op;
};
// "*" before "**": at "**" the first fails for want of an operand, and "**" matches.
constexpr Infix kArithmetic[] = {
    {{"+", "\"+\""}, 1, ArithmeticOperator::Add},   {{"-", "\"-\""}, 1, ArithmeticOperator::Sub},
    {{"*", "\"*\""}, 2, ArithmeticOperator::Mul},   {{"/", "\"/\""}, 2, ArithmeticOperator::Div},
    {{"**", "\"**\""}, 3, ArithmeticOperator::Pow}, {{"^", "\"^\""}, 3, ArithmeticOperator::Pow},
};
constexpr int kPowerLevel = 3;

struct TimeUnit {
    Token token;
    TimeDelay::Unit unit;
};
constexpr TimeUnit kTimeUnits[] = {
    {{"weeks(", "\"weeks(\""}, TimeDelay::Unit::Weeks},
    {{"days(", "\"days(\""}, TimeDelay::Unit::Days},
    {{"hours(", "\"hours(\""}, TimeDelay::Unit::Hours},
    {{"minutes(", "\"minutes(\""}, TimeDelay::Unit::Minutes},
};

// A matched value or boolean node: where it ends and how many nesting levels it holds below its root.
template <class Node>
struct Parsed {
    std::unique_ptr<Node> node;
    std::size_t end = 0;
    unsigned height = 0;
    explicit operator bool() const { return node != nullptr; }
};
using ValueParse = Parsed<Expression>;
using BooleanParse = Parsed<BooleanExpression>;

struct ReferenceParse {
    RawIdentifier raw;
    std::size_t end = 0;
};

struct Stop {
    std::size_t offset;
    std::string failure;
};

std::optional<std::int64_t> to_i64(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Node builders, kept out of the rules: a node under construction is large, and the rules that recurse
// must keep small frames to parse a thousand levels on a small stack.
[[gnu::noinline]] BooleanExpression::Ptr logical_node(LogicalOperator op, BooleanExpression::Ptr left,
                                                      BooleanExpression::Ptr right) {
    return BooleanExpression::make(BooleanExpression::Logical{op, std::move(left), std::move(right)});
}
[[gnu::noinline]] BooleanExpression::Ptr not_node(BooleanExpression::Ptr operand) {
    return BooleanExpression::make(BooleanExpression::Not{std::move(operand)});
}
[[gnu::noinline]] BooleanExpression::Ptr truth_node(bool value) {
    return BooleanExpression::make(BooleanExpression::Literal{value});
}
[[gnu::noinline]] BooleanExpression::Ptr comparison_node(ComparisonOperator op, Expression::Ptr left,
                                                         Expression::Ptr right) {
    return BooleanExpression::make(BooleanExpression::Comparison{op, std::move(left), std::move(right)});
}
[[gnu::noinline]] Expression::Ptr arithmetic_node(ArithmeticOperator op, Expression::Ptr left, Expression::Ptr right) {
    return Expression::arithmetic(op, std::move(left), std::move(right));
}
[[gnu::noinline]] Expression::Ptr identifier_node(RawIdentifier raw) {
    return Expression::make(Expression::Identifier{IdentifierKind::Unchecked{std::move(raw)}});
}
[[gnu::noinline]] Expression::Ptr number_node(const num::Decimal& value) {
    return Expression::make(Expression::Literal{value});
}
[[gnu::noinline]] Expression::Ptr call_node(std::string_view name, std::vector<Expression> arguments) {
    return Expression::make(Expression::Call{std::string(name), std::move(arguments)});
}
[[gnu::noinline]] void push_argument(Expression& call, Expression::Ptr argument) {
    std::get<Expression::Call>(call.node).arguments.push_back(std::move(*argument));
}

class Parser {
public:
    explicit Parser(std::string_view text)
        : scan_(text), failed_operands_(text.size() + 1), failed_atoms_(text.size() + 1) {}

    // Second pass: collect the items recorded exactly at `offset`.
    void collect_at(std::size_t offset) {
        collecting_ = true;
        farthest_ = offset;
    }
    std::size_t farthest() const { return farthest_; }
    const std::optional<Stop>& stop() const { return stop_; }
    std::vector<std::string_view> take_expected() { return std::move(expected_); }

    // _ boolean expression _ EOF.
    BooleanParse whole_text() {
        BooleanParse root = boolean_expression(scan_.whitespace(0), 0, 1);
        if (!root) return {};
        const std::size_t end = scan_.whitespace(root.end);
        if (end == scan_.text().size()) return root;
        expect(end, kEof);
        return {};
    }

private:
    // ---- recording ----------------------------------------------------------------------------------

    void expect(std::size_t pos, std::string_view item) {
        if (!collecting_) {
            farthest_ = std::max(farthest_, pos);
        } else if (pos == farthest_) {
            collect(item);
        }
    }
    [[gnu::noinline]] void collect(std::string_view item) {
        if (std::find(expected_.begin(), expected_.end(), item) == expected_.end()) expected_.push_back(item);
    }

    bool token(std::size_t pos, const Token& t) {
        if (stop_) return false;
        if (scan_.starts_with(pos, t.text)) return true;
        expect(pos, t.item);
        return false;
    }

    [[gnu::noinline]] void stop_at(std::size_t offset, std::string failure) {
        if (!stop_) stop_ = Stop{offset, std::move(failure)};
    }

    // A level opened at `pos` below `depth` levels, over a subtree `height` levels deep.
    bool opens_level(std::size_t pos, unsigned depth, unsigned height = 0) {
        if (depth + 1 + height <= kMaxNesting) return true;
        too_deep(pos);
        return false;
    }
    [[gnu::noinline]] void too_deep(std::size_t pos) {
        stop_at(pos, "expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }

    std::size_t ws(std::size_t pos) const { return scan_.whitespace(pos); }

    static bool failed_before(const std::vector<bool>& failed, std::size_t pos) {
        return pos < failed.size() && failed[pos];
    }
    static void remember_failure(std::vector<bool>& failed, std::size_t pos) {
        if (pos < failed.size()) failed[pos] = true;
    }

    // ---- boolean layer ------------------------------------------------------------------------------

    // Precedence climbing over OR (level 1) and AND (level 2), both left-associative.
    BooleanParse boolean_expression(std::size_t pos, unsigned depth, int min_level) {
        BooleanParse left = boolean_atom(pos, depth);
        if (!left) return {};
        while (true) {
            const std::size_t at = ws(left.end);
            std::optional<LogicalOperator> op;
            std::size_t after = at;
            if (min_level <= 1 && (token(at, kOr) || token(at, kOrLower))) {
                op = LogicalOperator::Or;
                after = at + 2;
            } else if (min_level <= 2 && (token(at, kAnd) || token(at, kAndLower))) {
                op = LogicalOperator::And;
                after = at + 3;
            }
            if (!op || !opens_level(at, depth, left.height)) return left;
            const int level = *op == LogicalOperator::Or ? 1 : 2;
            BooleanParse right = boolean_expression(ws(after), depth + 1, level + 1);
            if (!right) return left;
            const unsigned height = 1 + std::max(left.height, right.height);
            left = BooleanParse{logical_node(*op, std::move(left.node), std::move(right.node)), right.end, height};
        }
    }

    // Comparisons (tried first), NOT, a parenthesised boolean expression, true, false.
    BooleanParse boolean_atom(std::size_t pos, unsigned depth) {
        if (failed_before(failed_atoms_, pos)) return {};
        if (BooleanParse comparison = this->comparison(pos, depth)) return comparison;
        if (token(pos, kNot) || token(pos, kNotLower)) {
            if (opens_level(pos, depth)) {
                if (BooleanParse operand = boolean_atom(ws(pos + 3), depth + 1)) {
                    return {not_node(std::move(operand.node)), operand.end, operand.height + 1};
                }
            }
        }
        if (token(pos, kOpen) && opens_level(pos, depth)) {
            if (BooleanParse inner = boolean_expression(ws(pos + 1), depth + 1, 1)) {
                const std::size_t close = ws(inner.end);
                if (token(close, kClose)) return {std::move(inner.node), close + 1, inner.height + 1};
            }
        }
        if (token(pos, kTrue)) return {truth_node(true), pos + 4, 0};
        if (token(pos, kFalse)) return {truth_node(false), pos + 5, 0};
        remember_failure(failed_atoms_, pos);
        return {};
    }

    // _ value _ op _ value _, for each operator in turn. The left side parses the same way for every
    // operator, so it is parsed once and the operators are tried after it.
    [[gnu::noinline]] BooleanParse comparison(std::size_t pos, unsigned depth) {
        ValueParse left = value_expression(ws(pos), depth);
        if (!left) return {};
        const std::size_t at = ws(left.end);
        for (const Comparison& c : kComparisons) {
            if (!token(at, c.token)) continue;
            ValueParse right = value_expression(ws(at + c.token.text.size()), depth);
            if (!right) continue;
            const unsigned height = std::max(left.height, right.height);
            return {comparison_node(c.op, std::move(left.node), std::move(right.node)), ws(right.end), height};
        }
        return {};
    }

    // ---- value layer --------------------------------------------------------------------------------

    // A whole value expression, labelled "expression" where none starts.
    [[gnu::always_inline]] ValueParse value_expression(std::size_t pos, unsigned depth) {
        ValueParse value = arithmetic(pos, depth, 1);
        if (!value) expect(pos, kExpression);
        return value;
    }

    // Precedence climbing: + - (level 1) and * / (level 2) left-associative, ** ^ (level 3) right.
    ValueParse arithmetic(std::size_t pos, unsigned depth, int min_level) {
        ValueParse left = operand(pos, depth);
        if (!left) return {};
        while (true) {
            const std::size_t at = ws(left.end);
            bool extended = false;
            for (const Infix& infix : kArithmetic) {
                if (infix.level < min_level || !token(at, infix.token)) continue;
                const bool power = infix.level == kPowerLevel;
                // A chain link puts the whole left side one level deeper; a power only its right operand.
                if (!opens_level(at, depth, power ? 0 : left.height)) return left;
                ValueParse right =
                    arithmetic(ws(at + infix.token.text.size()), depth + 1, power ? infix.level : infix.level + 1);
                if (!right) continue;
                const unsigned height =
                    power ? std::max(left.height, right.height + 1) : 1 + std::max(left.height, right.height);
                left = ValueParse{arithmetic_node(infix.op, std::move(left.node), std::move(right.node)), right.end,
                                  height};
                extended = true;
                break;
            }
            if (!extended) return left;
        }
    }

    // "(" value ")", aggregation, call, metric reference, identifier, number.
    [[gnu::always_inline]] ValueParse operand(std::size_t pos, unsigned depth) {
        if (failed_before(failed_operands_, pos)) return {};
        if (token(pos, kOpen) && opens_level(pos, depth)) {
            if (ValueParse inner = value_expression(ws(pos + 1), depth + 1)) {
                const std::size_t close = ws(inner.end);
                if (token(close, kClose)) return {std::move(inner.node), close + 1, inner.height + 1};
            }
        }
        if (ValueParse aggregation = this->aggregation(pos)) return aggregation;
        if (const std::size_t open = call_open(pos)) {
            if (opens_level(open, depth)) {
                if (ValueParse call = call_arguments(pos, open, depth)) return call;
            }
        }
        ValueParse leaf = leaf_operand(pos);
        if (!leaf) remember_failure(failed_operands_, pos);
        return leaf;
    }

    // A metric reference, an identifier or a number.
    [[gnu::noinline]] ValueParse leaf_operand(std::size_t pos) {
        if (ValueParse reference = reference_operand(pos)) return reference;
        if (const auto end = identifier(pos))
            return {identifier_node(RawIdentifier{std::string(scan_.slice(pos, *end)), {}, pos}), *end, 0};
        return number_operand(pos);
    }

    [[gnu::noinline]] ValueParse reference_operand(std::size_t pos) {
        std::optional<ReferenceParse> reference = metric_reference(pos);
        if (!reference) return {};
        return {identifier_node(std::move(reference->raw)), reference->end, 0};
    }

    [[gnu::noinline]] ValueParse number_operand(std::size_t pos) {
        const auto number = this->number(pos);
        if (!number) return {};
        return {number_node(number->first), number->second, 0};
    }

    // identifier _ "of" _ metric reference _ "between" _ time _ "and" _ time.
    [[gnu::noinline]] ValueParse aggregation(std::size_t pos) {
        const auto name_end = identifier(pos);
        if (!name_end) return {};
        std::size_t at = ws(*name_end);
        if (!token(at, kOf)) return {};
        std::optional<ReferenceParse> metric = metric_reference(ws(at + 2));
        if (!metric) return {};
        at = ws(metric->end);
        if (!token(at, kBetween)) return {};
        auto begin = time_term(ws(at + 7));
        if (!begin) return {};
        at = ws(begin->second);
        if (!token(at, kAndLower)) return {};
        auto end = time_term(ws(at + 3));
        if (!end) return {};
        MetricArgument argument(MetricArgument::Identifier{IdentifierKind::Unchecked{std::move(metric->raw)}});
        return {Expression::make(Expression::Aggregation{std::string(scan_.slice(pos, *name_end)), std::move(argument),
                                                         Window{begin->first, end->first}}),
                end->second, 0};
    }

    // identifier _ "(": the position of the "(", or 0 (a call cannot open at 0).
    [[gnu::noinline]] std::size_t call_open(std::size_t pos) {
        const auto name_end = identifier(pos);
        if (!name_end) return 0;
        const std::size_t open = ws(*name_end);
        return token(open, kOpen) ? open : 0;
    }

    // The arguments of a call opened at `open`, each _ value _, separated by ",", then ")". The node is made
    // first and the arguments moved into it, so that the recursion keeps a small frame.
    [[gnu::noinline]] ValueParse call_arguments(std::size_t pos, std::size_t open, unsigned depth) {
        ValueParse call{call_node(scan_.slice(pos, scan_.identifier(pos).value_or(pos)), {}), open + 1, 1};
        ValueParse argument = value_expression(ws(open + 1), depth + 1);
        while (argument) {
            call.height = std::max(call.height, argument.height + 1);
            push_argument(*call.node, std::move(argument.node));
            call.end = ws(argument.end);
            if (!token(call.end, kComma)) break;
            argument = value_expression(ws(call.end + 1), depth + 1);
        }
        if (!token(call.end, kClose)) return {};
        ++call.end;
        return call;
    }

    // ---- time terms ---------------------------------------------------------------------------------

    std::optional<std::pair<TimeReference, std::size_t>> time_term(std::size_t pos) {
        if (token(pos, kLastUpdate)) return std::pair{TimeReference(TimeReference::LastUpdate{}), pos + 11};
        if (token(pos, kOneDay)) {
            return std::pair{TimeReference(TimeReference::DelayedCurrentTime{{TimeDelay::Unit::Days, 1}}), pos + 9};
        }
        if (token(pos, kDelayed)) {
            if (auto delayed = delay(ws(pos + 4))) return delayed;
        }
        if (token(pos, kExact)) {
            if (const auto number = this->number(ws(pos + 2))) {
                return std::pair{TimeReference(TimeReference::ExactTime{number->first}), number->second};
            }
        }
        if (token(pos, kCurrent)) return std::pair{TimeReference(TimeReference::CurrentTime{}), pos + 1};
        return std::nullopt;
    }

    // unit "(" _ integer _ ")", the parenthesis belonging to the unit's keyword.
    std::optional<std::pair<TimeReference, std::size_t>> delay(std::size_t pos) {
        for (const TimeUnit& unit : kTimeUnits) {
            if (!token(pos, unit.token)) continue;
            const std::size_t count_start = ws(pos + unit.token.text.size());
            const auto count_end = scan_.integer(count_start);
            if (!count_end || stop_) {
                expect(count_start, kInteger);
                return std::nullopt;
            }
            const std::string_view text = scan_.slice(count_start, *count_end);
            const std::optional<std::int64_t> count = to_i64(text);
            if (!count) {
                stop_at(count_start, "while parsing integer number '" + std::string(text) + "'");
                return std::nullopt;
            }
            const std::size_t close = ws(*count_end);
            if (!token(close, kClose)) return std::nullopt;
            return std::pair{TimeReference(TimeReference::DelayedCurrentTime{{unit.unit, *count}}), close + 1};
        }
        return std::nullopt;
    }

    // ---- metric references --------------------------------------------------------------------------

    // ["@"] component ("." component)+ [":{" options "}"], no whitespace but inside the option block.
    [[gnu::noinline]] std::optional<ReferenceParse> metric_reference(std::size_t start) {
        if (stop_) return std::nullopt;
        const std::size_t name_start = scan_.at(start) == '@' ? start + 1 : start;
        std::optional<std::size_t> end = component(name_start);
        std::size_t count = 0;
        std::size_t name_end = name_start;
        while (end) {
            ++count;
            name_end = *end;
            end = scan_.at(name_end) == '.' ? component(name_end + 1) : std::nullopt;
        }
        if (count < 2) {
            expect(name_start, kComposedIdentifier);
            expect(start, kComposedIdentifier);
            return std::nullopt;
        }
        ReferenceParse reference{RawIdentifier{std::string(scan_.slice(name_start, name_end)), {}, name_start},
                                 name_end};
        if (auto options_end = option_block(name_end, reference.raw.options)) {
            reference.end = *options_end;
        } else {
            expect(name_end, kMetricOptions);
        }
        return reference;
    }

    std::optional<std::size_t> component(std::size_t pos) const {
        if (auto end = scan_.identifier(pos)) return end;
        return scan_.address(pos);
    }

    // ":{" _ options separated by _ "," _ then _ "}"; a separator followed by no option is not consumed.
    std::optional<std::size_t> option_block(std::size_t pos, std::vector<RawOption>& out) {
        if (!token(pos, kOpenOptions)) return std::nullopt;
        std::vector<RawOption> options;
        std::size_t at = ws(pos + 2);
        if (auto end = option(at, options)) {
            at = *end;
            while (true) {
                const std::size_t comma = ws(at);
                if (scan_.at(comma) != ',') {
                    expect(comma, kOptionSeparator);
                    break;
                }
                end = option(ws(comma + 1), options);
                if (!end) break;
                at = *end;
            }
        }
        at = ws(at);
        if (scan_.at(at) != '}') {
            expect(at, kEndOfOptions);
            return std::nullopt;
        }
        out = std::move(options);
        return at + 1;
    }

    // identifier _ "=" _ value, else a value alone.
    std::optional<std::size_t> option(std::size_t pos, std::vector<RawOption>& out) {
        if (auto name_end = scan_.identifier(pos)) {
            const std::size_t equals = ws(*name_end);
            if (scan_.at(equals) == '=') {
                const std::size_t value_start = ws(equals + 1);
                if (auto value_end = option_value(value_start)) {
                    out.push_back({std::string(scan_.slice(pos, *name_end)), value_text(value_start, *value_end)});
                    return value_end;
                }
            }
        }
        if (auto value_end = option_value(pos)) {
            out.push_back({std::nullopt, value_text(pos, *value_end)});
            return value_end;
        }
        expect(pos, kMetricOption);
        return std::nullopt;
    }

    // A double-quoted text without escapes, or a word formed like an identifier.
    std::optional<std::size_t> option_value(std::size_t pos) const {
        if (auto end = scan_.quoted(pos)) return end;
        return scan_.identifier(pos);
    }
    std::string value_text(std::size_t begin, std::size_t end) const {
        return scan_.at(begin) == '"' ? std::string(scan_.slice(begin + 1, end - 1))
                                      : std::string(scan_.slice(begin, end));
    }

    // ---- lexical rules with labels ------------------------------------------------------------------

    std::optional<std::size_t> identifier(std::size_t pos) {
        std::optional<std::size_t> end = stop_ ? std::nullopt : scan_.identifier(pos);
        if (!end) expect(pos, kIdentifier);
        return end;
    }

    // A number converted to a decimal: the integer part and the exponent must be 64-bit integers and
    // the whole text a decimal.
    [[gnu::noinline]] std::optional<std::pair<num::Decimal, std::size_t>> number(std::size_t pos) {
        const std::optional<core::NumberSpan> span = stop_ ? std::nullopt : scan_.number(pos);
        if (!span) {
            expect(pos, kFloat);
            return std::nullopt;
        }
        const std::string_view integer_part = scan_.slice(pos, span->integer_end);
        if (!to_i64(integer_part)) {
            stop_at(pos, "while parsing relative integer number '" + std::string(integer_part) + "'");
            return std::nullopt;
        }
        if (span->exponent_begin) {
            const std::string_view exponent = scan_.slice(*span->exponent_begin, span->end);
            if (!to_i64(exponent)) {
                stop_at(*span->exponent_begin, "while parsing relative integer number '" + std::string(exponent) + "'");
                return std::nullopt;
            }
        }
        const std::string_view text = scan_.slice(pos, span->end);
        auto value = num::Decimal::from_str(text);
        if (!value) {
            stop_at(pos, "while parsing float number '" + std::string(text) + "'");
            return std::nullopt;
        }
        return std::pair{*value, span->end};
    }

    core::GrammarScanner scan_;
    bool collecting_ = false;
    std::size_t farthest_ = 0;
    std::vector<std::string_view> expected_;
    std::optional<Stop> stop_;
    // By position: where an operand, a boolean atom, failed.
    std::vector<bool> failed_operands_;
    std::vector<bool> failed_atoms_;
};

}  // namespace

Result<BooleanExpression, ParseError> parse_condition(std::string_view text) {
    Parser parser(text);
    if (BooleanParse root = parser.whole_text(); root && !parser.stop()) return std::move(*root.node);
    if (const auto& stop = parser.stop()) return err(ParseError{core::locate(text, stop->offset), {}, stop->failure});

    Parser collector(text);
    collector.collect_at(parser.farthest());
    (void)collector.whole_text();
    std::vector<std::string_view> expected = collector.take_expected();
    std::sort(expected.begin(), expected.end());
    return err(ParseError{core::locate(text, parser.farthest()), std::move(expected), {}});
}

}  // namespace ombrelix::expr
