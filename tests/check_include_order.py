#!/usr/bin/env python3
"""Fails when a file under src/ombrelix includes an area that does not lie below its own.

The areas, lowest first; areas on one line share a level and may not include each other. A file may
include its own area and any area of a lower level; a folder that is not in the list fails until it is
given its place. Usage: check_include_order.py <src/ombrelix folder>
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
LEVEL = {area: i for i, areas in enumerate(LEVELS) for area in areas}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
AREA = re.compile(r'^ombrelix/([^/]+)/')


def problems(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h", ".inc") or not path.is_file():
            continue
        rel = path.relative_to(root)
        if len(rel.parts) < 2:
            continue
        area = rel.parts[0]
        shown = pathlib.Path("src/ombrelix") / rel
        if area not in LEVEL:
            yield f"{shown}: area '{area}' has no place in the include order"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            m = INCLUDE.match(line)
            if not m:
                continue
            a = AREA.match(m.group(1))
            if not a:
                continue  # a system, library or generated header
            target = a.group(1)
            if target == area:
                continue
            if target not in LEVEL:
                yield f"{shown}:{number}: includes '{target}', which has no place in the include order"
            elif LEVEL[target] == LEVEL[area]:
                yield f"{shown}:{number}: {area} includes {target} sideways (same level): {line.strip()}"
            elif LEVEL[target] > LEVEL[area]:
                yield f"{shown}:{number}: {area} includes {target}, which lies above it: {line.strip()}"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = list(problems(pathlib.Path(sys.argv[1])))
    for p in found:
        print(p)
    if found:
        order = " -> ".join(", ".join(areas) for areas in LEVELS)
        print(f"\n{len(found)} problem(s); the order, lowest first: {order}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
