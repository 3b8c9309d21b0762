#pragma once
// The written form of the pool's integer map keys (tick, word position, observation index): integers,
// which JSON holds as their decimal text.
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "ombrelix/record/codec.hpp"

namespace ombrelix::uniswap_v3 {

// An integer map key within [min, max]; `type` names it in errors ("i32").
record::Status read_integer_key(record::Reader& r, __int128 min, __int128 max, std::string_view type, __int128& out);

template <std::integral T>
struct IntegerKey {
    static record::Status read(record::Reader& r, T& out) {
        __int128 v = 0;
        OMBRELIX_TRY(read_integer_key(r, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), type_name(), v));
        out = static_cast<T>(v);
        return {};
    }
    static void write(record::Writer& w, const T& v) {
        if constexpr (std::is_signed_v<T>) {
            w.i64(v);
        } else {
            w.u64(v);
        }
    }

private:
    static std::string type_name() {
        std::string name(1, std::is_signed_v<T> ? 'i' : 'u');
        name += std::to_string(sizeof(T) * 8);
        return name;
    }
};

}  // namespace ombrelix::uniswap_v3
