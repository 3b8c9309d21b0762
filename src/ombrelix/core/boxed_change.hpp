#pragma once
// A change record of some concrete change type in a box of its own, with the identity of that type. It lets
// one log hold the records of states whose types the log's owner does not know. The box is a heap
// allocation, or a place in a change log's arena (box_in): such a box lives only as long as that log's
// records, which is where boxes are kept.
//
// A change type that is boxed names itself for diagnostics, either with a member
// `static constexpr std::string_view type_name` or by specializing `change_type_name`.
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/change_arena.hpp"

namespace ombrelix::core {

template <class C>
inline constexpr std::string_view change_type_name = C::type_name;

class BoxedChange {
public:
    // No record (what is left after unboxing).
    BoxedChange() noexcept = default;

    template <class C>
    static BoxedChange box(C change) {
        BoxedChange boxed;
        boxed.holder_.reset(new HolderOf<C>(std::move(change), false));
        return boxed;
    }
    // The same box, placed in `arena` instead of the heap.
    template <class C>
    static BoxedChange box_in(ChangeArena& arena, C change) {
        void* place = arena.allocate(sizeof(HolderOf<C>), alignof(HolderOf<C>));
        BoxedChange boxed;
        boxed.holder_.reset(new (place) HolderOf<C>(std::move(change), true));
        return boxed;
    }

    explicit operator bool() const noexcept { return holder_ != nullptr; }

    // Whether the record is of change type C.
    template <class C>
    bool holds() const noexcept {
        return holder_ != nullptr && holder_->type == &type_of<C>;
    }
    // The name of the held record's change type.
    std::string_view type_name() const noexcept { return holder_ ? holder_->type->name : std::string_view(); }

    // Moves the record out and frees the box; the record must be of change type C.
    template <class C>
    C unbox() && {
        OMBRELIX_CHECK(holds<C>(), "unboxing a change record of another type");
        C change = std::move(static_cast<HolderOf<C>&>(*holder_).change);
        holder_.reset();
        return change;
    }

private:
    struct Type {
        std::string_view name;
    };
    // One object per change type: its address is the type's identity within the process.
    template <class C>
    static constexpr Type type_of{change_type_name<C>};

    struct Holder {
        Holder(const Type* t, bool arena) : type(t), in_arena(arena) {}
        virtual ~Holder() = default;
        const Type* type;
        bool in_arena;  // destroyed in place: the arena owns the memory
    };
    template <class C>
    struct HolderOf final : Holder {
        HolderOf(C c, bool arena) : Holder(&type_of<C>, arena), change(std::move(c)) {}
        C change;
    };
    struct Release {
        void operator()(Holder* holder) const noexcept {
            if (holder->in_arena) {
                holder->~Holder();
            } else {
                delete holder;
            }
        }
    };

    std::unique_ptr<Holder, Release> holder_;
};

}  // namespace ombrelix::core
