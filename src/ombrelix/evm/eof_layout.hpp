#pragma once
// The layout of an EOF container (EIP-3540 with the container sections of EIP-7620): magic 0xEF00, version 1,
// the types entry (kind 0x01, 2-byte size), the code entry (0x02, count, 2-byte sizes), optionally the
// container entry (0x03, count, 2-byte sizes), the data entry (0xff, 2-byte size) and a zero terminator; the
// body holds the sections in that order. The data section may still be short of its declared size (a
// deploy container before RETURNCONTRACT appends its auxiliary data).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/evm/morvex_builtins.h"

namespace ombrelix::evm {

enum class EofLayoutError {
    TooShort,
    InvalidMagic,
    InvalidVersion,
    MissingTypes,
    MissingCode,
    NoCodeSections,
    ZeroSectionSize,
    NoContainerSections,
    MissingData,
    MissingTerminator,
    BodyTooShort,
    BodyTooLong,
};
std::string_view text(EofLayoutError e);

inline constexpr std::uint8_t eof_data_kind = 0xff;

struct EofLayout {
    EofHeader header;
    std::vector<std::uint16_t> container_sizes;

    // The raw bytes of container section `index` (which must exist) inside `container`.
    std::span<const std::uint8_t> container_section(std::span<const std::uint8_t> container, std::size_t index) const;
    // Whether the container holds its whole declared data section.
    bool data_filled(std::span<const std::uint8_t> container) const;
};

// Reads the header and checks that the body holds the types, code and container sections, and no more
// data than declared.
Result<EofLayout, EofLayoutError> read_eof_layout(std::span<const std::uint8_t> container);

}  // namespace ombrelix::evm
