#pragma once
// Debug texts, the developers' view of a value in diagnostics, all formed by one rule:
//   a variant without fields             Name
//   unnamed fields (variant or newtype)  Name(a, b)
//   named fields (record or variant)     Name { f: a, g: b }
//   a list                               [a, b]            (empty: [])
//   a map                                {k: v, l: w}      (empty: {})
//   an optional                          None, Some(a)
// with texts double-quoted and escaped (debug_string.hpp), integers in decimal, and every nested value by
// its own type's rule. The multi-line form puts each field or element on a line of its own, indented four
// spaces deeper than the line that opened it and followed by a comma, and the closing bracket on a line of
// its own at the opening line's indentation.
//
// A type takes part by `void write_debug(DebugFormatter& f) const`, or by `std::string debug_text() const`
// (`debug_string()` for the number types), written as it stands; `debug_string(value)` is its text.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::core {

enum class DebugLayout : std::uint8_t { single_line, multi_line };

class DebugFormatter;

template <class T>
concept HasDebugForm = requires(const T& value, DebugFormatter& f) { value.write_debug(f); };
template <class T>
concept HasDebugText = !HasDebugForm<T> && (requires(const T& value) {
    { value.debug_text() } -> std::convertible_to<std::string>;
} || requires(const T& value) {
    { value.debug_string() } -> std::convertible_to<std::string>;
});

// A piece written as it stands: a display text, an address, a value of a type without a debug form. In the
// multi-line form its later lines are indented with the field that holds it.
struct DebugRaw {
    std::string_view text;
};

class DebugFormatter {
public:
    class Compound;

    explicit DebugFormatter(std::string& out, DebugLayout layout = DebugLayout::single_line)
        : out_(out), layout_(layout) {}

    bool multi_line() const { return layout_ == DebugLayout::multi_line; }

    void write(std::string_view text) { append_debug_quoted(out_, text); }
    void write(const char* text) { write(std::string_view(text)); }
    void write(const std::string& text) { write(std::string_view(text)); }
    void write(DebugRaw raw);
    template <class I>
        requires std::integral<I>
    void write(I value) {
        if constexpr (std::is_same_v<I, bool>) {
            out_ += value ? "true" : "false";
        } else {
            out_ += std::to_string(value);
        }
    }
    template <HasDebugForm T>
    void write(const T& value) {
        value.write_debug(*this);
    }
    template <HasDebugText T>
    void write(const T& value) {
        if constexpr (requires { value.debug_text(); }) {
            write(DebugRaw{value.debug_text()});
        } else {
            write(DebugRaw{value.debug_string()});
        }
    }
    template <class T>
    void write(const std::optional<T>& value);
    // A piece written by a function of the formatter (a value whose form is assembled on the spot).
    template <class F>
        requires std::invocable<const F&, DebugFormatter&>
    void write(const F& write_with) {
        write_with(*this);
    }

    void unit(std::string_view name) { out_ += name; }
    Compound tuple(std::string_view name);   // Name(...)
    Compound record(std::string_view name);  // Name { ... }
    Compound list();                         // [...]
    Compound map();                          // {...}

private:
    friend class Compound;
    void line_break();  // a new line at the current depth's indentation

    std::string& out_;
    DebugLayout layout_;
    int depth_ = 0;
};

class DebugFormatter::Compound {
public:
    // An unnamed field of a tuple, or an element of a list.
    template <class T>
    Compound& field(const T& value) {
        begin_item();
        f_.write(value);
        end_item();
        return *this;
    }
    // A named field of a record.
    template <class T>
    Compound& field(std::string_view name, const T& value) {
        begin_item();
        f_.out_ += name;
        f_.out_ += ": ";
        f_.write(value);
        end_item();
        return *this;
    }
    // An entry of a map.
    template <class K, class V>
    Compound& entry(const K& key, const V& value) {
        begin_item();
        f_.write(key);
        f_.out_ += ": ";
        f_.write(value);
        end_item();
        return *this;
    }
    void finish();

private:
    friend class DebugFormatter;
    enum class Kind : std::uint8_t { tuple, record, list, map };
    Compound(DebugFormatter& f, Kind kind) : f_(f), kind_(kind) {}
    void begin_item();
    void end_item();

    DebugFormatter& f_;
    Kind kind_;
    bool any_ = false;
};

// A list field: f.tuple("Generics").field(debug_list(errors)).
template <class Range>
struct DebugList {
    const Range& items;
    void write_debug(DebugFormatter& f) const {
        auto list = f.list();
        for (const auto& item : items) list.field(item);
        list.finish();
    }
};
template <class Range>
DebugList<Range> debug_list(const Range& items) {
    return DebugList<Range>{items};
}

// A map field, from a range of key and value pairs: f.record("Wallet").field("holdings", debug_map(entries)).
template <class Range>
struct DebugMap {
    const Range& entries;
    void write_debug(DebugFormatter& f) const {
        auto map = f.map();
        for (const auto& [key, value] : entries) map.entry(key, value);
        map.finish();
    }
};
template <class Range>
DebugMap<Range> debug_map(const Range& entries) {
    return DebugMap<Range>{entries};
}

template <class T>
void DebugFormatter::write(const std::optional<T>& value) {
    if (!value) return unit("None");
    tuple("Some").field(*value).finish();
}

// The debug text of a value.
template <class T>
std::string debug_string(const T& value, DebugLayout layout = DebugLayout::single_line) {
    std::string out;
    DebugFormatter f(out, layout);
    f.write(value);
    return out;
}

}  // namespace ombrelix::core
