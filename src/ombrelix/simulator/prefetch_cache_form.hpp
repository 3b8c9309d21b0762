#pragma once
// Stored form of a prefetch cache: the record "Cache" with "ignore_past", "chunk_size", "max_cache",
// "cached_up_to" and "gen" (the loader's own record), in this order; all five are required, other keys are
// skipped, and a read cache has no fetch running. A read loader is a new shared one.
#include <memory>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/prefetch_cache.hpp"

namespace ombrelix::simulator {

// A shared value through its pointee's form (an absent one writes null).
template <class T>
struct SharedForm {
    static record::Status read(record::Reader& r, std::shared_ptr<T>& out) {
        out = std::make_shared<T>(OMBRELIX_TRY(record::read_new<T>(r)));
        return {};
    }
    static void write(record::Writer& w, const std::shared_ptr<T>& v) {
        if (v)
            record::Codec<T>::write(w, *v);
        else
            w.null();
    }
};

template <class Loader>
const record::RecordDesc& describe(record::Tag<Cache<Loader>>) {
    static const auto desc = record::RecordBuilder<Cache<Loader>>("Cache")
                                 .field("ignore_past", &Cache<Loader>::ignore_past)
                                 .field("chunk_size", &Cache<Loader>::chunk_size)
                                 .field("max_cache", &Cache<Loader>::max_cache)
                                 .field("cached_up_to", &Cache<Loader>::cached_up_to)
                                 .field("gen", &Cache<Loader>::gen, record::with<SharedForm<Loader>>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
