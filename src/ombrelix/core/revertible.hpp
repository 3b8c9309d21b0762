#pragma once
// What it means for a value to be undoable. Every value in revertible state has a change type, the record
// that undoes one mutation of it, and a `revert` that applies such a record. Records of one value are
// always undone newest first, so an entry or index that a record names exists when it is undone.
//
// - A plain value (a number, an address, a record without revertible parts) has itself as change type: its
//   record is the previous value, and undoing writes it back.
// - A type with a nested `Change` type and a member `void revert(Change&&)` (a revertible record, or one
//   of the revertible containers) records and undoes its own changes.
#include <type_traits>
#include <utility>

namespace ombrelix::core {

template <class T>
struct Revertible {
    using Change = T;
    static void revert(T& value, Change&& previous) { value = std::move(previous); }
};

template <class T>
    requires requires { typename T::Change; }
struct Revertible<T> {
    using Change = typename T::Change;
    static void revert(T& value, Change&& change) { value.revert(std::move(change)); }
};

template <class T>
using ChangeOf = typename Revertible<T>::Change;

// Whether T records its previous whole value (rather than a change type of its own).
template <class T>
inline constexpr bool is_plain_revertible = std::is_same_v<ChangeOf<T>, T>;

// Undoes one record of `value`.
template <class T>
void revert_change(T& value, ChangeOf<T>&& change) {
    Revertible<T>::revert(value, std::move(change));
}

}  // namespace ombrelix::core
