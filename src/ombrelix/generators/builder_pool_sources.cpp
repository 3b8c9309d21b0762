#include "ombrelix/generators/builder_pool_sources.hpp"

namespace ombrelix::generators {
namespace {

// The client the builder holds as the engine's view (through the data library's loader), as its own type:
// the same process-wide cell, so no cast finds it.
std::optional<DalvorinPoolHistory> pool_history(const simulator::SharedStateBuilder& builder) {
    auto client = data::dalvorin_client();
    if (!client.ok()) return std::nullopt;
    return std::optional<DalvorinPoolHistory>(std::in_place, std::move(client).value(), builder.runtime);
}

}  // namespace

BuilderPoolSources::BuilderPoolSources(const simulator::SharedStateBuilder& builder)
    : history_(pool_history(builder)), sources_{builder.spot_oracle, tokens_, history_ ? &*history_ : nullptr} {}

}  // namespace ombrelix::generators
