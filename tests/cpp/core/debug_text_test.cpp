/*
 * Tests debug text. debug_quoted escapes controls, invisible or reordering code points and invalid
 * bytes, while letting printable Unicode through. debug_string renders nested wrapper types on one
 * line or in a multi-line layout. DebugFormatter builds records field by field from lists, maps,
 * optionals, raw text and types that supply debug_text().
 */
#include <gtest/gtest.h>

#include <string>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"

namespace ombrelix::core {
namespace {

TEST(DebugText, TextsEscapeWhatCouldBreakOrReorderTheLine) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {std::string("\t\n\r\0", 4), R"("\t\n\r\0")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"it's \xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\xa6\x80",
         "\"it's \xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\xa6\x80\""},
        {"\xc2\x85\xc2\xa0", R"("\u{85}\u{a0}")"},  // C1 control, no-break space
        {"pool\xe2\x80\xae"
         "cba",
         R"("pool\u{202e}cba")"},                                 // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", R"("\u{2066}x\u{2069}")"},  // bidirectional isolates
        {"a\xe2\x80\x8b"
         "b\xe2\x80\x8d"
         "c",
         R"("a\u{200b}b\u{200d}c")"},            // zero-width space and joiner
        {"e\xcc\x81", R"("e\u{301}")"},          // combining mark after a letter
        {"\xcc\x81x", R"("\u{301}x")"},          // and at the start
        {"\xe0\xa6\xbe", R"("\u{9be}")"},        // a spacing grapheme extender
        {"\xf3\xa0\x81\x81", R"("\u{e0041}")"},  // a tag character
        {"\xcd\xb8", R"("\u{378}")"},            // unassigned
        {"\xe2\x80\xa8", R"("\u{2028}")"},       // line separator
        {"a\xff"
         "b\xc3",
         R"("a\xFFb\xC3")"},  // bytes that are not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(debug_quoted(c.text), c.quoted) << c.quoted;
}

TEST(DebugText, MultiLineFormPutsEachFieldOnItsOwnLine) {
    const auto pool_a = IdentifierOrAddr::create("pool_a").value();
    EXPECT_EQ(debug_string(pool_a), R"(Identifier(Identifier(SharedStr("pool_a"))))");
    EXPECT_EQ(debug_string(pool_a, DebugLayout::multi_line),
              "Identifier(\n"
              "    Identifier(\n"
              "        SharedStr(\n"
              "            \"pool_a\",\n"
              "        ),\n"
              "    ),\n"
              ")");
    EthAddr address;
    address.bytes.fill(0xab);
    std::string hex;
    for (int i = 0; i < 20; ++i) hex += "ab";
    // The address is printed unquoted as 0x followed by 40 hex digits, even in the multi-line
    // layout.
    EXPECT_EQ(debug_string(address, DebugLayout::multi_line), "EthAddr(\n    0x" + hex + ",\n)");
}

TEST(DebugText, MultiLineRecordsListsAndRawTexts) {
    std::string out;
    DebugFormatter f(out, DebugLayout::multi_line);
    const std::vector<int> none;
    const std::vector<int> two = {1, 2};
    // In the multi-line layout each field and list item sits on its own line, indented four spaces
    // per level, with a trailing comma. An empty list stays "[]", and later lines of raw text are
    // indented to the field's level.
    f.record("Outer")
        .field("empty", debug_list(none))
        .field("items", debug_list(two))
        .field("error", DebugRaw{"outer\n\nCaused by:\n    inner"})
        .finish();
    EXPECT_EQ(out,
              "Outer {\n"
              "    empty: [],\n"
              "    items: [\n"
              "        1,\n"
              "        2,\n"
              "    ],\n"
              "    error: outer\n"
              "\n"
              "    Caused by:\n"
              "        inner,\n"
              "}");
    // A record with no fields prints only its name.
    EXPECT_EQ(debug_string([](DebugFormatter& g) { g.record("Empty").finish(); }, DebugLayout::multi_line), "Empty");
}

TEST(DebugText, MapsOptionalsAndDebugTexts) {
    const std::vector<std::pair<std::string, std::optional<int>>> entries = {{"a", 1}, {"b", std::nullopt}};
    const std::vector<std::pair<std::string, int>> none;
    const auto show = [&](DebugFormatter& f) {
        f.record("R")
            .field("m", debug_map(entries))
            .field("e", debug_map(none))
            .field("id", IdentifierOrAddr::create("x").value().identifier()->shared())
            .finish();
    };
    // Optionals show as Some(...) or None, and map keys are quoted as debug text.
    EXPECT_EQ(debug_string(show), R"(R { m: {"a": Some(1), "b": None}, e: {}, id: SharedStr("x") })");
    EXPECT_EQ(debug_string(show, DebugLayout::multi_line),
              "R {\n    m: {\n        \"a\": Some(\n            1,\n        ),\n        \"b\": None,\n    },\n"
              "    e: {},\n    id: SharedStr(\n        \"x\",\n    ),\n}");
    struct Texted {
        // A type with a debug_text() member is printed through that text.
        std::string debug_text() const { return "Texted(1)"; }
    };
    EXPECT_EQ(debug_string(std::optional<Texted>(Texted{})), "Some(Texted(1))");
}

}  // namespace
}  // namespace ombrelix::core
