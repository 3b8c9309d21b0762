// Types without an empty value: read by building them, in records, containers, enums and flattened parts;
// records holding them are built from their fields in member order.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/record/yaml.hpp"

#include "test_records.hpp"

namespace rectest {

// A name that is never empty: its reader builds it or fails.
class Name {
public:
    // The constructor is private, so create is the only way to get a Name. Empty text gives
    // nullopt, so every Name holds at least one character.
    static std::optional<Name> create(std::string_view text) {
        if (text.empty()) return std::nullopt;
        return Name(std::string(text));
    }
    const std::string& text() const { return text_; }
    friend bool operator==(const Name&, const Name&) = default;
    // The defaulted ordering lets Name serve as a std::map key in InContainers.
    friend auto operator<=>(const Name&, const Name&) = default;

private:
    explicit Name(std::string text) : text_(std::move(text)) {}
    std::string text_;
};
// A string is read first, and OMBRELIX_TRY returns its error unchanged. An empty string becomes
// r.error("a name is never empty"), which gets a position: for {"name":""} that is column 10,
// where the empty string ends.
ombrelix::Result<Name, record::ReadError> record_read(record::Reader& r, record::Tag<Name>) {
    const std::string text = OMBRELIX_TRY(record::read_new<std::string>(r));
    auto name = Name::create(text);
    if (!name) return ombrelix::err(r.error("a name is never empty"));
    return std::move(*name);
}
// A Name is written as a plain string, so written records show names as strings and read back
// through record_read.
void record_write(record::Writer& w, const Name& name) { w.str(name.text()); }

// create is dereferenced unchecked, so callers may pass only non-empty text.
Name name(std::string_view text) { return *Name::create(text); }

struct Member {
    Name name;
    std::optional<std::string> note;
    std::uint32_t weight = 0;
    friend bool operator==(const Member&, const Member&) = default;
};
// Fields are declared in member order. A missing note becomes nullopt and a missing weight becomes
// 0 (defaulted). A missing name is an error, since Name has no empty value.
const record::RecordDesc& describe(record::Tag<Member>) {
    static const auto desc = record::RecordBuilder<Member>("Member")
                                 .field("name", &Member::name)
                                 .field("note", &Member::note)
                                 .field("weight", &Member::weight, record::defaulted)
                                 .build();
    return desc;
}

// A member and its team, the member's keys standing among the team's.
struct Team {
    Name team;
    Member lead;
    friend bool operator==(const Team&, const Team&) = default;
};
const record::RecordDesc& describe(record::Tag<Team>) {
    // flatten puts lead's keys (name, note, weight) at the same level as team. So
    // {"name":"ann","team":"core","weight":2} reads whatever the key order.
    static const auto desc =
        record::RecordBuilder<Team>("Team").field("team", &Team::team).flatten(&Team::lead).build();
    return desc;
}

struct Role : std::variant<Member, Name, std::monostate> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Role>) {
    // External tagging: "member" takes an object of Member's fields, "guest" a string read through
    // record_read, and "nobody" stands as a bare string.
    static const auto desc =
        record::EnumBuilder<Role>("Role").struct_variant<0>("member").newtype<1>("guest").unit<2>("nobody").build();
    return desc;
}

// Two members of one type declared the other way round.
struct Swapped {
    Name first;
    Name second;
};
const record::RecordDesc& describe(record::Tag<Swapped>) {
    // The description lists second before first, against member order. The last test expects
    // reading to throw InternalFault instead of returning an error.
    static const auto desc = record::RecordBuilder<Swapped>("Swapped")
                                 .field("second", &Swapped::second)
                                 .field("first", &Swapped::first)
                                 .build();
    return desc;
}

}  // namespace rectest

using namespace rectest;

namespace {

// The value read, or the reading's message as the failure.
template <class T>
T read_json(std::string_view text) {
    auto r = record::from_json<T>(text);
    if (!r.ok()) throw std::runtime_error(r.error().text());
    return std::move(*r);
}

template <class T>
std::string json_error(std::string_view text) {
    // "<ok>" marks an unexpected success, so it compares unequal to any expected message.
    auto r = record::from_json<T>(text);
    return r.ok() ? "<ok>" : r.error().text();
}

}  // namespace

TEST(BuiltRecord, ReadFromEachForm) {
    const Member full{name("ann"), std::string("lead"), 3};
    EXPECT_EQ(read_json<Member>(R"({"name":"ann","note":"lead","weight":3})"), full);
    // In array form the values follow the field order given to RecordBuilder: name, note, weight.
    EXPECT_EQ(read_json<Member>(R"(["ann","lead",3])"), full);
    // A round trip through msgpack, with value() taking the read result.
    EXPECT_EQ(record::from_msgpack<Member>(record::to_msgpack(full)).value(), full);
    EXPECT_EQ(record::from_yaml<Member>("name: ann\nnote: lead\nweight: 3\n").value(), full);
    // Missing optional and defaulted fields take their type's empty value.
    EXPECT_EQ(read_json<Member>(R"({"name":"bo"})"), (Member{name("bo"), std::nullopt, 0}));
}

TEST(BuiltRecord, ErrorsKeepTheirTexts) {
    // Each message ends with the position where reading stopped. For example,
    // {"name":"a","name":"b"} stops at column 18, the end of the second key. In ["a",null,1,2] the
    // fourth element at column 13 is trailing, because Member has three fields.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"note":"x"})", "missing field `name` at line 1 column 12"},
        {R"({"name":""})", "a name is never empty at line 1 column 10"},
        {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
        {R"([])", "invalid length 0, expected struct Member with 3 elements at line 1 column 2"},
        {R"(["a",null,1,2])", "trailing characters at line 1 column 13"},
        {R"(5)", "invalid type: integer `5`, expected struct Member at line 1 column 1"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(json_error<Member>(text), error) << text;
}

TEST(BuiltRecord, InContainers) {
    // The second element uses array form with only the name; a one-element array is accepted here,
    // while [] fails with invalid length 0 in ErrorsKeepTheirTexts.
    const auto members = read_json<std::vector<Member>>(R"([{"name":"a"},["b"]])");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name, name("b"));
    // Map keys are read as Name through record_read, so keys must be non-empty.
    const auto by_name = read_json<std::map<Name, std::uint32_t>>(R"({"x":1,"y":2})");
    EXPECT_EQ(by_name.at(name("y")), 2u);
    EXPECT_EQ(record::from_json<std::optional<Name>>("null").value(), std::nullopt);
    EXPECT_EQ(read_json<std::optional<Name>>(R"("z")"), name("z"));
    const auto pair = read_json<std::pair<Name, int>>(R"(["p",4])");
    EXPECT_EQ(pair, std::make_pair(name("p"), 4));
    const auto tuple = read_json<std::tuple<int, Name>>(R"([1,"t"])");
    EXPECT_EQ(std::get<1>(tuple), name("t"));
    // The failure comes from the second element and is placed at column 7, where its empty string
    // ends.
    EXPECT_EQ(json_error<std::vector<Name>>(R"(["a",""])"), "a name is never empty at line 1 column 7");
}

TEST(BuiltRecord, EnumVariantsAndFlattenedParts) {
    // The Member inside the struct variant takes its empty note and zero weight.
    EXPECT_EQ(read_json<Role>(R"({"member":{"name":"m"}})"), Role(Member{name("m"), {}, 0}));
    EXPECT_EQ(read_json<Role>(R"({"guest":"g"})"), Role(name("g")));
    EXPECT_EQ(read_json<Role>(R"("nobody")"), Role(std::monostate{}));
    // The guest's empty string ends at column 11, where the error is placed.
    EXPECT_EQ(json_error<Role>(R"({"guest":""})"), "a name is never empty at line 1 column 11");

    const Team team{name("core"), Member{name("ann"), std::nullopt, 2}};
    EXPECT_EQ(read_json<Team>(R"({"name":"ann","team":"core","weight":2})"), team);
    // to_json writes the flattened lead's fields beside team, and reading them back gives an equal
    // Team.
    EXPECT_EQ(record::from_json<Team>(record::to_json(team).value()).value(), team);
    // Without lead's name the record fails at its closing brace, column 15.
    EXPECT_EQ(json_error<Team>(R"({"team":"core"})"), "missing field `name` at line 1 column 15");
}

TEST(BuiltRecord, FieldsDeclaredOutOfMemberOrderAreADefect) {
    // The result is discarded. The throw comes from reading a record whose fields are declared out
    // of member order.
    EXPECT_THROW((void)record::from_json<Swapped>(R"({"first":"a","second":"b"})"), ombrelix::InternalFault);
}
