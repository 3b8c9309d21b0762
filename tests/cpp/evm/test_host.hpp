/*
 * Lets a test call each builtin directly, with no runtime around it. TestHost keeps accounts,
 * EIP-2929 warm sets, transient storage, logs and block hashes in ordinary maps, and exposes them
 * through `table_`, a table of static callbacks. Each callback gets the TestHost back from the
 * opaque pointer that `host()` hands out. Frame owns one TestHost together with the memory, gas,
 * pending-action, function-stack and contract records. Its constructor points `ctx` at all of
 * them, so a test builds a Frame, passes `&f.ctx` to a builtin and then inspects the records or
 * the host maps.
 */
#pragma once
// A host for the EVM host functions' tests: accounts with balances, code and storage (with the values at
// the start of the transaction), transient storage, logs, EIP-2929 cold and warm sets, block hashes and an
// environment. It counts the operations called, and an account or slot can be made to give no answer.
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ombrelix/evm/morvex_builtins.h"

namespace ombrelix::evm::testing {

using Bytes20 = std::array<std::uint8_t, 20>;
using Bytes32 = std::array<std::uint8_t, 32>;
using WordKey = std::array<std::uint64_t, 4>;

// Gives an address that is all zero except the last byte; for example, `address_bytes(3)` is
// nineteen zero bytes followed by 3.
inline Bytes20 address_bytes(std::uint8_t last) {
    Bytes20 a{};
    a[19] = last;
    return a;
}
// Fills only `limbs[0]`, so the value is `low` and the three higher limbs are zero.
inline StackWord word(std::uint64_t low) { return StackWord{{low, 0, 0, 0}}; }
// Copies the four limbs into an array, so a word can serve as a `std::map` key.
inline WordKey key_of(const StackWord& w) { return {w.limbs[0], w.limbs[1], w.limbs[2], w.limbs[3]}; }

// Tests fill these fields directly. `empty` and `delegation` are passed back to the builtins as
// they are, and nothing here derives them from the balance or the code.
struct Account {
    StackWord balance{};
    std::vector<std::uint8_t> code;
    Bytes32 code_hash{};
    bool empty = false;
    Delegation delegation = MORVEX_NOT_DELEGATED;
    std::map<WordKey, StackWord> storage;
    // `storage_write` fills this lazily: the first write to a key records the value stored before
    // it. A test that presets an entry fixes the original value itself.
    std::map<WordKey, StackWord> original;  // at the start of the transaction
};

struct LoggedEvent {
    Bytes20 address;
    std::vector<Bytes32> topics;
    std::vector<std::uint8_t> data;
};

class TestHost {
public:
    // The callbacks look accounts up with `operator[]`, so reading an unknown address inserts a
    // default account: zero balance, no code, not empty.
    std::map<Bytes20, Account> accounts;
    // Addresses touched so far. An address is cold exactly when `touch` inserts it here for the
    // first time.
    std::set<Bytes20> warm;
    // Slots warmed by `storage_read` or `storage_write`, or inserted by a test to start a slot
    // warm.
    std::set<std::pair<Bytes20, WordKey>> warm_slots;
    // `block_hash` answers false for a number that has no entry here.
    std::map<std::uint64_t, Bytes32> block_hashes;
    std::map<std::pair<Bytes20, WordKey>, StackWord> transient;
    std::vector<LoggedEvent> logs;
    std::set<Bytes20> destroyed;
    ExecutionEnv env{};
    // Only the callbacks that go through `count` honour this flag. The transient callbacks and
    // `log` run regardless.
    bool absent = false;  // every optional answer absent
    // Counts calls per operation name. Refused calls are counted too.
    std::map<std::string, int> calls;

    // The returned record holds `this`, so it is valid only while this TestHost stays at the same
    // address.
    EvmHost host() { return EvmHost{this, &table_}; }

private:
    static TestHost& self(void* object) { return *static_cast<TestHost*>(object); }
    static Bytes20 to20(const std::uint8_t* a) {
        Bytes20 out;
        std::memcpy(out.data(), a, 20);
        return out;
    }
    // EIP-2929: the first touch in the transaction is cold.
    bool touch(const Bytes20& a) { return warm.insert(a).second; }
    // Increments the counter before looking at `absent`, so a call that gives no answer is still
    // recorded in `calls`.
    bool count(const char* op) {
        ++calls[op];
        return !absent;
    }

    static const ExecutionEnv* environment(void* o) { return &self(o).env; }
    static ExecutionEnv* environment_for_change(void* o) { return &self(o).env; }
    static bool load_account(void* o, const std::uint8_t* a, AccountAccess* out) {
        auto& h = self(o);
        if (!h.count("load_account")) return false;
        const Account& acc = h.accounts[to20(a)];
        *out = AccountAccess{h.touch(to20(a)), acc.delegation, acc.empty};
        return true;
    }
    static bool block_hash(void* o, std::uint64_t number, std::uint8_t* out) {
        auto& h = self(o);
        if (!h.count("block_hash")) return false;
        auto it = h.block_hashes.find(number);
        if (it == h.block_hashes.end()) return false;
        std::memcpy(out, it->second.data(), 32);
        return true;
    }
    static bool balance(void* o, const std::uint8_t* a, StackWord* out, bool* cold) {
        auto& h = self(o);
        if (!h.count("balance")) return false;
        *out = h.accounts[to20(a)].balance;
        *cold = h.touch(to20(a));
        return true;
    }
    // Hands out a fresh `malloc` copy of the code, so the receiver owns `out->data`. Empty code
    // gives length 0 with a null pointer.
    static bool code(void* o, const std::uint8_t* a, MorvexBytes* out, bool* cold) {
        auto& h = self(o);
        if (!h.count("code")) return false;
        const auto& c = h.accounts[to20(a)].code;
        out->length = c.size();
        // Empty code gets a null pointer instead of a zero-byte allocation.
        out->data = c.empty() ? nullptr : static_cast<std::uint8_t*>(std::malloc(c.size()));
        if (!c.empty()) std::memcpy(out->data, c.data(), c.size());
        *cold = h.touch(to20(a));
        return true;
    }
    static bool code_hash(void* o, const std::uint8_t* a, std::uint8_t* out, bool* cold) {
        auto& h = self(o);
        if (!h.count("code_hash")) return false;
        std::memcpy(out, h.accounts[to20(a)].code_hash.data(), 32);
        *cold = h.touch(to20(a));
        return true;
    }
    // Reading a slot also warms it. A missing key reads as a zero word and is inserted into the
    // account's storage.
    static bool storage_read(void* o, const std::uint8_t* a, const StackWord* key, StackWord* out, bool* cold) {
        auto& h = self(o);
        if (!h.count("storage_read")) return false;
        *out = h.accounts[to20(a)].storage[key_of(*key)];
        *cold = h.warm_slots.insert({to20(a), key_of(*key)}).second;
        return true;
    }
    // Reports the original, present and new values together with the slot's cold flag, and only
    // then stores the new value. This lets the builtin price the write from the state before it.
    // For example, on a fresh slot writing 1 reports original 0, present 0, new 1 and cold.
    static bool storage_write(void* o, const std::uint8_t* a, const StackWord* key, const StackWord* value,
                              StorageWrite* out) {
        auto& h = self(o);
        if (!h.count("storage_write")) return false;
        Account& acc = h.accounts[to20(a)];
        const WordKey k = key_of(*key);
        // The original value is captured only on the first write to a key, so later writes in the
        // same test keep comparing against the start-of-transaction value.
        if (!acc.original.count(k)) acc.original[k] = acc.storage[k];
        *out = StorageWrite{acc.original[k], acc.storage[k], *value, h.warm_slots.insert({to20(a), k}).second};
        acc.storage[k] = *value;
        return true;
    }
    // A missing key reads as zero and is inserted into `transient`.
    static void transient_read(void* o, const std::uint8_t* a, const StackWord* key, StackWord* out) {
        auto& h = self(o);
        ++h.calls["transient_read"];
        *out = h.transient[{to20(a), key_of(*key)}];
    }
    static void transient_write(void* o, const std::uint8_t* a, const StackWord* key, const StackWord* value) {
        auto& h = self(o);
        ++h.calls["transient_write"];
        h.transient[{to20(a), key_of(*key)}] = *value;
    }
    // Copies the topics and the data into a LoggedEvent, then releases both buffers with
    // `std::free`. It therefore takes ownership of the buffers the builtin passes in.
    static void log(void* o, MorvexLog* log) {
        auto& h = self(o);
        ++h.calls["log"];
        LoggedEvent e{to20(log->address), {}, {}};
        for (std::uint64_t i = 0; i < log->topic_count; ++i) {
            Bytes32 t;
            std::memcpy(t.data(), log->topics[i], 32);
            e.topics.push_back(t);
        }
        e.data.assign(log->data.data, log->data.data + log->data.length);
        std::free(log->topics);
        std::free(log->data.data);
        h.logs.push_back(std::move(e));
    }
    // `exists` is computed before `accounts[to20(a)]` can insert anything. A beneficiary that was
    // never set up therefore counts as absent, and one marked `empty` counts as absent as well.
    static bool self_destruct(void* o, const std::uint8_t* a, const std::uint8_t* beneficiary,
                              SelfDestructResult* out) {
        auto& h = self(o);
        if (!h.count("self_destruct")) return false;
        const Bytes20 target = to20(beneficiary);
        const bool exists = h.accounts.count(target) && !h.accounts[target].empty;
        const Account& acc = h.accounts[to20(a)];
        *out =
            SelfDestructResult{acc.balance.limbs[0] != 0, exists, !h.destroyed.insert(to20(a)).second, h.touch(target)};
        return true;
    }

    // The initialisation is positional, so the callbacks must stay in the same order as the fields
    // of EvmHostTable. The first slot is left null, followed by the object's size and alignment.
    const EvmHostTable table_{nullptr,
                              sizeof(TestHost),
                              alignof(TestHost),
                              environment,
                              environment_for_change,
                              load_account,
                              block_hash,
                              balance,
                              code,
                              code_hash,
                              storage_read,
                              storage_write,
                              transient_read,
                              transient_write,
                              log,
                              self_destruct};
};

// A frame as the runtime lends it: memory, gas, pending action, function stack, executing contract.
struct Frame {
    TestHost host;
    EvmMemory memory{};
    // `remaining` sits at offset 8 and `refunded` at 16. The tests measure a builtin's cost as
    // 1,000,000 minus `remaining`.
    GasRecord gas{0, 1'000'000, 0};
    PendingAction action{};
    EofFunctionStack function_stack{};
    std::vector<std::uint8_t> code;
    std::vector<std::uint8_t> input;
    ExecutingContract contract{};
    // Zero-initialised, so `is_static` and `in_eof_init` start at 0. The constructor then fills in
    // the pointer fields.
    BuiltinContext ctx{};

    Frame() {
        contract.address[19] = 0xaa;
        contract.caller[19] = 0xcc;
        ctx.host = host.host();
        ctx.memory = &memory;
        ctx.contract = &contract;
        ctx.gas = &gas;
        ctx.pending_action = &action;
        ctx.function_stack = &function_stack;
    }
    // Frees the memory buffer, the pending action's resources and the function stack's frames, all
    // of which builtins may have allocated during the test.
    ~Frame() {
        std::free(memory.bytes.data);
        morvex_release_action(&action);
        std::free(function_stack.frames);
    }
    // Copying is deleted because `ctx` points into this Frame and at its host. A copy would keep
    // pointing at the original.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // `unpadded_length` defaults to the whole code. A test can shrink it afterwards to make the
    // bytes past it read as zero.
    void set_code(std::vector<std::uint8_t> bytes, CodeKind kind = MORVEX_CODE_RAW) {
        code = std::move(bytes);
        contract.code_kind = kind;
        contract.code = code.data();
        contract.code_length = code.size();
        contract.unpadded_length = code.size();
    }
    void set_input(std::vector<std::uint8_t> bytes) {
        input = std::move(bytes);
        contract.input = input.data();
        contract.input_length = input.size();
    }
    // Starts at `last_checkpoint`, so the result is only the memory the current frame sees.
    std::vector<std::uint8_t> memory_bytes() const {
        return {memory.bytes.data + memory.last_checkpoint, memory.bytes.data + memory.bytes.length};
    }
};

}  // namespace ombrelix::evm::testing
