#pragma once
// The docstrings and text signatures of the Python module, from the one table bindings/docstrings.inc:
// `docs::risk_metrics::beta` is the entry of ombrelix.risk_metrics.beta. Register a function with
// `documented<&fn>(docs::area::name)`.
#include "bindings/py/function.hpp"

namespace ombrelix::bindings {

struct Doc {
    const char* name;
    const char* signature;
    const char* text;
};

namespace docs {
#define OMBRELIX_DOC(area, entry, signature, text) \
    namespace area {                               \
    inline constexpr Doc entry{#entry, signature, text}; \
    }
#include "bindings/docstrings.inc"
#undef OMBRELIX_DOC
}  // namespace docs

// A module function named, signed and documented by its table entry.
template <auto Fn>
PyMethodDef documented(const Doc& doc) {
    return py::function<Fn>(doc.name, doc.signature, doc.text);
}

}  // namespace ombrelix::bindings
