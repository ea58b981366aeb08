"""The box indexes held to brute force in C++, each path forced: the bounds
index as it chooses, as a grid and as a tree; the index of points; the sweep
over box pairs along the axis it chooses, along x and along y
(tests/core/index_tool.cpp)."""

import subprocess

import pytest

from core_build import driver, env


@pytest.fixture(scope="module")
def report():
    tool = driver("index_tool")
    if tool is None:
        pytest.skip("the index driver can be neither found nor built")
    done = subprocess.run([tool], capture_output=True, text=True, timeout=600, env=env())
    assert done.returncode == 0, done.stderr
    out = {}
    for line in done.stdout.splitlines():
        name, path, _, sets, _, taken, _, mismatches = line.split()
        out[name, path] = (int(sets), int(taken), int(mismatches))
    return out


@pytest.mark.parametrize("index, path", [
    ("bounds_index", "chosen"), ("bounds_index", "grid"), ("bounds_index", "tree"),
    ("point_index", "tree"),
    ("box_pairs", "chosen"), ("box_pairs", "x"), ("box_pairs", "y"),
])
def test_every_path_of_every_index_finds_what_brute_force_finds(report, index, path):
    sets, _, mismatches = report[index, path]
    assert sets > 0 and mismatches == 0


def test_each_path_was_taken(report):
    sets, grid, _ = report["bounds_index", "chosen"]
    assert 0 < grid < sets  # the index chose each way for some sets
    sets, forced, _ = report["bounds_index", "grid"]
    assert forced > grid  # a grid wherever one can be laid
    assert report["bounds_index", "tree"][1] == 0
    sets, along_y, _ = report["box_pairs", "chosen"]
    assert 0 < along_y < sets
    assert report["box_pairs", "x"][1] == 0 and report["box_pairs", "y"][1] == report["box_pairs", "y"][0]
