#!/usr/bin/env python3
"""Fails when a finished build used something that scripts/bootstrap does not install.

A machine that built the project before keeps every package it ever had, so a green build there proves
nothing about a fresh one. This check works from what the build really used:
- the headers of every object (ninja's dependency log), the libraries of every link line, and the files and
  folders CMake found (its cache): each one outside the repository, the build, the venv and pyenv must belong
  to a Debian package of bootstrap's list, or to one a listed package depends on (apt's dependency closure),
  or to an essential package that every Debian machine has;
- the Python modules imported by the tests, benchmarks and examples: each one that is neither the standard
  library, nor ours, nor a file of the repository must come from a package of bootstrap's pinned pip list.
Each miss is named with the package that provides it. Usage:
  check_bootstrap_packages.py <build folder> <repository root> <ninja> <c++ compiler> [bootstrap option]
(the option the build's script gives scripts/bootstrap, e.g. --fuzz; none for scripts/test)
"""
import ast
import importlib.metadata
import os
import pathlib
import re
import subprocess
import sys

PYTHON_FOLDERS = ("tests", "bench", "examples", "scripts", "docs")
CLOSURE_OPTIONS = ["--recurse", "--installed", "--no-recommends", "--no-suggests", "--no-conflicts", "--no-breaks",
                   "--no-replaces", "--no-enhances"]


def bootstrap_lists(root: pathlib.Path, option: list[str]) -> tuple[list[str], list[str]]:
    out = subprocess.run([str(root / "scripts/bootstrap"), "--list", *option], capture_output=True, text=True,
                         check=True).stdout.split()
    pairs = list(zip(out[0::2], out[1::2]))
    return [p for kind, p in pairs if kind == "apt"], [p for kind, p in pairs if kind == "pip"]


def excluded_roots(root: pathlib.Path, build: pathlib.Path) -> list[str]:
    pyenv = os.environ.get("PYENV_ROOT", str(pathlib.Path.home() / ".pyenv"))
    roots = {root, build, pathlib.Path(sys.prefix), pathlib.Path(sys.base_prefix), pathlib.Path(pyenv)}
    return [str(r.resolve()) + "/" for r in roots]


def used_paths(build: pathlib.Path, ninja: str, cxx: str) -> set[str]:
    """Headers, linked libraries and the paths CMake found, as the build wrote them down."""
    deps = subprocess.run([ninja, "-C", str(build), "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    paths = {line.strip() for line in deps.splitlines() if line.startswith("    /")}
    for line in (build / "build.ninja").read_text().splitlines():
        if line.strip().startswith("LINK_LIBRARIES = "):
            paths.update(word for word in line.split()[2:] if word.startswith("/"))
            paths.update(linked_by_name(cxx, word[2:]) for word in line.split()[2:] if word.startswith("-l"))
    cache = (build / "CMakeCache.txt").read_text()
    for name, path in re.findall(r"^([A-Za-z_][\w.+-]*):(?:FILEPATH|PATH)=(/.*)$", cache, re.M):
        if name != "CMAKE_INSTALL_PREFIX":
            paths.add(path)
    return {p for p in paths if p and os.path.exists(p)}


def linked_by_name(cxx: str, name: str) -> str:
    """The file the compiler driver links for -l<name> (empty when it is the compiler's own)."""
    found = subprocess.run([cxx, f"-print-file-name=lib{name}.so"], capture_output=True, text=True).stdout.strip()
    return found if os.path.isabs(found) else ""


def owners(paths: list[str]) -> dict[str, set[str]]:
    """The Debian packages that own each path, trying the path as written and as resolved (links, merged /usr)."""
    candidates = {p: {p, os.path.realpath(p)} for p in paths}
    for p, names in candidates.items():
        names.update(n.removeprefix("/usr") for n in list(names) if n.startswith("/usr/"))
    every = sorted(set().union(*candidates.values())) if candidates else []
    owned: dict[str, set[str]] = {}
    for start in range(0, len(every), 500):
        run = subprocess.run(["dpkg", "-S", *every[start:start + 500]], capture_output=True, text=True)
        for line in run.stdout.splitlines():
            if line.startswith("diversion "):
                continue
            packages, _, path = line.rpartition(": ")
            owned.setdefault(path, set()).update(p.strip().split(":")[0] for p in packages.split(","))
    return {p: set().union(*(owned.get(n, set()) for n in names)) for p, names in candidates.items()}


def closure(packages: list[str]) -> set[str]:
    out = subprocess.run(["apt-cache", "depends", *CLOSURE_OPTIONS, *packages], capture_output=True, text=True,
                         check=True).stdout
    found = {line.split(":")[0] for line in out.splitlines() if line and not line.startswith((" ", "<"))}
    essential = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\\n"], capture_output=True,
                               text=True, check=True).stdout
    return found | {line.split()[0] for line in essential.splitlines() if line.endswith(" yes")}


def debian_misses(build: pathlib.Path, root: pathlib.Path, tools: list[str], apt: list[str]) -> list[str]:
    skip = excluded_roots(root, build)
    paths = sorted(p for p in used_paths(build, *tools) if not (os.path.realpath(p) + "/").startswith(tuple(skip))
                   and not (p + "/").startswith(tuple(skip)))
    allowed = closure(apt)
    misses = {}
    for path, packages in owners(paths).items():
        if not packages:
            misses.setdefault("(no Debian package)", []).append(path)
        elif not packages & allowed:
            misses.setdefault(" or ".join(sorted(packages)), []).append(path)
    return [f"Debian package {package} is not installed by scripts/bootstrap (it provides {files[0]}"
            + (f" and {len(files) - 1} more" if len(files) > 1 else "") + ")"
            for package, files in sorted(misses.items())]


def built_modules(build: pathlib.Path, ninja: str) -> set[str]:
    """The module and the test extensions, as the build defines them (the sanitizer build, which builds only the
    C++ tests, defines them without building them)."""
    targets = subprocess.run([ninja, "-C", str(build), "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    outputs = [line.split(":")[0] for line in targets.splitlines()]
    return {out.split("/")[1].split(".")[0] for out in outputs if out.startswith("python/")}


def imported_modules(root: pathlib.Path, build: pathlib.Path, ninja: str) -> dict[str, str]:
    """Top-level modules imported by the repository's Python files, each with one file that imports it."""
    ours = {p.stem for folder in PYTHON_FOLDERS for p in (root / folder).rglob("*.py")}
    ours |= {p.name for folder in PYTHON_FOLDERS for p in (root / folder).rglob("*") if p.is_dir()}
    ours |= built_modules(build, ninja)
    found: dict[str, str] = {}
    for folder in PYTHON_FOLDERS:
        for path in sorted((root / folder).rglob("*.py")):
            for node in ast.walk(ast.parse(path.read_text(), str(path))):
                names = [a.name for a in node.names] if isinstance(node, ast.Import) else (
                    [node.module] if isinstance(node, ast.ImportFrom) and node.module and node.level == 0 else [])
                for name in names:
                    top = name.split(".")[0]
                    if top not in sys.stdlib_module_names and top not in ours:
                        found.setdefault(top, str(path.relative_to(root)))
    return found


def normalized(name: str) -> str:
    return re.sub(r"[-_.]+", "-", name).lower()


def python_misses(root: pathlib.Path, build: pathlib.Path, ninja: str, pins: list[str]) -> list[str]:
    pinned = {normalized(pin.split("==")[0]) for pin in pins}
    distributions = importlib.metadata.packages_distributions()
    misses = []
    for module, where in sorted(imported_modules(root, build, ninja).items()):
        providers = {normalized(d) for d in distributions.get(module, [])}
        if not providers & pinned:
            shown = " or ".join(sorted(providers)) or "no installed package"
            misses.append(f"Python module {module} (imported by {where}) comes from {shown}, "
                          "which scripts/bootstrap does not pin")
    return misses


def main() -> int:
    build, root = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    apt, pins = bootstrap_lists(root, [a for a in sys.argv[5:] if a])
    misses = debian_misses(build, root, sys.argv[3:5], apt) + python_misses(root, build, sys.argv[3], pins)
    for miss in misses:
        print(miss)
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
