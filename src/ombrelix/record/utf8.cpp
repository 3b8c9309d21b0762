/*
 * Validates, repairs, decodes and encodes UTF-8. sequence_length is the one classifier behind
 * valid_utf8, lossy_utf8 and utf8_sequence_length. It returns a sequence length of 1 to 4, or -1
 * with fault_len set to the length of the invalid prefix, or to 0 when the input ends inside the
 * sequence. decode_utf8 and append_utf8 convert between bytes and code points. utf8_char_at trusts
 * the lead byte alone.
 */
#include "ombrelix/record/utf8.hpp"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace ombrelix::record {
namespace {

// Length of the sequence starting at s[i] when valid, else the fault (the first invalid sequence's length,
// or 0 when the input ends inside it), following the rules of the standard UTF-8 decoder.
int sequence_length(const unsigned char* s, std::size_t n, std::size_t i, int& fault_len) {
    const unsigned char b0 = s[i];
    // Past the end, at returns -1, which no byte can equal. This lets each branch tell "input
    // ended" (fault 0) from "wrong byte".
    auto at = [&](std::size_t k) -> int { return i + k < n ? s[i + k] : -1; };
    auto cont = [](int b) { return b >= 0x80 && b <= 0xBF; };
    if (b0 < 0x80) return 1;
    // C0 and C1 are not valid leads, since they would only give overlong forms of ASCII. They fall
    // through to a one-byte fault, as do 80 to BF and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        const int b1 = at(1);
        if (b1 < 0) return fault_len = 0, -1;
        if (!cont(b1)) return fault_len = 1, -1;
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const int b1 = at(1);
        if (b1 < 0) return fault_len = 0, -1;
        bool ok;
        // E0 requires a second byte of A0 to BF to rule out overlong forms. ED requires 80 to 9F
        // to rule out the surrogates D800 to DFFF.
        if (b0 == 0xE0)
            ok = b1 >= 0xA0 && b1 <= 0xBF;
        else if (b0 == 0xED)
            ok = b1 >= 0x80 && b1 <= 0x9F;
        else
            ok = cont(b1);
        if (!ok) return fault_len = 1, -1;
        const int b2 = at(2);
        if (b2 < 0) return fault_len = 0, -1;
        // The fault length counts the valid prefix. For E2 82 41, the fault is 2 bytes at the
        // lead's index.
        if (!cont(b2)) return fault_len = 2, -1;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const int b1 = at(1);
        if (b1 < 0) return fault_len = 0, -1;
        bool ok;
        // F0 requires 90 to BF to rule out overlong forms. F4 requires 80 to 8F so the code point
        // stays at or below 10FFFF.
        if (b0 == 0xF0)
            ok = b1 >= 0x90 && b1 <= 0xBF;
        else if (b0 == 0xF4)
            ok = b1 >= 0x80 && b1 <= 0x8F;
        else
            ok = cont(b1);
        if (!ok) return fault_len = 1, -1;
        const int b2 = at(2);
        if (b2 < 0) return fault_len = 0, -1;
        if (!cont(b2)) return fault_len = 2, -1;
        const int b3 = at(3);
        if (b3 < 0) return fault_len = 0, -1;
        if (!cont(b3)) return fault_len = 3, -1;
        return 4;
    }
    fault_len = 1;
    return -1;
}

}  // namespace

std::string Utf8Fault::text() const {
    // An error_len of 0 means the input ended inside a sequence.
    if (error_len == 0) return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
    return fmt::format("invalid utf-8 sequence of {} bytes from index {}", error_len, valid_up_to);
}

bool valid_utf8(std::string_view sv, Utf8Fault* fault) {
    const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
    const std::size_t n = sv.size();
    std::size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            // Any byte with its high bit set stops the word loop, and the byte-wise check below
            // takes over. memcpy avoids an unaligned load.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        // The word loop may have consumed everything.
        if (i >= n) break;
        int fault_len = 0;
        const int len = sequence_length(s, n, i, fault_len);
        if (len < 0) {
            // valid_up_to is the index of the faulty sequence's lead byte, so every byte before it
            // is valid.
            if (fault) *fault = Utf8Fault{i, fault_len};
            return false;
        }
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::string lossy_utf8(std::string_view sv) {
    const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
    const std::size_t n = sv.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        int fault_len = 0;
        const int len = sequence_length(s, n, i, fault_len);
        if (len > 0) {
            out.append(sv.data() + i, static_cast<std::size_t>(len));
            i += static_cast<std::size_t>(len);
        } else {
            out += "\xEF\xBF\xBD";
            // A truncated tail becomes one U+FFFD, so "a\xE2\x82" gives "a" plus U+FFFD. Otherwise
            // only the fault's bytes are skipped, so "\xE2\x41" gives U+FFFD and then "A", which
            // is rescanned as ASCII.
            i += fault_len == 0 ? n - i : static_cast<std::size_t>(fault_len);
        }
    }
    return out;
}

int utf8_sequence_length(std::string_view sv, std::size_t i) {
    int fault_len = 0;
    const int len = sequence_length(reinterpret_cast<const unsigned char*>(sv.data()), sv.size(), i, fault_len);
    // Both kinds of fault collapse to 0.
    return len < 0 ? 0 : len;
}

char32_t decode_utf8(std::string_view s, std::size_t i, int length) {
    // The mask is indexed by length (slot 0 unused). The bytes must form a valid sequence of that
    // length. For E2 82 AC with length 3: 0x02, then 0x82, then 0x20AC.
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(s[i]) & kLeadMask[length];
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    // 0x80, 0x800 and 0x10000 are the first code points that need 2, 3 and 4 bytes. For example,
    // U+20AC is written as E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string_view utf8_char_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Any other lead, a continuation byte included, counts as one byte. substr trims the result at
    // the end of the text.
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    return text.substr(i, length);
}

}  // namespace ombrelix::record
