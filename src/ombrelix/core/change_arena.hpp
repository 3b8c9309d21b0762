#pragma once
// Memory for the boxed change records of one change log. Boxes are placed one after the other in blocks
// that the arena keeps: a box costs a bump of an offset, not a heap allocation, and memory is allocated
// only when the blocks run out. The records are destroyed one by one (undone or committed) and their
// memory comes back all at once when the log is emptied (reset).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace ombrelix::core {

class ChangeArena {
public:
    ChangeArena() = default;
    ChangeArena(ChangeArena&&) noexcept = default;
    ChangeArena& operator=(ChangeArena&&) noexcept = default;

    // Room for `size` bytes at `alignment` (a power of two up to alignof(std::max_align_t)), valid until
    // the next reset.
    void* allocate(std::size_t size, std::size_t alignment) {
        while (current_ < blocks_.size()) {
            Block& block = blocks_[current_];
            const std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
            if (start + size <= block.size) {
                used_ = start + size;
                return block.bytes.get() + start;
            }
            ++current_;
            used_ = 0;
        }
        const std::size_t previous = blocks_.empty() ? kFirstBlock / 2 : blocks_.back().size;
        const std::size_t block_size = std::max(previous * 2, size);
        // operator new[] gives memory aligned for any fundamental type.
        blocks_.push_back(Block{std::make_unique<std::byte[]>(block_size), block_size});
        current_ = blocks_.size() - 1;
        used_ = size;
        return blocks_.back().bytes.get();
    }

    // Makes every block free again; the boxes placed in them must all be destroyed.
    void reset() noexcept {
        current_ = 0;
        used_ = 0;
    }

private:
    static constexpr std::size_t kFirstBlock = 4096;

    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // the block being filled
    std::size_t used_ = 0;     // bytes used in it
};

}  // namespace ombrelix::core
