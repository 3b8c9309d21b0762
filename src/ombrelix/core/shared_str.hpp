#pragma once
// An immutable UTF-8 text shared by reference count: copies share one allocation and never copy bytes,
// which is what makes names and addresses cheap to keep in change records and map keys.
#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

class SharedStr {
public:
    // The empty text; it owns no allocation.
    SharedStr() noexcept = default;
    explicit SharedStr(std::string_view text);

    SharedStr(const SharedStr& other) noexcept : rep_(other.rep_) { retain(); }
    SharedStr(SharedStr&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    SharedStr& operator=(const SharedStr& other) noexcept;
    SharedStr& operator=(SharedStr&& other) noexcept;
    ~SharedStr() { release(); }

    std::string_view view() const noexcept {
        return rep_ ? std::string_view(rep_->chars(), rep_->size) : std::string_view();
    }
    std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
    bool empty() const noexcept { return rep_ == nullptr; }
    // Whether both hold the very same allocation (then they are equal without comparing bytes).
    bool shares_text_with(const SharedStr& other) const noexcept { return rep_ == other.rep_; }

    // SharedStr("text"), the text in its debug form.
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const SharedStr& a, const SharedStr& b) noexcept {
        return a.rep_ == b.rep_ || a.view() == b.view();
    }
    friend std::strong_ordering operator<=>(const SharedStr& a, const SharedStr& b) noexcept {
        return a.view() <=> b.view();
    }

private:
    struct Rep {
        std::atomic<std::size_t> refs;
        std::size_t size;
        const char* chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    };

    void retain() const noexcept {
        if (rep_) rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept;

    Rep* rep_ = nullptr;
};

// Stored form: the bare string (a one-element sequence is read too).
record::Status record_read(record::Reader& r, SharedStr& out);
void record_write(record::Writer& w, const SharedStr& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::SharedStr> {
    std::size_t operator()(const ombrelix::core::SharedStr& s) const noexcept {
        return std::hash<std::string_view>{}(s.view());
    }
};
