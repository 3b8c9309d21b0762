#pragma once
// The text under which a member type of an open family (payloads, protocol states, protocols, generators)
// is written and registered: T::kTypeTag, or a specialization for a type that cannot carry the constant.
#include <string_view>

namespace ombrelix::simulator {

template <class T>
inline constexpr std::string_view type_tag_of = T::kTypeTag;

}  // namespace ombrelix::simulator
