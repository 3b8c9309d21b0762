#pragma once
// The numbers of a sequence argument as doubles, for one call. An object that shares a one-dimensional,
// contiguous buffer of native doubles (a float64 NumPy array, an array.array('d'), a memoryview of them) is
// read in place through the buffer protocol, without a copy; any other sequence item by item, as
// FromPy<std::vector<double>> reads it. Either way the values are the same, and a str or a non-sequence is
// refused as before.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bindings/py/convert.hpp"

namespace ombrelix::py {

class DoubleSequence {
public:
    explicit DoubleSequence(std::vector<double> values) : copied_(std::move(values)) {}

    // Valid while this object lives (it holds the buffer until then).
    std::span<const double> values() const;
    operator std::span<const double>() const { return values(); }

    // The buffer of `obj` when it is one-dimensional, contiguous and of native doubles; none otherwise (no
    // Python error left set).
    static std::optional<DoubleSequence> shared_buffer(PyObject* obj);

private:
    // The buffer stays where it was filled in: exporters may point into it.
    struct Release {
        void operator()(Py_buffer* view) const;
    };

    DoubleSequence() = default;

    std::unique_ptr<Py_buffer, Release> view_;
    std::vector<double> copied_;
};

template <>
struct FromPy<DoubleSequence> {
    static DoubleSequence convert(PyObject* obj);
};

}  // namespace ombrelix::py
