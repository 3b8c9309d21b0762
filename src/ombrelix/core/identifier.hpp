#pragma once
// The name of a protocol, an actor, a variable, a metric or any other named thing: an ASCII letter or "_",
// then letters, digits and "_". A value always satisfies the rule: `create` is the only way in.
#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

class Identifier {
public:
    static constexpr std::string_view kPattern = "^[a-zA-Z_][a-zA-Z0-9_]*$";

    // Fails with a one-entry report under the path [0].
    static Result<Identifier, ValidationReport> create(std::string_view text);
    // Whether the whole text follows the rule ("$" does not match before a final line feed).
    static bool is_valid(std::string_view text) noexcept;
    // Re-checks a built value inside an enclosing record: a failure is reported under `path` then [0].
    static void validate(const Identifier& value, const ValidationPath& path, ValidationReport& report);

    std::string_view text() const noexcept { return text_.view(); }
    const SharedStr& shared() const noexcept { return text_; }
    // Identifier(SharedStr("name")).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const Identifier&, const Identifier&) = default;
    friend std::strong_ordering operator<=>(const Identifier&, const Identifier&) = default;

private:
    explicit Identifier(SharedStr text) : text_(std::move(text)) {}
    SharedStr text_;
};

// Stored form: the bare text; reading builds the value through `create`, whose error text is the read error.
Result<Identifier, record::ReadError> record_read(record::Reader& r, record::Tag<Identifier>);
void record_write(record::Writer& w, const Identifier& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::Identifier> {
    std::size_t operator()(const ombrelix::core::Identifier& id) const noexcept {
        return std::hash<std::string_view>{}(id.text());
    }
};
