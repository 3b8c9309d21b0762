/*
 * Builds, reads and compares record::Value nodes. Each factory creates a node of one kind and
 * fills the matching union member, or text_, or children_. Each as_* accessor checks the kind with
 * OMBRELIX_CHECK before reading its member. Maps keep keys and values interleaved in children_:
 * push_entry appends pairs, and find steps by two. from_token copies a reader's Token into an
 * owned node; Seq and Map tokens yield empty containers that the caller fills.
 */
#include "ombrelix/record/value.hpp"

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::record {

// The private constructor sets only the kind; each factory then writes the one union member that
// kind reads.
Value Value::boolean(bool v) {
    Value x(Kind::Bool);
    x.b_ = v;
    return x;
}
Value Value::u64(std::uint64_t v) {
    Value x(Kind::U64);
    x.u_ = v;
    return x;
}
Value Value::i64(std::int64_t v) {
    Value x(Kind::I64);
    x.i_ = v;
    return x;
}
Value Value::u128(unsigned __int128 v) {
    Value x(Kind::U128);
    x.wu_ = v;
    return x;
}
Value Value::i128(__int128 v) {
    Value x(Kind::I128);
    x.wi_ = v;
    return x;
}
Value Value::f64(double v) {
    Value x(Kind::F64);
    x.f_ = v;
    return x;
}
// The double and the literal are both kept; text() returns the literal.
Value Value::f64_literal(double v, std::string literal) {
    Value x = f64(v);
    x.text_ = std::move(literal);
    return x;
}
Value Value::str(std::string v) {
    Value x(Kind::Str);
    x.text_ = std::move(v);
    return x;
}
Value Value::bytes(std::string v) {
    Value x(Kind::Bytes);
    x.text_ = std::move(v);
    return x;
}
Value Value::ext(std::int8_t type, std::string data) {
    Value x(Kind::Ext);
    x.ext_type_ = type;
    x.text_ = std::move(data);
    return x;
}
Value Value::seq(std::vector<Value> items) {
    Value x(Kind::Seq);
    x.children_ = std::move(items);
    return x;
}
Value Value::map() { return Value(Kind::Map); }

Value Value::from_token(const Token& t) {
    switch (t.kind) {
        case Kind::Null: return Value();
        case Kind::Bool: return boolean(t.boolean);
        case Kind::U64: return u64(t.u);
        case Kind::I64: return i64(t.i);
        case Kind::U128: return u128(t.wide_u);
        case Kind::I128: return i128(t.wide_i);
        case Kind::F64:
            // A JSON literal keeps its text: its digits (an integer beyond 64 bits, a long fraction) can be
            // more than its double holds.
            return t.text.empty() ? f64(t.f) : f64_literal(t.f, std::string(t.text));
        case Kind::Str: {
            // A str token whose bytes are not valid UTF-8 becomes Bytes rather than Str.
            if (!t.utf8) return bytes(std::string(t.text));
            Value v = str(std::string(t.text));
            if (t.plain) v.plain_ = true;
            return v;
        }
        case Kind::Bytes: return bytes(std::string(t.text));
        case Kind::Ext: return ext(t.ext_type, std::string(t.text));
        // Only an empty container is made here; its elements are pushed by whoever walks the
        // token.
        case Kind::Seq: return seq();
        case Kind::Map: return map();
    }
    // Reached only for a Kind value outside the enumerators.
    return Value();
}

bool Value::as_bool() const {
    OMBRELIX_CHECK(kind_ == Kind::Bool, "record::Value is not a boolean");
    return b_;
}
std::uint64_t Value::as_u64() const {
    OMBRELIX_CHECK(kind_ == Kind::U64, "record::Value is not an unsigned integer");
    return u_;
}
std::int64_t Value::as_i64() const {
    OMBRELIX_CHECK(kind_ == Kind::I64, "record::Value is not a signed integer");
    return i_;
}
unsigned __int128 Value::as_u128() const {
    OMBRELIX_CHECK(kind_ == Kind::U128, "record::Value is not a 128-bit unsigned integer");
    return wu_;
}
__int128 Value::as_i128() const {
    OMBRELIX_CHECK(kind_ == Kind::I128, "record::Value is not a 128-bit signed integer");
    return wi_;
}
double Value::as_f64() const {
    OMBRELIX_CHECK(kind_ == Kind::F64, "record::Value is not a float");
    return f_;
}
std::int8_t Value::ext_type() const {
    OMBRELIX_CHECK(kind_ == Kind::Ext, "record::Value is not an extension value");
    return ext_type_;
}

// For a Str, text_ is the content itself and is left alone. For other kinds, text_ is free to hold
// the scalar as written, next to its resolved value.
void Value::set_plain_text(std::string written) {
    plain_ = true;
    if (kind_ != Kind::Str) text_ = std::move(written);
}

// Appending key then value keeps children_ at an even size, which key(i), value(i) and map_size
// rely on.
void Value::push_entry(Value key, Value value) {
    OMBRELIX_CHECK(kind_ == Kind::Map, "record::Value::push_entry on a value that is not a map");
    children_.push_back(std::move(key));
    children_.push_back(std::move(value));
}

// A linear scan that skips keys that are not text. With duplicate keys, the first entry wins.
const Value* Value::find(std::string_view key) const {
    if (kind_ != Kind::Map) return nullptr;
    for (std::size_t i = 0; i < children_.size(); i += 2) {
        const Value& k = children_[i];
        if (k.kind_ == Kind::Str && k.text_ == key) return &children_[i + 1];
    }
    return nullptr;
}

// Recurses through children_, so map keys count as nodes as well as values.
std::size_t Value::node_count() const {
    std::size_t n = 1;
    for (const Value& c : children_) n += c.node_count();
    return n;
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must match, so a Str and a Bytes with the same content are unequal. The utf8 and plain
    // flags are not compared.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return a.b_ == b.b_;
        case Kind::U64: return a.u_ == b.u_;
        case Kind::I64: return a.i_ == b.i_;
        case Kind::U128: return a.wu_ == b.wu_;
        case Kind::I128: return a.wi_ == b.wi_;
        // Plain double comparison, so NaN never equals itself, and 0.0 equals -0.0.
        case Kind::F64: return a.f_ == b.f_;
        case Kind::Str:
        case Kind::Bytes: return a.text_ == b.text_;
        case Kind::Ext: return a.ext_type_ == b.ext_type_ && a.text_ == b.text_;
        case Kind::Seq:
        // children_ is compared element by element and recursively, so two maps with the same
        // entries in different order are unequal.
        case Kind::Map: return a.children_ == b.children_;
    }
    return false;
}

}  // namespace ombrelix::record
