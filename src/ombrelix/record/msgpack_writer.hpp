#pragma once
// The MessagePack writer, with the shortest header for every value. By default a record is an array of its
// field values in declaration order and fixed-size byte values (addresses, 128-bit integers) are bin; the
// named mode writes records as maps keyed by field name, the text mode writes those byte values as their
// "0x" text.
#include <cstdint>
#include <vector>

#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

using Bytes = std::vector<std::uint8_t>;

struct MsgpackLayout {
    bool named = false;
    bool text = false;
};

class MsgpackWriter final : public Writer {
public:
    explicit MsgpackWriter(Bytes& out, MsgpackLayout layout = {});

    void null() override;
    void boolean(bool v) override;
    void u64(std::uint64_t v) override;
    void i64(std::int64_t v) override;
    void u128(unsigned __int128 v) override;
    void i128(__int128 v) override;
    void f64(double v) override;
    void str(std::string_view v) override;
    void bytes(std::string_view v) override;
    void begin_seq(std::size_t n) override;
    void end_seq() override {}
    void begin_map(std::size_t n) override;
    void end_map() override {}
    void begin_record(std::string_view name, std::size_t n) override;
    void field(std::string_view name) override;
    void end_record() override {}
    bool positional_records() const override { return !layout_.named; }

private:
    void put(std::uint8_t b) { out_.push_back(b); }
    void put_be(std::uint64_t v, int n);
    void header(std::uint32_t n, std::uint8_t fix, std::uint32_t fix_max, std::uint8_t m8, std::uint8_t m16,
                std::uint8_t m32);

    Bytes& out_;
    MsgpackLayout layout_;
};

}  // namespace ombrelix::record
