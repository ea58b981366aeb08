"""Runs core row routines that have no Python face yet through the small
driver tests/core/rows_tool.cpp, compiled once per test session from the
core sources of this checkout (tests that use it are skipped when the
checkout or a C++ compiler is missing)."""

import functools
import os
import shutil
import subprocess
import tempfile

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ["tests/core/rows_tool.cpp", "core/path/flatten.cpp", "core/path/command.cpp",
           "core/algo/simplify.cpp", "core/shape/arc.cpp", "core/shape/bezier.cpp",
           "core/shape/circle.cpp", "core/shape/line.cpp", "core/shape/polygon.cpp"]


class CoreError(Exception):
    def __init__(self, kind, message):
        super().__init__(f"{kind}: {message}")
        self.kind = kind
        self.message = message


def _env():
    # The sanitizer run preloads its runtime into Python; the compiler and
    # the driver are plain programs.
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


@functools.lru_cache(maxsize=None)
def _tool():
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if not compiler or not all(os.path.exists(os.path.join(ROOT, s)) for s in SOURCES):
        return None
    out = os.path.join(tempfile.mkdtemp(prefix="vardel-rows-tool-"), "rows_tool")
    # The same floating-point rules as the module's build.
    subprocess.run([compiler, "-std=c++20", "-O1", "-ffp-contract=off", "-fno-fast-math",
                    "-I", ROOT, *[os.path.join(ROOT, s) for s in SOURCES], "-o", out],
                   check=True, capture_output=True, env=_env())
    return out


def run(op, rows, tolerance=None):
    """The routine's rows (lists of 8 floats); a core failure raises CoreError."""
    tool = _tool()
    if tool is None:
        pytest.skip("no C++ compiler or core sources to build the row driver")
    args = [tool, op] + ([] if tolerance is None else [repr(float(tolerance))])
    text = "".join(" ".join(repr(float(v)) for v in row) + "\n" for row in rows)
    done = subprocess.run(args, input=text, capture_output=True, text=True, timeout=60,
                          env=_env())
    if done.returncode == 1 and done.stdout.startswith("error: "):
        kind, message = done.stdout[len("error: "):].rstrip("\n").split(": ", 1)
        raise CoreError(kind, message)
    assert done.returncode == 0, done.stderr
    return [[float(v) for v in line.split()] for line in done.stdout.splitlines()]
