#pragma once
// Where a value's change records go. A recorder either appends to a change log's buffer, or lifts each
// record into its parent's change type (adding the key, index or field that names the child) and hands it
// to the parent's recorder. It is a small copyable value with no allocation and one indirect call per
// lifting level; appending is a direct call.
//
// A lifting recorder refers to its parent recorder and to the key it adds (which lives in the container's
// node, next to the value): it is valid as long as the parent's RevertibleRef and the entry are.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace ombrelix::core {

template <class C>
class ChangeRecorder {
public:
    using Change = C;

    void record(C&& change) const {
        if (buffer_ != nullptr) {
            buffer_->push_back(std::move(change));
        } else {
            deliver_(*this, std::move(change));
        }
    }
    void record(const C& change) const { record(C(change)); }

    // Appends to `buffer`, a change log's records.
    static ChangeRecorder appending_to(std::vector<C>& buffer) {
        ChangeRecorder recorder(nullptr, nullptr);
        recorder.buffer_ = &buffer;
        return recorder;
    }
    // Records `Lift(change)` into `parent`.
    template <auto Lift, class P>
    static ChangeRecorder lifting(const ChangeRecorder<P>& parent) {
        return ChangeRecorder(&deliver_lifted<Lift, P>, &parent);
    }
    // Records `Lift(key, change)` into `parent`; `key` must outlive the recorder.
    template <auto Lift, class P, class K>
    static ChangeRecorder lifting(const ChangeRecorder<P>& parent, const K& key) {
        return ChangeRecorder(&deliver_keyed<Lift, P, K>, &parent, &key);
    }
    // Records `Lift(outer, inner, change)` into `parent`; both keys must outlive the recorder.
    template <auto Lift, class P, class K1, class K2>
    static ChangeRecorder lifting(const ChangeRecorder<P>& parent, const K1& outer, const K2& inner) {
        return ChangeRecorder(&deliver_nested<Lift, P, K1, K2>, &parent, &outer, &inner);
    }
    // Records `Lift(index, change)` into `parent`.
    template <auto Lift, class P>
    static ChangeRecorder lifting_index(const ChangeRecorder<P>& parent, std::size_t index) {
        ChangeRecorder recorder(&deliver_indexed<Lift, P>, &parent);
        recorder.index_ = index;
        return recorder;
    }

private:
    using Deliver = void (*)(const ChangeRecorder&, C&&);

    ChangeRecorder(Deliver deliver, const void* target, const void* first = nullptr, const void* second = nullptr)
        : deliver_(deliver), target_(target), first_(first), second_(second) {}

    template <auto Lift, class P>
    static void deliver_lifted(const ChangeRecorder& self, C&& change) {
        static_cast<const ChangeRecorder<P>*>(self.target_)->record(std::invoke(Lift, std::move(change)));
    }
    template <auto Lift, class P, class K>
    static void deliver_keyed(const ChangeRecorder& self, C&& change) {
        const K& key = *static_cast<const K*>(self.first_);
        static_cast<const ChangeRecorder<P>*>(self.target_)->record(std::invoke(Lift, key, std::move(change)));
    }
    template <auto Lift, class P, class K1, class K2>
    static void deliver_nested(const ChangeRecorder& self, C&& change) {
        const K1& outer = *static_cast<const K1*>(self.first_);
        const K2& inner = *static_cast<const K2*>(self.second_);
        static_cast<const ChangeRecorder<P>*>(self.target_)->record(std::invoke(Lift, outer, inner, std::move(change)));
    }
    template <auto Lift, class P>
    static void deliver_indexed(const ChangeRecorder& self, C&& change) {
        static_cast<const ChangeRecorder<P>*>(self.target_)->record(std::invoke(Lift, self.index_, std::move(change)));
    }

    std::vector<C>* buffer_ = nullptr;
    Deliver deliver_;
    const void* target_;
    const void* first_;
    const void* second_;
    std::size_t index_ = 0;
};

}  // namespace ombrelix::core
