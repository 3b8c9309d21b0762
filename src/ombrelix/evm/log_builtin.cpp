// LOG0 to LOG4.
#include <cstdlib>

#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

extern "C" {

// Operands: n topic words (the first topic just below the length), length, offset.
BuiltinStatus __morvex_builtin_log(BuiltinContext* ctx, StackWord* operands, std::uint8_t topic_count) noexcept {
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    // Checked before any operand is read: the length and offset words sit at n and n + 1.
    if (topic_count > 4) die("too many topics");
    const auto length = as_size(operands[topic_count]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    if (*length >= (std::uint64_t{1} << 61) || !charge(*ctx->gas, 8 * *length)) return MORVEX_GAS_EXHAUSTED;
    MorvexLog log{};
    if (*length > 0) {
        const auto offset = as_size(operands[topic_count + 1]);
        if (!offset) return MORVEX_OPERAND_TOO_LARGE;
        if (auto s = expand_memory(*ctx, *offset, *length); s != MORVEX_CONTINUE) return s;
        log.data = copy_memory(*ctx, *offset, *length);
    }
    copy_address(log.address, ctx->contract->address);
    if (topic_count > 0) {
        log.topics = static_cast<std::uint8_t(*)[32]>(std::malloc(32 * std::size_t(topic_count)));
        if (log.topics == nullptr) die("memory allocation failed");
        for (std::size_t i = 0; i < topic_count; ++i) {
            word_to_be(operands[topic_count - 1 - i], std::span<std::uint8_t, 32>(log.topics[i], 32));
        }
    }
    log.topic_count = topic_count;
    const auto& host = host_table(*ctx);
    if (host.log != nullptr) {
        host.log(ctx->host.object, &log);
    } else {
        std::free(log.topics);
        std::free(log.data.data);
    }
    return MORVEX_CONTINUE;
}

}  // extern "C"
