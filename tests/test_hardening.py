"""Inputs found by structure-aware fuzzing: each once misbehaved."""

import collections
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import vardel
from helpers import INTERNAL_ERROR
from vardel import Geometry
from vardel.shape import arc, bezier, point
from vardel.shape import polygon as P

R = 2e6  # a 2-metre radius in micrometres


def spiral_quarter(radius=R):
    # End radius 1e-8 longer than the start radius: a spiral, flattened at 0.1.
    return [3.0, 0.0, radius + 1e-8, 0.0, -radius, 0.0, 0.0, 0.0], (radius, 0.0, 0.0)


def test_large_spiral_closest_point_is_measured_without_a_cap():
    row, start = spiral_quarter()
    point, (x, y), distance_sq = arc.get_arc_closest_point(row, start, R, R)
    assert math.hypot(x, y) == pytest.approx(R, abs=1e-3)
    assert x == pytest.approx(R / math.sqrt(2), rel=1e-6) and y == pytest.approx(x, rel=1e-6)
    assert 0.0 <= point <= 1.0 and point == pytest.approx(0.5, abs=1e-6)
    assert distance_sq == pytest.approx((R * math.sqrt(2) - R) ** 2, rel=1e-6)


def test_small_spiral_closest_point_matches_its_flattening():
    # The walked pieces are those linearize_arc lists: the nearest of them wins.
    row, start = spiral_quarter(10.0)
    pieces = arc.linearize_arc(row, start, 0.1)
    best = min(range(len(pieces)), key=lambda k: math.dist(pieces[k][1][:2], (10.0, 10.0)))
    t, point, _ = arc.get_arc_closest_point(row, start, 10.0, 10.0)
    assert 0.0 <= t <= 1.0
    assert math.dist(point, (10.0, 10.0)) <= math.dist(pieces[best][1][:2], (10.0, 10.0))


@pytest.mark.parametrize("call, message", [
    (lambda: arc.linearize_arc([3.0, R, 0.0, 0.0, -R, 0.0, 0.0, 0.0], (R, 0.0, 0.0)),
     "arc needs 125663708 pieces at resolution 0.1; the limit is 16777216"),
    (lambda: arc.linearize_arc_from_array([3.0, R, 0.0, 0.0, -R, 0.0, 0.0, 0.0], (R, 0.0, 0.0), 0.1),
     "arc needs 125663708 pieces at resolution 0.1; the limit is 16777216"),
    (lambda: arc.linearize_arc([3.0, 0.0, 10.0, 0.0, -10.0, 0.0, 0.0, 0.0], (10.0, 0.0, 0.0), 5e-324),
     "arc needs inf pieces at resolution 5e-324; the limit is 16777216"),
    (lambda: bezier.linearize_bezier_from_array([4, 3, 0, 0, 1, 0, 2, 0], (0.0, 0.0, 0.0), 1e-300),
     "bezier needs 3e+300 pieces at max_seg_length 1e-300; the limit is 16777216"),
    (lambda: bezier.linearize_bezier((0, 0), (1, 1), (2, 2), (3, 3), 2**63),
     "bezier needs 9223372036854775808 pieces; the limit is 16777216"),
    (lambda: bezier.linearize_bezier_adaptive((0, 0), (1, 5), (2, -5), (3, 0), 1e-300, 30),
     "adaptive subdivision needs more than 16777216 points at tolerance_sq 1e-300; the limit is 16777216"),
    (lambda: bezier.linearize_bezier_adaptive((0, 0), (math.inf, 5), (2, -5), (3, 0), 0.01, 30),
     "adaptive subdivision needs 1073741823 points for a curve that is not finite; the limit is 16777216"),
])
def test_refused_counts_say_what_was_asked_and_the_limit(call, message):
    with pytest.raises(MemoryError) as info:
        call()
    assert str(info.value) == message


OUT_OF_MEMORY = r"""
import resource
from vardel.shape import arc
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20), resource.RLIM_INFINITY))
r = 2.6e5  # 16336282 pieces of 48 bytes: within the piece cap, beyond the memory left
try:
    arc.linearize_arc([3.0, r, 0.0, 0.0, -r, 0.0, 0.0, 0.0], (r, 0.0, 0.0))
except MemoryError as e:
    print(e)
"""


def hard_address_space_limit():
    try:
        import resource
    except ImportError:
        return None
    hard = resource.getrlimit(resource.RLIMIT_AS)[1]
    return None if hard == resource.RLIM_INFINITY else hard


@pytest.mark.skipif(not os.path.exists("/proc/self/status") or "asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="needs Linux's process status, and an address space the sanitizer does not reserve")
@pytest.mark.skipif(hard_address_space_limit() is not None,
                    reason="the child sets its own address-space cap, and a hard limit already set "
                           "(ulimit -v) cannot be raised to it")
def test_a_failed_allocation_names_the_call():
    # In a child whose address space is capped, so that the allocation fails.
    out = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY], capture_output=True, text=True, timeout=120)
    assert out.stdout == "out of memory in linearize_arc()\n", out.stderr


# ---- polygon operations at coordinates the engine accepts ------------------------

BOUND = "(the bound is +-230584300921.36935)"


def fuzz_pair(k):
    return ([(197e9 * k, 0.0), (0.0, -187e9 * k), (0.0, 0.0)],
            [(-200e9 * k, -4.94e9 * k), (0.0, 0.0), (0.0, 10.2e9 * k)])


def shared_vertex_pair(length):
    # A horizontal edge ending at (1, 0), then a vertex `length` away in y; an
    # edge of the other ring leaves (1, 0) rising one integer unit over
    # `length` in x. Sweeping the horizontal, the engine extrapolates that
    # edge's line to the far vertex: a value near length^2 integer units.
    return ([(0.0, 0.0), (1.0, 0.0), (2.0, -length)],
            [(1.0, 0.0), (1.0 + length, -1e-7), (1.0 + length, 1.0)])


@pytest.mark.parametrize("a, b", [fuzz_pair(1.0), fuzz_pair(0.2), shared_vertex_pair(1e3),
                                  shared_vertex_pair(2e11)],
                         ids=["fuzzed", "fuzzed-0.2", "shared-vertex-1e3", "shared-vertex-2e11"])
def test_boolean_operations_with_far_extrapolations(a, b):
    # Rings that only touch: nothing in common, the union keeps both whole.
    assert P.get_polygons_intersection(a, b) == []
    assert P.polygons_intersect(a, b, 0.0) is False
    (diff,) = P.get_polygons_difference(a, b)
    assert sorted(diff) == sorted(a)
    union = P.get_polygons_union([a, b])
    assert sorted(map(sorted, union)) == sorted([sorted(a), sorted(b)])


@pytest.mark.parametrize("call", [
    lambda r: P.get_polygons_union([r]),
    lambda r: P.get_polygons_difference(r, [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]),
    lambda r: P.get_polygons_difference([(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)], r),
    lambda r: P.get_polygons_intersection(r, [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]),
    lambda r: P.polygons_intersect([(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)], r),
    lambda r: P.offset_polygon(r, 1.0),
    lambda r: P.clean_polygon(r, 0.01),
], ids=["union", "difference-1", "difference-2", "intersection", "intersect", "offset", "clean"])
@pytest.mark.parametrize("bad, shown", [(math.nan, "nan"), (math.inf, "inf"), (-2.4e11, "-2.4e+11")])
def test_nan_and_out_of_range_vertices_are_refused(call, bad, shown):
    ring = [(0.0, 0.0), (2.0, 0.0), (bad, 2.0)]
    with pytest.raises(ValueError) as info:
        call(ring)
    assert str(info.value) == f"polygon coordinate out of range for polygon operations: {shown} {BOUND}"


def test_plain_conversions_keep_nan_as_zero():
    assert vardel.to_clipper([(math.nan, 1.0)], None) == [(0, 10000000)]
    assert P.to_clipper_numpy(np.array([[math.nan, 1.0]])) == [(0, 10000000)]


def test_offsets_must_keep_the_result_within_the_bound():
    square = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    (out,) = P.offset_polygon(square, 1.1e11)  # miters stay within 2 * offset
    assert min(x for x, _ in out) == pytest.approx(-1.1e11)
    with pytest.raises(ValueError) as info:
        P.offset_polygon(square, 1.2e11)
    assert str(info.value) == ("offset too large for polygon operations: 1.2e+11 "
                               "(the result must stay within +-230584300921.36935)")


# ---- interrupts during conversions that try another form -------------------------

INTERRUPTS = [KeyboardInterrupt, SystemExit, INTERNAL_ERROR]


def raising_once(exc, method, value):
    # An object whose `method` raises exc on its first call only.
    calls = []

    def f(self):
        calls.append(1)
        if len(calls) == 1:
            raise exc("first read")
        return value

    return type("Once", (), {method: f})(), calls


class RaisingArc(collections.namedtuple("MockArc", "end center_offset clockwise")):
    exc = None

    def __iter__(self):
        raise self.exc("iterated")


def float_attempt(exc):
    obj, calls = raising_once(exc, "__float__", 1.0)
    return lambda: point.midpoint((obj, 0.0), (0.0, 0.0)), calls


def integer_points(exc):
    obj, calls = raising_once(exc, "__index__", 1)
    return lambda: vardel.from_clipper([(obj, 0)], None), calls


def length_hint(exc):
    class Points(list):
        def __len__(self):
            raise exc("length")
    return lambda: P.get_polygon_area(Points([(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)])), []


def sequence_check(exc):
    class NotASequence:
        @property
        def __class__(self):
            raise exc("class")
    return lambda: vardel.from_clipper(NotASequence(), None), []


def numpy_bool_check(exc):
    class Meta(type):
        @property
        def __module__(cls):
            raise exc("module")
    flag = Meta("Flag", (), {})()
    return lambda: arc.get_arc_bounds((0.0, 0.0), (1.0, 0.0), (0.5, 0.0), flag), []


def arc_row_attempt(exc):
    row = type("Arc", (RaisingArc,), {"exc": exc})((1.0, 0.0, 0.0), (0.0, 0.0), False)
    return lambda: arc.linearize_arc(row, (0.0, 0.0, 0.0)), []


@pytest.mark.parametrize("exc", INTERRUPTS, ids=lambda e: e.__name__)
@pytest.mark.parametrize("make", [float_attempt, integer_points, length_hint, sequence_check,
                                  numpy_bool_check, arc_row_attempt])
def test_interrupts_pass_through_at_once(make, exc):
    call, calls = make(exc)
    with pytest.raises(exc):
        call()
    assert len(calls) <= 1  # not read a second time


# ---- array layouts for Geometry.data ---------------------------------------------

def command_rows():
    return np.array([[0.0, 0, 0, 0, 0, 0, 0, 0], [1.0, 1, 0, 0, 0, 0, 0, 0], [1.0, 1, 1, 0, 0, 0, 0, 0],
                     [3.0, 0, 1, 0, -0.5, 0.5, 0, 0]])


@pytest.mark.parametrize("layout", [
    np.asfortranarray,
    lambda a: a[:, ::-1],
    lambda a: np.repeat(a, 2, axis=1)[:, ::2],
    lambda a: a[::-1, ::-1],
], ids=["fortran", "columns-reversed", "column-step", "both-reversed"])
def test_data_setter_reads_any_layout(layout):
    array = layout(command_rows())
    g = Geometry()
    g.data = array
    assert np.array_equal(g.data, np.ascontiguousarray(array))
