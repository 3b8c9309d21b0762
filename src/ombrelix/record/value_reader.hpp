#pragma once
// Reads records from a record::Value held in memory: the buffered value of a configuration text, a JSON
// value, and the parts that untagged, internally tagged and flattened readers buffer. The flavour says
// which source the value stands for, which changes a few texts (null, leftovers) and whether errors carry
// the node's position.
#include <vector>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::record {

class ValueReader final : public Reader {
public:
    // The reader keeps pointers into the value: it must outlive the reader, so a temporary cannot be read.
    ValueReader(const Value& root, ValueFlavor flavor);
    ValueReader(const Value&& root, ValueFlavor flavor) = delete;

    Result<Token, ReadError> next(Hint hint = Hint::Any) override;
    Result<bool, ReadError> next_is_null() override;
    Status skip() override;
    const Value* held_next() const override;
    std::size_t depth() const override { return frames_.size(); }
    Status enter(const Token& head) override;
    Result<bool, ReadError> next_element() override;
    Status end_seq(std::size_t consumed) override;
    Result<bool, ReadError> next_entry() override;
    Status end_map(std::size_t consumed) override;
    ReadError fail(ReadError e, std::size_t level) override;
    Result<EnumHead, ReadError> enum_head() override;
    Status enum_end() override;
    ValueFlavor buffered_flavor() const override { return ValueFlavor::buffered(flavor_.json_words); }

    // The token a value stands for (Str/Bytes texts point into the value).
    static Token token_of(const Value& v);

protected:
    Position here() const override;

private:
    struct Frame {
        const Value* node;
        std::size_t pos = 0;      // elements or entries started
        bool value_next = false;  // maps: the key of entry pos-1 has been read
    };
    const Value& current() const;
    bool reading_key() const;  // the next value is the key of a map entry
    void consume();

    const Value* root_;
    bool root_done_ = false;
    const Value* last_ = nullptr;
    ValueFlavor flavor_;
    std::vector<Frame> frames_;
};

}  // namespace ombrelix::record
