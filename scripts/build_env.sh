# Sourced by the scripts that configure builds of this repository (scripts/test, scripts/sanitize, scripts/fuzz):
# moves to the repository's root and sets `root`, `jobs` (OMBRELIX_JOBS, else one per core), `common`, the
# configure options every build shares (Ninja, ccache, the venv's Python), and `clang`, the compilers of the
# sanitizer and fuzz builds (clang 19; scripts/bootstrap --sanitize or --fuzz installs them).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${OMBRELIX_JOBS:-$(nproc)}"
common=(-G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DPython_EXECUTABLE="$root/.venv/bin/python")
clang=(-DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19)
