import numpy as np
import pytest

import vardel


def pytest_configure(config):
    # Registered here as well as in pyproject.toml, so that the suite run from
    # a copy of tests/ (against an installed wheel) knows the marker too.
    config.addinivalue_line(
        "markers", "slow: the leak, hostile-input and differential suites; skip them with -m 'not slow'")


def _internal_error_type():
    g = vardel.Geometry()
    g.data = np.full((2, 8), 9.0)  # rows of an unknown command type
    try:
        repr(g)
    except BaseException as e:  # noqa: B036 - the class derives from BaseException only
        return type(e)
    raise AssertionError("no internal error raised")


INTERNAL_ERROR = _internal_error_type()


@pytest.fixture
def internal_error():
    """The module's exception class for violated invariants."""
    return INTERNAL_ERROR
