#pragma once
// Writes records into a record::Value. In its JSON-value mode the result is what a JSON value can hold:
// NaN and the infinities become null, map keys must be text (integers and booleans are written as their
// text), and a key written twice keeps its first place and the value written last.
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/record/value.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

struct ValueLayout {
    bool binary = false;      // fixed-size byte values as bytes instead of "0x" text
    bool json_value = false;  // the rules of a JSON value (above)
};

class ValueWriter final : public Writer {
public:
    explicit ValueWriter(ValueLayout layout = {});

    // The value written; in JSON-value mode, the first key that could not be written fails it
    // ("key must be a string"), as does a value whose own writer called fail().
    Value take() { return std::move(result_); }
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

private:
    struct Frame {
        Value container;
        std::optional<Value> key;
    };
    void put(Value v);
    void close();

    ValueLayout layout_;
    std::vector<Frame> frames_;
    Value result_;
    std::optional<std::string> failure_;
};

}  // namespace ombrelix::record
