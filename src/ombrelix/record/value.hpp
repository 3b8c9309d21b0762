#pragma once
// record::Value: a value read once and held in memory (the buffered value of configuration texts, the
// free-form JSON values of records, the parts an untagged or flattened reader buffers). It keeps integers
// exact up to 128 bits, the literal text of JSON numbers read as floats, maps in source order with
// duplicate and non-text keys, and each node's source position.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/record/token.hpp"

namespace ombrelix::record {

class Value {
public:
    struct Position {
        std::uint32_t line = 0;  // 0: unknown
        std::uint32_t column = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };

    Value() = default;  // null

    static Value boolean(bool v);
    static Value u64(std::uint64_t v);
    static Value i64(std::int64_t v);
    static Value u128(unsigned __int128 v);
    static Value i128(__int128 v);
    static Value f64(double v);
    // A float read from a JSON literal, keeping the literal.
    static Value f64_literal(double v, std::string literal);
    static Value str(std::string v);
    static Value bytes(std::string v);
    static Value ext(std::int8_t type, std::string data);
    static Value seq(std::vector<Value> items = {});
    static Value map();
    // The value of a scalar token (texts are copied; a MessagePack str that is not UTF-8 becomes bytes).
    static Value from_token(const Token& t);
    // An integer value of the smallest kind that holds it.
    static Value integer(std::int64_t v) { return v >= 0 ? u64(static_cast<std::uint64_t>(v)) : i64(v); }

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_str() const { return kind_ == Kind::Str; }
    bool is_seq() const { return kind_ == Kind::Seq; }
    bool is_map() const { return kind_ == Kind::Map; }

    bool as_bool() const;
    std::uint64_t as_u64() const;
    std::int64_t as_i64() const;
    unsigned __int128 as_u128() const;
    __int128 as_i128() const;
    double as_f64() const;
    std::int8_t ext_type() const;
    // Str and Bytes: the content; Ext: the data; F64 read from a JSON literal, and YAML plain scalars: the
    // text as written (empty otherwise).
    const std::string& text() const { return text_; }
    // A YAML plain scalar: text() is the scalar as written, whatever kind it resolved to.
    bool plain() const { return plain_; }
    void set_plain_text(std::string written);
    // Str: the bytes are valid UTF-8.
    bool utf8() const { return utf8_; }
    void set_utf8(bool v) { utf8_ = v; }

    // Sequences.
    const std::vector<Value>& items() const { return children_; }
    std::vector<Value>& items() { return children_; }
    void push(Value v) { children_.push_back(std::move(v)); }

    // Maps: entries in source order; the same key may occur more than once.
    std::size_t map_size() const { return children_.size() / 2; }
    const Value& key(std::size_t i) const { return children_[2 * i]; }
    const Value& value(std::size_t i) const { return children_[2 * i + 1]; }
    Value& value(std::size_t i) { return children_[2 * i + 1]; }
    void push_entry(Value key, Value value);
    // The value of the first entry whose key is the text `key`, or nullptr.
    const Value* find(std::string_view key) const;
    // Sequence items or map keys and values interleaved, for walking either.
    const std::vector<Value>& children() const { return children_; }
    std::vector<Value>& children() { return children_; }

    // The number of elements of a sequence or entries of a map.
    std::size_t size() const { return kind_ == Kind::Map ? map_size() : children_.size(); }

    Position position() const { return position_; }
    void set_position(Position p) { position_ = p; }

    // The number of nodes in this tree (this one included).
    std::size_t node_count() const;

    // Structural equality: kinds and contents; positions and written texts are not compared.
    friend bool operator==(const Value& a, const Value& b);

private:
    explicit Value(Kind k) : kind_(k) {}

    Kind kind_ = Kind::Null;
    bool utf8_ = true;
    bool plain_ = false;
    Position position_;
    union {
        bool b_;
        std::uint64_t u_;
        std::int64_t i_;
        double f_;
        unsigned __int128 wu_;
        __int128 wi_ = 0;
        std::int8_t ext_type_;
    };
    std::string text_;
    std::vector<Value> children_;
};

}  // namespace ombrelix::record
