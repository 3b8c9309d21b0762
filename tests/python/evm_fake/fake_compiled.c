/* A stand-in for compiled EVM code: it owns its frame, runs a few steps through the module's host
 * functions, and reports what they left. */
#include <stdlib.h>
#include <string.h>

#include "ombrelix/evm/morvex_builtins.h"

/* Holds what one run of fake_compiled_run leaves behind, for a test to inspect; record_log also
   writes into it as the host object. */
typedef struct FakeRun {
    BuiltinStatus statuses[5]; /* KECCAK256, EXP, LOG1, RETURN, memory growth */
    StackWord keccak;          /* of "abc" */
    StackWord exp;             /* 3 ** 5 */
    /* 2^3 ≡ 1 (mod 7), so 2^256 ≡ 2 and each operand ≡ 1; the expected result is 1 + 1 = 2. */
    StackWord addmod;          /* (2^256 - 1 + 2^256 - 1) mod 7 */
    uint64_t gas_left;
    uint64_t log_count;
    uint8_t log_topic[32];
    uint8_t log_data[3];
    uint8_t return_status;
    uint8_t return_output[3];
    uint64_t return_length;
} FakeRun;

/* This is the host's log callback; `object` is the FakeRun set as ctx.host.object. It frees the
   log's topics and data itself once it has copied what it needs. */
static void record_log(void* object, MorvexLog* log) {
    FakeRun* run = (FakeRun*)object;
    run->log_count += 1;
    if (log->topic_count > 0) memcpy(run->log_topic, log->topics[0], 32);
    if (log->data.length == 3) memcpy(run->log_data, log->data.data, 3);
    free(log->topics);
    free(log->data.data);
}

/* Puts v in the first of the four 64-bit limbs and zeroes the other three. */
static StackWord small(uint64_t v) {
    StackWord w = {{v, 0, 0, 0}};
    return w;
}

int fake_compiled_run(FakeRun* run) {
    EvmHostTable table;
    /* Every struct is zeroed first, so the host table's only non-null entry is log. */
    memset(&table, 0, sizeof table);
    table.log = record_log;
    EvmMemory memory;
    memset(&memory, 0, sizeof memory);
    GasRecord gas = {0, 100000, 0};
    PendingAction action;
    memset(&action, 0, sizeof action);
    ExecutingContract contract;
    memset(&contract, 0, sizeof contract);
    contract.address[19] = 0xaa;
    BuiltinContext ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.host.object = run;
    ctx.host.table = &table;
    ctx.memory = &memory;
    ctx.contract = &contract;
    ctx.gas = &gas;
    ctx.pending_action = &action;

    /* Memory is grown to 32 bytes before "abc" is copied in, because the memcpy writes straight
       into memory.bytes.data. */
    run->statuses[4] = __morvex_builtin_resize_memory(&ctx, 32);
    memcpy(memory.bytes.data, "abc", 3);

    /* These words describe the 3-byte span at offset 0 where "abc" sits. The builtin leaves its
       result in keccak[0]. */
    StackWord keccak[2] = {small(3), small(0)};
    run->statuses[0] = __morvex_builtin_keccak256(&ctx, keccak);
    run->keccak = keccak[0];

    StackWord exp[2] = {small(5), small(3)};
    run->statuses[1] = __morvex_builtin_exp(&ctx, exp, MORVEX_LONDON);
    run->exp = exp[0];

    StackWord all_ones = {{~0ull, ~0ull, ~0ull, ~0ull}};
    StackWord addmod[3] = {small(7), all_ones, all_ones};
    __morvex_builtin_addmod(addmod);
    run->addmod = addmod[0];

    /* This log has one topic, 0x1234, and the same 3 bytes as data, so record_log copies both. */
    StackWord log[3] = {small(0x1234), small(3), small(0)};
    run->statuses[2] = __morvex_builtin_log(&ctx, log, 1);

    StackWord ret[2] = {small(3), small(0)};
    run->statuses[3] = __morvex_builtin_do_return(&ctx, ret, 1);
    /* The output is copied only when the builtin left a return action. It must happen before
       morvex_release_action, because the copy reads that action's buffer. */
    if (action.tag == MORVEX_ACTION_RETURN) {
        run->return_status = action.as.return_action.status;
        run->return_length = action.as.return_action.output.length;
        memcpy(run->return_output, action.as.return_action.output.data, 3);
    }
    run->gas_left = gas.remaining;
    morvex_release_action(&action);
    free(memory.bytes.data);
    return 0;
}
