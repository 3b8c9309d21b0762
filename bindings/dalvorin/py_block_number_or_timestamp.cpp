/*
 * Exposes BlockNumberOrTimestamp to Python as a frozen class. Its static methods block_number and
 * timestamp build values, str and repr render them, and == compares the underlying variant.
 * timestamp accepts an aware UTC datetime or an integer of Unix seconds within datetime's year
 * range.
 */
#include "bindings/dalvorin/py_block_number_or_timestamp.hpp"

#include <fmt/format.h>

#include "bindings/docstrings.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/py/slots.hpp"

namespace ombrelix::bindings {
namespace {

using Bound = core::BlockNumberOrTimestamp;

// Whole Unix seconds of the years 1 to 9999, the range of datetime.datetime.
constexpr std::int64_t kFirstSecond = -62135596800;
constexpr std::int64_t kLastSecond = 253402300799;

py::Ref block_number(const py::Args& a) { return py::wrap(Bound{core::BlockNumber{a.get<std::uint64_t>(0)}}); }

// A UTC datetime, else a whole number of seconds; the datetime reader's own refusal is dropped.
py::Ref timestamp(const py::Args& a) {
    // The raw object is taken unconverted so it can be tried as a datetime first and an int
    // second.
    PyObject* t = a.raw(0);
    try {
        return py::wrap(Bound{py::utc_datetime_of(t)});
    } catch (const py::PyErrorSet&) {
        // The pending error is cleared so the int path starts clean. A datetime that is not UTC
        // then falls to the generic TypeError below, not the reader's own message.
        py::clear_raised_exception();
    }
    if (!PyLong_Check(t)) py::raise_type_error("Expected datetime.datetime or int");
    // Integers beyond long long set overflow instead of raising, so they get the same TypeError as
    // wrong types.
    int overflow = 0;
    const long long seconds = PyLong_AsLongLongAndOverflow(t, &overflow);
    if (overflow != 0) py::raise_type_error("Expected datetime.datetime or int");
    // -1 is also a valid result, so only a pending error marks failure.
    if (seconds == -1 && PyErr_Occurred()) py::throw_error_set();
    // E.g. 253402300800, one second past the last second of year 9999, raises ValueError "Cannot
    // convert 253402300800 to a datetime".
    if (seconds < kFirstSecond || seconds > kLastSecond) {
        py::raise_value_error(fmt::format("Cannot convert {} to a datetime", seconds));
    }
    return py::wrap(Bound{record::UtcDateTime{seconds, 0}});
}

// Zero-padded, without sub-second parts; e.g. Unix second 0 shows as Timestamp(1970-01-01 00:00:00
// UTC).
std::string text(const Bound& bound) {
    if (const auto* n = bound.block_number()) return fmt::format("BlockNumber({})", n->value);
    const record::CivilTime c = record::civil_from_utc(*bound.timestamp());
    return fmt::format("Timestamp({:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC)", c.year, c.month, c.day, c.hour, c.minute,
                       c.second);
}

// repr is unpadded and drops nanoseconds; e.g. ...datetime.datetime(1970, 1, 1, 0, 0, 0,
// tzinfo=datetime.timezone.utc)).
std::string repr(const Bound& bound) {
    if (const auto* n = bound.block_number()) return fmt::format("BlockNumberOrTimestamp.block_number({})", n->value);
    const record::CivilTime c = record::civil_from_utc(*bound.timestamp());
    return fmt::format(
        "BlockNumberOrTimestamp.timestamp(datetime.datetime({}, {}, {}, {}, {}, {}, tzinfo=datetime.timezone.utc))",
        c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// Compares as the base variant, so a block number never equals a timestamp.
bool equal(const Bound& a, const Bound& b) { return static_cast<const Bound::variant&>(a) == b; }

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<core::BlockNumberOrTimestamp>() {
    using namespace bindings;
    ClassDef def;
    def.name = "BlockNumberOrTimestamp";
    def.module = "dalvorin";
    def.native_path = "ombrelix::dalvorin::BlockNumberOrTimestamp";
    def.frozen = true;
    def.methods = {
        documented_static<&block_number>(docs::BlockNumberOrTimestamp::block_number),
        documented_static<&timestamp>(docs::BlockNumberOrTimestamp::timestamp),
    };
    def.slots = {unary_slot<&text>(Py_tp_str), unary_slot<&repr>(Py_tp_repr),
                 equality<core::BlockNumberOrTimestamp, &equal>()};
    return def;
}

}  // namespace ombrelix::py
