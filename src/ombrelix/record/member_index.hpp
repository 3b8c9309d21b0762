#pragma once
// Sets the members of a map being read into a record::Value as a JSON object holds them: a text key given
// again keeps its first place and takes the new value. Each member costs constant time, so an object of
// any size reads in linear time: the keys are indexed once the map holds more than a few.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "ombrelix/record/value.hpp"

namespace ombrelix::record {

class MemberIndex {
public:
    // `object` is the map this index was used with from its start (or a map it has not seen yet).
    void set(Value& object, std::string key, Value value);

private:
    std::unordered_map<std::string, std::size_t> positions_;
};

}  // namespace ombrelix::record
