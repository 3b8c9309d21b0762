#pragma once
// Shared pieces of the stored forms of the core value types (their hooks live next to each type).
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/reader.hpp"

namespace ombrelix::core {

// A text value as a bare string: a string, or bytes that are valid UTF-8.
record::Status read_text_token(record::Reader& r, const record::Token& token, std::string& out);
record::Status read_text(record::Reader& r, std::string& out);

// A SharedStr field that is a bare string only (SharedStr's own form also reads a one-element sequence).
struct BareSharedStr {
    static record::Status read(record::Reader& r, SharedStr& out);
    static void write(record::Writer& w, const SharedStr& value);
};

// A validated text type read as a bare string and built by `make` (its `create` or `parse`), whose error
// text becomes the read error.
template <class T, class Make>
Result<T, record::ReadError> read_validated_text(record::Reader& r, Make make) {
    std::string text;
    OMBRELIX_TRY(read_text(r, text));
    auto value = make(text);
    if (!value) return err(r.error(value.error().text()));
    return std::move(value).value();
}

// The sequence form of a one-field tuple record (`head` already read and a sequence): exactly one element,
// read by `read_inner`; an empty sequence is "invalid length 0, expected tuple struct <name> with 1 element".
record::Status read_tuple_struct_seq(record::Reader& r, const record::Token& head, std::string_view name,
                                     const std::function<record::Status()>& read_inner);

}  // namespace ombrelix::core
