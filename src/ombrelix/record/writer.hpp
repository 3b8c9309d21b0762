#pragma once
// The target side of the record layer: one writer per format (compact and pretty JSON, MessagePack, buffered
// values, and Python objects in the bindings). Writers never fail on the values records hand them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelix::record {

class Writer {
public:
    virtual ~Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    virtual void null() = 0;
    virtual void boolean(bool v) = 0;
    virtual void u64(std::uint64_t v) = 0;
    virtual void i64(std::int64_t v) = 0;
    virtual void u128(unsigned __int128 v) = 0;
    virtual void i128(__int128 v) = 0;
    virtual void f64(double v) = 0;
    virtual void str(std::string_view v) = 0;
    virtual void bytes(std::string_view v) = 0;

    // A sequence of n elements: begin_seq, the n values, end_seq.
    virtual void begin_seq(std::size_t n) = 0;
    virtual void end_seq() = 0;
    // A map of n entries: begin_map, then key and value alternately, end_map.
    virtual void begin_map(std::size_t n) = 0;
    virtual void end_map() = 0;
    // A record of n fields: begin_record, then for each field field(name) and its value, end_record. Text
    // formats write an object keyed by field name; MessagePack writes an array of the values (or a map in
    // its named mode).
    virtual void begin_record(std::string_view name, std::size_t n) = 0;
    virtual void field(std::string_view name) = 0;
    virtual void end_record() = 0;
    // True where records are written as arrays of their values (MessagePack but in its named mode).
    virtual bool positional_records() const { return false; }

    // Fails the whole write with `message` (the first failure is kept): for a value whose own writer cannot
    // make its form, such as a held Python object that does not pickle. The JSON writer reports it through
    // to_json's result; writers that cannot fail ignore it.
    virtual void fail(std::string_view message) { (void)message; }

    // Where the next byte written lands in the text the writer appends to, for a writer of text that can say
    // so (JSON): a caller may note a place and fill it in once the whole value is written. None elsewhere.
    virtual std::optional<std::size_t> output_offset() const { return std::nullopt; }

    // True where fixed-size byte values (addresses, 128-bit integers) are written as raw bytes rather than
    // as their "0x" text: MessagePack in its binary mode.
    bool binary() const { return binary_; }

protected:
    explicit Writer(bool binary) : binary_(binary) {}

private:
    bool binary_;
};

}  // namespace ombrelix::record
