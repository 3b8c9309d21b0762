#pragma once
// A revertible sequence: a std::vector whose changes are VecChange records.
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/revertible.hpp"
#include "ombrelix/core/revertible_ref.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {

template <class T>
struct VecChange {
    // The element at `index` was changed in place; `change` is its own record (its previous value when plain).
    struct Update {
        std::size_t index;
        ChangeOf<T> change;
        friend bool operator==(const Update&, const Update&) = default;
    };
    // `element` was taken out at `index`; later elements moved down.
    struct Removed {
        std::size_t index;
        T element;
        friend bool operator==(const Removed&, const Removed&) = default;
    };
    // An element was inserted or appended at `index`.
    struct Inserted {
        std::size_t index;
        friend bool operator==(const Inserted&, const Inserted&) = default;
    };

    VecChange(Update update) : kind(std::move(update)) {}
    VecChange(Removed removed) : kind(std::move(removed)) {}
    VecChange(Inserted inserted) : kind(inserted) {}

    std::variant<Update, Removed, Inserted> kind;

    friend bool operator==(const VecChange&, const VecChange&) = default;
};

template <class T>
class RevertibleVec : public std::vector<T> {
public:
    using Base = std::vector<T>;
    using Base::Base;
    using Change = VecChange<T>;

    void revert(Change&& change) {
        Base& elements = *this;
        if (auto* update = std::get_if<typename Change::Update>(&change.kind)) {
            OMBRELIX_CHECK(update->index < elements.size(), "failed to revert a vector update: index out of range");
            revert_change(elements[update->index], std::move(update->change));
        } else if (auto* removed = std::get_if<typename Change::Removed>(&change.kind)) {
            OMBRELIX_CHECK(removed->index <= elements.size(), "failed to revert a vector removal: index out of range");
            elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(removed->index),
                            std::move(removed->element));
        } else {
            const std::size_t index = std::get<typename Change::Inserted>(change.kind).index;
            OMBRELIX_CHECK(index < elements.size(), "failed to revert a vector insertion: index out of range");
            elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
};

template <class T>
class RevertibleRef<RevertibleVec<T>> : public RevertibleRefBase<RevertibleVec<T>> {
public:
    using Change = VecChange<T>;
    using RevertibleRefBase<RevertibleVec<T>>::RevertibleRefBase;
    using RevertibleRefBase<RevertibleVec<T>>::get;

    std::size_t size() const noexcept { return this->value_->size(); }
    const T* get(std::size_t index) const { return index < size() ? &(*this->value_)[index] : nullptr; }

    // A reference to the element at `index`, or none; its records `c` are recorded as Update {index, c}.
    std::optional<RevertibleRef<T>> get_mut(std::size_t index) & {
        if (index >= size()) return std::nullopt;
        return RevertibleRef<T>(
            (*this->value_)[index],
            ChangeRecorder<ChangeOf<T>>::template lifting_index<&lift_update>(this->recorder_, index));
    }

    // Appends `element`; records Inserted {its index}.
    void push(T element) {
        this->value_->push_back(std::move(element));
        this->recorder_.record(typename Change::Inserted{size() - 1});
    }
    // Inserts `element` at `index` (at most the length), moving later elements up; records Inserted {index}.
    void insert(std::size_t index, T element) {
        OMBRELIX_CHECK(index <= size(), "vector insertion index out of range");
        this->value_->insert(this->value_->begin() + static_cast<std::ptrdiff_t>(index), std::move(element));
        this->recorder_.record(typename Change::Inserted{index});
    }
    // Takes out the element at `index` (below the length), moving later elements down; records Removed with
    // the element.
    void remove(std::size_t index) {
        OMBRELIX_CHECK(index < size(), "vector removal index out of range");
        auto position = this->value_->begin() + static_cast<std::ptrdiff_t>(index);
        T element = std::move(*position);
        this->value_->erase(position);
        this->recorder_.record(typename Change::Removed{index, std::move(element)});
    }

private:
    static Change lift_update(std::size_t index, ChangeOf<T>&& change) {
        return typename Change::Update{index, std::move(change)};
    }
};

// Stored form: that of the plain sequence.
template <class T>
record::Status record_read(record::Reader& r, RevertibleVec<T>& out) {
    return record::Codec<std::vector<T>>::read(r, out);
}
template <class T>
void record_write(record::Writer& w, const RevertibleVec<T>& vec) {
    record::Codec<std::vector<T>>::write(w, vec);
}

}  // namespace ombrelix::core
