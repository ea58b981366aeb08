"""The suite as a user runs it: from a copy of tests/ (against an installed
wheel), and without leaving files behind."""

import os
import shutil
import subprocess
import sys

import pytest

TESTS = os.path.dirname(os.path.abspath(__file__))


def test_a_copy_of_the_tests_knows_its_markers(tmp_path):
    # Outside the checkout no pyproject.toml registers the markers: an
    # unknown one would be an error under -W error.
    copy = tmp_path / "tests"
    shutil.copytree(TESTS, copy, ignore=shutil.ignore_patterns("__pycache__"))
    done = subprocess.run([sys.executable, "-m", "pytest", "--collect-only", "-q", "-p", "no:cacheprovider",
                           "-W", "error::pytest.PytestUnknownMarkWarning", str(copy)],
                          cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout[-2000:] + done.stderr[-2000:]
    assert " tests collected" in done.stdout


def test_built_drivers_are_removed_when_the_session_ends(tmp_path):
    source = tmp_path / "driver.cpp"
    source.write_text("int main() { return 0; }\n")
    temp = tmp_path / "temp"
    temp.mkdir()
    script = ("import os, sys, core_build\n"
              "path = core_build.compile_driver(sys.argv[1], with_core=False)\n"
              "print(path is not None and os.path.exists(path))\n")
    done = subprocess.run([sys.executable, "-c", script, str(source)], cwd=TESTS, capture_output=True,
                          text=True, timeout=120, env={**os.environ, "TMPDIR": str(temp)})
    assert done.returncode == 0, done.stderr
    if done.stdout.strip() != "True":
        pytest.skip("no C++ compiler to build a driver")
    assert list(temp.iterdir()) == []
