"""Inputs found by structure-aware fuzzing: each once misbehaved."""

import math

import pytest

from vardel.shape import arc, bezier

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
