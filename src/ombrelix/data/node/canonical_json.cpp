#include "ombrelix/data/node/canonical_json.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::data::node {
namespace {

using record::Kind;
using record::Value;

// How a value is written: members sorted by key or in their order; compact, or indented by two spaces.
struct Layout {
    bool sorted = false;
    bool pretty = false;
};

void new_line(std::string& out, const Layout& layout, int depth) {
    if (!layout.pretty) return;
    out += '\n';
    out.append(2 * static_cast<std::size_t>(depth), ' ');
}

// The positions of an object's members in the order they are written: by key byte by byte (std::string
// compares as unsigned bytes, a prefix first), the repeats of a key in their own order; or as they stand.
std::vector<std::size_t> member_order(const Value& object, bool sorted) {
    std::vector<std::size_t> order(object.map_size());
    std::iota(order.begin(), order.end(), 0);
    if (sorted)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return object.key(a).text() < object.key(b).text(); });
    return order;
}

void append_json(std::string& out, const Value& v, const Layout& layout, int depth) {
    switch (v.kind()) {
        case Kind::Null: out += "null"; return;
        case Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
        case Kind::U64: out += std::to_string(v.as_u64()); return;
        case Kind::I64: out += std::to_string(v.as_i64()); return;
        case Kind::U128: out += record::u128_text(v.as_u128()); return;
        case Kind::I128: out += record::i128_text(v.as_i128()); return;
        case Kind::F64:
            if (std::isfinite(v.as_f64()))
                record::append_json_float(out, v.as_f64());
            else
                out += "null";
            return;
        case Kind::Str:
        case Kind::Bytes:
        case Kind::Ext: record::append_json_string(out, v.text()); return;
        case Kind::Seq: {
            out += '[';
            const auto& items = v.items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i > 0) out += ',';
                new_line(out, layout, depth + 1);
                append_json(out, items[i], layout, depth + 1);
            }
            if (!items.empty()) new_line(out, layout, depth);
            out += ']';
            return;
        }
        case Kind::Map: {
            const std::vector<std::size_t> order = member_order(v, layout.sorted);
            out += '{';
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i > 0) out += ',';
                new_line(out, layout, depth + 1);
                record::append_json_string(out, v.key(order[i]).text());
                out += layout.pretty ? ": " : ":";
                append_json(out, v.value(order[i]), layout, depth + 1);
            }
            if (!order.empty()) new_line(out, layout, depth);
            out += '}';
            return;
        }
    }
}

std::string json_text(const Value& value, Layout layout) {
    std::string out;
    out.reserve(128);
    append_json(out, value, layout, 0);
    return out;
}

// The three sorts of JSON numbers, and the other kinds.
enum class Sort { Null, Bool, NonNegative, Negative, Float, Text, Array, Object };

Sort sort_of(const Value& v) {
    switch (v.kind()) {
        case Kind::Null: return Sort::Null;
        case Kind::Bool: return Sort::Bool;
        case Kind::U64:
        case Kind::U128: return Sort::NonNegative;
        case Kind::I64:
        case Kind::I128: return Sort::Negative;
        case Kind::F64: return Sort::Float;
        case Kind::Str:
        case Kind::Bytes:
        case Kind::Ext: return Sort::Text;
        case Kind::Seq: return Sort::Array;
        case Kind::Map: return Sort::Object;
    }
    return Sort::Null;
}

unsigned __int128 wide_unsigned(const Value& v) { return v.kind() == Kind::U64 ? v.as_u64() : v.as_u128(); }
__int128 wide_signed(const Value& v) { return v.kind() == Kind::I64 ? v.as_i64() : v.as_i128(); }

// Members compare pairwise in their canonical order, so an object equals itself even with a repeated key (a
// lookup by key would find the first repeat for every later one) and two objects are equal when their
// canonical texts are.
bool members_equal(const Value& a, const Value& b) {
    if (a.map_size() != b.map_size()) return false;
    const std::vector<std::size_t> in_a = member_order(a, true);
    const std::vector<std::size_t> in_b = member_order(b, true);
    for (std::size_t i = 0; i < in_a.size(); ++i) {
        if (a.key(in_a[i]).text() != b.key(in_b[i]).text()) return false;
        if (!json_values_equal(a.value(in_a[i]), b.value(in_b[i]))) return false;
    }
    return true;
}

}  // namespace

std::string canonical_json(const Value& value) { return json_text(value, {.sorted = true, .pretty = false}); }

std::string compact_json(const Value& value) { return json_text(value, {.sorted = false, .pretty = false}); }

std::string pretty_json(const Value& value) { return json_text(value, {.sorted = false, .pretty = true}); }

bool json_values_equal(const Value& a, const Value& b) {
    const Sort sort = sort_of(a);
    if (sort != sort_of(b)) return false;
    switch (sort) {
        case Sort::Null: return true;
        case Sort::Bool: return a.as_bool() == b.as_bool();
        case Sort::NonNegative: return wide_unsigned(a) == wide_unsigned(b);
        case Sort::Negative: return wide_signed(a) == wide_signed(b);
        case Sort::Float: return a.as_f64() == b.as_f64();
        case Sort::Text: return a.text() == b.text();
        case Sort::Array:
            return a.items().size() == b.items().size() &&
                   std::equal(a.items().begin(), a.items().end(), b.items().begin(), json_values_equal);
        case Sort::Object: return members_equal(a, b);
    }
    return false;
}

Result<Value, record::ReadError> parse_json(std::string_view text) { return record::from_json<Value>(text); }

}  // namespace ombrelix::data::node
