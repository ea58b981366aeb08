"""Long calls stop when a signal's handler raises (Ctrl-C among them).

Each case runs in a child process: while a call runs, the interpreter lock
stays with it, so no thread of the same process could send the signal, and
a call that did not stop must not hang the suite. The parent waits for the
child to be ready, sends SIGINT and gives it a generous time to report.
Without the interrupt every call would run for minutes.
"""

import signal
import subprocess
import sys
import time

import pytest

pytestmark = pytest.mark.skipif(not hasattr(signal, "SIGINT") or sys.platform == "win32",
                                reason="needs POSIX signals")

CHILD = r'''
import collections
import itertools
import math
import signal
import sys

import numpy
from vardel import Geometry, path
from vardel.algo import simplify
from vardel.shape import polygon
import vardel.algo.minkowski as mk

# The library loads NumPy's array interface on first use, running Python
# code that an interrupt could stop: load it now, not during the call.
polygon.polygon_area_numpy(numpy.zeros((3, 2)))


def full_circle(r):
    # An Arc row that ends where it starts: a full circle for areas.
    g = Geometry()
    g.move_to(r, 0.0)
    g.arc_to(r, 0.0, -r, 0.0)
    return g


def circle(r, g=None):
    # Two half arcs, which every measure sees.
    g = Geometry() if g is None else g
    g.move_to(r, 0.0)
    g.arc_to(-r, 0.0, -r, 0.0, clockwise=False)
    g.arc_to(r, 0.0, r, 0.0, clockwise=False)
    return g


def area():
    g = full_circle(1e8)
    return (lambda: g.area()), [g]


def closest_point():
    # A spiral: its closest point is measured on its pieces.
    g = Geometry()
    g.move_to(1e8, 0.0)
    g.arc_to(-1e8 - 1.0, 0.0, -1e8, 0.0)
    return (lambda: g.find_closest_point(0.0, 0.0)), [g]


def bezier_length():
    g = Geometry()
    g.move_to(0.0, 0.0)
    g.bezier_to(3e9, 0.0, 1e9, 1e9, 2e9, -1e9)
    return (lambda: g.distance()), [g]


def intersects_with():
    # Concentric circles of some 6 * 10^7 pieces, 0.05 apart: every piece
    # lies near the other circle, so producing the pieces alone takes
    # seconds.
    a, b = circle(1e6 + 0.05), circle(1e6)
    return (lambda: a.intersects_with(b)), [a, b]


def grow():
    # Nested circles: a group of two after another, each some tenths of a
    # second in the clipping engine, minutes in all.
    g = Geometry()
    for k in range(600):
        circle(100.0 + 10.0 * k, g)
    return (lambda: g.grow(1.0)), [g]


def again_and_again(fn, *args):
    # A call of about a second, made again and again from C code: no Python
    # code runs between the calls, so only the library's check stops it.
    return lambda: collections.deque(map(fn, *(itertools.repeat(a, 1000) for a in args)), maxlen=0)


def flattening():
    # A circle of 1.2 million pieces at a step of 0.1, flattened and thinned.
    rows = [[1.0, 2e4, 0, 0, 0, 0, 0, 0], [3.0, -2e4, 0, 0, -2e4, 0, 0, 0], [3.0, 2e4, 0, 0, 2e4, 0, 0, 0]]
    return again_and_again(path.linearize_geometry, rows, 0.1), []


def no_fit_polygon():
    # Coordinates beyond the exact range: all 4096 x 4096 sums are formed.
    p = [(100 * math.cos(2 * math.pi * k / 4096), 100 * math.sin(2 * math.pi * k / 4096)) for k in range(4096)]
    return again_and_again(mk.get_no_fit_polygon, p, p), []


def douglas_peucker():
    # A zigzag of growing amplitude: every split keeps one point, n * n / 2 steps.
    pts = [(float(i), float(i if i % 2 else -i)) for i in range(200000)]
    return (lambda: simplify.simplify_polyline(pts, 0.0)), []


class Stop(Exception):
    pass


case, handler = sys.argv[1], sys.argv[2]
call, geometries = globals()[case]()
expected = KeyboardInterrupt
if handler == "custom":
    def on_signal(signum, frame):
        # Re-entrant use of the library from the handler works too.
        assert full_circle(1.0).area() > 3.0
        raise Stop(signum)
    signal.signal(signal.SIGINT, on_signal)
    expected = Stop
elif handler == "reentrant":
    def on_signal(signum, frame):
        geometries[0].line_to(1.0, 2.0)  # meets the call's borrow
    signal.signal(signal.SIGINT, on_signal)
    expected = RuntimeError

before = [g.to_dict() for g in geometries]
print("ready", flush=True)
try:
    call()
except expected as e:
    stopped = e
else:
    sys.exit("the call ran to its end")
print("stopped by", type(stopped).__name__, stopped)

# Every geometry the call used is as it was, and free to be changed again.
for g, d in zip(geometries, before):
    assert g.to_dict() == d
    n = len(g)
    g.line_to(1.0, 2.0)
    assert len(g) == n + 1
print("intact")
'''


def run_interrupted(case, handler="default", timeout=120, after=0.2):
    """The child's output after SIGINT reached it `after` seconds into `case`."""
    proc = subprocess.Popen([sys.executable, "-c", CHILD, case, handler], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ready = proc.stdout.readline()
        if ready != "ready\n":
            out, err = proc.communicate(timeout=timeout)
            pytest.fail(f"{case}: the child failed before the call:\n{ready}{out}{err}")
        time.sleep(after)  # the call is under way
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        pytest.fail(f"{case}: the call was not interrupted within {timeout} s")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert proc.returncode == 0, f"{case}: {out}{err}"
    return out.splitlines()


@pytest.mark.parametrize("case", [
    "area",
    "closest_point",
    "bezier_length",
    "intersects_with",
    "grow",
    "flattening",
    "no_fit_polygon",
    "douglas_peucker",
])
def test_sigint_stops_a_long_call_with_keyboard_interrupt(case):
    lines = run_interrupted(case)
    assert lines == ["stopped by KeyboardInterrupt ", "intact"]


@pytest.mark.parametrize("case", ["area", "intersects_with", "douglas_peucker"])
def test_the_handlers_own_exception_comes_out(case):
    lines = run_interrupted(case, "custom")
    assert lines == [f"stopped by Stop {int(signal.SIGINT)}", "intact"]


@pytest.mark.parametrize("case", ["area", "grow"])
def test_a_handler_changing_the_geometry_in_use_meets_its_borrow(case):
    # area holds the writer borrow, grow a reader: either refuses the edit,
    # and the handler's RuntimeError stops the call.
    lines = run_interrupted(case, "reentrant")
    assert lines == ["stopped by RuntimeError Already borrowed", "intact"]


@pytest.mark.parametrize("after", [0.5, pytest.param(2.0, marks=pytest.mark.slow), pytest.param(5.0, marks=pytest.mark.slow)])
def test_sigint_stops_a_long_grow_between_its_groups(after):
    # Later signals land while the engine works on a group: the call stops
    # when that group is done, long before its end.
    lines = run_interrupted("grow", after=after, timeout=30)
    assert lines == ["stopped by KeyboardInterrupt ", "intact"]
