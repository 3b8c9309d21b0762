// MessagePack: the writer's shortest headers, the reader's forms, texts, limits and truncations.
#include <gtest/gtest.h>

#include <cstring>

#include <fmt/format.h>

#include "test_records.hpp"

using namespace rectest;
using record::Bytes;
using record::from_msgpack;
using record::to_msgpack;

namespace {

// Byte builder for the expected and malformed inputs. The constructor takes byte values truncated
// to 8 bits, and each method appends and returns *this so that calls chain.
struct B {
    Bytes bytes;
    B(std::initializer_list<int> xs) {
        for (int x : xs) bytes.push_back(static_cast<std::uint8_t>(x));
    }
    B& text(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    B& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Writes a fixstr header, 0xa0 with the length in the low five bits, so it only fits strings
    // of up to 31 bytes.
    B& str(std::string_view s) {
        bytes.push_back(static_cast<std::uint8_t>(0xa0 | s.size()));
        return text(s);
    }
    B& times(int n, int x) {
        bytes.insert(bytes.end(), static_cast<std::size_t>(n), static_cast<std::uint8_t>(x));
        return *this;
    }
};

// The MessagePack counterpart of json_error: "<ok>" or the error text.
template <class T>
std::string mp_error(const Bytes& b) {
    auto r = from_msgpack<T>(b);
    if (r.ok()) return "<ok>";
    return r.error().text();
}

// Decodes two hex characters per byte; an odd final character is dropped.
Bytes hex_bytes(std::string_view s) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
    return out;
}

// 17000000 is 0x01036640, too large for 16 bits, so the tests below expect it as uint32 (0xce 01
// 03 66 40).
const BlockRow kBlock{17000000, *record::parse_rfc3339("2023-04-01T12:00:00Z")};

// In positional order: the address, a name, a third optional field left empty (written as nil),
// then 18 and true.
TokenRow token() { return TokenRow{address_of(0xa0), std::string("Wrapped Ether"), std::nullopt, 18, true}; }

}  // namespace

TEST(MsgpackWrite, RecordBytes) {
    // The default form is a two-element fixarray (0x92): the number as uint32, then the timestamp
    // as a fixstr whose header 0xb4 is 0xa0 | 20.
    EXPECT_EQ(to_msgpack(kBlock), B({0x92, 0xce, 0x01, 0x03, 0x66, 0x40, 0xb4}).text("2023-04-01T12:00:00Z").bytes);
    // named = true writes a two-entry fixmap (0x82) keyed by the field names.
    EXPECT_EQ(to_msgpack(kBlock, {.named = true}), B({0x82})
                                                       .str("number")
                                                       .raw({0xce, 0x01, 0x03, 0x66, 0x40})
                                                       .str("timestamp")
                                                       .raw({0xb4})
                                                       .text("2023-04-01T12:00:00Z")
                                                       .bytes);
    // An address is written as bin8 (0xc4) with length 0x14, its 20 raw bytes.
    Bytes addr = {0xc4, 0x14};
    for (std::uint8_t b : address_of(0xa0).bytes) addr.push_back(b);
    // Fixarray of five: bin address, fixstr name, nil for the absent field, fixint 0x12 for 18,
    // and 0xc3 for true.
    EXPECT_EQ(to_msgpack(token()), B({0x95}).raw(addr).str("Wrapped Ether").raw({0xc0, 0x12, 0xc3}).bytes);
    EXPECT_EQ(to_msgpack(std::vector<BlockRow>{}), Bytes{0x90});
    EXPECT_EQ(to_msgpack(std::optional<BlockRow>{}), Bytes{0xc0});
}

TEST(MsgpackWrite, ShortestHeaders) {
    // Each value takes the smallest marker. Non-negative values never take a signed marker, so 200
    // is uint8 cc c8. Negatives use negative fixint down to -32, then int8, int16, int32 and int64
    // as they grow, so -33 is d0 df.
    const std::vector<std::pair<std::int64_t, std::string>> ints = {
        {0, "00"},
        {127, "7f"},
        {128, "cc80"},
        {255, "ccff"},
        {256, "cd0100"},
        {3000, "cd0bb8"},
        {65536, "ce00010000"},
        {4294967296, "cf0000000100000000"},
        {-1, "ff"},
        {-10, "f6"},
        {-32, "e0"},
        {-33, "d0df"},
        {-128, "d080"},
        {-129, "d1ff7f"},
        {-32769, "d2ffff7fff"},
        {-2147483649, "d3ffffffff7fffffff"},
        {60, "3c"},
        {200, "ccc8"},
    };
    for (const auto& [v, hex] : ints) EXPECT_EQ(to_msgpack(v), hex_bytes(hex)) << v;
    auto head = [](const Bytes& b, std::size_t n) {
        return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // String headers step from fixstr (31 bytes) to str8 (32), str16 (256) and str32 (65536).
    EXPECT_EQ(head(to_msgpack(std::string(31, 'a')), 1), hex_bytes("bf"));
    EXPECT_EQ(head(to_msgpack(std::string(32, 'a')), 2), hex_bytes("d920"));
    EXPECT_EQ(head(to_msgpack(std::string(256, 'a')), 3), hex_bytes("da0100"));
    EXPECT_EQ(head(to_msgpack(std::string(65536, 'a')), 5), hex_bytes("db00010000"));
    // Vectors of uint8_t are written as arrays, not bin: fixarray up to 15 elements, then array16,
    // then array32.
    EXPECT_EQ(head(to_msgpack(std::vector<std::uint8_t>(15, 1)), 1), hex_bytes("9f"));
    EXPECT_EQ(head(to_msgpack(std::vector<std::uint8_t>(16, 1)), 3), hex_bytes("dc0010"));
    EXPECT_EQ(head(to_msgpack(std::vector<std::uint8_t>(65536, 1)), 5), hex_bytes("dd00010000"));
    // A double is written as float64 (0xcb) even when float32 would hold it exactly.
    EXPECT_EQ(to_msgpack(1.5), hex_bytes("cb3ff8000000000000"));
}

// The reader accepts positional arrays, maps with names in any order, maps keyed by field
// position, and names given as bin; unknown keys are skipped together with their values.
TEST(MsgpackRead, RecordForms) {
    const Bytes text = B({0xb4}).text("2023-04-01T12:00:00Z").bytes;
    const std::vector<Bytes> forms = {
        to_msgpack(kBlock),
        to_msgpack(kBlock, {.named = true}),
        B({0x82}).str("timestamp").raw(text).str("number").raw({0xce, 0x01, 0x03, 0x66, 0x40}).bytes,
        // Keys by position; key 2 (no such field) is skipped with its nested value.
        B({0x83, 0x01}).raw(text).raw({0x02, 0x91, 0x91, 0x90, 0x00, 0xce, 0x01, 0x03, 0x66, 0x40}).bytes,
        // A name given as bin, and an unknown str key.
        B({0x83, 0xc4, 0x06})
            .text("number")
            .raw({0xce, 0x01, 0x03, 0x66, 0x40})
            .str("x")
            .raw({0xc0})
            .str("timestamp")
            .raw(text)
            .bytes,
        // Bytes after the value are not looked at.
        B({}).raw(to_msgpack(kBlock)).raw({0xc1, 0xc1}).bytes,
    };
    for (const Bytes& b : forms) {
        auto r = from_msgpack<BlockRow>(b);
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(*r, kBlock);
    }
    auto t = from_msgpack<TokenRow>(to_msgpack(token()));
    ASSERT_TRUE(t.ok()) << t.error().text();
    EXPECT_EQ(*t, token());
}

TEST(MsgpackRead, ErrorTexts) {
    const Bytes text = B({0xb4}).text("2023-04-01T12:00:00Z").bytes;
    struct Case {
        Bytes bytes;
        std::string error;
    };
    // Unlike JSON, these texts carry no position. A zero-length bin counts as a zero-length
    // sequence, and fixext1 is reported as a newtype struct. An array of three fails with a
    // different text than one that is too short. Inside a record, a string or array where u64 is
    // wanted is reported by its marker name. As a map key, 0 written as int8 (0xd0) is refused,
    // while fixint 0 names number, which gives the duplicate case. Truncation texts differ for a
    // missing marker, short fixed-size data and short string data.
    const std::vector<Case> cases = {
        {{}, "IO error while reading marker: failed to fill whole buffer"},
        {{0xc1}, "wrong msgpack marker Reserved"},
        {B({}).str("ab").bytes, "invalid type: string \"ab\", expected struct BlockInfo"},
        {{0xa1, 0xff}, "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0"},
        {{0xa2, 0xe2, 0x82}, "string found to be invalid utf8: incomplete utf-8 byte sequence from index 0"},
        {{0xd4, 0x01, 0x00}, "invalid type: newtype struct, expected struct BlockInfo"},
        {{0xc0}, "invalid type: unit value, expected struct BlockInfo"},
        {{0xc3}, "invalid type: boolean `true`, expected struct BlockInfo"},
        {{0x05}, "invalid type: integer `5`, expected struct BlockInfo"},
        {{0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}, "invalid type: floating point `1.5`, expected struct BlockInfo"},
        {{0x91, 0x01}, "invalid length 1, expected struct BlockInfo with 2 elements"},
        {{0x90}, "invalid length 0, expected struct BlockInfo with 2 elements"},
        {{0xc4, 0x00}, "invalid length 0, expected struct BlockInfo with 2 elements"},
        {B({0x93, 0x01}).raw(text).raw({0x02}).bytes, "array had incorrect length, expected 2"},
        {B({0x92, 0xa1}).text("x").bytes, "wrong msgpack marker FixStr(1)"},
        {B({0x92, 0xff}).raw(text).bytes, "invalid value: integer `-1`, expected u64"},
        {B({0x92, 0xc0}).raw(text).bytes, "invalid type: unit value, expected u64"},
        {B({0x92, 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}).raw(text).bytes,
         "invalid type: floating point `1.5`, expected u64"},
        {B({0x92, 0x90}).bytes, "wrong msgpack marker FixArray(0)"},
        {B({0x92, 0x01, 0x05}).bytes, "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
        {B({0x92, 0x01, 0xc4, 0x01, 0x41}).bytes,
         "invalid type: byte array, expected an RFC 3339 formatted date and time string"},
        {B({0x81, 0xd0, 0x00, 0x01}).bytes, "invalid type: integer `0`, expected field identifier"},
        {B({0x81, 0xff, 0x01}).bytes, "invalid type: integer `-1`, expected field identifier"},
        {B({0x81, 0x90, 0x01}).bytes, "invalid type: sequence, expected field identifier"},
        {B({0x81, 0x80, 0x01}).bytes, "invalid type: map, expected field identifier"},
        {B({0x81, 0xc0, 0x01}).bytes, "invalid type: unit value, expected field identifier"},
        {B({0x82, 0x00, 0x01, 0x00, 0x02}).bytes, "duplicate field `number`"},
        {B({0x81}).str("timestamp").raw(text).bytes, "missing field `number`"},
        {B({0x80}).bytes, "missing field `number`"},
        {B({0x92, 0xce, 0x01, 0x02}).bytes, "IO error while reading data: failed to fill whole buffer"},
        {B({0x92, 0x01, 0xd9, 0x20, 0x41}).bytes, "IO error while reading data: unexpected end of file"},
        {B({0x92, 0x01}).bytes, "IO error while reading marker: failed to fill whole buffer"},
    };
    for (const Case& c : cases) EXPECT_EQ(mp_error<BlockRow>(c.bytes), c.error);
}

TEST(MsgpackRead, FieldReaders) {
    // 300 arrives as uint16 (cd 01 2c) and exceeds u8.
    EXPECT_EQ(mp_error<std::uint8_t>(hex_bytes("cd012c")), "invalid value: integer `300`, expected u8");
    EXPECT_EQ(mp_error<std::uint8_t>(B({}).str("x").bytes), "wrong msgpack marker FixStr(1)");
    EXPECT_EQ(mp_error<std::uint8_t>(hex_bytes("c40101")), "wrong msgpack marker Bin8");
    // An int8 marker holding a non-negative value is accepted for u64.
    EXPECT_EQ(*from_msgpack<std::uint64_t>(hex_bytes("d005")), 5u);
    EXPECT_EQ(mp_error<double>(hex_bytes("c0")), "invalid type: unit value, expected f64");
    EXPECT_EQ(mp_error<double>(hex_bytes("a0")), "wrong msgpack marker FixStr(0)");
    // Doubles also read from float32 and from integers, so d0 fb (int8 -5) gives -5.0.
    EXPECT_EQ(*from_msgpack<double>(hex_bytes("ca3fc00000")), 1.5);
    EXPECT_EQ(*from_msgpack<double>(hex_bytes("d0fb")), -5.0);
    EXPECT_EQ(mp_error<bool>(B({}).str("a").bytes), "invalid type: string \"a\", expected a boolean");
    EXPECT_EQ(mp_error<bool>(hex_bytes("c0")), "invalid type: unit value, expected a boolean");
    // A bin holding valid UTF-8 reads as a string, but a bin holding 0xff is an invalid value
    // rather than a UTF-8 error.
    EXPECT_EQ(*from_msgpack<std::string>(hex_bytes("c4024142")), "AB");
    EXPECT_EQ(mp_error<std::string>(hex_bytes("c401ff")), "invalid value: byte array, expected a string");
    EXPECT_EQ(mp_error<std::string>(hex_bytes("a1ff")),
              "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0");
    EXPECT_EQ(mp_error<std::string>(hex_bytes("05")), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(mp_error<std::vector<BlockRow>>(hex_bytes("05")), "invalid type: integer `5`, expected a sequence");
}

TEST(MsgpackRead, OptionalFieldsAndDuplicates) {
    const Bytes addr = to_msgpack(address_of(1));
    // A map without the optional fields reads them as absent.
    const Bytes min = B({0x83}).str("address").raw(addr).str("decimals").raw({0x06}).str("verified").raw({0xc2}).bytes;
    auto r = from_msgpack<TokenRow>(min);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->name, std::nullopt);
    // An optional field named twice, the first time nil.
    const Bytes dup = B({0x85})
                          .str("name")
                          .raw({0xc0})
                          .str("name")
                          .str("x")
                          .str("address")
                          .raw(addr)
                          .str("decimals")
                          .raw({0x06})
                          .str("verified")
                          .raw({0xc2})
                          .bytes;
    // A duplicate is refused even when its first occurrence is nil.
    EXPECT_EQ(mp_error<TokenRow>(dup), "duplicate field `name`");
    // Two required fields missing: the first in declaration order is reported.
    EXPECT_EQ(mp_error<TokenRow>(B({0x81}).str("verified").raw({0xc2}).bytes), "missing field `address`");
}

TEST(MsgpackRead, AddressForms) {
    const Address want = address_of(0x0a);
    std::string hex;
    // Lowercase hex, two digits per byte, 40 characters in all.
    for (std::uint8_t b : want.bytes) hex += fmt::format("{:02x}", b);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    Bytes arr = {0xdc, 0x00, 0x14};
    for (std::uint8_t b : want.bytes) arr.push_back(b);
    // Four accepted forms: the writer's bin, a 42-character str8 with "0x", 40 uppercase digits
    // with no prefix, and an array16 of 20 integers.
    for (const Bytes& b :
         {to_msgpack(want), B({0xd9, 42}).text("0x" + hex).bytes, B({0xd9, 40}).text(upper).bytes, arr}) {
        auto r = from_msgpack<Address>(b);
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(*r, want);
    }
    // 41 characters give an odd digit count.
    EXPECT_EQ(mp_error<Address>(B({0xd9, 41}).text("0x" + hex.substr(1)).bytes), "Odd number of digits");
    // 40 characters with a prefix leave 38 digits and fail on length; "0X" is not taken as a
    // prefix, so 42 characters are too many.
    EXPECT_EQ(mp_error<Address>(B({0xd9, 40}).text("0x" + hex.substr(2)).bytes), "Invalid string length");
    EXPECT_EQ(mp_error<Address>(B({0xd9, 42}).text("0X" + hex).bytes), "Invalid string length");
    // The position of 'g' is counted after the "0x" prefix.
    EXPECT_EQ(mp_error<Address>(B({0xd9, 42}).text("0xg" + hex.substr(1)).bytes),
              "Invalid character 'g' at position 0");
    // Nineteen bytes fail with one text as bin and another as an array; 21 array elements fail
    // like 19.
    EXPECT_EQ(mp_error<Address>(B({0xc4, 19}).times(19, 1).bytes), "could not convert slice to array");
    EXPECT_EQ(mp_error<Address>(B({0xdc, 0, 19}).times(19, 1).bytes), "invalid length 19, expected exactly 20 bytes");
    EXPECT_EQ(mp_error<Address>(B({0xdc, 0, 21}).times(21, 1).bytes), "invalid length 21, expected exactly 20 bytes");
    // Any other type is refused with a text naming all three accepted forms.
    EXPECT_EQ(mp_error<Address>(hex_bytes("c3")),
              "invalid type: boolean `true`, expected 20 bytes, represented as a hex string of length 40, an array of "
              "u8, or raw bytes");
}

TEST(MsgpackRead, NestingBudget) {
    // arrays(n) is n fixarray-of-one markers around a final 0, so n levels deep; 1023 levels fit
    // and 1024 exceed the limit.
    auto arrays = [](int n) { return B({}).times(n, 0x91).raw({0x00}).bytes; };
    EXPECT_TRUE(from_msgpack<record::Value>(arrays(1023)).ok());
    EXPECT_EQ(mp_error<record::Value>(arrays(1024)), "depth limit exceeded");
    // Skipping uses the budget too: the list's array, the record's map and 1022 skipped arrays are 1024.
    auto skipped = [&](int n) { return B({0x91, 0x81}).str("x").raw(arrays(n)).bytes; };
    // With 1021 skipped arrays the total is 1023, so the skip fits and the record is read until
    // its missing number.
    EXPECT_EQ(mp_error<std::vector<BlockRow>>(skipped(1021)), "missing field `number`");
    EXPECT_EQ(mp_error<std::vector<BlockRow>>(skipped(1022)), "depth limit exceeded");
}

TEST(MsgpackRead, TruncatedAtEveryByte) {
    const std::vector<TokenRow> rows = {token(), TokenRow{address_of(3), std::nullopt, std::string("WETH"), 6, false}};
    for (const Bytes& full : {to_msgpack(rows), to_msgpack(rows, {.named = true})}) {
        for (std::size_t n = 0; n < full.size(); ++n) {
            // Every prefix, from empty to one byte short, must fail with an IO error, never
            // succeed or fail with another text; both the positional and the named encoding are
            // cut.
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            const std::string e = mp_error<std::vector<TokenRow>>(cut);
            EXPECT_TRUE(e.rfind("IO error while reading ", 0) == 0) << n << ": " << e;
        }
        // The full input reads back equal, so the failures come only from the cut.
        EXPECT_EQ(*from_msgpack<std::vector<TokenRow>>(full), rows);
    }
}

TEST(MsgpackRead, HostileCountsReserveLittle) {
    // An array header announcing 4 billion records, with nothing behind it.
    EXPECT_EQ(mp_error<std::vector<BlockRow>>(hex_bytes("ddffffffff")),
              "IO error while reading marker: failed to fill whole buffer");
}
