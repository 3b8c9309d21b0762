/*
 * Scans a JSON text for pickled Python objects before a saved simulator is loaded, and holds the
 * process-wide Python-protocol lookup.
 */
#include "bindings/simulation/saved_pickles.hpp"

#include <array>
#include <vector>

#include "ombrelix/record/record.hpp"

namespace ombrelix::bindings {
namespace {

// The type tags under which pickled objects are saved, and the wallet member that holds pickled metadata.
constexpr std::array<std::string_view, 3> kPickledTags = {"TxGeneratorBinding", "ProtocolBinding", "PyObject"};
constexpr std::string_view kPickledMetadata = "user_metadata_store";

// A depth-first walk with an explicit stack, so deeply nested documents do not deepen the native
// call stack. It returns on the first match.
bool holds_pickles(const record::Value& root) {
    std::vector<const record::Value*> pending{&root};
    while (!pending.empty()) {
        const record::Value* value = pending.back();
        pending.pop_back();
        if (value->is_map()) {
            for (std::size_t i = 0; i < value->map_size(); ++i) {
                const record::Value& key = value->key(i);
                if (key.is_str()) {
                    for (auto tag : kPickledTags)
                        if (key.text() == tag) return true;
                    // A metadata member counts only when it is non-empty. An empty store holds
                    // nothing to unpickle.
                    if (key.text() == kPickledMetadata && value->value(i).size() > 0) return true;
                }
            }
        }
        // Children of every value are pushed, not only those of maps, so tags inside arrays are
        // found too.
        for (const auto& child : value->children()) pending.push_back(&child);
    }
    return false;
}

PythonProtocolLookup g_lookup = nullptr;

}  // namespace

Result<void, ModuleError> refuse_pickled_objects(std::string_view json) {
    // A parse failure counts as having no pickles.
    auto document = record::from_json<record::Value>(json);
    if (document && holds_pickles(*document))
        return err(ModuleError(ModuleErrorKind::Json,
                               "the text holds pickled Python objects; pass allow_pickle=True only for texts you "
                               "trust"));
    return {};
}

void set_python_protocol_lookup(PythonProtocolLookup lookup) { g_lookup = lookup; }

PyObject* python_protocol_object(const simulator::Protocol& protocol) {
    return g_lookup ? g_lookup(protocol) : nullptr;
}

}  // namespace ombrelix::bindings
