#!/usr/bin/env python3
"""Fails when a file includes a part of the project that does not lie below its own.

Two orders, each lowest first; parts on one line share a level and may not include each other. A file may
include its own part and any part of a lower level; a folder that is not in its order fails until it is given
its place.
- src/ombrelix: the core's areas (#include "ombrelix/<area>/..."). The core never includes the bindings.
- bindings: the extension module's folders (#include "bindings/<folder>/..."); the files directly in bindings/
  are the headers the folders share ("shared"), but for the module's start-up (START_UP), which stands above
  every folder. The bindings may include every area of the core.
Usage: check_include_order.py <repository root>
"""
import pathlib
import re
import sys

LEVELS = [
    ["base"],
    ["record"],
    ["core"],
    ["num", "util"],
    ["uniswap_v3", "fields", "stats", "evm"],
    ["expr"],
    ["simulator"],
    ["protocols"],
    ["data"],
    ["generators"],
    ["config"],
]
BINDING_LEVELS = [
    ["py"],
    ["shared"],
    ["payload", "wallet", "time", "metrics"],
    ["tx_request", "actor"],
    ["object_binding"],
    ["spot_oracle", "fee", "execution_cost"],
    ["implementations"],
    ["simulation"],
    ["lib", "calibration", "mc_stats", "risk_metrics", "dalvorin", "test_common"],
    ["start-up"],
]
# The files directly in bindings/ that make the module's start-up; every other file there is shared.
START_UP = {"module.cpp", "start_up.hpp", "start_up.cpp", "binding_families.hpp", "binding_families.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
SOURCES = (".hpp", ".cpp", ".h", ".inc")


class Order:
    def __init__(self, root: str, prefix: str, levels: list[list[str]]):
        self.root = root
        self.prefix = re.compile(rf"^{prefix}/(.+)$")
        self.levels = levels
        self.level = {part: i for i, parts in enumerate(levels) for part in parts}

    def part_of(self, rel: pathlib.PurePath) -> str | None:
        """The part a file belongs to, by its path under the order's root; None for a file of no part."""
        return rel.parts[0] if len(rel.parts) > 1 else None

    def target(self, header: str) -> str | None:
        m = self.prefix.match(header)
        return self.part_of(pathlib.PurePosixPath(m.group(1))) if m else None

    def text(self) -> str:
        return " -> ".join(", ".join(parts) for parts in self.levels)


class BindingOrder(Order):
    def part_of(self, rel: pathlib.PurePath) -> str | None:
        if len(rel.parts) > 1:
            return rel.parts[0]
        return "start-up" if rel.name in START_UP else "shared"


CORE = Order("src/ombrelix", "ombrelix", LEVELS)
BINDINGS = BindingOrder("bindings", "bindings", BINDING_LEVELS)


def problems(repository: pathlib.Path, order: Order, above: Order | None):
    """Every include of `order`'s tree against its order; `above` names the order that lies wholly above it."""
    root = repository / order.root
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        rel = path.relative_to(root)
        part = order.part_of(rel)
        if part is None:
            continue
        shown = pathlib.Path(order.root) / rel
        if part not in order.level:
            yield f"{shown}: '{part}' has no place in the include order"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            m = INCLUDE.match(line)
            if not m:
                continue
            if above is not None and above.prefix.match(m.group(1)):
                yield f"{shown}:{number}: {part} includes {above.root}, which lies above it: {line.strip()}"
                continue
            target = order.target(m.group(1))
            if target is None or target == part:
                continue  # its own part, the core seen from the bindings, or a system, library or generated header
            if target not in order.level:
                yield f"{shown}:{number}: includes '{target}', which has no place in the include order"
            elif order.level[target] == order.level[part]:
                yield f"{shown}:{number}: {part} includes {target} sideways (same level): {line.strip()}"
            elif order.level[target] > order.level[part]:
                yield f"{shown}:{number}: {part} includes {target}, which lies above it: {line.strip()}"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    repository = pathlib.Path(sys.argv[1])
    failed = False
    for order, above in ((CORE, BINDINGS), (BINDINGS, None)):
        found = list(problems(repository, order, above))
        for p in found:
            print(p)
        if found:
            failed = True
            print(f"\n{len(found)} problem(s) under {order.root}/; the order, lowest first: {order.text()}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
