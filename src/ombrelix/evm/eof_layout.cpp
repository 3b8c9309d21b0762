/*
 * Parses and checks an EOF container header in one forward pass with HeaderReader, and returns an
 * EofLayout whose header totals let later calls find sections without reading the header again.
 * read_eof_layout stops at the first broken rule it meets. It then checks the body length against
 * the declared sizes and lets the data section fall short. container_section and data_filled only
 * do arithmetic on that stored header, so they assume the layout was read from the same container
 * bytes.
 */
#include "ombrelix/evm/eof_layout.hpp"

namespace ombrelix::evm {

std::string_view text(EofLayoutError e) {
    switch (e) {
        case EofLayoutError::TooShort: return "header too short";
        case EofLayoutError::InvalidMagic: return "invalid magic";
        case EofLayoutError::InvalidVersion: return "invalid version";
        case EofLayoutError::MissingTypes: return "missing types section";
        case EofLayoutError::MissingCode: return "missing code section";
        case EofLayoutError::NoCodeSections: return "no code sections";
        case EofLayoutError::ZeroSectionSize: return "zero section size";
        case EofLayoutError::NoContainerSections: return "no container sections";
        case EofLayoutError::MissingData: return "missing data section";
        case EofLayoutError::MissingTerminator: return "missing terminator";
        case EofLayoutError::BodyTooShort: return "body too short";
        case EofLayoutError::BodyTooLong: return "body longer than its sections";
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to the
    // enum.
    return "invalid container";
}

namespace {

struct HeaderReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    // Every read in this file comes after a has check, so at never passes bytes.size() and the
    // subtraction cannot wrap.
    bool has(std::size_t n) const { return bytes.size() - at >= n; }
    std::uint8_t byte() { return bytes[at++]; }
    std::uint16_t u16() {
        // Big-endian: the bytes 0x01 0x02 give 258.
        const std::uint16_t v = std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
        at += 2;
        return v;
    }
};

// A kind byte followed by a count and that many 2-byte sizes, none of them zero.
Result<std::vector<std::uint16_t>, EofLayoutError> read_sized_entry(HeaderReader& r, EofLayoutError empty) {
    if (!r.has(2)) return err(EofLayoutError::TooShort);
    const std::uint16_t count = r.u16();
    if (count == 0) return err(empty);
    // The count is widened before doubling; 65535 sizes need 131070 more bytes.
    if (!r.has(2 * std::size_t(count))) return err(EofLayoutError::TooShort);
    std::vector<std::uint16_t> sizes(count);
    for (auto& s : sizes) {
        s = r.u16();
        if (s == 0) return err(EofLayoutError::ZeroSectionSize);
    }
    return sizes;
}

std::uint64_t sum(const std::vector<std::uint16_t>& sizes) {
    std::uint64_t total = 0;
    for (auto s : sizes) total += s;
    return total;
}

}  // namespace

Result<EofLayout, EofLayoutError> read_eof_layout(std::span<const std::uint8_t> container) {
    HeaderReader r{container};
    // These seven bytes cover the magic, the version, the types kind and size, and the code kind
    // byte.
    if (!r.has(7)) return err(EofLayoutError::TooShort);
    if (r.byte() != 0xef || r.byte() != 0x00) return err(EofLayoutError::InvalidMagic);
    if (r.byte() != 0x01) return err(EofLayoutError::InvalidVersion);
    if (r.byte() != 0x01) return err(EofLayoutError::MissingTypes);
    EofLayout layout{};
    layout.header.types_size = r.u16();
    if (layout.header.types_size == 0) return err(EofLayoutError::ZeroSectionSize);
    if (!r.has(1) || r.byte() != 0x02) return err(EofLayoutError::MissingCode);
    auto code_sizes = OMBRELIX_TRY(read_sized_entry(r, EofLayoutError::NoCodeSections));
    layout.header.code_section_count = code_sizes.size();
    layout.header.code_size_sum = sum(code_sizes);
    if (!r.has(1)) return err(EofLayoutError::TooShort);
    // The container entry is optional, so its kind byte is only peeked; any other byte is left for
    // the data-kind check below.
    if (container[r.at] == 0x03) {
        ++r.at;
        layout.container_sizes = OMBRELIX_TRY(read_sized_entry(r, EofLayoutError::NoContainerSections));
        layout.header.container_section_count = layout.container_sizes.size();
        layout.header.container_size_sum = sum(layout.container_sizes);
    }
    if (!r.has(1) || r.byte() != eof_data_kind) return err(EofLayoutError::MissingData);
    if (!r.has(2)) return err(EofLayoutError::TooShort);
    layout.header.data_size = r.u16();
    if (!r.has(1) || r.byte() != 0x00) return err(EofLayoutError::MissingTerminator);
    // With one code section and no container entry the header is 15 bytes: magic 2, version 1,
    // types entry 3, code kind, count and one size 5, data entry 3, terminator 1.
    layout.header.header_size = r.at;

    const EofHeader& h = layout.header;
    // sections leaves out the data. With a header of 15, types 4 and code 10 it is 29, so a
    // container of 29 to 29 + data_size bytes passes.
    const std::uint64_t sections = h.header_size + h.types_size + h.code_size_sum + h.container_size_sum;
    if (container.size() < sections) return err(EofLayoutError::BodyTooShort);
    if (container.size() > sections + h.data_size) return err(EofLayoutError::BodyTooLong);
    return layout;
}

std::span<const std::uint8_t> EofLayout::container_section(std::span<const std::uint8_t> container,
                                                           std::size_t index) const {
    std::uint64_t start = header.header_size + header.types_size + header.code_size_sum;
    // Skips the earlier container sections: with sizes {5, 7}, index 1 starts 5 bytes past the
    // last code section.
    for (std::size_t i = 0; i < index; ++i) start += container_sizes[i];
    return container.subspan(start, container_sizes[index]);
}

bool EofLayout::data_filled(std::span<const std::uint8_t> container) const {
    // read_eof_layout already rejects a longer container, so equality here means the declared data
    // is all present.
    return container.size() ==
           header.header_size + header.types_size + header.code_size_sum + header.container_size_sum + header.data_size;
}

}  // namespace ombrelix::evm
