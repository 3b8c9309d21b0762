#pragma once
// The state of one protocol, held behind this interface in the shared state. A state type S joins through
// ProtocolStateOf<S>, which needs S to be copyable and revertible (with a named change type), S's record
// form, S::debug_text() and type_tag_of<S>. Reverting hands the state one of its own boxed changes; a
// change of another type is an internal fault that names the state's change type.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/core/dyn_revertible.hpp"
#include "ombrelix/core/empty_state.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/simulator/type_tag.hpp"

namespace ombrelix::simulator {

class ProtocolState : public core::DynRevertible {
public:
    virtual std::unique_ptr<ProtocolState> clone() const = 0;
    virtual std::string debug_text() const = 0;
    // The state's own form (what the tagged form holds under the tag).
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;
};

template <class S>
class ProtocolStateOf final : public ProtocolState {
public:
    explicit ProtocolStateOf(S state) : state_(std::move(state)) {}

    const S& state() const noexcept { return state_; }
    // For recorded writes only (SharedStateCtx::get_protocol_mut); other writers would escape the undo.
    S& state_for_recording() noexcept { return state_; }

    void revert(core::BoxedChange change) override { core::revert_boxed(state_, std::move(change)); }
    std::unique_ptr<ProtocolState> clone() const override { return std::make_unique<ProtocolStateOf>(state_); }
    std::string debug_text() const override { return state_.debug_text(); }
    void write_record(record::Writer& w) const override { record::Codec<S>::write(w, state_); }
    std::string_view type_tag() const override { return type_tag_of<S>; }

private:
    S state_;
};

template <class S>
std::unique_ptr<ProtocolState> make_protocol_state(S state) {
    return std::make_unique<ProtocolStateOf<S>>(std::move(state));
}

// The state of protocols that keep none (protocols written in Python).
template <>
inline constexpr std::string_view type_tag_of<core::EmptyState> = "EmptyState";

}  // namespace ombrelix::simulator
