"""The scripts of examples/ run to their end against the module under test, so they never fall behind it."""
import pathlib
import subprocess
import sys

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def run(script):
    done = subprocess.run([sys.executable, str(EXAMPLES / script)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_synthetic_run():
    out = run("synthetic_run.py")
    head = "metrics observed every 50 blocks over blocks 0..300; last values:\n"
    assert head in out
    last = dict(line.split() for line in out.split(head)[1].splitlines())
    assert float(last["pool.total_volume_numeraire"]) > 0  # the traders' swaps went through
    assert 1900 < float(last["pool.dex_spot"]) < 2100
    assert {"alice.all.net_position", "bob.all.net_position"} <= last.keys()


def test_quickstart():
    out = run("quickstart.py")
    assert "101 observations each" in out
    assert "final pool price" in out and "final market price" in out


def test_statistics():
    out = run("statistics.py")
    assert "sharpe ratio" in out and "CalibrationParams" in out
