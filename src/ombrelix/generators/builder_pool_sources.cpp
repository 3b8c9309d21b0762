#include "ombrelix/generators/builder_pool_sources.hpp"

namespace ombrelix::generators {
namespace {

std::optional<DalvorinPoolHistory> pool_history(const simulator::SharedStateBuilder& builder) {
    if (!builder.dalvorin_client) return std::nullopt;
    return std::optional<DalvorinPoolHistory>(std::in_place, builder.dalvorin_client, builder.runtime);
}

}  // namespace

BuilderPoolSources::BuilderPoolSources(const simulator::SharedStateBuilder& builder)
    : history_(pool_history(builder)), sources_{builder.spot_oracle, tokens_, history_ ? &*history_ : nullptr} {}

}  // namespace ombrelix::generators
