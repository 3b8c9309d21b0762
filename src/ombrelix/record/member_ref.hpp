#pragma once
// A data member of a record, named by its member pointer and reached in any object of the record's type
// without knowing either type: record descriptions keep their fields this way.
#include <array>
#include <cstring>
#include <memory>

namespace ombrelix::record {

class MemberRef {
public:
    MemberRef() = default;

    template <class T, class M>
    static MemberRef of(M T::* member) {
        static_assert(sizeof(member) == sizeof(Bytes), "a data member pointer of unusual size");
        MemberRef ref;
        std::memcpy(ref.bytes_.data(), &member, sizeof(member));
        ref.locate_ = &locate<T, M>;
        return ref;
    }

    // The member inside `obj`, an object of the record's type.
    void* in(void* obj) const { return locate_(obj, bytes_); }
    const void* in(const void* obj) const { return locate_(const_cast<void*>(obj), bytes_); }

private:
    struct Probe {
        int member;
    };
    using Bytes = std::array<unsigned char, sizeof(&Probe::member)>;

    template <class T, class M>
    static void* locate(void* obj, const Bytes& bytes) {
        M T::* member;
        std::memcpy(&member, bytes.data(), sizeof(member));
        return std::addressof(static_cast<T*>(obj)->*member);
    }

    Bytes bytes_{};
    void* (*locate_)(void*, const Bytes&) = nullptr;
};

}  // namespace ombrelix::record
