/*
 * Tests the revertible containers. A RevertibleRef wraps a map, a vector or a record together with
 * a ChangeLog's recorder. Each change made through the ref adds records that hold what is needed
 * to restore the earlier state. undo_all replays those records newest first on the same container
 * and leaves the log empty. The tests check the exact records written, that reads and no-op calls
 * record nothing, that nested maps and record fields send their changes through the parent's log,
 * and that inconsistent records or bad indexes raise InternalFault.
 */
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/change_log.hpp"
#include "revertible_fixture.hpp"

namespace ombrelix::core {
namespace {

using testing::Position;
using testing::Positions;
using testing::State;
using PositionsChange = MapChange<int, Position>;

// Key 7 is absent at first, so entry_or_default records Set{7, nullopt}, meaning undo must erase
// the key. Each field write then records that field's earlier value, which gives three records;
// the third belongs to the label write and is not inspected here.
TEST(RevertibleMap, KeyInsertedThenUpdatedTwiceIsGoneAfterUndo) {
    Positions map;
    ChangeLog<PositionsChange> log;
    RevertibleRef<Positions> ref(map, log.recorder());
    {
        auto entry = ref.entry_or_default(7);
        entry.set_field<&Position::liquidity_was>(&Position::liquidity, 10);
        entry.set_field<&Position::label_was>(&Position::label, "x");
    }
    EXPECT_EQ(map.at(7), (Position{10, "x"}));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.records()[0], PositionsChange(PositionsChange::Set{7, std::nullopt}));
    EXPECT_EQ(log.records()[1], PositionsChange(PositionsChange::Update{7, Position::LiquidityWas{0}}));
    // Undo runs newest first: the label and the liquidity are restored, then the Set with no
    // earlier value erases key 7, so no default Position is left behind.
    log.undo_all(map);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(log.empty());
}

TEST(RevertibleMap, InsertAndRemoveOfExistingKeysComeBack) {
    Positions map{{1, Position{5, "a"}}, {2, Position{6, "b"}}};
    const Positions before = map;
    ChangeLog<PositionsChange> log;
    RevertibleRef<Positions> ref(map, log.recorder());
    // insert returns true here because key 1 already held a value, which is replaced. For the new
    // key 4 below it returns false.
    EXPECT_TRUE(ref.insert(1, Position{50, "A"}));
    EXPECT_TRUE(ref.remove(2));
    EXPECT_FALSE(ref.remove(3));  // absent: nothing changes, nothing is recorded
    EXPECT_FALSE(ref.insert(4, Position{}));
    EXPECT_EQ(*ref.get(1), (Position{50, "A"}));
    EXPECT_EQ(ref.get(2), nullptr);
    // There are three records: the overwrite of key 1, the removal of key 2 and the new key 4. The
    // refused remove of key 3 adds none.
    EXPECT_EQ(log.size(), 3u);
    log.undo_all(map);
    EXPECT_EQ(map, before);
}

TEST(RevertibleMap, ValuesChangedInPlaceComeBack) {
    Positions map{{1, Position{5, "a"}}};
    const Positions before = map;
    ChangeLog<PositionsChange> log;
    RevertibleRef<Positions> ref(map, log.recorder());
    // modify hands out a mutable reference and records the whole earlier value, Set{1, {5, "a"}},
    // before any write. Undo therefore restores the value whatever is changed through the
    // reference.
    ref.modify(1).liquidity = 50;
    ref.modify(2).label = "new";  // absent: starts from the default value
    EXPECT_EQ(map.at(1), (Position{50, "a"}));
    EXPECT_EQ(map.at(2), (Position{0, "new"}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.records()[0], PositionsChange(PositionsChange::Set{1, Position{5, "a"}}));
    // The absent key records Set with no value, so undo erases key 2 instead of restoring a
    // default.
    EXPECT_EQ(log.records()[1], PositionsChange(PositionsChange::Set{2, std::nullopt}));
    log.undo_all(map);
    EXPECT_EQ(map, before);
}

TEST(RevertibleVec, RemoveThenAppendIsUndoneNewestFirst) {
    RevertibleVec<std::string> vec{"a", "b", "c"};
    using Change = VecChange<std::string>;
    ChangeLog<Change> log;
    RevertibleRef<RevertibleVec<std::string>> ref(vec, log.recorder());
    // The removal records the element together with its index. The push below records only the
    // slot it landed in, which is 2 because the vector has shrunk to two elements.
    ref.remove(0);
    ref.push("d");
    EXPECT_EQ(vec, (RevertibleVec<std::string>{"b", "c", "d"}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.records()[0], Change(Change::Removed{0, "a"}));
    EXPECT_EQ(log.records()[1], Change(Change::Inserted{2}));
    // Newest first matters here: index 2 ("d") is erased, then "a" is reinserted at 0. Undoing the
    // Removed record first would erase index 2 after "c" had moved there.
    log.undo_all(vec);
    EXPECT_EQ(vec, (RevertibleVec<std::string>{"a", "b", "c"}));
}

TEST(RevertibleVec, ElementUpdatesAndInsertions) {
    RevertibleVec<std::int64_t> vec{1, 2};
    ChangeLog<VecChange<std::int64_t>> log;
    RevertibleRef<RevertibleVec<std::int64_t>> ref(vec, log.recorder());
    ref.get_mut(1)->set(20);
    ref.get_mut(0)->modify([](std::int64_t& v) { v += 10; });
    ref.insert(1, 7);
    // get_mut returns an empty optional when the index is out of range; index 3 is past the end of
    // the three-element vector {11, 7, 20}.
    EXPECT_FALSE(ref.get_mut(3).has_value());
    EXPECT_EQ(vec, (RevertibleVec<std::int64_t>{11, 7, 20}));
    // Index 4 for insert and index 3 for remove both lie past the end of three elements and raise
    // InternalFault. The undo below still restores {1, 2}, so neither refused call left anything
    // that had to be reversed.
    EXPECT_THROW(ref.insert(4, 0), InternalFault);
    EXPECT_THROW(ref.remove(3), InternalFault);
    log.undo_all(vec);
    EXPECT_EQ(vec, (RevertibleVec<std::int64_t>{1, 2}));
}

TEST(RevertibleMap, NestedEntryForANewOwnerMakesTwoRecords) {
    testing::NestedPositions map;
    using Change = ChangeOf<testing::NestedPositions>;
    using Inner = MapChange<int, Position>;
    ChangeLog<Change> log;
    RevertibleRef<testing::NestedPositions> ref(map, log.recorder());
    // A new owner 1 records Set{1, nullopt} in the outer log. Changes to its inner map are wrapped
    // as Update{1, inner change}, so the inner map's records travel inside the outer ones.
    ref.entry_nested(1, 10).set_field<&Position::liquidity_was>(&Position::liquidity, 5);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.records()[0], Change(Change::Set{1, std::nullopt}));
    EXPECT_EQ(log.records()[1], Change(Change::Update{1, Inner(Inner::Set{10, std::nullopt})}));
    EXPECT_EQ(log.records()[2], Change(Change::Update{1, Inner(Inner::Update{10, Position::LiquidityWas{0}})}));

    // An existing owner and position: no record.
    const std::size_t records = log.size();
    (void)ref.entry_nested(1, 10);
    EXPECT_EQ(log.size(), records);

    // The inner records are undone first, then the outer Set with no earlier value erases owner 1
    // itself.
    log.undo_all(map);
    EXPECT_TRUE(map.empty());  // the owner is gone, not left with an empty inner map
}

TEST(RevertibleRecord, FieldsThroughTheRecordsOwnRecorder) {
    State state;
    state.positions[3] = Position{1, "p"};
    const State before = state;
    ChangeLog<State::Change> log;
    RevertibleRef<State> ref(state, log.recorder());

    // field takes the member pointer of the wrapper in State::Change for this member, so changes
    // to positions land in the record's own log as positions_changed entries.
    auto positions = ref.field<&State::positions_changed>(&State::positions);
    positions.get_mut(3)->set_field<&Position::label_was>(&Position::label, "q");
    ref.set_field<&State::total_was>(&State::total, 42);
    auto numbers = ref.field<&State::numbers_changed>(&State::numbers);
    numbers.push(9);
    ref.set_field<&State::positions_was>(&State::positions, Positions{});
    EXPECT_TRUE(state.positions.empty());
    EXPECT_EQ(state.total, 42);
    // The four records are the label update inside positions, total, the push to numbers, and the
    // replacement of the whole positions map.
    EXPECT_EQ(log.size(), 4u);
    // Newest first, positions_was brings back the map that holds key 3, and only after that is the
    // label update on key 3 undone. In the reverse order that key would be missing.
    log.undo_all(state);
    EXPECT_EQ(state, before);
}

TEST(ChangeLog, NothingChangedMeansNothingRecorded) {
    State state;
    state.positions[1] = Position{1, "a"};
    const State before = state;
    ChangeLog<State::Change> log;
    RevertibleRef<State> ref(state, log.recorder());
    auto positions = ref.field<&State::positions_changed>(&State::positions);
    (void)positions.get(1);
    (void)positions.get_mut(1);
    (void)positions.get_mut(2);
    // get, get_mut on a present key, and get_mut on an absent key all leave the log empty; only
    // writes record.
    EXPECT_TRUE(log.empty());
    log.undo_all(state);
    EXPECT_EQ(state, before);
}

TEST(ChangeLog, DroppingTheLogKeepsTheChanges) {
    State state;
    {
        ChangeLog<State::Change> log;
        RevertibleRef<State> ref(state, log.recorder());
        auto list = ref.field<&State::list_changed>(&State::list);
        list.push(Position{1, "kept"});
    }
    // Destroying the ChangeLog does not roll anything back; the pushed element stays in the list.
    EXPECT_EQ(state.list.at(0).label, "kept");
}

// Records are added by hand that do not match the container: an Update for a key that is absent
// and an Inserted at index 0 of an empty vector. undo_all reports each one as InternalFault.
TEST(ChangeLog, UndoOfAnInconsistentRecordIsAnInternalFault) {
    Positions map;
    ChangeLog<PositionsChange> log;
    log.record(PositionsChange::Update{1, Position::LiquidityWas{0}});
    EXPECT_THROW(log.undo_all(map), InternalFault);

    RevertibleVec<int> vec;
    ChangeLog<VecChange<int>> vec_log;
    vec_log.record(VecChange<int>::Inserted{0});
    EXPECT_THROW(vec_log.undo_all(vec), InternalFault);
}

}  // namespace
}  // namespace ombrelix::core
