#include <cstddef>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/core/ordered_map.hpp"
#include "ombrelix/core/ordered_set.hpp"

namespace {

// A key whose hashes collide in fours, so that lookups probe past other keys.
struct Key {
    int value;
    friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace

template <>
struct std::hash<Key> {
    std::size_t operator()(const Key& key) const noexcept { return static_cast<std::size_t>(key.value / 4); }
};

namespace ombrelix::core {
namespace {

// Every size around the point where the index starts, filled with and without room reserved beforehand
// (reserved for fewer, as many and more keys than added): each key is found at its place, no other is.
TEST(OrderedMap, FindsEveryKeyInOrderWhateverItsSizeAndReserve) {
    for (int size = 0; size <= 40; ++size) {
        for (int reserved : {-1, 0, size / 2, size, 3 * size + 9}) {
            OrderedMap<Key, int> map;
            if (reserved >= 0) map.reserve(static_cast<std::size_t>(reserved));
            for (int i = 0; i < size; ++i) EXPECT_TRUE(map.try_emplace(Key{i}, 10 * i).second);
            ASSERT_EQ(map.size(), static_cast<std::size_t>(size));
            for (int i = 0; i < size; ++i) {
                const auto found = map.find(Key{i});
                ASSERT_NE(found, map.end()) << size << " " << reserved << " " << i;
                EXPECT_EQ(found - map.begin(), i);
                EXPECT_EQ(found->second, 10 * i);
                EXPECT_FALSE(map.try_emplace(Key{i}, 0).second);
            }
            EXPECT_EQ(map.find(Key{size}), map.end());
            EXPECT_EQ(map.find(Key{-1}), map.end());
        }
    }
}

TEST(OrderedMap, TruncateKeepsTheFirstEntriesFindable) {
    OrderedMap<Key, int> map;
    map.reserve(30);
    for (int i = 0; i < 30; ++i) map.insert_or_assign(Key{i}, i);
    for (std::size_t kept : {20u, 9u, 3u, 0u}) {
        map.truncate(kept);
        ASSERT_EQ(map.size(), kept);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(map.contains(Key{i}), static_cast<std::size_t>(i) < kept) << i;
        map.insert_or_assign(Key{100}, 1);
        EXPECT_EQ(map.find(Key{100}) - map.begin(), static_cast<std::ptrdiff_t>(kept));
        map.truncate(kept);
    }
}

TEST(OrderedSet, KeepsTheFirstPlaceAndComparesAsASet) {
    OrderedSet<Key> set;
    set.reserve(12);
    for (int i : {5, 1, 5, 9, 1, 12}) set.insert(Key{i});
    std::vector<int> order;
    for (const Key& key : set) order.push_back(key.value);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 9, 12}));
    EXPECT_TRUE((set == OrderedSet<Key>{Key{12}, Key{9}, Key{1}, Key{5}}));
    EXPECT_FALSE((set == OrderedSet<Key>{Key{12}, Key{9}, Key{1}}));
}

}  // namespace
}  // namespace ombrelix::core
