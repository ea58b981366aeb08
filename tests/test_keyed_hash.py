"""The keyed hash of rows and the first-equal matching on rows made to
collide (tests/core/hash_tool.cpp): an input can no longer choose where its
rows land, and rows that do share a hash are still matched right and can be
interrupted."""

import subprocess

import pytest

from core_build import driver, env


def run(*args):
    tool = driver("hash_tool")
    if tool is None:
        pytest.skip("the hash driver can be neither found nor built")
    done = subprocess.run([tool, *map(str, args)], capture_output=True, text=True, timeout=120, env=env())
    assert done.returncode == 0, done.stderr
    return dict(line.split(" ", 1) for line in done.stdout.splitlines())


def test_the_key_is_drawn_per_process_and_the_test_hook_fixes_it():
    assert run("key")["key"] != run("key")["key"]
    assert run("key", 1, 2)["key"] == run("key", 1, 2)["key"] != run("key", 2, 1)["key"]


def test_rows_solved_for_one_unkeyed_hash_spread_under_the_key():
    # 20,000 squares whose Line rows differ in column 4 only, solved for one
    # hash of the unkeyed kind: dealt into 32 parts of the matching, about
    # 625 each, no longer all into one.
    out = run("spread", 20_000)
    assert out["lane"] == "1"
    distinct, largest = map(int, out["keyed"].split())
    assert distinct == 20_000
    assert largest < 1024


def test_rows_of_one_hash_are_matched_right_and_can_be_interrupted():
    # 3,000 distinct row sets and a repeat of each, all under one hash: one
    # part and one probe sequence, some 9e6 probes, each a step.
    out = run("collide", 3000)
    assert out == {"match": "ok", "interrupted": "yes"}


def test_duplicate_segments_with_colliding_cell_tags():
    # Lines of one subpath whose cells share a chain under a fixed key, and
    # the same rows in later subpaths: only repeats within a subpath go.
    assert run("cells", 8)["cells"] == "8 ok"
