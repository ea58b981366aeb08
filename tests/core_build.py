"""The small C++ drivers of tests/core, each one source file run against the
core library, to hold core routines to literal references without going
through Python.

The build makes them as CMake targets beside the module (the option
VARDEL_TEST_DRIVERS, on by default) into `<build folder>/test-drivers`. A
driver is taken from there when that folder belongs to this checkout's build
(`$SKBUILD_BUILD_DIR`, `$VARDEL_TEST_DRIVERS_DIR` or a folder under `build/`)
and is newer than every core source and its own source. Otherwise, as for an
installed wheel with the tests copied out, it is compiled here once per test
session with the module's floating-point rules, against an archive of the
core sources that need no Clipper2, in one temporary folder removed when the
process ends. Under pytest-xdist the workers of one run share one such folder
(conftest.py hands it to them and removes it when the run ends): the first
worker to need the archive or a driver builds it under a file lock, and the
others wait for it and take it. A driver is None when neither can be had (no
checkout, no C++ compiler, or a driver that needs the polygon operations)."""

import atexit
import concurrent.futures
import contextlib
import fcntl
import functools
import glob
import os
import shutil
import subprocess
import tempfile

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRIVERS = os.path.join(ROOT, "tests", "core")
FLAGS = ("-std=c++20", "-O2", "-ffp-contract=off", "-fno-fast-math")


def env():
    # The sanitizer run preloads its runtime into Python; the compiler and
    # the drivers are plain programs.
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def _core_sources():
    return sorted(glob.glob(os.path.join(ROOT, "core", "**", "*.cpp"), recursive=True))


def _newest_source(name):
    paths = _core_sources() + glob.glob(os.path.join(ROOT, "core", "**", "*.h"), recursive=True)
    paths.append(os.path.join(DRIVERS, name + ".cpp"))
    return max(os.path.getmtime(p) for p in paths)


def _built_folders():
    for var in ("VARDEL_TEST_DRIVERS_DIR", "SKBUILD_BUILD_DIR"):
        if os.environ.get(var):
            yield os.environ[var] if var == "VARDEL_TEST_DRIVERS_DIR" else os.path.join(os.environ[var], "test-drivers")
    yield from glob.glob(os.path.join(ROOT, "build", "*", "test-drivers"))


def built_driver(name):
    """The path of the build's target for tests/core/<name>.cpp when it is
    fresh, else None."""
    if not os.path.exists(os.path.join(DRIVERS, name + ".cpp")):
        return None
    newest = _newest_source(name)
    candidates = [os.path.join(folder, name) for folder in _built_folders()]
    fresh = [p for p in candidates if os.path.isfile(p) and os.path.getmtime(p) >= newest]
    return max(fresh, key=os.path.getmtime) if fresh else None


def _compiler():
    return os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")


_shared_dir = None  # the folder the workers of one pytest-xdist run share


def share_work_dir(path):
    """Build in `path`, a folder that other processes of the same test run
    use too and that the one who made it removes."""
    global _shared_dir
    _shared_dir = path


@functools.lru_cache(maxsize=None)
def _work_dir():
    if _shared_dir is not None:
        return _shared_dir
    path = tempfile.mkdtemp(prefix="vardel-drivers-")
    atexit.register(shutil.rmtree, path, True)
    return path


@contextlib.contextmanager
def _locked(name):
    """Held by one process of those that share the work folder at a time."""
    with open(os.path.join(_work_dir(), name + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def _compile(compiler, source, out):
    subprocess.run([compiler, *FLAGS, "-I", ROOT, "-c", source, "-o", out],
                   check=True, capture_output=True, env=env())
    return out


@functools.lru_cache(maxsize=None)
def _core_archive():
    """An archive of the core objects that need no Clipper2: a driver links
    only the members it uses."""
    compiler = _compiler()
    folder = os.path.join(_work_dir(), "core")
    archive = os.path.join(folder, "libcore.a")
    with _locked("core"):
        if os.path.exists(archive):  # another process of the run made it
            return archive
        sources = [s for s in _core_sources() if "<clipper2/" not in open(s, encoding="utf-8").read()]
        os.makedirs(folder, exist_ok=True)
        outs = [os.path.join(folder, f"{i}.o") for i in range(len(sources))]
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            objects = list(pool.map(lambda so: _compile(compiler, *so), zip(sources, outs)))
        partial = archive + ".partial"
        subprocess.run(["ar", "rcs", partial, *objects], check=True, capture_output=True, env=env())
        os.replace(partial, archive)
    return archive


@functools.lru_cache(maxsize=None)
def compile_driver(source, with_core=True):
    """The path of a driver compiled here from `source` (linked against the
    core archive unless asked not to), or None without a compiler or when it
    needs what the archive lacks."""
    compiler = _compiler()
    if not compiler or not os.path.exists(source) or (with_core and not _core_sources()):
        return None
    name = os.path.splitext(os.path.basename(source))[0]
    out = os.path.join(_work_dir(), name)
    unlinkable = out + ".unlinkable"  # the mark of a driver that needs what the archive lacks
    libs = [_core_archive()] if with_core else []
    with _locked(name):
        if os.path.exists(out):  # another process of the run made it
            return out
        if os.path.exists(unlinkable):
            return None
        partial = out + ".partial"
        done = subprocess.run([compiler, *FLAGS, "-I", ROOT, source, *libs, "-o", partial],
                              capture_output=True, text=True, env=env())
        if done.returncode != 0:
            if "undefined reference" in done.stderr:
                open(unlinkable, "w").close()
                return None
            raise RuntimeError(done.stderr)
        os.replace(partial, out)
    return out


def driver(name):
    """The path of the driver tests/core/<name>.cpp: the build's target when
    fresh, else compiled here; None when neither can be had."""
    return built_driver(name) or compile_driver(os.path.join(DRIVERS, name + ".cpp"))


def run_seeds(name, seeds, count, timeout=600):
    """Runs the driver <name> once a seed, side by side, each as `<driver>
    SEED COUNT`, and asserts that each exits 0 and prints "ok COUNT ...";
    skips the test when the driver can be neither found nor built."""
    tool = driver(name)
    if tool is None:
        pytest.skip(f"the driver {name} can be neither found nor built")
    runs = [subprocess.Popen([tool, str(seed), str(count)], stdout=subprocess.PIPE, text=True, env=env())
            for seed in seeds]
    for run in runs:
        out, _ = run.communicate(timeout=timeout)
        assert run.returncode == 0 and out.startswith(f"ok {count} "), out
