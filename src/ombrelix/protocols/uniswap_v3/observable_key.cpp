#include "ombrelix/protocols/uniswap_v3/observable_key.hpp"

#include <cstdint>
#include <string_view>

namespace ombrelix::protocols {

namespace {

// A word into the running hash: multiply-rotate, with one full mix at the end (the keys are hashed for one
// observation's cache only, so the hash needs to be quick rather than stable).
std::uint64_t step(std::uint64_t h, std::uint64_t word) noexcept {
    h = (h ^ word) * 0x9e3779b97f4a7c15ULL;
    return (h << 31) | (h >> 33);
}

std::uint64_t text_into(std::uint64_t h, std::string_view text) noexcept {
    h = step(h, text.size());
    std::uint64_t word = 0;
    std::size_t filled = 0;
    for (unsigned char c : text) {
        word = (word << 8) | c;
        if (++filled == 8) {
            h = step(h, word);
            word = 0;
            filled = 0;
        }
    }
    return filled == 0 ? h : step(h, word);
}

template <class Field>
std::uint64_t field_into(std::uint64_t h, const Field& field) noexcept {
    h = step(h, field.index());
    h = step(h, field.params.token ? field.params.token->position + 1 : 0);
    if (field.params.text) return text_into(step(h, 1), field.params.text->view());
    return step(h, 0);
}

}  // namespace

std::size_t ObservableKey::hash() const noexcept {
    std::uint64_t h = step(0, field.index());
    if (const auto* pool = std::get_if<fields::FieldUniswapV3>(&field)) {
        h = field_into(h, *pool);
    } else {
        const auto& actor = std::get<ActorObservable>(field);
        h = text_into(field_into(h, actor.field), actor.actor.text());
    }
    h ^= h >> 33;  // the finaliser of MurmurHash3
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

}  // namespace ombrelix::protocols
