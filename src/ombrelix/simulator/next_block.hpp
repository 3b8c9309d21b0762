#pragma once
// When a generator (or an observable consumer) next wants to be asked: at a block, or never. Hints combine
// to the earliest block.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace ombrelix::simulator {

class NextBlock {
public:
    static constexpr NextBlock never() noexcept { return NextBlock(); }
    static constexpr NextBlock at(std::uint64_t block) noexcept { return NextBlock(block); }
    // At `block`, or never when there is none: the inverse of block().
    static constexpr NextBlock of(std::optional<std::uint64_t> block) noexcept {
        return block ? NextBlock(*block) : NextBlock();
    }

    constexpr bool is_never() const noexcept { return !block_.has_value(); }
    constexpr std::optional<std::uint64_t> block() const noexcept { return block_; }

    // The earlier of the two; never changes nothing.
    constexpr NextBlock combined(NextBlock other) const noexcept {
        if (!block_) return other;
        if (!other.block_) return *this;
        return NextBlock(std::min(*block_, *other.block_));
    }

    // Block(105) or Never.
    std::string debug_text() const { return block_ ? "Block(" + std::to_string(*block_) + ")" : "Never"; }

    friend constexpr bool operator==(const NextBlock&, const NextBlock&) = default;

private:
    constexpr NextBlock() noexcept = default;
    explicit constexpr NextBlock(std::uint64_t block) noexcept : block_(block) {}

    std::optional<std::uint64_t> block_;
};

// What is wanted at this block, and when to ask next.
template <class T>
struct WithNextBlock {
    T now;
    NextBlock next_block = NextBlock::never();
};

}  // namespace ombrelix::simulator
