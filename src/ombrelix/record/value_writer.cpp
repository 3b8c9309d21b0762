/*
 * Builds a Value tree from writer calls. begin_seq, begin_map and begin_record each push a frame
 * holding the container under construction. put() places each finished value into the top frame,
 * or into result_ when no frame is open. close() pops a frame and puts its container into the
 * parent. In a map frame, puts alternate: the first holds a pending key, and the next pairs that
 * key with its value.
 */
#include "ombrelix/record/value_writer.hpp"

#include <cmath>

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::record {

ValueWriter::ValueWriter(ValueLayout layout) : Writer(layout.binary), layout_(layout) {}

void ValueWriter::put(Value v) {
    // With no open frame the value is the whole result; a later top-level write replaces it.
    if (frames_.empty()) {
        result_ = std::move(v);
        return;
    }
    Frame& f = frames_.back();
    if (f.container.is_seq()) {
        f.container.push(std::move(v));
        return;
    }
    // No key is pending, so this value becomes the key of the next entry.
    if (!f.key) {
        // In JSON-value mode, integer and boolean keys become their text, so key 42 becomes "42".
        // Any other kind records the first failure and is written as an empty-string key.
        if (layout_.json_value && !v.is_str()) {
            switch (v.kind()) {
                case Kind::U64: v = Value::str(std::to_string(v.as_u64())); break;
                case Kind::I64: v = Value::str(std::to_string(v.as_i64())); break;
                case Kind::U128: v = Value::str(u128_text(v.as_u128())); break;
                case Kind::I128: v = Value::str(i128_text(v.as_i128())); break;
                case Kind::Bool: v = Value::str(v.as_bool() ? "true" : "false"); break;
                default:
                    if (!failure_) failure_ = "key must be a string";
                    v = Value::str("");
            }
        }
        f.key = std::move(v);
        return;
    }
    Value key = std::move(*f.key);
    f.key.reset();
    // Keys sit at even positions of children. A repeated key overwrites the earlier value in
    // place, so keys a, b, a leave a first, holding the value written last. Each new entry costs a
    // linear scan.
    if (layout_.json_value) {
        auto& ch = f.container.children();
        for (std::size_t i = 0; i < ch.size(); i += 2) {
            if (ch[i] == key) {
                ch[i + 1] = std::move(v);
                return;
            }
        }
    }
    f.container.push_entry(std::move(key), std::move(v));
}

void ValueWriter::close() {
    Value v = std::move(frames_.back().container);
    frames_.pop_back();
    put(std::move(v));
}

void ValueWriter::null() { put(Value()); }
void ValueWriter::boolean(bool v) { put(Value::boolean(v)); }
void ValueWriter::u64(std::uint64_t v) { put(Value::u64(v)); }
void ValueWriter::i64(std::int64_t v) { put(Value::integer(v)); }
void ValueWriter::u128(unsigned __int128 v) { put(Value::u128(v)); }
void ValueWriter::i128(__int128 v) { put(Value::i128(v)); }
void ValueWriter::f64(double v) {
    // NaN and the infinities become null.
    if (layout_.json_value && !std::isfinite(v)) return put(Value());
    put(Value::f64(v));
}
void ValueWriter::str(std::string_view v) { put(Value::str(std::string(v))); }
void ValueWriter::bytes(std::string_view v) {
    if (!layout_.json_value) return put(Value::bytes(std::string(v)));
    // A JSON value has no bytes: they are a list of numbers.
    Value seq = Value::seq();
    // Each byte becomes one u64 element; for example, bytes 1 and 255 become [1, 255].
    for (unsigned char c : v) seq.push(Value::u64(c));
    put(std::move(seq));
}
void ValueWriter::begin_seq(std::size_t n) {
    frames_.push_back(Frame{Value::seq(), std::nullopt});
    frames_.back().container.items().reserve(n);
}
void ValueWriter::end_seq() { close(); }
void ValueWriter::begin_map(std::size_t n) {
    frames_.push_back(Frame{Value::map(), std::nullopt});
    // children holds keys and values alternately, so n entries take 2n slots.
    frames_.back().container.children().reserve(2 * n);
}
void ValueWriter::end_map() { close(); }
// A record is written as a map keyed by field name; the record's own name is dropped.
void ValueWriter::begin_record(std::string_view, std::size_t n) { begin_map(n); }
void ValueWriter::field(std::string_view name) { str(name); }
void ValueWriter::end_record() { close(); }

}  // namespace ombrelix::record
