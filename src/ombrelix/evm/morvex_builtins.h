/*
 * Host functions for EVM code compiled to native code: the 38 `__morvex_builtin_` entry points the module
 * exports, and the records they share with the runtime that runs the compiled code. C11 and C++.
 *
 * The compiled code and its runtime load after the extension; extensions are loaded RTLD_LOCAL, so the
 * runtime first promotes the extension to global scope (Python:
 * ctypes.CDLL(<extension file>, mode=os.RTLD_NOW | os.RTLD_GLOBAL | os.RTLD_NOLOAD)) or looks the
 * functions up with dlsym.
 *
 * Conventions: the platform's C calling convention; statuses, forks and kinds are uint8_t, sizes uint64_t.
 * A stack word is 256 bits in four little-endian 64-bit limbs, least significant first. A function that
 * works on N words gets a pointer to the deepest of them (word 0); word k lies 32·k bytes above it. Every
 * buffer that crosses between the module and the runtime (outputs, inputs, log data, code, the memory and
 * function-stack vectors) is allocated with malloc/realloc and released with free, on both sides.
 * No function unwinds: ordinary failures are statuses; a broken precondition ends the process with a
 * message on stderr.
 */
#ifndef OMBRELIX_EVM_MORVEX_BUILTINS_H
#define OMBRELIX_EVM_MORVEX_BUILTINS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#define MORVEX_NOEXCEPT noexcept
#define MORVEX_NORETURN [[noreturn]]
#else
#define MORVEX_NOEXCEPT
#define MORVEX_NORETURN _Noreturn
#endif

#if defined(__GNUC__)
#define MORVEX_EXPORT __attribute__((visibility("default")))
#else
#define MORVEX_EXPORT
#endif

/* ---- Statuses ---- */
typedef uint8_t BuiltinStatus;
#define MORVEX_CONTINUE 0x00
#define MORVEX_CONTRACT_RETURNED 0x04
#define MORVEX_GAS_EXHAUSTED 0x50
#define MORVEX_MEMORY_GAS_EXHAUSTED 0x51
#define MORVEX_OPERAND_TOO_LARGE 0x54
#define MORVEX_VALUE_IN_STATIC_CALL 0x56
#define MORVEX_STATE_CHANGE_IN_STATIC_CALL 0x57
#define MORVEX_RETURN_DATA_OUT_OF_BOUNDS 0x5d
#define MORVEX_INIT_CODE_TOO_LARGE 0x64
#define MORVEX_HOST_FAILURE 0x65
#define MORVEX_RETURN_CONTRACT_OUTSIDE_INIT 0x66
#define MORVEX_FUNCTION_STACK_OVERFLOW 0x68
#define MORVEX_AUX_DATA_OVERFLOW 0x69
#define MORVEX_AUX_DATA_TOO_SMALL 0x6a
#define MORVEX_INVALID_EXT_CALL_TARGET 0x6b

/* ---- Forks: positions in the mainnet sequence; a rule from fork F applies to every id >= F ---- */
typedef uint8_t ForkId;
#define MORVEX_FRONTIER 0
#define MORVEX_FRONTIER_THAWING 1
#define MORVEX_HOMESTEAD 2
#define MORVEX_DAO_FORK 3
#define MORVEX_TANGERINE_WHISTLE 4
#define MORVEX_SPURIOUS_DRAGON 5
#define MORVEX_BYZANTIUM 6
#define MORVEX_CONSTANTINOPLE 7
#define MORVEX_PETERSBURG 8
#define MORVEX_ISTANBUL 9
#define MORVEX_MUIR_GLACIER 10
#define MORVEX_BERLIN 11
#define MORVEX_LONDON 12
#define MORVEX_ARROW_GLACIER 13
#define MORVEX_GRAY_GLACIER 14
#define MORVEX_MERGE 15
#define MORVEX_SHANGHAI 16
#define MORVEX_CANCUN 17
#define MORVEX_PRAGUE 18

/* ---- Kinds ---- */
typedef uint8_t CallKind; /* the call record's kind */
#define MORVEX_CALL 0
#define MORVEX_CALLCODE 1
#define MORVEX_DELEGATECALL 2
#define MORVEX_STATICCALL 3
#define MORVEX_EXTCALL 4
#define MORVEX_EXTSTATICCALL 5
#define MORVEX_EXTDELEGATECALL 6

typedef uint8_t ExtCallKind; /* the kind argument of __morvex_builtin_ext_call */
#define MORVEX_EXT_CALL 0
#define MORVEX_EXT_DELEGATECALL 1
#define MORVEX_EXT_STATICCALL 2

typedef uint8_t CreateKind;
#define MORVEX_CREATE 0
#define MORVEX_CREATE2 1

typedef uint8_t CodeKind; /* the executing contract's bytecode */
#define MORVEX_CODE_RAW 0
#define MORVEX_CODE_ANALYSED 1 /* padded bytes; only the first unpadded_length count */
#define MORVEX_CODE_EOF 2      /* the raw EOF container */
#define MORVEX_CODE_DELEGATION 3

typedef uint8_t Delegation; /* EIP-7702 state of a loaded account */
#define MORVEX_NOT_DELEGATED 0
#define MORVEX_DELEGATED_WARM 1
#define MORVEX_DELEGATED_COLD 2

typedef uint8_t ValueKind;
#define MORVEX_VALUE_TRANSFER 0 /* the amount moves from caller to target */
#define MORVEX_VALUE_APPARENT 1 /* no transfer; the callee only sees the amount */

typedef uint8_t ActionTag;
#define MORVEX_ACTION_NONE 0
#define MORVEX_ACTION_RETURN 1
#define MORVEX_ACTION_CALL 2
#define MORVEX_ACTION_CREATE 3
#define MORVEX_ACTION_EOF_CREATE 4

/* ---- Records ---- */
typedef struct StackWord {
    uint64_t limbs[4];
} StackWord;

/* An owned byte buffer (malloc); empty buffers may have a null data pointer. */
typedef struct MorvexBytes {
    uint8_t* data;
    uint64_t length;
} MorvexBytes;

typedef struct GasRecord {
    uint64_t limit; /* not read or changed by the functions */
    uint64_t remaining;
    int64_t refunded;
} GasRecord;

typedef struct MorvexByteVector {
    uint64_t capacity;
    uint8_t* data;
    uint64_t length;
} MorvexByteVector;

typedef struct MorvexCheckpointVector {
    uint64_t capacity;
    uint64_t* data;
    uint64_t length;
} MorvexCheckpointVector;

/* Memory shared by a call and its nested calls; the running call's memory starts at last_checkpoint. */
typedef struct EvmMemory {
    MorvexByteVector bytes;
    MorvexCheckpointVector checkpoints;
    uint64_t last_checkpoint;
} EvmMemory;

typedef struct EofReturnFrame {
    uint64_t section;
    uint64_t pc;
} EofReturnFrame;

typedef struct EofFunctionStack {
    uint64_t capacity; /* frames: a growable vector */
    EofReturnFrame* frames;
    uint64_t length;
    uint64_t current_section;
} EofFunctionStack;

typedef struct ExecutingContract {
    CodeKind code_kind;
    const uint8_t* code;
    uint64_t code_length;     /* stored bytes */
    uint64_t unpadded_length; /* MORVEX_CODE_ANALYSED: the bytes that count */
    const uint8_t* input;
    uint64_t input_length;
    uint8_t address[20]; /* the executing account */
    uint8_t caller[20];
    StackWord call_value;
} ExecutingContract;

typedef struct ExecutionEnv {
    StackWord difficulty;
    StackWord base_fee;
    StackWord gas_price;
    StackWord priority_fee;
    uint8_t has_priority_fee;
    uint8_t has_random;
    uint8_t random[32];
    uint8_t has_blob_gas_price;
    uint64_t blob_gas_price[2]; /* unsigned 128-bit, low limb first */
    const uint8_t (*blob_hashes)[32];
    uint64_t blob_hash_count;
    uint8_t has_code_size_limit;
    uint64_t code_size_limit;
} ExecutionEnv;

typedef struct AccountAccess {
    bool is_cold;
    Delegation delegation;
    bool is_empty;
} AccountAccess;

typedef struct StorageWrite {
    StackWord original; /* at the start of the transaction */
    StackWord present;  /* before this write */
    StackWord new_value;
    bool is_cold;
} StorageWrite;

typedef struct SelfDestructResult {
    bool had_value;
    bool target_exists;
    bool previously_destroyed;
    bool is_cold;
} SelfDestructResult;

/* A log handed to the host, which takes the topics and data buffers. */
typedef struct MorvexLog {
    uint8_t address[20];
    uint8_t (*topics)[32];
    uint64_t topic_count;
    MorvexBytes data;
} MorvexLog;

/* The host's operations. A bool result false (or an absent slot) is an absent answer. */
typedef struct EvmHostTable {
    void (*release)(void* object);
    uint64_t size;
    uint64_t alignment;
    const ExecutionEnv* (*environment)(void* object);                                        /* 1 */
    ExecutionEnv* (*environment_for_change)(void* object);                                   /* 2 */
    bool (*load_account)(void* object, const uint8_t address[20], AccountAccess* out);       /* 3 */
    bool (*block_hash)(void* object, uint64_t number, uint8_t out[32]);                      /* 4 */
    bool (*balance)(void* object, const uint8_t address[20], StackWord* out, bool* is_cold); /* 5 */
    /* 6: the code in a malloc'd buffer that the caller releases */
    bool (*code)(void* object, const uint8_t address[20], MorvexBytes* out, bool* is_cold);
    bool (*code_hash)(void* object, const uint8_t address[20], uint8_t out[32], bool* is_cold); /* 7 */
    bool (*storage_read)(void* object, const uint8_t address[20], const StackWord* key, StackWord* out,
                         bool* is_cold); /* 8 */
    bool (*storage_write)(void* object, const uint8_t address[20], const StackWord* key, const StackWord* value,
                          StorageWrite* out);                                                              /* 9 */
    void (*transient_read)(void* object, const uint8_t address[20], const StackWord* key, StackWord* out); /* 10 */
    void (*transient_write)(void* object, const uint8_t address[20], const StackWord* key,
                            const StackWord* value); /* 11 */
    void (*log)(void* object, MorvexLog* log);       /* 12 */
    bool (*self_destruct)(void* object, const uint8_t address[20], const uint8_t beneficiary[20],
                          SelfDestructResult* out); /* 13 */
} EvmHostTable;

typedef struct EvmHost {
    void* object;
    const EvmHostTable* table;
} EvmHost;

typedef struct ReturnRecord {
    BuiltinStatus status;
    MorvexBytes output;
    GasRecord gas;
} ReturnRecord;

typedef struct CallRecord {
    MorvexBytes input;
    uint64_t return_start; /* where the callee's output goes in the caller's memory */
    uint64_t return_end;
    uint64_t gas_limit;
    uint8_t code_address[20];
    uint8_t target_address[20];
    uint8_t caller[20];
    ValueKind value_kind;
    StackWord value;
    CallKind kind;
    uint8_t is_static;
    uint8_t is_eof;
} CallRecord;

typedef struct CreateRecord {
    uint8_t caller[20];
    CreateKind scheme;
    StackWord salt; /* CREATE2 */
    StackWord value;
    MorvexBytes init_code;
    uint64_t gas_limit;
} CreateRecord;

/* The header of an EOF container (magic 0xEF00, version, kind-size entries, data kind 0xff, terminator). */
typedef struct EofHeader {
    uint64_t header_size;
    uint64_t types_size;
    uint64_t code_section_count;
    uint64_t code_size_sum;
    uint64_t container_section_count;
    uint64_t container_size_sum;
    uint64_t data_size; /* declared */
} EofHeader;

typedef struct EofContainer {
    EofHeader header;
    MorvexBytes raw;
} EofContainer;

typedef struct EofCreateRecord {
    uint8_t caller[20];
    StackWord value;
    uint64_t gas_limit;
    EofContainer init_container;
    MorvexBytes input;
    uint8_t created_address[20];
} EofCreateRecord;

/* What a function leaves for the runtime; it owns the record's buffers. */
typedef struct PendingAction {
    ActionTag tag;
    union {
        ReturnRecord return_action;
        CallRecord call;
        CreateRecord create;
        EofCreateRecord eof_create;
    } as;
} PendingAction;

/* The frame lent to a function for one call. */
typedef struct BuiltinContext {
    EvmHost host;
    const uint8_t* return_data; /* of the last sub-call, read only */
    uint64_t return_data_length;
    uint64_t resume_slot;
    EvmMemory* memory;
    const ExecutingContract* contract;
    GasRecord* gas;
    PendingAction* pending_action;
    EofFunctionStack* function_stack;
    uint8_t is_static;
    uint8_t in_eof_init;
} BuiltinContext;

/* Releases what an action holds and leaves it empty. */
static inline void morvex_release_action(PendingAction* action) {
    switch (action->tag) {
        case MORVEX_ACTION_RETURN: free(action->as.return_action.output.data); break;
        case MORVEX_ACTION_CALL: free(action->as.call.input.data); break;
        case MORVEX_ACTION_CREATE: free(action->as.create.init_code.data); break;
        case MORVEX_ACTION_EOF_CREATE:
            free(action->as.eof_create.init_container.raw.data);
            free(action->as.eof_create.input.data);
            break;
        default: break;
    }
    action->tag = MORVEX_ACTION_NONE;
}

/* ---- Arithmetic, hashing and environment ---- */
MORVEX_EXPORT void __morvex_builtin_addmod(StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_mulmod(StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_exp(BuiltinContext* ctx, StackWord* operands, ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_keccak256(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_balance(BuiltinContext* ctx, StackWord* operands,
                                                     ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_self_balance(BuiltinContext* ctx, StackWord* slot) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_extcodesize(BuiltinContext* ctx, StackWord* operands,
                                                         ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_extcodehash(BuiltinContext* ctx, StackWord* operands,
                                                         ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_blockhash(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_blob_hash(BuiltinContext* ctx, StackWord* slot) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_blob_base_fee(BuiltinContext* ctx, StackWord* slot) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_gas_price(BuiltinContext* ctx, StackWord* slot) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_difficulty(BuiltinContext* ctx, StackWord* slot, ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT uint64_t __morvex_builtin_codesize(BuiltinContext* ctx) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_dumpstack(BuiltinContext* ctx, int64_t label, const StackWord* lowest,
                                              const StackWord* end) MORVEX_NOEXCEPT;

/* ---- Memory, storage and logs ---- */
MORVEX_EXPORT BuiltinStatus __morvex_builtin_calldatacopy(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_codecopy(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_extcodecopy(BuiltinContext* ctx, StackWord* operands,
                                                         ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_returndatacopy(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_mcopy(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT uint64_t __morvex_builtin_msize(BuiltinContext* ctx) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_sload(BuiltinContext* ctx, StackWord* operands,
                                                   ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_sstore(BuiltinContext* ctx, StackWord* operands,
                                                    ForkId fork) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_tload(BuiltinContext* ctx, StackWord* slot) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_tstore(BuiltinContext* ctx, StackWord* operands) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_log(BuiltinContext* ctx, StackWord* operands,
                                                 uint8_t topic_count) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_do_return(BuiltinContext* ctx, StackWord* operands,
                                                       BuiltinStatus status) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_selfdestruct(BuiltinContext* ctx, StackWord* operands,
                                                          ForkId fork) MORVEX_NOEXCEPT;

/* ---- Calls and creates ---- */
MORVEX_EXPORT BuiltinStatus __morvex_builtin_call(BuiltinContext* ctx, StackWord* operands, ForkId fork,
                                                  CallKind kind) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_create(BuiltinContext* ctx, StackWord* operands, ForkId fork,
                                                    CreateKind kind) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_ext_call(BuiltinContext* ctx, StackWord* operands, ExtCallKind kind,
                                                      ForkId fork) MORVEX_NOEXCEPT;
MORVEX_NORETURN MORVEX_EXPORT void __morvex_builtin_panic(const uint8_t* text, uint64_t length) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_resize_memory(BuiltinContext* ctx, uint64_t new_size) MORVEX_NOEXCEPT;

/* ---- EOF ---- */
MORVEX_EXPORT BuiltinStatus __morvex_builtin_eof_create(BuiltinContext* ctx, StackWord* operands,
                                                        uint64_t container_index) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_return_contract(BuiltinContext* ctx, StackWord* operands,
                                                             uint64_t container_index) MORVEX_NOEXCEPT;
MORVEX_EXPORT BuiltinStatus __morvex_builtin_func_stack_push(BuiltinContext* ctx, uint64_t pc,
                                                             uint64_t section) MORVEX_NOEXCEPT;
MORVEX_EXPORT uint64_t __morvex_builtin_func_stack_pop(BuiltinContext* ctx) MORVEX_NOEXCEPT;
MORVEX_EXPORT void __morvex_builtin_func_stack_grow(EofFunctionStack* stack) MORVEX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* OMBRELIX_EVM_MORVEX_BUILTINS_H */
