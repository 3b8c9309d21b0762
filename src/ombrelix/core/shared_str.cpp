/*
 * Creates, shares and frees the counted text, where a non-empty text is one block holding a Rep
 * header followed by its bytes, and reads and writes its stored form.
 */
#include "ombrelix/core/shared_str.hpp"

#include <cstring>
#include <new>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/text_form.hpp"

namespace ombrelix::core {

SharedStr::SharedStr(std::string_view text) {
    // The empty text keeps rep_ null, so it allocates nothing and release skips it.
    if (text.empty()) return;
    void* memory = ::operator new(sizeof(Rep) + text.size());
    // The count starts at 1 for this holder, and the bytes go right after the header, where
    // Rep::chars finds them.
    rep_ = new (memory) Rep{{1}, text.size()};
    std::memcpy(reinterpret_cast<char*>(rep_ + 1), text.data(), text.size());
}

SharedStr& SharedStr::operator=(const SharedStr& other) noexcept {
    // Retaining first keeps self-assignment from freeing the text before it is taken back.
    other.retain();
    release();
    rep_ = other.rep_;
    return *this;
}

SharedStr& SharedStr::operator=(SharedStr&& other) noexcept {
    if (this != &other) {
        release();
        rep_ = other.rep_;
        other.rep_ = nullptr;
    }
    return *this;
}

void SharedStr::release() noexcept {
    // A sole owner frees the text without an atomic write: no other holder is left to copy it meanwhile.
    if (rep_ &&
        (rep_->refs.load(std::memory_order_acquire) == 1 || rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
        rep_->~Rep();
        ::operator delete(rep_);
    }
    rep_ = nullptr;
}

std::string SharedStr::debug_text() const { return debug_string(*this); }
void SharedStr::write_debug(DebugFormatter& f) const { f.tuple("SharedStr").field(view()).finish(); }

record::Status record_read(record::Reader& r, SharedStr& out) {
    const record::Token token = OMBRELIX_TRY(r.next(record::Hint::Str));
    std::string text;
    // A sequence head reads the one-element tuple form; any other token must be a bare text.
    if (token.kind == record::Kind::Seq) {
        OMBRELIX_TRY(read_tuple_struct_seq(r, token, "SharedStr", [&] { return read_text(r, text); }));
    } else {
        OMBRELIX_TRY(read_text_token(r, token, text));
    }
    out = SharedStr(text);
    return {};
}

void record_write(record::Writer& w, const SharedStr& value) { w.str(value.view()); }

}  // namespace ombrelix::core
