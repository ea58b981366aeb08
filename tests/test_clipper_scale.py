"""to_clipper and from_clipper, and the point and polygon conversions behind them."""

import math

import numpy as np
import pytest

import vardel

from helpers import INTERNAL_ERROR

I64_MAX = 9223372036854775807
I64_MIN = -9223372036854775808


@pytest.mark.parametrize(
    "polygon,scale,expected",
    [
        ([(1.99, -1.99)], 10, [(19, -19)]),
        ([(1.0, -0.5)], None, [(10000000, -5000000)]),
        ([(float("nan"), 1e300)], None, [(0, I64_MAX)]),
        ([(-1e300, 0.0)], None, [(I64_MIN, 0)]),
        ([(float("inf"), float("-inf"))], 1, [(I64_MAX, I64_MIN)]),
        ([(2**63, -(2**63))], 1, [(I64_MAX, I64_MIN)]),
        ([], 1, []),
        ([(1, 2, 3)], 1, [(1, 2)]),          # a 3-tuple drops z
        ([[1, 2, 3, 4]], 1, [(1, 2)]),       # any iterable of two or more numbers
        (((0.5, 0.5), (1.5, 2.5)), 2, [(1, 1), (3, 5)]),
        ((p for p in [(1.0, 1.0)]), 3, [(3, 3)]),  # any iterable of points
    ],
)
def test_to_clipper(polygon, scale, expected):
    got = vardel.to_clipper(polygon, scale)
    assert got == expected
    assert all(type(v) is int for p in got for v in p)


@pytest.mark.parametrize(
    "polygon,message",
    [
        ([1.0], "polygon elements must be (x, y) tuples or numpy array"),
        ([(0, 0), "x"], "polygon elements must be (x, y) tuples or numpy array"),
        ([(0, None)], "polygon elements must be (x, y) tuples or numpy array"),
        ([(1,)], "polygon elements must be (x, y) tuples or numpy array"),
    ],
)
def test_to_clipper_polygon_errors_have_no_prefix(polygon, message):
    with pytest.raises(TypeError) as info:
        vardel.to_clipper(polygon, 1)
    assert str(info.value) == message


def test_to_clipper_not_iterable_is_the_host_error():
    with pytest.raises(TypeError, match="not iterable"):
        vardel.to_clipper(5, 1)


@pytest.mark.parametrize("scale", [2.5, "1", [1]])
def test_scale_must_be_an_int(scale):
    with pytest.raises(TypeError, match="^argument 'scale': "):
        vardel.to_clipper([], scale)
    with pytest.raises(TypeError, match="^argument 'scale': "):
        vardel.from_clipper([], scale)


def test_scale_out_of_range_is_overflow_without_prefix():
    with pytest.raises(OverflowError) as info:
        vardel.to_clipper([], 2**64)
    assert not str(info.value).startswith("argument")


def test_scale_is_converted_before_polygon():
    with pytest.raises(TypeError, match="^argument 'scale'"):
        vardel.to_clipper([1.0], 2.5)


class Index:
    def __index__(self):
        return 4


def test_scale_accepts_index_objects():
    assert vardel.to_clipper([(1.0, 1.0)], Index()) == [(4, 4)]
    assert vardel.from_clipper([(8, 4)], Index()) == [(2.0, 1.0)]


@pytest.mark.parametrize(
    "polygon,scale,expected",
    [
        ([(19, -19)], 10, [(1.9, -1.9)]),
        ([[1, 2, 3]], 1, [(1.0, 2.0)]),
        ([(10000000, -5000000)], None, [(1.0, -0.5)]),
        ([], 1, []),
        (((3, 4),), 1, [(3.0, 4.0)]),
        ([(True, 2)], 1, [(1.0, 2.0)]),
    ],
)
def test_from_clipper(polygon, scale, expected):
    got = vardel.from_clipper(polygon, scale)
    assert got == expected
    assert all(type(v) is float for p in got for v in p)


def test_from_clipper_scale_zero_gives_infinities():
    [(x, y)] = vardel.from_clipper([(1, 0)], 0)
    assert x == math.inf and math.isnan(y)


@pytest.mark.parametrize(
    "polygon,error,message",
    [
        ([(1,)], ValueError, "expected a sequence of 2 integers"),
        ([[]], ValueError, "expected a sequence of 2 integers"),
        ("ab", TypeError, "argument 'polygon': "),
        ((p for p in []), TypeError, "argument 'polygon': 'generator' object is not an instance of 'Sequence'"),
        (None, TypeError, "argument 'polygon': 'None' is not an instance of 'Sequence'"),
        ([(1.5, 2)], TypeError, "argument 'polygon': "),
        ([5], TypeError, "argument 'polygon': "),
        ([(2**64, 0)], OverflowError, ""),
    ],
)
def test_from_clipper_errors(polygon, error, message):
    with pytest.raises(error) as info:
        vardel.from_clipper(polygon, 1)
    assert str(info.value).startswith(message)
    if error is not TypeError:
        assert not str(info.value).startswith("argument")


# ---- NumPy arrays as polygons -------------------------------------------------

BASE = np.arange(12, dtype=np.float64).reshape(6, 2)


@pytest.mark.parametrize(
    "array",
    [
        BASE,
        np.asfortranarray(BASE),
        BASE[::-1][::-1],
        np.ascontiguousarray(np.hstack([BASE, BASE])[:, :2]),
        np.hstack([BASE, np.zeros((6, 3))]),            # further columns ignored
        np.hstack([BASE, np.zeros((6, 3))])[:, :2],     # column-sliced view
        BASE.astype(np.float32),                        # read as rows of floats
        BASE.astype(np.int64),
    ],
    ids=["c", "fortran", "double-reversed", "copy", "wide", "column-slice", "float32", "int64"],
)
def test_arrays_read_in_any_layout(array):
    assert vardel.to_clipper(array, 1) == [(int(a), int(b)) for a, b in BASE]


def test_strided_and_reversed_views():
    big = np.arange(40, dtype=np.float64).reshape(10, 4)
    view = big[::-3, 1::2]
    assert vardel.to_clipper(view, 1) == [(int(a), int(b)) for a, b in view]


def test_packed_record_field_views_read_by_byte_offsets():
    rec = np.zeros(5, dtype=[("tag", "u1"), ("xy", "<f8", (2,))])
    rec["xy"] = [[i + 0.5, -i] for i in range(5)]
    view = rec["xy"]
    assert view.strides[0] % 8 != 0
    assert vardel.to_clipper(view, 2) == [(2 * i + 1, -2 * i) for i in range(5)]


def test_transposed_array():
    a = np.arange(6, dtype=np.float64).reshape(2, 3)
    assert vardel.to_clipper(a.T, 1) == [(0, 3), (1, 4), (2, 5)]


def test_array_with_one_column_is_an_internal_error():
    with pytest.raises(INTERNAL_ERROR, match="index out of bounds"):
        vardel.to_clipper(np.zeros((3, 1)), 1)
    assert vardel.to_clipper(np.zeros((0, 1)), 1) == []


def test_array_is_not_changed_and_can_be_read_only():
    a = BASE.copy()
    a.setflags(write=False)
    vardel.to_clipper(a, 1)
    assert np.array_equal(a, BASE)
