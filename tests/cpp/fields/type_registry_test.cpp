/*
 * Tests TypeRegistry using a toy family of tag and integer pairs. Reading picks the reader named
 * by the single key of an externally tagged object. Unknown, repeated, empty, extra and wrongly
 * typed input is reported with its line and column, and write produces the one-key form.
 * Concurrent first calls to tags() must all see the same table. Adding a member after the first
 * read or tags() call throws InternalFault and leaves the table as it was.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/fields/type_registry.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::fields {
namespace {

// A toy family whose members are their tag and an integer payload.
using Member = std::pair<std::string, std::uint64_t>;
// The template character becomes the result's tag, so a reader registered under a different tag
// would show in the output.
template <char Name>
Result<Member, record::ReadError> read_member(record::Reader& r) {
    Member m{std::string(1, Name), 0};
    OMBRELIX_TRY(record::Codec<std::uint64_t>::read(r, m.second));
    return m;
}

// Returns the error's text, which includes its line and column, or the tag followed by the
// payload.
std::string read(const TypeRegistry<Member>& registry, std::string_view json) {
    record::JsonTextReader r(json);
    auto member = registry.read(r);
    if (!member.ok()) return member.error().text();
    return member->first + std::to_string(member->second);
}

TEST(TypeRegistry, ReadsTaggedMembersAndNamesTheFailures) {
    TypeRegistry<Member> registry("Toy",
                                  {{"B", &read_member<'B'>}, {"A", &read_member<'A'>}, {"C", &read_member<'C'>}});
    // A second reader under "A" makes tags() list A twice, in sorted order. Reading "A" then fails
    // as non-unique instead of picking one reader.
    registry.add({"A", &read_member<'X'>});  // registered twice: only reading A fails
    EXPECT_EQ(registry.tags(), (std::vector<std::string_view>{"A", "A", "B", "C"}));
    EXPECT_EQ(read(registry, R"({"B":7})"), "B7");
    EXPECT_EQ(read(registry, R"({"A":7})"), "non-unique tag of dyn Toy: \"A\" at line 1 column 4");
    // The list of expected tags repeats the duplicate as registered.
    EXPECT_EQ(read(registry, R"({"D":7})"),
              "unknown variant `D`, expected one of `A`, `A`, `B`, `C` at line 1 column 4");
    EXPECT_EQ(read(registry, R"({})"), "expected externally tagged dyn Toy at line 1 column 2");
    EXPECT_EQ(read(registry, R"("B")"), "invalid type: string \"B\", expected dyn Toy at line 1 column 3");
    // A second key after the payload is reported as "trailing comma" at the comma's position.
    EXPECT_EQ(read(registry, R"({"B":7,"C":1})"), "trailing comma at line 1 column 7");
    EXPECT_EQ(read(registry, R"({"B":"x"})"), "invalid type: string \"x\", expected u64 at line 1 column 8");

    std::string json;
    record::JsonWriter w(json, {});
    // write takes the tag and a callback that writes the payload inside the one-key object.
    TypeRegistry<Member>::write(w, "C", [](record::Writer& out) { out.u64(3); });
    EXPECT_EQ(json, R"({"C":3})");
}

TEST(TypeRegistry, ThreadsReadTheOneTable) {
    // Each round builds a fresh registry, so the four threads race on its first tags() call.
    for (int round = 0; round < 20; ++round) {
        TypeRegistry<Member> registry("Toy", {{"A", &read_member<'A'>}, {"B", &read_member<'B'>}});
        std::vector<const std::vector<std::string_view>*> seen(4);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &registry.tags(); });
        for (auto& t : threads) t.join();
        // Every thread got the address of the same vector.
        for (const auto* tags : seen) EXPECT_EQ(tags, seen[0]);
    }
}

// Members join before the first read, which closes the registry: a later member is an internal fault, and the
// registry stays as every earlier reader saw it.
TEST(TypeRegistry, AMemberAddedAfterTheFirstReadIsAnInternalFault) {
    // Both a read and a tags() call count as the first read that closes the registry.
    const std::function<void(const TypeRegistry<Member>&)> first_reads[] = {
        [](const TypeRegistry<Member>& r) { EXPECT_EQ(read(r, R"({"A":1})"), "A1"); },
        [](const TypeRegistry<Member>& r) { EXPECT_EQ(r.tags(), (std::vector<std::string_view>{"A", "B"})); },
    };
    for (const auto& first_read : first_reads) {
        TypeRegistry<Member> registry("Toy", {{"A", &read_member<'A'>}});
        // B joins before any read, so it is accepted.
        registry.add({"B", &read_member<'B'>});
        first_read(registry);
        try {
            registry.add({"C", &read_member<'C'>});
            ADD_FAILURE() << "a late member was accepted";
        } catch (const InternalFault& fault) {
            EXPECT_EQ(fault.text(), "the tag \"C\" joins dyn Toy after its first read");
        }
        EXPECT_EQ(read(registry, R"({"B":1})"), "B1");
        // C was refused, so only the two earlier tags are offered.
        EXPECT_EQ(read(registry, R"({"C":1})"), "unknown variant `C`, expected `A` or `B` at line 1 column 4");
        EXPECT_EQ(registry.tags(), (std::vector<std::string_view>{"A", "B"}));
    }
}

}  // namespace
}  // namespace ombrelix::fields
