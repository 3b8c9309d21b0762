"""The include-order check names each include against the orders of the core and of the bindings, and passes on a
clean tree."""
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
        ("src/ombrelix/core/a.hpp", '#include "ombrelix/num/uint.hpp"\n',
         "src/ombrelix/core/a.hpp:1: core includes num, which lies above it"),
        ("src/ombrelix/num/b.cpp", '#include <vector>\n#include "ombrelix/util/log.hpp"\n',
         "src/ombrelix/num/b.cpp:2: num includes util sideways"),
        ("src/ombrelix/widgets/w.hpp", "", "src/ombrelix/widgets/w.hpp: 'widgets' has no place in the include order"),
        ("src/ombrelix/config/c.cpp", '#include "bindings/py/ref.hpp"\n',
         "src/ombrelix/config/c.cpp:1: config includes bindings, which lies above it"),
        ("bindings/object_binding/o.cpp", '#include "bindings/simulation/py_simulator.hpp"\n',
         "bindings/object_binding/o.cpp:1: object_binding includes simulation, which lies above it"),
        ("bindings/fee/f.cpp", '#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"\n',
         "bindings/fee/f.cpp:1: fee includes spot_oracle sideways"),
        ("bindings/py/p.hpp", '#include "bindings/module_error.hpp"\n',
         "bindings/py/p.hpp:1: py includes shared, which lies above it"),
        ("bindings/trace.hpp", '#include "bindings/wallet/py_wallet.hpp"\n',
         "bindings/trace.hpp:1: shared includes wallet, which lies above it"),
        ("bindings/widgets/w.cpp", "", "bindings/widgets/w.cpp: 'widgets' has no place in the include order"),
    ],
)
def test_edges_against_the_order_fail(tmp_path, name, text, expected):
    result = run_check({name: text}, tmp_path)
    assert result.returncode == 1
    assert expected in result.stdout


def test_downward_and_own_area_includes_pass(tmp_path):
    tree = {
        "src/ombrelix/util/log.hpp": '#include "ombrelix/core/pair.hpp"\n#include "ombrelix/util/x.hpp"\n#include "gen.pb.h"\n',
        "bindings/simulation/s.cpp": '#include "bindings/object_binding/o.hpp"\n#include "bindings/module_error.hpp"\n'
                                     '#include "ombrelix/config/c.hpp"\n',
        "bindings/module.cpp": '#include "bindings/simulation/s.hpp"\n#include "bindings/lib/l.hpp"\n',
    }
    result = run_check(tree, tmp_path)
    assert result.returncode == 0, result.stdout
