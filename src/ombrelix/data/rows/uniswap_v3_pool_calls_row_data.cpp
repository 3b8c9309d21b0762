/*
 * Reads and writes the pool-call row, whose data member holds an arbitrary JSON object.
 * JsonObjectForm::read checks the head token and passes a map to read_members. read_members walks
 * the key/value pairs, reads each value with the recursive read_json_value and stores it through a
 * MemberIndex, so a repeated key replaces its earlier value in place. Errors inside a map or array
 * are passed to the reader's fail together with the depth saved before entering. set_member offers
 * the same keyed insertion to code outside the reader.
 */
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"

#include <algorithm>
#include <cmath>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/member_index.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::data {

using record::Kind;
using record::Reader;
using record::Status;
using record::Token;
using record::Value;

// A fresh MemberIndex is built on each call, so every set looks the key up in object anew.
void set_member(Value& object, std::string key, Value value) {
    record::MemberIndex().set(object, std::move(key), std::move(value));
}

namespace {

// This declaration is needed because read_members and read_json_value call each other.
Result<Value, record::ReadError> read_json_value(Reader& r);

// A member key: text, or bytes holding valid UTF-8.
Result<std::string, record::ReadError> read_key(Reader& r, std::string_view expected) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Str));
    // A text key must be valid UTF-8, or it fails with the reader's UTF-8 error. A bytes key is
    // accepted only if its content is valid UTF-8; anything else is an invalid type.
    if (t.kind == Kind::Str && t.utf8) return std::string(t.text);
    if (t.kind == Kind::Str) return err(r.utf8_error(t));
    if (t.kind == Kind::Bytes && record::valid_utf8(t.text)) return std::string(t.text);
    return err(r.invalid_type(t, expected));
}

// The members of a map already announced by `head`, into `out`.
Status read_members(Reader& r, const Token& head, Value& out, std::string_view key_expected) {
    // The depth is saved before entering, so a failure inside is reported at the map's own level.
    const std::size_t level = r.depth();
    // Two children are reserved per announced member, capped at kPreallocBytes worth of Values, so
    // a huge declared length cannot force a large allocation up front.
    if (head.sized)
        out.children().reserve(2 * std::min<std::size_t>(head.length, record::kPreallocBytes / (2 * sizeof(Value))));
    OMBRELIX_TRY(r.enter(head));
    // One index serves the whole map, so a key repeated within it overwrites the earlier value
    // instead of appending.
    record::MemberIndex index;
    auto body = [&]() -> Status {
        while (OMBRELIX_TRY(r.next_entry())) {
            std::string key = OMBRELIX_TRY(read_key(r, key_expected));
            Value value = OMBRELIX_TRY(read_json_value(r));
            index.set(out, std::move(key), std::move(value));
        }
        return {};
    };
    Status st = body();
    if (!st) return err(r.fail(std::move(st).error(), level));
    return {};
}

Result<Value, record::ReadError> read_json_value(Reader& r) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    switch (t.kind) {
        case Kind::Null: return Value();
        case Kind::Bool: return Value::boolean(t.boolean);
        case Kind::U64: return Value::u64(t.u);
        case Kind::I64: return Value::integer(t.i);
        case Kind::U128: return Value::u128(t.wide_u);
        case Kind::I128: return Value::i128(t.wide_i);
        // NaN and the infinities have no JSON form, so they are read as null.
        case Kind::F64: return std::isfinite(t.f) ? Value::f64(t.f) : Value();
        case Kind::Str:
            if (!t.utf8) return err(r.utf8_error(t));
            return Value::str(std::string(t.text));
        case Kind::Seq: {
            const std::size_t level = r.depth();
            OMBRELIX_TRY(r.enter(t));
            Value seq = Value::seq();
            auto body = [&]() -> Status {
                while (OMBRELIX_TRY(r.next_element())) seq.push(OMBRELIX_TRY(read_json_value(r)));
                return {};
            };
            Status st = body();
            if (!st) return err(r.fail(std::move(st).error(), level));
            return seq;
        }
        case Kind::Map: {
            Value object = Value::map();
            OMBRELIX_TRY(read_members(r, t, object, "a string key"));
            return object;
        }
        // Bytes and extension tokens fall through to the invalid-type error "any valid JSON
        // value".
        case Kind::Bytes:
        case Kind::Ext: break;
    }
    return err(r.invalid_type(t, "any valid JSON value"));
}

}  // namespace

Status JsonObjectForm::read(Reader& r, Value& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    out = Value::map();
    // Producers that wrote no arguments wrote nil; the JSON form always has the object.
    if (t.kind == Kind::Null && r.source() == record::SourceKind::MsgPack) return {};
    if (t.kind != Kind::Map) return err(r.invalid_type(t, "a map"));
    // At the top level the key expectation is "a string", while nested objects use "a string key".
    return read_members(r, t, out, "a string");
}

// Writing is delegated to the Value codec, which emits the members in their stored order.
void JsonObjectForm::write(record::Writer& w, const Value& v) { record::Codec<Value>::write(w, v); }

// Only data has its own form, JsonObjectForm; the other fields use their type's default.
const record::RecordDesc& describe(record::Tag<UniswapV3PoolCallsRowData>) {
    using R = UniswapV3PoolCallsRowData;
    static const auto desc = record::RecordBuilder<R>("UniswapV3PoolCallsRowData")
                                 .field("timestamp", &R::timestamp)
                                 .field("block_number", &R::block_number)
                                 .field("trace_index", &R::trace_index)
                                 .field("call_name", &R::call_name)
                                 .field("from", &R::from)
                                 .field("data", &R::data, record::with<JsonObjectForm>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
