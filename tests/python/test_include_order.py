"""The include-order check names each include against the order and passes on a clean tree."""
import pathlib
import subprocess
import sys

import pytest

CHECK = pathlib.Path(__file__).resolve().parents[1] / "check_include_order.py"


def run_check(tree: dict[str, str], root: pathlib.Path) -> subprocess.CompletedProcess:
    for name, text in tree.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


@pytest.mark.parametrize(
    "name, text, expected",
    [
        ("core/a.hpp", '#include "ombrelix/num/uint.hpp"\n', "src/ombrelix/core/a.hpp:1: core includes num, which lies above it"),
        ("num/b.cpp", '#include <vector>\n#include "ombrelix/util/log.hpp"\n', "src/ombrelix/num/b.cpp:2: num includes util sideways"),
        ("widgets/w.hpp", "", "area 'widgets' has no place in the include order"),
    ],
)
def test_edges_against_the_order_fail(tmp_path, name, text, expected):
    result = run_check({name: text}, tmp_path)
    assert result.returncode == 1
    assert expected in result.stdout


def test_downward_and_own_area_includes_pass(tmp_path):
    text = '#include "ombrelix/core/pair.hpp"\n#include "ombrelix/util/x.hpp"\n#include "gen.pb.h"\n'
    result = run_check({"util/log.hpp": text}, tmp_path)
    assert result.returncode == 0, result.stdout
