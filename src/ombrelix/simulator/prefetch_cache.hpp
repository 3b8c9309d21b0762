#pragma once
// The prefetch cache of a historical source: its settings, how far its data reaches, and the loader that
// fetches the next chunk of blocks (shared). Only the record is here; advancing it block by block comes
// with the historical market's loading.
#include <cstdint>
#include <memory>
#include <string>

#include "ombrelix/core/block_number.hpp"

namespace ombrelix::simulator {

template <class Loader>
struct Cache {
    bool ignore_past = false;
    std::uint64_t chunk_size = 0;
    std::uint64_t max_cache = 0;
    core::BlockNumber cached_up_to;
    std::shared_ptr<Loader> gen;

    std::string debug_text() const {
        return "Cache { ignore_past: " + std::string(ignore_past ? "true" : "false") +
               ", chunk_size: " + std::to_string(chunk_size) + ", max_cache: " + std::to_string(max_cache) +
               ", cached_up_to: " + cached_up_to.debug_text() + ", current_task: None, gen: " +
               (gen ? gen->debug_text() : std::string("None")) + " }";
    }
    // Equal settings and equal loaders.
    friend bool operator==(const Cache& a, const Cache& b) {
        return a.ignore_past == b.ignore_past && a.chunk_size == b.chunk_size && a.max_cache == b.max_cache &&
               a.cached_up_to == b.cached_up_to && (a.gen == b.gen || (a.gen && b.gen && *a.gen == *b.gen));
    }
};

}  // namespace ombrelix::simulator
