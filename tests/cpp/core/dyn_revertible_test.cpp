/*
 * Checks that protocol states stored behind the DynRevertible interface in a RevertibleMap can be
 * changed through a recording RevertibleRef and restored by undoing a ChangeLog. CounterState and
 * EmptyProtocolState each pass a type-erased BoxedChange to revert_boxed, which unboxes it as
 * their Change type. A box holding a change of another type raises an InternalFault that names the
 * expected type. Each CounterChange carries a Counted member, so the tests can see whether
 * committing, undoing or dropping a log destroys every record. The last test checks that a log
 * reuses its record vector and its arena from one checkpoint to the next.
 */
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/change_log.hpp"
#include "ombrelix/core/dyn_revertible.hpp"
#include "ombrelix/core/empty_state.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/revertible_map.hpp"

namespace ombrelix::core {
namespace {

// Counts live change records, to see that committed logs free their boxes.
struct Counted {
    // Shared by every Counted. Each constructor, copy and move included, adds one and the
    // destructor removes one, so it equals the number of Counted objects alive; assignment creates
    // nothing and leaves it unchanged. The tests expect 0 after each log is done, so every test
    // must leave no record alive.
    static inline int live = 0;
    Counted() { ++live; }
    Counted(const Counted&) { ++live; }
    Counted(Counted&&) noexcept { ++live; }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
};

// A state behind the interface, as the simulator's protocol states are.
class ProtocolState : public DynRevertible {};

// Holds the counter's value from before a change; type_name is the text the internal fault quotes
// when a change of another type reaches CounterState, as the third test checks.
struct CounterChange {
    static constexpr std::string_view type_name = "tests::CounterChange";
    int previous;
    Counted counted;
};

class CounterState final : public ProtocolState {
public:
    using Change = CounterChange;
    int value = 0;

    // The interface entry point: revert_boxed unboxes the change as the Change type and hands it
    // to the typed overload below. A box holding another type throws before value is written.
    void revert(BoxedChange change) override { revert_boxed(*this, std::move(change)); }
    void revert(CounterChange&& change) { value = change.previous; }
    // Builder passed to set_field: it receives the field's old value and wraps it with a new
    // Counted, so each recorded change raises Counted::live by one.
    static CounterChange value_was(int&& previous) { return CounterChange{previous, {}}; }
};

class EmptyProtocolState final : public ProtocolState {
public:
    using Change = EmptyStateChange;
    EmptyState state;

    // Unboxing is done against the inner EmptyState, not against *this, so a mismatch names
    // EmptyStateChange in the fault text.
    void revert(BoxedChange change) override { revert_boxed(state, std::move(change)); }
    void revert(EmptyStateChange&& change) { state.revert(std::move(change)); }
};

using States = RevertibleMap<IdentifierOrAddr, ClonePtr<ProtocolState>>;

// value() turns a failed create into an InternalFault, so only names that pass IdentifierOrAddr's
// rules can be used here.
IdentifierOrAddr key(std::string_view name) { return IdentifierOrAddr::create(name).value(); }

// Reads a counter directly, with no recorder. The static_cast is unchecked, so callers must pass
// only names whose entry was created as a CounterState.
int value_of(const States& states, std::string_view name) {
    return static_cast<const CounterState&>(*states.at(key(name))).value;
}

// Built directly rather than through a RevertibleRef, so nothing is recorded: two counters at 0
// and one empty state.
States two_pools() {
    States states;
    states.emplace(key("pool_a"), std::make_unique<CounterState>());
    states.emplace(key("pool_b"), std::make_unique<CounterState>());
    states.emplace(key("empty"), std::make_unique<EmptyProtocolState>());
    return states;
}

// get_mut gives a recording reference to the boxed state, and downcast narrows it to CounterState.
// set_field stores the old value through value_was, then writes the new one. A failed ASSERT
// returns only from this helper, not from the test.
void change_pool(RevertibleRef<States>& states, std::string_view name, int value) {
    auto boxed = states.get_mut(key(name));
    ASSERT_TRUE(boxed);
    auto pool = boxed->downcast<CounterState>();
    ASSERT_TRUE(pool);
    pool->set_field<&CounterState::value_was>(&CounterState::value, value);
}

// Undo works newest first, so pool_a goes 3→1→0, pool_b goes 2→0, and the pool_c insert is
// removed.
TEST(DynRevertible, FailedTransactionRestoresEveryStateItChanged) {
    States states = two_pools();
    ChangeLog<ChangeOf<States>> log;
    RevertibleRef<States> ref(states, log.recorder());
    change_pool(ref, "pool_a", 1);
    change_pool(ref, "pool_b", 2);
    change_pool(ref, "pool_a", 3);
    {
        auto boxed = ref.get_mut(key("empty"));
        auto empty = boxed->downcast<EmptyProtocolState>();
        ASSERT_TRUE(empty);
        // A downcast to the wrong type gives an empty result instead of throwing.
        EXPECT_FALSE(boxed->downcast<CounterState>());
        empty->recorder().record(EmptyStateChange{});
    }
    ref.insert(key("pool_c"), std::make_unique<CounterState>());
    EXPECT_EQ(value_of(states, "pool_a"), 3);
    // Five records: one for each of the three change_pool calls, one for the empty state and one
    // for the insert.
    EXPECT_EQ(log.size(), 5u);

    log.undo_all(states);
    EXPECT_EQ(value_of(states, "pool_a"), 0);
    EXPECT_EQ(value_of(states, "pool_b"), 0);
    EXPECT_FALSE(states.contains(key("pool_c")));
    // Zero shows that undo_all destroyed each record after applying it.
    EXPECT_EQ(Counted::live, 0);
}

// The log leaves scope without undo, which commits its changes: the values stay and the records
// are freed.
TEST(DynRevertible, CommittedLogFreesItsBoxes) {
    States states = two_pools();
    {
        ChangeLog<ChangeOf<States>> log;
        RevertibleRef<States> ref(states, log.recorder());
        change_pool(ref, "pool_a", 7);
        change_pool(ref, "pool_b", 8);
        // One CounterChange alive for each of the two changes still held in the log.
        EXPECT_EQ(Counted::live, 2);
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(value_of(states, "pool_a"), 7);
}

TEST(DynRevertible, ChangeOfAnotherTypeIsAnInternalFaultNamingTheExpectedType) {
    CounterState counter;
    counter.value = 5;
    try {
        counter.revert(BoxedChange::box(EmptyStateChange{}));
        FAIL() << "no fault";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(fault.text(),
                  "internal error: entered unreachable code: failed to revert, expected change of type "
                  "tests::CounterChange, this should be unreachable, there is a big problem somewhere");
    }
    // The fault is thrown before the typed revert runs, so the counter keeps its value.
    EXPECT_EQ(counter.value, 5);

    EmptyProtocolState empty;
    try {
        empty.revert(BoxedChange::box(CounterState::value_was(1)));
        FAIL() << "no fault";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(fault.text(),
                  "internal error: entered unreachable code: failed to revert, expected change of type "
                  "simulator::empty_state::EmptyStateChange, this should be unreachable, there is a big "
                  "problem somewhere");
    }
    // The CounterChange boxed from value_was(1) was destroyed while the exception unwound.
    EXPECT_EQ(Counted::live, 0);
}

// A log serving checkpoint after checkpoint, its boxes placed in its own arena: both are reused once the
// records are gone, whether committed or undone.
TEST(DynRevertible, ALogKeepsItsStorageFromOneCheckpointToTheNext) {
    States states = two_pools();
    ChangeLog<ChangeOf<States>> log;
    // Writes the counter directly and logs a map Update holding the old value, which std::exchange
    // returns. The box is placed in the log's own arena. For example, the first call sets 0→1 and
    // records previous 0.
    auto record_in_arena = [&](int value) {
        auto& counter = static_cast<CounterState&>(*states.at(key("pool_a")));
        log.record(MapChange<IdentifierOrAddr, ClonePtr<ProtocolState>>::Update{
            key("pool_a"),
            BoxedChange::box_in(log.arena(), CounterState::value_was(std::exchange(counter.value, value)))});
    };
    for (int i = 1; i <= 100; ++i) record_in_arena(i);
    // Remembered so the second round can show that commit kept the vector's storage.
    const std::size_t capacity = log.records().capacity();
    EXPECT_EQ(Counted::live, 100);
    // Drops all 100 records but keeps their effect: pool_a stays at 100.
    log.commit();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(value_of(states, "pool_a"), 100);

    // Taken while no record is alive, this marks where the arena hands out its first box; the
    // final check expects the same address once the records are undone.
    void* first_box = log.arena().allocate(1, 1);
    log.commit();
    // Records 1001..1100. The earliest of them holds previous 100, so undo_all ends at 100.
    for (int i = 1; i <= 100; ++i) record_in_arena(1000 + i);
    // The same capacity means 100 records fitted into the storage kept since the first round.
    EXPECT_EQ(log.records().capacity(), capacity);
    log.undo_all(states);
    EXPECT_EQ(value_of(states, "pool_a"), 100);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.arena().allocate(1, 1), first_box);
}

}  // namespace
}  // namespace ombrelix::core
