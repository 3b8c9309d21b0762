#pragma once
// How a cached call used its cache, as the call log shows it: None, Write, Read, or Mismatch(0000001F)
// with the number of the mismatch files a verification wrote.
#include <cstdint>
#include <string>

namespace ombrelix::data {

struct CacheStatus {
    enum class Kind : std::uint8_t { None, Write, Read, Mismatch };
    Kind kind = Kind::None;
    std::uint32_t mismatch = 0;  // Mismatch only

    static CacheStatus none() { return {}; }
    static CacheStatus write() { return {Kind::Write}; }
    static CacheStatus read() { return {Kind::Read}; }
    static CacheStatus mismatch_of(std::uint32_t number) { return {Kind::Mismatch, number}; }

    std::string text() const;
    friend bool operator==(const CacheStatus&, const CacheStatus&) = default;
};

// A mismatch number as the file names and the log show it: 8 upper-case hex digits, "0000ABCD".
std::string mismatch_number_text(std::uint32_t number);

}  // namespace ombrelix::data
