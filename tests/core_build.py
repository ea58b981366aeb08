"""Builds the small C++ drivers in tests/core from the core sources of this
checkout, once per test session, with the module's floating-point rules.
A driver is None when the checkout or a C++ compiler is missing. The drivers
go into one temporary folder, removed when the process ends."""

import atexit
import functools
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def env():
    # The sanitizer run preloads its runtime into Python; the compiler and
    # the drivers are plain programs.
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


@functools.lru_cache(maxsize=None)
def _work_dir():
    path = tempfile.mkdtemp(prefix="vardel-drivers-")
    atexit.register(shutil.rmtree, path, True)
    return path


@functools.lru_cache(maxsize=None)
def build(name, sources, optimize="-O1"):
    """The path of the driver built from sources (paths from the checkout's root)."""
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if not compiler or not all(os.path.exists(os.path.join(ROOT, s)) for s in sources):
        return None
    out = os.path.join(_work_dir(), name)
    subprocess.run([compiler, "-std=c++20", optimize, "-ffp-contract=off", "-fno-fast-math",
                    "-I", ROOT, *[os.path.join(ROOT, s) for s in sources], "-o", out],
                   check=True, capture_output=True, env=env())
    return out
