#pragma once
// The MessagePack reader: a pull reader over bytes held in memory with a one-marker look-ahead and a nesting
// budget of 1024 (skipped values use it too). Bytes after the top value are not looked at.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ombrelix/record/reader.hpp"

namespace ombrelix::record {

// "FixStr(1)", "U8", "Reserved", ...: a marker byte's name in "wrong msgpack marker" texts.
std::string msgpack_marker_name(std::uint8_t marker);

class MsgpackReader final : public Reader {
public:
    explicit MsgpackReader(std::span<const std::uint8_t> bytes);

    Result<Token, ReadError> next(Hint hint = Hint::Any) override;
    Result<bool, ReadError> next_is_null() override;
    Status skip() override;
    std::size_t depth() const override { return frames_.size(); }
    Status enter(const Token& head) override;
    Result<bool, ReadError> next_element() override;
    Status end_seq(std::size_t consumed) override;
    Result<bool, ReadError> next_entry() override;
    Status end_map(std::size_t consumed) override;
    Result<EnumHead, ReadError> enum_head() override;
    Status enum_end() override;
    ReadError invalid_type(const Token& found, std::string_view expected) override;

private:
    struct Frame {
        enum Type : std::uint8_t { Array, Map, Bytes, Enum } type;
        std::uint32_t length;
        std::uint32_t remaining;
        const std::uint8_t* bytes = nullptr;  // Bytes: a bin read as a sequence of integers
    };

    Result<std::uint8_t, ReadError> read_marker();
    Result<std::uint8_t, ReadError> peek_marker();
    Result<std::uint64_t, ReadError> read_be(int n);
    Result<std::string_view, ReadError> read_data(std::uint64_t n);
    Result<std::uint32_t, ReadError> read_length(std::uint8_t marker);
    Status take_level();
    void pop_frame();

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    int lookahead_ = -1;
    int remaining_depth_ = 1024;
    std::vector<Frame> frames_;
};

}  // namespace ombrelix::record
