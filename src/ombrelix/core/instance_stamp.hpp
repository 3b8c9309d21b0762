#pragma once
// A number that tells one object from every other object of the process: copies, and objects made later at a
// freed object's address, get numbers of their own. A cache of what was computed from an object keeps its
// stamp, never its address. A moved-to object takes the stamp of the object it was moved from, whose values it
// now has, and the moved-from object gets a new one. The stamp is no part of the object's value: stamps compare
// equal, and no stored form holds one.
#include <cstdint>

namespace ombrelix::core {

class InstanceStamp {
public:
    InstanceStamp() : value_(next()) {}
    InstanceStamp(const InstanceStamp&) : value_(next()) {}
    InstanceStamp(InstanceStamp&& other) noexcept : value_(other.value_) { other.value_ = next(); }
    InstanceStamp& operator=(const InstanceStamp&) {
        value_ = next();
        return *this;
    }
    InstanceStamp& operator=(InstanceStamp&& other) noexcept {
        if (this != &other) {
            value_ = other.value_;
            other.value_ = next();
        }
        return *this;
    }
    ~InstanceStamp() = default;

    std::uint64_t value() const { return value_; }

    friend bool operator==(const InstanceStamp&, const InstanceStamp&) { return true; }

private:
    // Never the same twice.
    static std::uint64_t next() noexcept;

    std::uint64_t value_;
};

}  // namespace ombrelix::core
