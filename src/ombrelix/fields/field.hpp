#pragma once
// Field objects: the metric a SimulationField names (which quantity, with which options), one value of an
// open family of field kinds. The registry and the stored forms see them only through `Field`; code that
// computes a value recognises its own kind with `as<T>()`.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "ombrelix/fields/field_hasher.hpp"

namespace ombrelix::record {
class Writer;
}

namespace ombrelix::fields {

class Field {
public:
    virtual ~Field() = default;

    // The kind's name in stored forms ("FieldUniswapV3", "GlobalField", ...).
    virtual std::string_view type_tag() const noexcept = 0;
    virtual std::string debug_text() const = 0;
    virtual std::unique_ptr<Field> clone() const = 0;
    // True only for an object of the same kind holding an equal value.
    virtual bool equals(const Field& other) const noexcept = 0;
    virtual void hash_into(FieldHasher& hasher) const noexcept = 0;
    // The kind's own stored form (the type tag around it is the registry's, field_types.hpp).
    virtual void write_record(record::Writer& w) const = 0;

    // The value of kind T held by this object, or nullptr for an object of another kind.
    template <class T>
    const T* as() const noexcept;
};

// The field object of one kind: a plain value type T that provides `kTypeTag`, `operator==`,
// `hash_into(FieldHasher&)` and `debug_text()`, with the hooks `record_write(record::Writer&, const T&)` and
// `record_read(record::Reader&, T&)` of its stored form beside it.
template <class T>
class FieldObject final : public Field {
public:
    explicit FieldObject(T value) : value_(std::move(value)) {}

    const T& value() const noexcept { return value_; }

    std::string_view type_tag() const noexcept override { return T::kTypeTag; }
    std::string debug_text() const override { return value_.debug_text(); }
    std::unique_ptr<Field> clone() const override { return std::make_unique<FieldObject>(value_); }
    bool equals(const Field& other) const noexcept override {
        const auto* same = dynamic_cast<const FieldObject*>(&other);
        return same != nullptr && value_ == same->value_;
    }
    void hash_into(FieldHasher& hasher) const noexcept override { value_.hash_into(hasher); }
    void write_record(record::Writer& w) const override { record_write(w, value_); }

private:
    T value_;
};

template <class T>
const T* Field::as() const noexcept {
    // FieldObject<T> is final: comparing the dynamic type is enough, and cheaper than a dynamic_cast (fields
    // are recognised on every observed value).
    if (typeid(*this) != typeid(FieldObject<T>)) return nullptr;
    return &static_cast<const FieldObject<T>&>(*this).value();
}

// A shared, immutable handle to one field object; copies share the object (the count is atomic).
class DynField {
public:
    explicit DynField(std::shared_ptr<const Field> object) : object_(std::move(object)) {}

    template <class T>
    static DynField make(T value) {
        return DynField(std::make_shared<const FieldObject<T>>(std::move(value)));
    }

    const Field& object() const noexcept { return *object_; }
    template <class T>
    const T* as() const noexcept {
        return object_->as<T>();
    }
    std::string_view type_tag() const noexcept { return object_->type_tag(); }
    const std::shared_ptr<const Field>& shared() const noexcept { return object_; }

    // DynField(<the object's debug form>).
    std::string debug_text() const { return "DynField(" + object_->debug_text() + ")"; }
    void hash_into(FieldHasher& hasher) const noexcept { object_->hash_into(hasher); }

    friend bool operator==(const DynField& a, const DynField& b) noexcept {
        return a.object_ == b.object_ || a.object_->equals(*b.object_);
    }

private:
    std::shared_ptr<const Field> object_;
};

}  // namespace ombrelix::fields
