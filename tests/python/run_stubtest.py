"""Checks the package's type stubs (python/ombrelix/*.pyi) against the module on the Python path with mypy's
stubtest, and exits non-zero on any difference, which it prints one per line.

    python run_stubtest.py            (the module and its stubs on PYTHONPATH; DALVORIN_CONFIG naming a data
                                       source whose queries answer, e.g. the loopback peers of the tests)

Two things stubtest cannot see by itself are shown to it here:
- The submodules (ombrelix.fee, ...) are attributes of the module and no importable modules, while their stubs
  are files of the package so that type checkers see them as submodules. For the check only, each is entered in
  sys.modules under its dotted name, which lets stubtest import and compare it.
- Classes reached only through values (the holdings map of a wallet, a simulator's step, the factory's
  adapters, the data provider's results) are no module attributes, so the stubs declare them
  @type_check_only, which stubtest checks only for being absent from the module. Their runtime classes are
  taken from values made here and compared with stubtest's own class check.
The allow-list (stubtest_allowlist.txt) holds only what stubtest cannot compare, each entry with its reason.
"""
import ast
import datetime
import importlib
import inspect
import os
import pathlib
import sys

import mypy.stubtest as stubtest

import ombrelix
from dalvorin_child import T0

ALLOWLIST = pathlib.Path(__file__).with_name("stubtest_allowlist.txt")
SUBMODULES = ["implementations", "fee", "execution_cost", "dalvorin", "calibration", "mc_stats", "risk_metrics",
              "test_common"]
POOL = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"  # USDC/WETH 0.05 %
BLOCK0 = 1438269973  # the synthetic chain's first block


def enter_submodules():
    for name in SUBMODULES:
        sys.modules[f"ombrelix.{name}"] = getattr(ombrelix, name)


def quiet_fd1(call):
    """call() with the process's standard output descriptor sent to /dev/null (the factory prints its
    configuration there)."""
    saved = os.dup(1)
    with open(os.devnull, "w") as null:
        os.dup2(null.fileno(), 1)
        try:
            return call()
        finally:
            os.dup2(saved, 1)
            os.close(saved)


def world():
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [BLOCK0], [2000])
    return ombrelix.SimulationTime.block_range(100, 102, False), ombrelix.SharedStateBuilder(spot)


def value_classes():
    """(stub module, class name) -> runtime class, for every class reached only through values."""
    wallet = ombrelix.Wallet({}, {}, [], "alice")
    factory = ombrelix.implementations.UniswapV3NativeFactory()
    time, shared = world()
    protocol, generators = quiet_fd1(lambda: factory.build("pool", time, shared, {"Historical": {"address": POOL}}))
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(protocol)
    step = next(iter(builder.build()))
    provider = ombrelix.dalvorin.DalvorinDataProvider()
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    at = datetime.datetime.fromtimestamp(T0 + 1200, datetime.timezone.utc)
    columns = [
        provider.all_token_info("Ethereum"),
        provider.blocks_by_number("Ethereum", 100, 101),
        provider.uniswap_v3_pool_calls(POOL, bound.block_number(100), bound.block_number(101)),
        provider.uniswap_v3_token_pair_pools("WETH", "USDC"),
        provider.uniswap_v3_pool_exchange_rate(POOL, bound.block_number(100), bound.block_number(101)),
        provider.uniswap_v3_pool_liquidity_positions_by_timestamp(POOL, at),
    ]
    results = [provider.token_info("Ethereum", "WETH"), provider.uniswap_v3_pool_info(POOL),
               provider.uniswap_v3_pool_slot0_data(POOL, bound.block_number(100)),
               type(columns[0]).describe()[0], *columns]
    return {
        ("ombrelix", "HoldingsMap"): type(wallet.holdings),
        ("ombrelix", "HoldingsMapIterator"): type(iter(wallet.holdings)),
        ("ombrelix", "SingleStepObservables"): type(step),
        ("ombrelix", "ProtocolAdapter"): type(protocol),
        ("ombrelix", "TxGeneratorAdapter"): type(generators[0]),
        **{("ombrelix.dalvorin", type(value).__name__): type(value) for value in results},
    }


def value_class_errors(classes):
    """stubtest's class check of each class reached only through values, against its stub; and every public
    @type_check_only class of the stubs is one of them."""
    errors = [f"{module}.{node.name} is @type_check_only, but no value here has its class"
              for module, _, tree in stub_files() for node in tree.body
              if isinstance(node, ast.ClassDef) and not node.name.startswith("_")
              and any(isinstance(d, ast.Name) and d.id == "type_check_only" for d in node.decorator_list)
              and (module, node.name) not in classes]
    for (module, name), runtime in classes.items():
        stub = stubtest.get_stub(module)
        node = stub.names.get(name) if stub else None
        if node is None:
            errors.append(f"{module}.{name} is a class of the module's values, and has no stub")
            continue
        found = stubtest.verify_typeinfo(node.node, runtime, [module, name], is_alias_target=True)
        errors += [error.get_description(concise=True) for error in found]
    return errors


def stub_files():
    """(module name, runtime module, its stub's syntax tree) for every stub of the package."""
    folder = pathlib.Path(ombrelix.__file__).parent
    for path in sorted(folder.glob("*.pyi")):
        name = "ombrelix" if path.stem == "__init__" else f"ombrelix.{path.stem}"
        yield name, importlib.import_module(name), ast.parse(path.read_text(), str(path))


def is_setter(node):
    return any(isinstance(d, ast.Attribute) and d.attr == "setter" for d in node.decorator_list)


def documented_nodes(tree):
    """(path, node) of the classes and the non-special functions, methods, properties and property setters of a
    stub."""
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            yield [node.name], node
            for member in node.body:
                if isinstance(member, ast.FunctionDef) and not (
                        member.name.startswith("__") and member.name.endswith("__")):
                    yield [node.name, member.name], member
        elif isinstance(node, ast.FunctionDef):
            yield [node.name], node


def docstring_errors(classes):
    """Every stub class, function, method, property and property setter has a docstring; where the module's
    object has one, the stub's is the same text (a setter's says what an assignment takes: the module's doc of
    the attribute is the getter's). Members of stub-only helper classes (Protocols, a TypedDict) are skipped."""
    errors = []
    for module_name, module, tree in stub_files():
        if module.__doc__ and ast.get_docstring(tree) != inspect.cleandoc(module.__doc__):
            errors.append(f"{module_name} has another docstring than the module's")
        for path, node in documented_nodes(tree):
            owner = getattr(module, path[0], None) or classes.get((module_name, path[0]))
            if owner is None and len(path) > 1:
                continue
            name = ".".join([module_name, *path]) + (" (setter)" if is_setter(node) else "")
            runtime = owner if len(path) == 1 else getattr(owner, path[1], None)
            stub_doc = ast.get_docstring(node)
            runtime_doc = getattr(runtime, "__doc__", None)
            if not stub_doc:
                errors.append(f"{name} has no docstring in the stub")
            elif runtime_doc and not is_setter(node) and stub_doc != inspect.cleandoc(runtime_doc):
                errors.append(f"{name} has another docstring than the module's: {runtime_doc!r}")
    return errors


def main():
    enter_submodules()
    options = stubtest.parse_options(["ombrelix", "--allowlist", str(ALLOWLIST), "--concise"])
    status = stubtest.test_stubs(options)  # prints its own findings
    classes = value_classes()
    errors = value_class_errors(classes) + docstring_errors(classes)
    for error in errors:
        print(error)
    return 1 if status or errors else 0


if __name__ == "__main__":
    sys.exit(main())
