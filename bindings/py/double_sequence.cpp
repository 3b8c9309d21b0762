/*
 * Reads a Python sequence argument as doubles, either in place or as a copy. convert runs
 * check_sequence, tries shared_buffer, and falls back to converting the items into a vector.
 * values() answers from the held buffer view when there is one and from that vector otherwise;
 * Release frees the view when the object is destroyed.
 */
#include "bindings/py/double_sequence.hpp"

#include <bit>
#include <cstring>
#include <utility>

#include "bindings/py/interrupt.hpp"

namespace ombrelix::py {
namespace {

// The struct-module codes of a native double: "d", alone or after a prefix that means this machine's size
// and byte order.
bool is_native_double(const char* format) {
    if (format == nullptr) return false;
    // The prefix is skipped only when it names this machine's byte order, so "<d" on a big-endian
    // machine keeps its '<' and fails the comparison.
    if (format[0] == '@' || format[0] == '=' || (format[0] == '<' && std::endian::native == std::endian::little) ||
        (format[0] == '>' && std::endian::native == std::endian::big)) {
        ++format;
    }
    return std::strcmp(format, "d") == 0;
}

}  // namespace

void DoubleSequence::Release::operator()(Py_buffer* view) const {
    PyBuffer_Release(view);
    delete view;
}

std::span<const double> DoubleSequence::values() const {
    if (!view_) return copied_;
    // len counts bytes, so 24 bytes give 3 values.
    return {static_cast<const double*>(view_->buf), static_cast<std::size_t>(view_->len) / sizeof(double)};
}

std::optional<DoubleSequence> DoubleSequence::shared_buffer(PyObject* obj) {
    if (!PyObject_CheckBuffer(obj)) return std::nullopt;
    auto view = std::make_unique<Py_buffer>();
    if (PyObject_GetBuffer(obj, view.get(), PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) {
        clear_raised_exception();  // not contiguous, or refused: read item by item
        return std::nullopt;
    }
    DoubleSequence out;
    // Taken over before the shape checks, so a refused buffer is still released on the early
    // return.
    out.view_.reset(view.release());
    if (out.view_->ndim != 1 || out.view_->itemsize != sizeof(double) || !is_native_double(out.view_->format)) {
        return std::nullopt;
    }
    return out;
}

DoubleSequence FromPy<DoubleSequence>::convert(PyObject* obj) {
    check_sequence(obj);
    if (auto shared = DoubleSequence::shared_buffer(obj)) return std::move(*shared);
    return DoubleSequence(from_py<std::vector<double>>(obj));
}

}  // namespace ombrelix::py
