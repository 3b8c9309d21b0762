#pragma once
// The text under which a member type of an open family (payloads, protocol states, protocols, generators)
// is written and registered: T::kTypeTag, or a specialization for a type that cannot carry the constant. A
// specialization must be declared before any use of type_tag_of<T> can instantiate it, in every file: put it in
// the header that declares the family's template (as EmptyState's in protocol_state.hpp), never beside a user.
#include <string_view>

namespace ombrelix::simulator {

template <class T>
inline constexpr std::string_view type_tag_of = T::kTypeTag;

}  // namespace ombrelix::simulator
