#pragma once
// The only way to change revertible state: a reference to a value paired with the recorder of its changes.
// Every mutation through it first changes the value, then records what it replaced. Reading needs no
// recorder.
//
// References to parts of a value (fields, map entries, vector elements) record through the parent
// reference's recorder: make them from a named reference (the operations are lvalue-only), and let them
// go before the parent reference or the entry does.
#include <functional>
#include <type_traits>
#include <utility>

#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/revertible.hpp"

namespace ombrelix::core {

template <class T>
class RevertibleRefBase {
public:
    using Change = ChangeOf<T>;

    RevertibleRefBase(T& value, ChangeRecorder<Change> recorder) noexcept : value_(&value), recorder_(recorder) {}

    const T& get() const noexcept { return *value_; }
    const T& operator*() const noexcept { return *value_; }
    const T* operator->() const noexcept { return value_; }
    const ChangeRecorder<Change>& recorder() const noexcept { return recorder_; }

protected:
    T* value_;
    ChangeRecorder<Change> recorder_;
};

// Plain values and revertible records. Containers have their own specializations.
template <class T>
class RevertibleRef : public RevertibleRefBase<T> {
public:
    using Change = ChangeOf<T>;
    using RevertibleRefBase<T>::RevertibleRefBase;

    // A plain value: stores `value` and records the previous one.
    void set(T value)
        requires is_plain_revertible<T>
    {
        T previous = std::exchange(*this->value_, std::move(value));
        this->recorder_.record(std::move(previous));
    }
    // A plain value changed in place by `mutate(T&)`: records a copy of the previous value.
    template <class F>
    void modify(F&& mutate)
        requires is_plain_revertible<T>
    {
        T previous = *this->value_;
        std::forward<F>(mutate)(*this->value_);
        this->recorder_.record(std::move(previous));
    }

    // A revertible record assigned as a whole: records `Lift(previous value)`.
    template <auto Lift>
    void replace(T value)
        requires(!is_plain_revertible<T>)
    {
        T previous = std::exchange(*this->value_, std::move(value));
        this->recorder_.record(std::invoke(Lift, std::move(previous)));
    }
    // A field of a revertible record assigned as a whole: records `Lift(previous field value)`.
    template <auto Lift, class F, class Record>
    void set_field(F Record::* member, std::type_identity_t<F> value)
        requires(std::is_same_v<Record, T> && !is_plain_revertible<T>)
    {
        F previous = std::exchange(this->value_->*member, std::move(value));
        this->recorder_.record(std::invoke(Lift, std::move(previous)));
    }
    // A reference to a field of a revertible record; each of the field's records `c` is recorded here as
    // `Lift(c)`.
    template <auto Lift, class F, class Record>
        RevertibleRef<F> field(F Record::* member) & requires(std::is_same_v<Record, T> && !is_plain_revertible<T>) {
            return RevertibleRef<F>(this->value_->*member,
                                    ChangeRecorder<ChangeOf<F>>::template lifting<Lift>(this->recorder_));
        }
};

}  // namespace ombrelix::core
