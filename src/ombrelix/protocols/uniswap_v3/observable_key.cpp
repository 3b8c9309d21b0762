#include "ombrelix/protocols/uniswap_v3/observable_key.hpp"

#include "ombrelix/fields/field_hasher.hpp"

namespace ombrelix::protocols {

std::size_t ObservableKey::hash() const noexcept {
    fields::FieldHasher hasher;
    hasher.write_u64(field.index());
    if (const auto* pool = std::get_if<fields::FieldUniswapV3>(&field)) {
        pool->hash_into(hasher);
    } else {
        const auto& actor = std::get<ActorObservable>(field);
        actor.field.hash_into(hasher);
        hasher.write_text(actor.actor.text());
    }
    return hasher.finish();
}

}  // namespace ombrelix::protocols
