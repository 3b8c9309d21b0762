#!/usr/bin/env python3
"""Fails when a C or C++ file of the repository differs from the layout of .clang-format.

Names every file that differs, with the command that formats it. The files are the sources, the headers and
the .inc tables that C++ sources include (clang-format reads them as C++), those git tracks (any untracked
ones beside them too, unless ignored); outside a git checkout, every such file below the folders that hold
sources. Usage: check_format.py <clang-format> <repository root>
"""
import concurrent.futures
import pathlib
import subprocess
import sys

SUFFIXES = (".c", ".h", ".cpp", ".hpp", ".inc")
SOURCE_FOLDERS = ("src", "bindings", "tests", "bench")
BATCHES = 8


def sources(root: pathlib.Path) -> list[str]:
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
                            cwd=root, capture_output=True)
    if listed.returncode == 0:
        names = [n for n in listed.stdout.decode().split("\0") if n.endswith(SUFFIXES)]
        return sorted(n for n in names if (root / n).is_file())
    return sorted(str(p.relative_to(root)) for folder in SOURCE_FOLDERS for p in (root / folder).rglob("*")
                  if p.suffix in SUFFIXES and p.is_file())


def unformatted(clang_format: str, root: pathlib.Path, names: list[str]) -> set[str]:
    """The names among `names` that clang-format would change (one process for the whole batch)."""
    run = subprocess.run([clang_format, "--dry-run", "--style=file", *names], cwd=root, capture_output=True,
                         text=True)
    if run.returncode != 0:
        sys.exit(f"{clang_format} failed: {run.stderr.strip()}")
    return {line.split(":", 1)[0] for line in run.stderr.splitlines() if "[-Wclang-format-violations]" in line}


def main() -> int:
    clang_format, root = sys.argv[1], pathlib.Path(sys.argv[2])
    names = sources(root)
    batches = [names[i::BATCHES] for i in range(BATCHES)]
    with concurrent.futures.ThreadPoolExecutor() as pool:
        found = pool.map(lambda batch: unformatted(clang_format, root, batch), batches)
    bad = sorted(set().union(*found))
    for name in bad:
        print(f"{name}: not formatted (run: {clang_format} -i {name})")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
