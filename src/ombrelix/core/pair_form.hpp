#pragma once
// The written form of core::Pair: a tuple record named "Pair" of two elements, token0's first (a JSON
// array of two, a MessagePack array of two), each in its element type's form.
#include <optional>
#include <type_traits>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {

record::Status pair_element_missing(record::Reader& r, std::size_t read, std::size_t level);

// Pairs of elements without an empty value (token symbols) are built from their two elements.
template <class T, class F = record::Codec<T>>
struct PairOf {
    static record::Status read(record::Reader& r, core::Pair<T>& out)
        requires std::is_default_constructible_v<T>
    {
        return read_elements(
            r, [&](std::size_t i) { return record::read_into<T, F>(r, i == 0 ? out.first : out.second); });
    }
    static Result<core::Pair<T>, record::ReadError> read(record::Reader& r, record::Tag<core::Pair<T>>)
        requires(!std::is_default_constructible_v<T>)
    {
        std::optional<T> elements[2];
        OMBRELIX_TRY(read_elements(r, [&](std::size_t i) -> record::Status {
            elements[i] = OMBRELIX_TRY(record::read_new<T, F>(r));
            return {};
        }));
        return core::Pair<T>{std::move(*elements[0]), std::move(*elements[1])};
    }
    static void write(record::Writer& w, const core::Pair<T>& v) {
        w.begin_seq(2);
        F::write(w, v.first);
        F::write(w, v.second);
        w.end_seq();
    }

private:
    // Reads the sequence of exactly two elements, each through `element(index)`.
    template <class ReadElement>
    static record::Status read_elements(record::Reader& r, ReadElement&& element) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(record::begin_seq(r, "tuple struct Pair"));
        for (std::size_t i = 0; i < 2; ++i) {
            auto more = r.next_element();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return pair_element_missing(r, i, level);
            auto st = element(i);
            if (!st) return err(r.fail(std::move(st).error(), level));
        }
        auto end = r.end_seq(2);
        if (!end) return err(r.fail(std::move(end).error(), level));
        return {};
    }
};

}  // namespace ombrelix::core

template <class T>
struct ombrelix::record::Codec<ombrelix::core::Pair<T>> : ombrelix::core::PairOf<T> {};
