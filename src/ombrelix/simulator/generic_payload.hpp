#pragma once
// A transaction's action given by a name and named arguments, for protocols that read their actions from
// free-form values (configured events, Python protocols). The arguments keep the order of their keys.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::simulator {

// Named JSON values in insertion order; setting a key again replaces its value in place.
class PayloadArgs {
public:
    using Entry = std::pair<core::SharedStr, record::Value>;

    void set(core::SharedStr key, record::Value value);
    const record::Value* find(std::string_view key) const;
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    bool empty() const noexcept { return entries_.empty(); }

    friend bool operator==(const PayloadArgs&, const PayloadArgs&) = default;

private:
    std::vector<Entry> entries_;
};

struct GenericPayload {
    static constexpr std::string_view kTypeTag = "GenericPayload";

    core::SharedStr name;
    PayloadArgs args;

    // GenericPayload { name: SharedStr("swap"), args: {"amount": 5} } (arguments as compact JSON).
    std::string debug_text() const;

    friend bool operator==(const GenericPayload&, const GenericPayload&) = default;
};

// The record "GenericPayload": name, then args as a map (read from a map in any key order, or from a
// sequence of the two).
const record::RecordDesc& describe(record::Tag<GenericPayload>);

}  // namespace ombrelix::simulator
