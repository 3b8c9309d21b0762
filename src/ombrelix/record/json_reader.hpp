#pragma once
// The JSON text reader: a pull parser over text held in memory, with the nesting budget of 128 (skipped
// values do not count against it), positions as line and column counted from 1, and the fixed texts of
// every syntax error ("EOF while parsing a value", "trailing characters", "trailing comma", ...).
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/record/reader.hpp"

namespace ombrelix::record {

class JsonTextReader final : public Reader {
public:
    explicit JsonTextReader(std::string_view text);

    // After the top value only whitespace may follow ("trailing characters").
    Status finish();

    Result<Token, ReadError> next(Hint hint = Hint::Any) override;
    Result<bool, ReadError> next_is_null() override;
    Status skip() override;
    std::size_t depth() const override { return frames_.size(); }
    Status enter(const Token& head) override;
    Result<bool, ReadError> next_element() override;
    Status end_seq(std::size_t consumed) override;
    Result<bool, ReadError> next_entry() override;
    Status end_map(std::size_t consumed) override;
    ReadError fail(ReadError e, std::size_t level) override;
    Result<EnumHead, ReadError> enum_head() override;
    Status enum_end() override;

protected:
    Position here() const override { return position_at(static_cast<std::size_t>(p_ - begin_)); }

private:
    struct Frame {
        bool map = false;
        bool first = true;
    };

    int peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }
    int skip_ws();
    Position position_at(std::size_t index) const;
    ReadError error_now(std::string m) const { return error(std::move(m)); }
    ReadError peek_error(std::string m) const;
    Status consume_colon();
    Status parse_ident(std::string_view rest);
    Result<Token, ReadError> parse_number();
    Result<Token, ReadError> parse_string();
    Status parse_escape(std::string& out);
    Result<unsigned, ReadError> hex_escape();
    Status scan_number(bool strict, bool& is_float, bool& overflow, std::uint64_t& significand);
    Status skip_string();
    void pop_frame();

    const char* begin_;
    const char* p_;
    const char* end_;
    int remaining_depth_ = 128;
    std::vector<Frame> frames_;
    bool key_next_ = false;
    bool pending_colon_ = false;
    std::string scratch_;
    // Positions are counted from the last one asked for, so that asking as reading goes costs little.
    mutable std::size_t pos_index_ = 0;
    mutable Position pos_cache_{1, 0};
};

}  // namespace ombrelix::record
