/* The header compiles as C11 and its records have the layouts the runtime shares. */
#include <stddef.h>

#include "ombrelix/evm/morvex_builtins.h"

_Static_assert(sizeof(StackWord) == 32, "StackWord is 32 bytes");
_Static_assert(offsetof(BuiltinContext, host) == 0, "host");
_Static_assert(offsetof(BuiltinContext, host.table) == 8, "host table");
_Static_assert(offsetof(BuiltinContext, return_data) == 16, "return_data");
_Static_assert(offsetof(BuiltinContext, return_data_length) == 24, "return_data length");
_Static_assert(offsetof(BuiltinContext, resume_slot) == 32, "resume_slot");
_Static_assert(offsetof(BuiltinContext, memory) == 40, "memory");
_Static_assert(offsetof(BuiltinContext, contract) == 48, "contract");
_Static_assert(offsetof(BuiltinContext, gas) == 56, "gas");
_Static_assert(offsetof(BuiltinContext, pending_action) == 64, "pending_action");
_Static_assert(offsetof(BuiltinContext, function_stack) == 72, "function_stack");
_Static_assert(offsetof(BuiltinContext, is_static) == 80, "is_static");
_Static_assert(offsetof(BuiltinContext, in_eof_init) == 81, "in_eof_init");
_Static_assert(offsetof(GasRecord, remaining) == 8 && offsetof(GasRecord, refunded) == 16, "GasRecord");
_Static_assert(offsetof(EvmMemory, bytes.data) == 8 && offsetof(EvmMemory, bytes.length) == 16, "memory bytes");
_Static_assert(offsetof(EvmMemory, checkpoints) == 24 && offsetof(EvmMemory, last_checkpoint) == 48,
               "memory checkpoints");
_Static_assert(offsetof(EofFunctionStack, frames) == 8 && offsetof(EofFunctionStack, length) == 16 &&
                   offsetof(EofFunctionStack, current_section) == 24,
               "EofFunctionStack");
_Static_assert(sizeof(EofReturnFrame) == 16 && offsetof(EofReturnFrame, pc) == 8, "EofReturnFrame");

/* Called by the C++ tests, so the file is linked and its pure-C view of a record agrees with theirs. */
size_t morvex_c_sizeof_context(void) { return sizeof(BuiltinContext); }

/* A step of compiled code written in C: ADDMOD through the C declaration. */
void morvex_c_addmod(StackWord* operands) { __morvex_builtin_addmod(operands); }
