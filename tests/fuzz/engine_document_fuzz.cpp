// Engine documents (a whole saved simulator): a text that reads as a simulator is stepped for at most
// 10,000 worked blocks with no data service and no node (DALVORIN_CONFIG unset: a document that needs the
// data service fails to read or fails its step, an error value like any other) and must never throw, an
// internal fault or anything else. What was read writes a document that reads back and writes the same
// again, before the steps and after them (compared whatever the order of the hash maps' entries).
//
// The seeds are documents written by Simulator.to_json of small runs: an empty run, a native pool with an
// actor who swaps through events, and a configured run with the arbitrageur, stepped part of the way.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/config/builtin_families.hpp"
#include "ombrelix/simulator/simulator_form.hpp"

using namespace ombrelix;

namespace {

constexpr std::uint64_t kBlockBudget = 10'000;

// Blocks worked in the current input; the step's pause check is a plain function.
std::uint64_t worked_blocks = 0;
bool budget_spent() { return ++worked_blocks >= kBlockBudget; }

// Steps until the run is over, a step fails or the budget is spent. An observation block ends a step
// without asking the pause check, so it is counted here.
void step_within_budget(simulator::Simulator& run) {
    worked_blocks = 0;
    while (worked_blocks < kBlockBudget) {
        auto step = run.step(&budget_spent);
        if (!step.ok() || !step->has_value()) return;
        ++worked_blocks;
    }
}

// A text of the value in which every object's entries and every array's items are sorted, recursively: hash
// maps are written in no fixed order, some as objects and some as arrays (a generator's metric history).
std::string canonical_text(const record::Value& value) {
    if (!value.is_seq() && !value.is_map()) return record::to_json(value).value();
    std::vector<std::string> members;
    if (value.is_seq()) {
        for (const auto& item : value.items()) members.push_back(canonical_text(item));
    } else {
        for (std::size_t i = 0; i < value.map_size(); ++i)
            members.push_back(canonical_text(value.key(i)) + ":" + canonical_text(value.value(i)));
    }
    std::sort(members.begin(), members.end());
    std::string text = value.is_seq() ? "[" : "{";
    for (const std::string& member : members) text += member + ",";
    return text + (value.is_seq() ? "]" : "}");
}

std::string canonical_text(const std::string& document) {
    auto value = record::from_json<record::Value>(document);
    OMBRELIX_FUZZ_CHECK(value.ok());
    return canonical_text(value.value());
}

void check_round_trip(const simulator::Simulator& run) {
    const auto text = simulator::simulator_to_json(run);
    OMBRELIX_FUZZ_CHECK(text.ok());
    const auto back = simulator::simulator_from_json(text.value());
    if (!back.ok())
        std::fprintf(stderr, "written document does not read back: %s\n", back.error().full_chain().c_str());
    OMBRELIX_FUZZ_CHECK(back.ok());
    const auto again = simulator::simulator_to_json(back.value());
    OMBRELIX_FUZZ_CHECK(again.ok());
    OMBRELIX_FUZZ_CHECK(canonical_text(again.value()) == canonical_text(text.value()));
}

void run_document(std::string_view text) {
    auto read = simulator::simulator_from_json(text);
    if (!read.ok()) return;
    simulator::Simulator& run = read.value();
    check_round_trip(run);
    step_within_budget(run);
    check_round_trip(run);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("DALVORIN_CONFIG");
    config::register_builtin_families();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        run_document(fuzz::text_of(data, size));
    } catch (const InternalFault& fault) {
        std::fprintf(stderr, "internal fault: %s\n", fault.what());
        std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "exception of an unknown type\n");
        std::abort();
    }
    return 0;
}
