#pragma once
// Field parsers: each serves the metric texts of one kind of protocol (or pseudo-protocol) and writes the
// fields it produced back as metric text. The registry holds them only through this interface and hands a
// parser only the fields that the same parser produced.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/field.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

class FieldParser {
public:
    virtual ~FieldParser() = default;

    // The kind's name in stored forms ("UniswapV3Parser", "GlobalFieldParser", ...).
    virtual std::string_view type_tag() const noexcept = 0;
    virtual std::string debug_text() const = 0;
    virtual std::unique_ptr<FieldParser> clone() const = 0;
    // The kind's own stored form (the type tag around it is the registry's, field_types.hpp); each kind
    // also has `static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader&)`.
    virtual void write_record(record::Writer& w) const = 0;

    // `metric` is the last component of the parsed field name; the parser takes the metric's options (and,
    // where it needs them, the other components) from `name`. The parser is not changed.
    virtual Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const = 0;
    // Appends the field's metric text (metric name and options, without protocol or actor) to `out`. A
    // field of another kind, or one whose token positions lie outside this parser's whitelist, fails.
    virtual Result<void, Error> write_metric_text(const Field& field, std::string& out) const = 0;

    Result<std::string, Error> metric_text(const Field& field) const {
        std::string out;
        OMBRELIX_TRY(write_metric_text(field, out));
        return out;
    }

    // This parser as a P, or nullptr for a parser of another kind (parser kinds are final classes).
    template <class P>
    const P* as() const noexcept {
        static_assert(std::is_final_v<P>, "a parser kind is a final class: its dynamic type names it");
        if (typeid(*this) != typeid(P)) return nullptr;
        return static_cast<const P*>(this);
    }
    template <class P>
    P* as() noexcept {
        static_assert(std::is_final_v<P>, "a parser kind is a final class: its dynamic type names it");
        if (typeid(*this) != typeid(P)) return nullptr;
        return static_cast<P*>(this);
    }
};

// The failure of a parser handed a field object it did not produce: a broken invariant of the registry,
// reported as an error value rather than a crash.
inline Error parser_switched() { return Error("Parser was switched during runtime"); }

}  // namespace ombrelix::fields
