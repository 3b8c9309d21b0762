#pragma once
// The entry points of the record layer: read a value of type T from JSON text, MessagePack bytes or a
// record::Value, and write it back. YAML and TOML texts are read through yaml.hpp and toml.hpp.
//
//     auto rows = record::from_json<std::vector<BlockInfo>>(text);           // Result<T, ReadError>
//     std::string body = OMBRELIX_TRY(record::to_json(rows, record::JsonLayout::indented()));
//     record::Bytes packed = record::to_msgpack(rows);
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/record/msgpack_reader.hpp"
#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"
#include "ombrelix/record/value_writer.hpp"

namespace ombrelix::record {

// Reads one T from a reader into `out`, through its codec (read_new<T>(r) reads a new value).
template <class T>
Status read(Reader& r, T& out) {
    return read_into(r, out);
}
template <class T>
void write(Writer& w, const T& v) {
    Codec<T>::write(w, v);
}

// JSON text holding exactly one value (only whitespace may follow it).
template <class T>
Result<T, ReadError> from_json(std::string_view text) {
    JsonTextReader r(text);
    T out = OMBRELIX_TRY(read_new<T>(r));
    OMBRELIX_TRY(r.finish());
    return out;
}

// A MessagePack body; bytes after its first value are not looked at.
template <class T>
Result<T, ReadError> from_msgpack(std::span<const std::uint8_t> bytes) {
    MsgpackReader r(bytes);
    T out = OMBRELIX_TRY(read_new<T>(r));
    return out;
}

// A value held in memory, read as the source the flavour names (a buffered value by default).
template <class T>
Result<T, ReadError> from_value(const Value& v, ValueFlavor flavor = ValueFlavor::buffered(true)) {
    ValueReader r(v, flavor);
    T out = OMBRELIX_TRY(read_new<T>(r));
    return out;
}

// JSON text; a map key that cannot be text fails ("key must be a string").
template <class T>
Result<std::string, ReadError> to_json(const T& v, JsonLayout layout = {}) {
    std::string out;
    out.reserve(128);
    JsonWriter w(out, layout);
    Codec<T>::write(w, v);
    if (w.failure()) return err(ReadError(*w.failure()));
    return out;
}

template <class T>
Bytes to_msgpack(const T& v, MsgpackLayout layout = {}) {
    Bytes out;
    out.reserve(128);
    MsgpackWriter w(out, layout);
    Codec<T>::write(w, v);
    return out;
}

// A record::Value; in JSON-value mode a map key that cannot be text fails ("key must be a string").
template <class T>
Result<Value, ReadError> to_value(const T& v, ValueLayout layout = {}) {
    ValueWriter w(layout);
    Codec<T>::write(w, v);
    if (w.failure()) return err(ReadError(*w.failure()));
    return w.take();
}

}  // namespace ombrelix::record
