"""The exported EVM host functions as compiled code reaches them: the extension's exported symbols, a
stand-in compiled library that binds them after the extension is promoted to global scope, and the
arithmetic and hashing functions called through ctypes against Python's own integers and a pure-Python
Keccak-256."""
import ctypes
import json
import os
import pathlib
import random
import subprocess
import sys

import pytest

import ombrelix

EXTENSION = pathlib.Path(getattr(ombrelix, "_ombrelix", ombrelix).__file__)
BUILTINS = (
    "addmod mulmod exp keccak256 balance self_balance extcodesize extcodehash blockhash blob_hash "
    "blob_base_fee gas_price difficulty codesize dumpstack calldatacopy codecopy extcodecopy returndatacopy "
    "mcopy msize sload sstore tload tstore log do_return selfdestruct call create ext_call panic resize_memory "
    "eof_create return_contract func_stack_grow func_stack_pop func_stack_push"
).split()
M = 2**256


def fake_library():
    for entry in sys.path:
        candidate = pathlib.Path(entry or ".") / "libmorvex_fake_compiled.so"
        if candidate.is_file():
            return candidate
    pytest.skip("the stand-in compiled library is built with the tests (libmorvex_fake_compiled.so)")


def test_exports_are_the_module_entry_and_the_38_builtins():
    out = subprocess.run(["nm", "-D", "--defined-only", str(EXTENSION)], capture_output=True, text=True,
                         check=True).stdout
    text_symbols = {line.split()[2] for line in out.splitlines() if line.split()[1] == "T"}
    init = {name for name in text_symbols if name.startswith("PyInit_")}
    assert len(init) == 1
    assert text_symbols - init == {"__morvex_builtin_" + name for name in BUILTINS}
    assert len(BUILTINS) == 38


def test_full_version_lists_the_evm_feature():
    assert ombrelix.full_version().splitlines()[10] == "Features:           default,evm"


PROMOTION_SCRIPT = r"""
import ctypes, json, os, sys
import ombrelix
extension = getattr(ombrelix, "_ombrelix", ombrelix).__file__
fake = sys.argv[1]
try:
    ctypes.CDLL(fake, mode=os.RTLD_NOW)
    before = "loaded"
except OSError as e:
    before = str(e)
ctypes.CDLL(extension, mode=os.RTLD_NOW | os.RTLD_GLOBAL | os.RTLD_NOLOAD)
lib = ctypes.CDLL(fake, mode=os.RTLD_NOW)

class Run(ctypes.Structure):
    _fields_ = [("statuses", ctypes.c_uint8 * 5), ("keccak", ctypes.c_uint64 * 4), ("exp", ctypes.c_uint64 * 4),
                ("addmod", ctypes.c_uint64 * 4), ("gas_left", ctypes.c_uint64), ("log_count", ctypes.c_uint64),
                ("log_topic", ctypes.c_uint8 * 32), ("log_data", ctypes.c_uint8 * 3),
                ("return_status", ctypes.c_uint8), ("return_output", ctypes.c_uint8 * 3),
                ("return_length", ctypes.c_uint64)]

def number(limbs):
    return sum(l << (64 * i) for i, l in enumerate(limbs))

run = Run()
assert lib.fake_compiled_run(ctypes.byref(run)) == 0
print(json.dumps({"before": before, "statuses": list(run.statuses), "keccak": number(run.keccak),
                  "exp": number(run.exp), "addmod": number(run.addmod), "gas_left": run.gas_left,
                  "log_count": run.log_count, "log_topic": bytes(run.log_topic).hex(),
                  "log_data": bytes(run.log_data).decode(), "return_status": run.return_status,
                  "return": bytes(run.return_output).decode(), "return_length": run.return_length}))
"""


def test_compiled_code_binds_after_promotion():
    # A fresh interpreter: promotion cannot be undone within a process.
    out = subprocess.run([sys.executable, "-c", PROMOTION_SCRIPT, str(fake_library())], capture_output=True,
                         text=True, env=os.environ)
    assert out.returncode == 0, out.stderr
    run = json.loads(out.stdout)
    assert "undefined symbol: __morvex_builtin_" in run["before"]
    assert run["statuses"] == [0, 0, 0, 0, 0]
    assert run["keccak"] == 0x4E03657AEA45A94FC7D47BA826C8D667C0D1E6E33A64A036EC44F58FA12D6C45
    assert run["exp"] == 243
    assert run["addmod"] == 2
    # memory 3, KECCAK256 6, EXP 50, LOG1 3 bytes 24
    assert run["gas_left"] == 100000 - 3 - 6 - 50 - 24
    assert (run["log_count"], run["log_topic"], run["log_data"]) == (1, "00" * 30 + "1234", "abc")
    assert (run["return_status"], run["return"], run["return_length"]) == (1, "abc", 3)


# ---- The functions through ctypes ----

class StackWord(ctypes.Structure):
    _fields_ = [("limbs", ctypes.c_uint64 * 4)]


class GasRecord(ctypes.Structure):
    _fields_ = [("limit", ctypes.c_uint64), ("remaining", ctypes.c_uint64), ("refunded", ctypes.c_int64)]


class EvmMemory(ctypes.Structure):
    _fields_ = [("capacity", ctypes.c_uint64), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("length", ctypes.c_uint64), ("checkpoints", ctypes.c_uint64 * 3),
                ("last_checkpoint", ctypes.c_uint64)]


class BuiltinContext(ctypes.Structure):
    _fields_ = [("host_object", ctypes.c_void_p), ("host_table", ctypes.c_void_p),
                ("return_data", ctypes.c_void_p), ("return_data_length", ctypes.c_uint64),
                ("resume_slot", ctypes.c_uint64), ("memory", ctypes.POINTER(EvmMemory)),
                ("contract", ctypes.c_void_p), ("gas", ctypes.POINTER(GasRecord)),
                ("pending_action", ctypes.c_void_p), ("function_stack", ctypes.c_void_p),
                ("is_static", ctypes.c_uint8), ("in_eof_init", ctypes.c_uint8)]


def words(*values):
    block = (StackWord * len(values))()
    for i, v in enumerate(values):
        for k in range(4):
            block[i].limbs[k] = (v >> (64 * k)) & (2**64 - 1)
    return block


def value(word):
    return sum(l << (64 * i) for i, l in enumerate(word.limbs))


@pytest.fixture(scope="module")
def lib():
    library = ctypes.CDLL(str(EXTENSION))  # already loaded: the same handle, no promotion needed
    for name in ("addmod", "mulmod"):
        getattr(library, "__morvex_builtin_" + name).restype = None
    library.__morvex_builtin_exp.restype = ctypes.c_uint8
    library.__morvex_builtin_exp.argtypes = [ctypes.POINTER(BuiltinContext), ctypes.POINTER(StackWord), ctypes.c_uint8]
    library.__morvex_builtin_keccak256.restype = ctypes.c_uint8
    library.__morvex_builtin_resize_memory.restype = ctypes.c_uint8
    library.__morvex_builtin_resize_memory.argtypes = [ctypes.POINTER(BuiltinContext), ctypes.c_uint64]
    return library


class Frame:
    def __init__(self, gas=10**9):
        self.memory = EvmMemory()
        self.gas = GasRecord(0, gas, 0)
        self.ctx = BuiltinContext()
        self.ctx.memory = ctypes.pointer(self.memory)
        self.ctx.gas = ctypes.pointer(self.gas)

    def release(self):
        ctypes.CDLL(None).free(ctypes.cast(self.memory.data, ctypes.c_void_p))  # the module grew it with realloc


EDGES = [0, 1, 2**255, M - 1]


def random_table(rng, n):
    return EDGES + [rng.getrandbits(256) for _ in range(n)] + [rng.getrandbits(64) for _ in range(n)]


def test_addmod_and_mulmod_against_python_ints(lib):
    rng = random.Random(11)
    table = random_table(rng, 6)
    for n in table:
        for a in table:
            for b in table:
                block = words(n, b, a)
                lib.__morvex_builtin_addmod(block)
                assert value(block[0]) == ((a + b) % n if n else 0), (n, a, b)
                block = words(n, b, a)
                lib.__morvex_builtin_mulmod(block)
                assert value(block[0]) == ((a * b) % n if n else 0), (n, a, b)
    block = words(7, M - 1, M - 1)
    lib.__morvex_builtin_addmod(block)
    assert value(block[0]) == 2


def test_exp_against_python_ints(lib):
    rng = random.Random(12)
    table = random_table(rng, 8)
    frame = Frame()
    for exponent in table:
        for base in table:
            before = frame.gas.remaining
            block = words(exponent, base)
            assert lib.__morvex_builtin_exp(ctypes.byref(frame.ctx), block, 12) == 0
            assert value(block[0]) == pow(base, exponent, M), (base, exponent)
            assert before - frame.gas.remaining == 50 * ((exponent.bit_length() + 7) // 8)


# ---- A pure-Python Keccak-256 (the original padding), to check the module's hashing ----

def _round_constants():
    state, out = 1, []
    for _ in range(24):
        rc = 0
        for j in range(7):
            if state & 1:
                rc |= 1 << ((1 << j) - 1)
            state = ((state << 1) ^ 0x71) & 0xFF if state & 0x80 else (state << 1) & 0xFF
        out.append(rc)
    return out


ROUND_CONSTANTS = _round_constants()
ROTATIONS = [[0, 36, 3, 41, 18], [1, 44, 10, 45, 2], [62, 6, 43, 15, 61], [28, 55, 25, 21, 56], [27, 20, 39, 8, 14]]
MASK64 = 2**64 - 1


def _rotl(x, n):
    return ((x << n) | (x >> (64 - n))) & MASK64 if n else x


def _keccak_f(a):
    for rc in ROUND_CONSTANTS:
        c = [a[x][0] ^ a[x][1] ^ a[x][2] ^ a[x][3] ^ a[x][4] for x in range(5)]
        d = [c[(x - 1) % 5] ^ _rotl(c[(x + 1) % 5], 1) for x in range(5)]
        a = [[a[x][y] ^ d[x] for y in range(5)] for x in range(5)]
        b = [[0] * 5 for _ in range(5)]
        for x in range(5):
            for y in range(5):
                b[y][(2 * x + 3 * y) % 5] = _rotl(a[x][y], ROTATIONS[x][y])
        a = [[b[x][y] ^ (~b[(x + 1) % 5][y] & b[(x + 2) % 5][y]) for y in range(5)] for x in range(5)]
        a[0][0] ^= rc
    return a


def keccak256(data):
    rate = 136
    padded = bytearray(data) + b"\x01"
    padded += bytes(-len(padded) % rate)
    padded[-1] |= 0x80
    a = [[0] * 5 for _ in range(5)]
    for start in range(0, len(padded), rate):
        for i in range(rate // 8):
            a[i % 5][i // 5] ^= int.from_bytes(padded[start + 8 * i:start + 8 * i + 8], "little")
        a = _keccak_f(a)
    return b"".join(a[i % 5][i // 5].to_bytes(8, "little") for i in range(4))


def test_reference_keccak_matches_the_known_digests():
    assert keccak256(b"").hex() == "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"
    assert keccak256(b"abc").hex() == "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"


def test_keccak256_of_memory_lengths_0_to_300(lib):
    rng = random.Random(13)
    frame = Frame()
    try:
        assert lib.__morvex_builtin_resize_memory(ctypes.byref(frame.ctx), 320) == 0
        for length in range(301):
            data = bytes(rng.getrandbits(8) for _ in range(length))
            ctypes.memmove(frame.memory.data, data, length)
            block = words(length, 0)
            assert lib.__morvex_builtin_keccak256(ctypes.byref(frame.ctx), block) == 0
            assert value(block[0]).to_bytes(32, "big") == keccak256(data), length
    finally:
        frame.release()
