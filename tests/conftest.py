import shutil
import tempfile

import pytest

import core_build

_drivers_dir = None  # made by the controller of a pytest-xdist run for its workers


def pytest_configure(config):
    # Registered here as well as in pyproject.toml, so that the suite run from
    # a copy of tests/ (against an installed wheel) knows the marker too.
    config.addinivalue_line(
        "markers", "slow: the leak, hostile-input and differential suites; skip them with -m 'not slow'")
    # A pytest-xdist worker compiles the C++ drivers it needs in the folder
    # the controller made, so that the run compiles each of them once.
    shared = getattr(config, "workerinput", {}).get("vardel_drivers_dir")
    if shared:
        core_build.share_work_dir(shared)


@pytest.hookimpl(tryfirst=True)
def pytest_cmdline_main(config):
    # With -n (pytest-xdist), idle workers take tests queued for the others:
    # the suite's durations are uneven (a few tests take seconds, most
    # milliseconds). Set here rather than in the options of pyproject.toml,
    # which a run without pytest-xdist would refuse; a --dist given on the
    # command line stays. This runs before pytest-xdist turns -n into its
    # default, "load".
    option = config.option
    if config.pluginmanager.hasplugin("xdist") and getattr(option, "numprocesses", None) \
            and option.dist == "no":
        option.dist = "worksteal"


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    # The controller of a pytest-xdist run, for each worker it starts.
    global _drivers_dir
    if _drivers_dir is None:
        _drivers_dir = tempfile.mkdtemp(prefix="vardel-drivers-")
    node.workerinput["vardel_drivers_dir"] = _drivers_dir


def pytest_unconfigure(config):
    if _drivers_dir is not None and not hasattr(config, "workerinput"):
        shutil.rmtree(_drivers_dir, ignore_errors=True)
