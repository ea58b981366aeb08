import numpy as np
import pytest

import vardel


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
