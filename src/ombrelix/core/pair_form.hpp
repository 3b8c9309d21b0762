#pragma once
// The written form of core::Pair: a tuple record named "Pair" of two elements, token0's first (a JSON
// array of two, a MessagePack array of two), each in its element type's form.
#include "ombrelix/core/pair.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {

record::Status pair_element_missing(record::Reader& r, std::size_t read, std::size_t level);

template <class T, class F = record::Codec<T>>
struct PairOf {
    static record::Status read(record::Reader& r, core::Pair<T>& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_seq(r, "tuple struct Pair"));
        T* elements[2] = {&out.first, &out.second};
        for (std::size_t i = 0; i < 2; ++i) {
            auto more = r.next_element();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return pair_element_missing(r, i, level);
            auto st = F::read(r, *elements[i]);
            if (!st) return err(r.fail(std::move(st).error(), level));
        }
        auto end = r.end_seq(2);
        if (!end) return err(r.fail(std::move(end).error(), level));
        return {};
    }
    static void write(record::Writer& w, const core::Pair<T>& v) {
        w.begin_seq(2);
        F::write(w, v.first);
        F::write(w, v.second);
        w.end_seq();
    }
};

}  // namespace ombrelix::core

template <class T>
struct ombrelix::record::Codec<ombrelix::core::Pair<T>> : ombrelix::core::PairOf<T> {};
