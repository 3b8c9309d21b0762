// Random sequences of changes through recording references, checked against the same changes made
// directly on a plain copy; then either undone (the state must equal its checkpoint exactly) or kept.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/core/change_log.hpp"
#include "revertible_fixture.hpp"

namespace ombrelix::core {
namespace {

using testing::Position;
using testing::State;

// Makes each random change twice: once through the recording ref_, which updates state and the
// log, and once directly on model_. After every step the two must be equal. Holds references to
// both, so it must not outlive them.
class RandomChanges {
public:
    RandomChanges(State& state, State& model, ChangeRecorder<State::Change> recorder, std::uint64_t seed)
        : ref_(state, recorder), model_(model), rng_(seed) {}

    void apply_one() {
        // Cases 0–5 each come up 1 time in 9. Case 6 comes up 1 in 9 but acts only a quarter of
        // that time. The default (7 and 8) also goes to change_positions, which so runs 3 times in
        // 9.
        switch (pick(9)) {
            case 0: change_positions(); break;
            case 1: change_nested(); break;
            case 2: change_nested_entry(); break;
            case 3: change_list(); break;
            case 4: change_numbers(); break;
            case 5: {
                const std::int64_t total = value();
                ref_.set_field<&State::total_was>(&State::total, total);
                model_.total = total;
                break;
            }
            case 6: {
                if (pick(4) != 0) break;  // rare: replace the whole map
                testing::Positions fresh{{key(), position()}};
                // The model copies fresh before it is moved into set_field.
                model_.positions = fresh;
                ref_.set_field<&State::positions_was>(&State::positions, std::move(fresh));
                break;
            }
            default: change_positions(); break;
        }
    }

private:
    // Only six keys, so inserts, removals and edits often hit the same entries.
    int key() { return pick(6); }
    std::int64_t value() { return static_cast<std::int64_t>(rng_() % 1000); }
    // Uniform enough for a test: rng_ output modulo n, giving 0..n-1.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    // Liquidity 0..999 and a label of 0–2 copies of one lowercase letter.
    Position position() { return Position{value(), std::string(pick(3), 'a' + pick(26))}; }

    // Changes one field of a record through its reference, and the same field of the model's record.
    void change_record(RevertibleRef<Position>& ref, Position& model) {
        if (pick(2) == 0) {
            const std::int64_t v = value();
            ref.set_field<&Position::liquidity_was>(&Position::liquidity, v);
            model.liquidity = v;
        } else {
            const std::string label(1, static_cast<char>('A' + pick(26)));
            ref.set_field<&Position::label_was>(&Position::label, label);
            model.label = label;
        }
    }

    // A map reference whose changes are recorded as PositionsChanged.
    void change_positions() {
        auto map = ref_.field<&State::positions_changed>(&State::positions);
        const int k = key();
        switch (pick(4)) {
            case 0: {
                const Position p = position();
                map.insert(k, p);
                model_.positions[k] = p;
                break;
            }
            case 1:
                map.remove(k);
                model_.positions.erase(k);
                break;
            case 2:
                // get_mut is empty for a missing key, so the model is touched only when the entry
                // exists, which keeps model_.positions.at from throwing.
                if (auto entry = map.get_mut(k)) change_record(*entry, model_.positions.at(k));
                break;
            default: {
                // Inserts a default Position when the key is missing, as the model's operator[]
                // does.
                auto entry = map.entry_or_default(k);
                change_record(entry, model_.positions[k]);
            }
        }
    }

    void change_nested() {
        // A lambda does the same job as nested_changed, showing that any constexpr callable can
        // serve as the builder.
        auto map = ref_.field<[](ChangeOf<testing::NestedPositions>&& c) -> State::Change {
            return State::NestedChanged{std::move(c)};
        }>(&State::nested);
        const int owner = key();
        const int k = key();
        switch (pick(3)) {
            case 0: {
                // Creates the outer and inner entries as needed, matching the model's double
                // operator[].
                auto entry = map.entry_nested(owner, k);
                change_record(entry, model_.nested[owner][k]);
                break;
            }
            case 1:
                map.remove(owner);
                model_.nested.erase(owner);
                break;
            default:
                // Only for an owner that exists; removing an absent inner key changes nothing on
                // either side.
                if (auto inner = map.get_mut(owner)) {
                    inner->remove(k);
                    model_.nested.at(owner).erase(k);
                }
        }
    }

    // Two levels of get_mut, each reference named.
    void change_nested_entry() {
        auto map = ref_.field<&State::nested_changed>(&State::nested);
        const int owner = key();
        const int k = key();
        auto inner = map.get_mut(owner);
        // A missing owner makes this step change nothing.
        if (!inner) return;
        if (auto entry = inner->get_mut(k)) {
            change_record(*entry, model_.nested.at(owner).at(k));
        } else {
            const Position p = position();
            inner->insert(k, p);
            model_.nested.at(owner)[k] = p;
        }
    }

    void change_list() {
        auto list = ref_.field<&State::list_changed>(&State::list);
        const std::size_t size = list.size();
        switch (pick(4)) {
            case 0: {
                const Position p = position();
                list.push(p);
                model_.list.push_back(p);
                break;
            }
            case 1: {
                // Any place from 0 to size inclusive, so an insert may also append.
                const std::size_t at = rng_() % (size + 1);
                const Position p = position();
                list.insert(at, p);
                model_.list.insert(model_.list.begin() + static_cast<std::ptrdiff_t>(at), p);
                break;
            }
            case 2:
                // Removal and editing need an element, so an empty list skips them.
                if (size == 0) break;
                {
                    const std::size_t at = rng_() % size;
                    list.remove(at);
                    model_.list.erase(model_.list.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            default:
                if (size == 0) break;
                {
                    const std::size_t at = rng_() % size;
                    // at < size, so get_mut has a value and the dereference is in range.
                    auto element = *list.get_mut(at);
                    change_record(element, model_.list[at]);
                }
        }
    }

    void change_numbers() {
        auto numbers = ref_.field<&State::numbers_changed>(&State::numbers);
        const std::size_t size = numbers.size();
        // An empty vector always gets a push; otherwise a push happens one time in three.
        if (size == 0 || pick(3) == 0) {
            const std::int64_t v = value();
            numbers.push(v);
            model_.numbers.push_back(v);
            return;
        }
        const std::size_t at = rng_() % size;
        if (pick(2) == 0) {
            const std::int64_t v = value();
            numbers.get_mut(at)->set(v);
            model_.numbers[at] = v;
        } else {
            // modify changes the number in place and records its old value. For example, 5 becomes
            // 16.
            numbers.get_mut(at)->modify([](std::int64_t& n) { n = n * 3 + 1; });
            model_.numbers[at] = model_.numbers[at] * 3 + 1;
        }
    }

    RevertibleRef<State> ref_;
    State& model_;
    std::mt19937_64 rng_;
};

// 3000 transactions, each with 0–24 changes; the fixed seed makes every run repeat the same
// sequence.
TEST(RevertibleProperty, RandomChangesThenUndoRestoreTheCheckpoint) {
    std::mt19937_64 rng(20240601);
    State state;
    State model;
    for (int transaction = 0; transaction < 3000; ++transaction) {
        // Copied before any change so that an undo can be compared with it.
        const State checkpoint = state;
        ChangeLog<State::Change> log;
        // Each transaction gets a fresh seed from the outer rng, which keeps the whole run
        // deterministic.
        RandomChanges changes(state, model, log.recorder(), rng());
        const int count = static_cast<int>(rng() % 25);
        for (int i = 0; i < count; ++i) {
            changes.apply_one();
            ASSERT_EQ(state, model) << "transaction " << transaction << ", change " << i;
        }
        // Half the transactions are undone, and the model is then reset to the checkpoint so that
        // both sides agree again.
        if (rng() % 2 == 0) {
            log.undo_all(state);
            ASSERT_EQ(state, checkpoint) << "transaction " << transaction;
            model = checkpoint;
        }
        // Otherwise the log is dropped: the changes stay.
        ASSERT_EQ(state, model);
    }
    // The runs must have built up non-trivial state for the check to mean anything.
    EXPECT_FALSE(state.nested.empty());
    EXPECT_FALSE(state.list.empty());
}

}  // namespace
}  // namespace ombrelix::core
