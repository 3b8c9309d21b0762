#pragma once
// The JSON writer: compact (no whitespace at all) or pretty (each element on its own line, indented by a
// unit per level, ": " between key and value, "[]" and "{}" for empty containers). Doubles use the shortest
// round-trip text; NaN and the infinities are written as null. A map key must be text; integer and boolean keys
// are written as their text between quotes, and any other key (null, a float, bytes, a sequence, a map or a
// record) fails the whole write with "key must be a string".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

struct JsonLayout {
    bool pretty = false;
    std::string_view indent = "  ";

    static JsonLayout compact() { return {}; }
    static JsonLayout indented(std::string_view unit = "  ") { return {true, unit}; }
};

// Appends `s` to `out` as a JSON string (quotes included).
void append_json_string(std::string& out, std::string_view s);

class JsonWriter final : public Writer {
public:
    explicit JsonWriter(std::string& out, JsonLayout layout = {});

    // The first reason the text written is not the value's JSON ("key must be a string", or what a value's
    // writer reported through fail), if any.
    const std::optional<std::string>& failure() const { return failure_; }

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
    void end_seq() override;
    void begin_map(std::size_t n) override;
    void end_map() override;
    void begin_record(std::string_view name, std::size_t n) override;
    void field(std::string_view name) override;
    void end_record() override;
    void fail(std::string_view message) override {
        if (!failure_) failure_ = std::string(message);
    }
    std::optional<std::size_t> output_offset() const override { return out_.size(); }

private:
    struct Frame {
        bool map = false;
        std::uint32_t count = 0;  // values written (keys and values for maps)
    };
    // Writes the separator due before a value; true when the value stands where a map key is due.
    bool before_value();
    // A value that cannot stand as a key: a key where one is due fails the write.
    void before_non_key();
    // A scalar written as `text`; one that may be a key is written between quotes where a key is due.
    void scalar(std::string_view text, bool may_be_key);
    void open(char bracket, bool map);
    void close(char bracket);
    void newline_indent(std::size_t depth);

    std::string& out_;
    JsonLayout layout_;
    std::vector<Frame> frames_;
    std::optional<std::string> failure_;
};

}  // namespace ombrelix::record
