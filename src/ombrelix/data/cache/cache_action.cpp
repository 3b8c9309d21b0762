/*
 * One table pairs each CacheAction with its name: it is indexed to give an action's text and
 * searched in order to parse a name.
 */
#include "ombrelix/data/cache/cache_action.hpp"

#include <array>
#include <utility>

namespace ombrelix::data {
namespace {

constexpr std::array<std::pair<CacheAction, std::string_view>, 5> kNames{{
    {CacheAction::Cache, "Cache"},
    {CacheAction::Write, "Write"},
    {CacheAction::Read, "Read"},
    {CacheAction::TryRead, "TryRead"},
    {CacheAction::Verify, "Verify"},
}};

}  // namespace

// Indexes the table by the enum's value, so the table's order must match the enum's declaration
// order.
std::string_view cache_action_text(CacheAction action) { return kNames[static_cast<std::size_t>(action)].second; }

std::optional<CacheAction> parse_cache_action(std::string_view text) {
    for (const auto& [action, name] : kNames)
        if (name == text) return action;
    return std::nullopt;
}

}  // namespace ombrelix::data
