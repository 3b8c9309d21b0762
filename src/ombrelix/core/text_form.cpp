/*
 * Reads the text pieces shared by the core stored forms: a text token, a bare string, a SharedStr
 * field and the one-element sequence of a tuple record.
 */
#include "ombrelix/core/text_form.hpp"

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::core {

record::Status read_text_token(record::Reader& r, const record::Token& token, std::string& out) {
    if (token.kind == record::Kind::Str) {
        // A string token must already be flagged as valid UTF-8; bytes are checked here instead.
        if (!token.utf8) return err(r.utf8_error(token));
        out.assign(token.text);
        return {};
    }
    if (token.kind == record::Kind::Bytes) {
        if (!record::valid_utf8(token.text)) return err(r.invalid_value(token, "a string"));
        out.assign(token.text);
        return {};
    }
    return err(r.invalid_type(token, "a string"));
}

record::Status read_text(record::Reader& r, std::string& out) { return record::Codec<std::string>::read(r, out); }

record::Status BareSharedStr::read(record::Reader& r, SharedStr& out) {
    std::string text;
    OMBRELIX_TRY(read_text(r, text));
    out = SharedStr(text);
    return {};
}

void BareSharedStr::write(record::Writer& w, const SharedStr& value) { w.str(value.view()); }

record::Status read_tuple_struct_seq(record::Reader& r, const record::Token& head, std::string_view name,
                                     const std::function<record::Status()>& read_inner) {
    // The depth before entering is kept so that any failure inside can be handed to r.fail with
    // the level to return to.
    const std::size_t level = r.depth();
    OMBRELIX_TRY(r.enter(head));
    auto body = [&]() -> record::Status {
        // No first element means an empty sequence, reported as an invalid length of 0 against one
        // expected element.
        if (!OMBRELIX_TRY(r.next_element())) {
            return err(record::ReadError(
                record::msg::invalid_length(0, record::msg::with_elements("tuple struct " + std::string(name), 1))));
        }
        OMBRELIX_TRY(read_inner());
        return r.end_seq(1);
    };
    record::Status status = body();
    if (!status) return err(r.fail(std::move(status).error(), level));
    return {};
}

}  // namespace ombrelix::core
