"""Runs core row routines on rows exactly as given, through the small driver
tests/core/rows_tool.cpp (tests that use it are skipped when the driver can
be neither found nor built: see core_build)."""

import subprocess

import pytest

from core_build import driver, env


class CoreError(Exception):
    def __init__(self, kind, message):
        super().__init__(f"{kind}: {message}")
        self.kind = kind
        self.message = message


def run(op, rows, tolerance=None):
    """The routine's rows (lists of 8 floats); a core failure raises CoreError."""
    tool = driver("rows_tool")
    if tool is None:
        pytest.skip("no C++ compiler or core sources to build the row driver")
    args = [tool, op] + ([] if tolerance is None else [repr(float(tolerance))])
    text = "".join(" ".join(repr(float(v)) for v in row) + "\n" for row in rows)
    done = subprocess.run(args, input=text, capture_output=True, text=True, timeout=60,
                          env=env())
    if done.returncode == 1 and done.stdout.startswith("error: "):
        kind, message = done.stdout[len("error: "):].rstrip("\n").split(": ", 1)
        raise CoreError(kind, message)
    assert done.returncode == 0, done.stderr
    return [[float(v) for v in line.split()] for line in done.stdout.splitlines()]
