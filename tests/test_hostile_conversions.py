"""Hostile arguments to the conversions: every call returns or raises, nothing crashes."""

import gc
import math
import sys

import numpy as np
import pytest

import vardel
from vardel.shape.point import midpoint

from test_hostile_all import RaisesEverywhere as Raises


class LyingLength(list):
    def __len__(self):
        return sys.maxsize


class BadLength:
    def __len__(self):
        raise ValueError("no length")

    def __getitem__(self, i):
        if i < 2:
            return (float(i), float(i))
        raise IndexError


HOSTILE = [
    None, "ab", b"ab", True, 2**200, -(2**200), math.nan, math.inf, [], [[]], [(1.0,)], [[1, [2]]],
    [object()], (x for x in [(1.0, 2.0)]), Raises(), [Raises()], [(Raises(), 1.0)], {1: 2}, {(1.0, 2.0)},
    np.zeros((3, 2), dtype=np.float32), np.zeros((3, 2), dtype=np.int64), np.zeros((3, 2), dtype=object),
    np.float64(1.0), np.zeros(()), np.zeros(4), np.zeros((2, 2, 2)), np.zeros((0, 0)), np.zeros((5, 2))[::-2],
    np.asfortranarray(np.ones((3, 2))), LyingLength([(1.0, 2.0)]), BadLength(),
]
from helpers import INTERNAL_ERROR

pytestmark = pytest.mark.slow

ALLOWED = (TypeError, ValueError, OverflowError, IndexError, RuntimeError, MemoryError, INTERNAL_ERROR)


def calls(value):
    yield lambda: vardel.to_clipper(value, None)
    yield lambda: vardel.to_clipper([], value)
    yield lambda: vardel.from_clipper(value, 1)
    yield lambda: vardel.from_clipper([], value)
    yield lambda: midpoint(value, (0.0, 0.0))
    yield lambda: midpoint((0.0, 0.0), value)
    g = vardel.Geometry()
    yield lambda: setattr(g, "data", value)
    yield lambda: setattr(g, "last_move_to", value)
    yield lambda: setattr(g, "uniform_scalable", value)


@pytest.mark.parametrize("value", HOSTILE, ids=[f"{type(v).__name__}-{i}" for i, v in enumerate(HOSTILE)])
def test_hostile_values_return_or_raise(value):
    for call in calls(value):
        try:
            call()
        except ALLOWED:
            pass


def test_list_mutated_while_read():
    points = []

    class Shrinks:
        def __iter__(self):
            points.clear()
            gc.collect()
            return iter([1.0, 2.0])

    points.extend([Shrinks(), (1.0, 1.0), (2.0, 2.0)])
    assert vardel.to_clipper(points, 1) == [(1, 2)]

    grows = []

    class Grows:
        def __float__(self):
            if len(grows) < 50:
                grows.append((3.0, 3.0))
            return 1.0

    grows.append((Grows(), 0.0))
    assert len(vardel.to_clipper(grows, 1)) == len(grows)


def test_lying_length_does_not_reserve_memory():
    assert vardel.to_clipper(LyingLength([(1.0, 2.0)]), 1) == [(1, 2)]
    assert vardel.to_clipper(BadLength(), 1) == [(0, 0), (1, 1)]


def test_errors_of_discarded_attempts_are_cleared():
    class Iterable:
        """Not a tuple: the tuple attempts fail quietly, iteration succeeds."""

        def __iter__(self):
            return iter([5.0, 6.0])

    assert midpoint(Iterable(), (1.0, 2.0, 3.0)) == (3.0, 4.0, 1.5)
    assert vardel.to_clipper([("a", 1.0, 2.0)][:0] + [(1.0, 2.0)], 1) == [(1, 2)]


@pytest.mark.parametrize("value,expected", [
    ((math.nan, 0.0), (math.nan, 0.0, 0.0)),
    ((math.inf, -math.inf, 0.0), (math.inf, -math.inf, 0.0)),
    ((2**1100, 0.0), None),
])
def test_non_finite_floats_pass_through(value, expected):
    if expected is None:
        with pytest.raises(OverflowError):
            midpoint(value, (0.0, 0.0))
        return
    got = midpoint(value, value)
    assert all((math.isnan(a) and math.isnan(b)) or a == b for a, b in zip(got, expected))


def test_failing_calls_leak_no_references():
    poly = [(1.0, 2.0)]
    # Built at run time: a literal string may be immortal, its count fixed.
    bad = [(1.0, 2.0), "".join(["no ", "point"])]
    before = sys.getrefcount(poly), sys.getrefcount(bad), sys.getrefcount(bad[1])
    for _ in range(1000):
        vardel.to_clipper(poly, 3)
        with pytest.raises(TypeError):
            vardel.to_clipper(bad, 3)
        with pytest.raises(TypeError):
            vardel.from_clipper(bad, 1)
    assert (sys.getrefcount(poly), sys.getrefcount(bad), sys.getrefcount(bad[1])) == before
