/*
 * Parses YAML text with libyaml's event parser into a Value tree. Loader pulls events in order and
 * builds each node recursively. Plain scalars are typed by the core schema, while quoted scalars
 * and those tagged str stay text. Containers gather children until their end event. Anchors keep a
 * copy of the finished node, which each alias copies in again, with the copies counted against a
 * limit. Only the first document is built; one more event is parsed solely to tell whether another
 * document follows.
 */
#include "ombrelix/record/yaml.hpp"

#include <yaml.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::record {
namespace {

// A bound on the total nodes that aliases may copy in across one text, summed from each target's
// node_count().
constexpr std::size_t kMaxAliasNodes = 10000;
// With the depth+1 >= 128 check and the root at depth 0, containers may sit at depths 0 to 126.
constexpr int kMaxDepth = 128;

// One parser event, released when it goes.
struct Event {
    // held records that e owns parser data, so reset() and the destructor free it exactly once. An
    // Event must be reset before it is parsed into again.
    yaml_event_t e{};
    bool held = false;
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (held) yaml_event_delete(&e);
    }
    void reset() {
        if (held) yaml_event_delete(&e);
        held = false;
    }
};

Value::Position position_of(const yaml_mark_t& m) {
    return Value::Position{static_cast<std::uint32_t>(m.line + 1), static_cast<std::uint32_t>(m.column + 1)};
}

ReadError at(std::string message, const yaml_mark_t& m) {
    return ReadError(std::move(message), static_cast<std::uint32_t>(m.line + 1),
                     static_cast<std::uint32_t>(m.column + 1));
}

// ---- plain scalars: null, booleans, integers and floats of the YAML 1.2 core schema, else text.

bool is_null_text(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Returns 1 for true, 0 for false and -1 for neither; only the three listed spellings of each are
// accepted.
int bool_text(std::string_view s) {
    if (s == "true" || s == "True" || s == "TRUE") return 1;
    if (s == "false" || s == "False" || s == "FALSE") return 0;
    return -1;
}

// Leading zeros followed by digits make text, not a number.
bool digits_but_not_number(std::string_view s) {
    // The sign is ignored. "007" and "-01" count as text, while "0" and "10" do not.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    if (s.size() <= 1 || s[0] != '0') return false;
    for (char c : s.substr(1))
        if (!ascii::is_digit(c)) return false;
    return true;
}

// Fails on empty input, on any character that is not a digit of the base, and on overflow past 128
// bits.
bool parse_magnitude(std::string_view digits, unsigned base, unsigned __int128& out) {
    if (digits.empty()) return false;
    unsigned __int128 v = 0;
    for (char c : digits) {
        const int digit = ascii::hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
        const auto d = static_cast<unsigned>(digit);
        // v > (max - d) / base is exactly the case where v * base + d would exceed the 128-bit
        // maximum.
        if (v > (~static_cast<unsigned __int128>(0) - d) / base) return false;
        v = v * base + d;
    }
    out = v;
    return true;
}

std::optional<Value> integer_value(std::string_view s) {
    bool negative = false;
    std::string_view rest = s;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    unsigned base = 10;
    // A prefix needs at least one digit after it, and only the lowercase letters x, o and b count.
    // "0x" alone takes the decimal path and fails there.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'o' || rest[1] == 'b')) {
        base = rest[1] == 'x' ? 16 : rest[1] == 'o' ? 8 : 2;
        rest.remove_prefix(2);
    } else if (digits_but_not_number(s)) {
        return std::nullopt;
    }
    unsigned __int128 mag = 0;
    if (!parse_magnitude(rest, base, mag)) return std::nullopt;
    if (!negative) {
        if (mag <= std::numeric_limits<std::uint64_t>::max()) return Value::u64(static_cast<std::uint64_t>(mag));
        return Value::u128(mag);
    }
    // Unsigned negation gives two's complement, so a magnitude of 2^63 yields the minimum int64.
    // Magnitudes up to 2^127 become i128; larger ones are no integer at all.
    if (mag <= static_cast<unsigned __int128>(1) << 63)
        return Value::i64(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(mag)));
    if (mag <= static_cast<unsigned __int128>(1) << 127) return Value::i128(static_cast<__int128>(0 - mag));
    return std::nullopt;
}

std::optional<Value> float_value(std::string_view s) {
    std::string_view rest = s;
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF") return Value::f64(std::numeric_limits<double>::infinity());
    if (s == "-.inf" || s == "-.Inf" || s == "-.INF") return Value::f64(-std::numeric_limits<double>::infinity());
    if (s == ".nan" || s == ".NaN" || s == ".NAN") return Value::f64(std::numeric_limits<double>::quiet_NaN());
    // Sign, digits with at most one point (at least one digit), optional exponent.
    std::size_t i = 0;
    // The minus sign, if any, is still part of rest, so it is stepped over here.
    if (i < rest.size() && rest[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < rest.size() && ascii::is_digit(rest[i])) ++i, ++digits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && ascii::is_digit(rest[i])) ++i, ++digits;
    }
    // At least one digit is required, so "." and "-." are refused.
    if (digits == 0) return std::nullopt;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < rest.size() && ascii::is_digit(rest[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    // Any trailing character refuses the text, as in "1.5x".
    if (i != rest.size()) return std::nullopt;
    // The number reader wants a digit before the point.
    std::string buf;
    std::string_view body = rest;
    if (body[0] == '-') {
        buf += '-';
        body.remove_prefix(1);
    }
    // For example, ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (body[0] == '.') buf += '0';
    buf.append(body);
    double v = 0;
    auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // A value that overflows to infinity is refused, so "1e400" stays text.
    if (res.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return Value::f64(v);
}

// Tried in order: null, boolean, integer, float, then text. Leading-zero digits such as "007" skip
// the float step and stay text.
Value plain_scalar(std::string_view s) {
    if (is_null_text(s)) return Value();
    const int b = bool_text(s);
    if (b >= 0) return Value::boolean(b == 1);
    if (auto i = integer_value(s)) return *i;
    if (!digits_but_not_number(s))
        if (auto f = float_value(s)) return *f;
    return Value::str(std::string(s));
}

class Loader {
public:
    // The parser reads the text in place, so the text must outlive the Loader.
    explicit Loader(std::string_view text) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~Loader() { yaml_parser_delete(&parser_); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Expected event order: stream start, then document start (stream end here means empty input),
    // then the root node, then document end.
    Result<YamlDocument, ReadError> load() {
        Event ev;
        OMBRELIX_TRY(next(ev));  // stream start
        ev.reset();
        OMBRELIX_TRY(next(ev));
        if (ev.e.type == YAML_STREAM_END_EVENT) return err(ReadError("EOF while parsing a value"));
        ev.reset();
        YamlDocument doc;
        OMBRELIX_TRY(next(ev));
        doc.root = OMBRELIX_TRY(node(ev, 0));
        ev.reset();
        OMBRELIX_TRY(next(ev));  // document end
        ev.reset();
        // Whatever follows, a second document is not read; only its presence matters.
        if (yaml_parser_parse(&parser_, &ev.e)) {
            ev.held = true;
            doc.more_documents = ev.e.type == YAML_DOCUMENT_START_EVENT;
        } else {
            doc.more_documents = true;
        }
        return doc;
    }

private:
    // On failure held stays false, so nothing is freed twice.
    Status next(Event& ev) {
        if (!yaml_parser_parse(&parser_, &ev.e)) return err(parse_error());
        ev.held = true;
        return {};
    }

    ReadError parse_error() const {
        std::string text = parser_.problem ? parser_.problem : "unknown YAML error";
        const yaml_mark_t& pm = parser_.problem_mark;
        // A mark of 0:0 is treated as absent. The context mark is added only when it differs from
        // the problem mark.
        if (pm.line != 0 || pm.column != 0) text += fmt::format(" at line {} column {}", pm.line + 1, pm.column + 1);
        if (parser_.context) {
            text += ", ";
            text += parser_.context;
            const yaml_mark_t& cm = parser_.context_mark;
            if ((cm.line != 0 || cm.column != 0) && (cm.line != pm.line || cm.column != pm.column))
                text += fmt::format(" at line {} column {}", cm.line + 1, cm.column + 1);
        }
        return ReadError(std::move(text));
    }

    // Refuses the tags a configuration cannot hold; returns the core type a tag names ("" for none).
    Result<std::string_view, ReadError> core_tag(const unsigned char* tag, const yaml_mark_t& mark) {
        // No tag gives an empty view, and "!" means str. The core prefix is stripped, so the core
        // int tag gives "int"; any other tag is refused.
        if (!tag) return std::string_view();
        const std::string_view t(reinterpret_cast<const char*>(tag));
        if (t == "!") return std::string_view("str");
        constexpr std::string_view core = "tag:yaml.org,2002:";
        if (t.substr(0, core.size()) == core) return t.substr(core.size());
        return err(at("untagged and internally tagged enums do not support enum input", mark));
    }

    void remember(const unsigned char* anchor, const Value& v) {
        if (anchor) anchors_[reinterpret_cast<const char*>(anchor)] = v;
    }

    Result<Value, ReadError> node(Event& ev, int depth) {
        const yaml_event_t& e = ev.e;
        switch (e.type) {
            case YAML_ALIAS_EVENT: {
                const auto it = anchors_.find(reinterpret_cast<const char*>(e.data.alias.anchor));
                if (it == anchors_.end()) return err(at("unknown anchor", e.start_mark));
                // Each alias adds the size of the node it copies. The sum over the whole text may
                // not pass kMaxAliasNodes, which bounds how far nested aliases can multiply.
                expanded_ += it->second.node_count();
                if (expanded_ > kMaxAliasNodes) return err(at("repetition limit exceeded", e.start_mark));
                return it->second;
            }
            case YAML_SCALAR_EVENT: {
                // Core names other than "str" only select plain_scalar typing, so a quoted "5"
                // tagged int becomes a number.
                const std::string_view tag = OMBRELIX_TRY(core_tag(e.data.scalar.tag, e.start_mark));
                const std::string_view text(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
                const bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
                Value v;
                // An untagged scalar that is quoted or in block style stays text, so a quoted
                // "true" is a string.
                if (tag == "str" || (!plain && tag.empty())) {
                    v = Value::str(std::string(text));
                } else {
                    v = plain_scalar(text);
                }
                // The source text is kept for readers that read plain scalars as text.
                if (plain) v.set_plain_text(std::string(text));
                v.set_position(position_of(e.start_mark));
                remember(e.data.scalar.anchor, v);
                return v;
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                const bool map = e.type == YAML_MAPPING_START_EVENT;
                const yaml_mark_t mark = e.start_mark;
                OMBRELIX_TRY(core_tag(map ? e.data.mapping_start.tag : e.data.sequence_start.tag, mark));
                // An anchor with an empty name is treated as no anchor.
                const std::string anchor =
                    map ? (e.data.mapping_start.anchor ? reinterpret_cast<const char*>(e.data.mapping_start.anchor)
                                                       : "")
                        : (e.data.sequence_start.anchor ? reinterpret_cast<const char*>(e.data.sequence_start.anchor)
                                                        : "");
                if (depth + 1 >= kMaxDepth) return err(at("recursion limit exceeded", mark));
                Value v = map ? Value::map() : Value::seq();
                v.set_position(position_of(mark));
                const yaml_event_type_t end = map ? YAML_MAPPING_END_EVENT : YAML_SEQUENCE_END_EVENT;
                for (;;) {
                    Event child;
                    OMBRELIX_TRY(next(child));
                    // In a map, each node read here is a key, and exactly one value event follows
                    // it.
                    if (child.e.type == end) break;
                    Value first = OMBRELIX_TRY(node(child, depth + 1));
                    if (!map) {
                        v.push(std::move(first));
                        continue;
                    }
                    Event value;
                    OMBRELIX_TRY(next(value));
                    v.push_entry(std::move(first), OMBRELIX_TRY(node(value, depth + 1)));
                }
                // A container is registered only after all its children are built, so an alias to
                // it from inside fails as unknown, unless an earlier node used the same anchor
                // name.
                if (!anchor.empty()) anchors_[anchor] = v;
                return v;
            }
            // Any other event, such as a document or stream marker, where a node is expected.
            default: return err(at("unexpected YAML event", e.start_mark));
        }
    }

    yaml_parser_t parser_{};
    std::map<std::string, Value> anchors_;
    std::size_t expanded_ = 0;
};

}  // namespace

Result<YamlDocument, ReadError> load_yaml(std::string_view text) {
    Loader loader(text);
    return loader.load();
}

}  // namespace ombrelix::record
