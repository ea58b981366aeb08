"""Geometry methods that measure a path: area, distance, rect, is_closed,
segments, find_closest_point, get_point_and_tangent_at, get_outward_normal_at."""

import math

import numpy as np
import pytest

import vardel

from helpers import INTERNAL_ERROR, geometry
from test_path_analysis import MIXED, MIXED_AREA, A, L, M


@pytest.fixture
def mixed():
    return geometry(MIXED)


NO_ARGS = ["area", "distance", "rect", "is_closed", "segments"]


class TestEmpty:
    @pytest.mark.parametrize("name, args, result", [
        ("area", (), 0.0),
        ("distance", (), 0.0),
        ("rect", (), (0.0, 0.0, 0.0, 0.0)),
        ("is_closed", (), False),
        ("segments", (), []),
        ("find_closest_point", (1.0, 2.0), None),
        ("get_point_and_tangent_at", (0, 0.5), None),
        ("get_outward_normal_at", (0, 0.5), None),  # no internal error without rows
    ])
    def test_new_object(self, name, args, result):
        assert getattr(vardel.Geometry(), name)(*args) == result


class TestMixedPath:
    def test_measures(self, mixed):
        assert mixed.area() == pytest.approx(MIXED_AREA, abs=1e-9)
        assert mixed.distance() == pytest.approx(30.0 + 5 * math.pi, abs=1e-9)
        assert mixed.rect() == pytest.approx((0.0, 0.0, 15.0, 10.0), abs=1e-12)
        assert mixed.is_closed() is True
        assert mixed.segments() == [[(0.0, 0.0, 0.0), (10.0, 0.0, 0.0), (10.0, 10.0, 0.0),
                                     (0.0, 10.0, 0.0), (0.0, 0.0, 0.0)]]

    def test_same_as_path_functions(self, mixed):
        p = vardel.path
        assert mixed.area() == p.get_area_from_array(MIXED)
        assert mixed.distance() == p.get_total_distance_from_array(MIXED)
        assert mixed.rect() == p.get_bounding_rect_from_array(MIXED)
        assert mixed.get_point_and_tangent_at(3, 0.3) == p.get_point_tangent_at_py(MIXED, 3, 0.3)
        assert mixed.get_outward_normal_at(2, 0.3) == p.get_outward_normal_at_from_array(MIXED, 2, 0.3)

    @pytest.mark.parametrize("x, y, row, t, point", [
        (20.0, 5.0, 2, 0.5, (15.0, 5.0)),  # the arc
        (5.0, 12.0, 3, 0.5, (5.0, 10.0)),  # the Bezier
        (5.0, -3.0, 1, 0.5, (5.0, 0.0)),   # the first Line
        (-2.0, 4.0, 4, 0.6, (0.0, 4.0)),   # the closing Line
    ])
    def test_closest_point(self, mixed, x, y, row, t, point):
        index, found_t, found = mixed.find_closest_point(x, y)
        assert type(index) is int and index == row
        assert found_t == pytest.approx(t, abs=1e-9)
        assert type(found) is tuple and found == pytest.approx(point, abs=1e-9)

    def test_point_tangent_and_normal(self, mixed):
        (p, d) = mixed.get_point_and_tangent_at(2, 0.5)
        assert p == pytest.approx((15.0, 5.0), abs=1e-12) and d == pytest.approx((0.0, 1.0), abs=1e-12)
        assert mixed.get_outward_normal_at(segment_index=2, t=0.5) == pytest.approx((1.0, 0.0), abs=1e-12)
        assert mixed.get_point_and_tangent_at(0, 0.5) is None  # a Move

    def test_rows_unchanged(self, mixed):
        before = mixed.data.copy()
        for name in NO_ARGS:
            getattr(mixed, name)()
        mixed.find_closest_point(1.0, 1.0)
        mixed.get_outward_normal_at(1, 0.5)
        assert np.array_equal(mixed.data, before)


class TestDetails:
    def test_segments_before_first_move_start_at_origin(self):
        g = geometry([[L, 1, 0, 0], [M, 5, 5, 0], [L, 6, 5, 0], [M, 9, 9, 0]])
        assert g.segments() == [[(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)], [(5.0, 5.0, 0.0), (6.0, 5.0, 0.0)],
                                [(9.0, 9.0, 0.0)]]

    def test_closest_point_first_of_equally_near_wins(self):
        g = geometry([[M, 0, 0, 0], [L, 10, 0, 0], [M, 0, 2, 0], [L, 10, 2, 0]])
        assert g.find_closest_point(5.0, 1.0) == (1, 0.5, (5.0, 0.0))

    def test_closest_point_needs_a_drawing_row(self):
        assert geometry([[M, 0, 0, 0], [M, 5, 5, 0]]).find_closest_point(1.0, 1.0) is None

    @pytest.mark.parametrize("tolerance, closed", [(0.0, False), (1e-6, True), (1e-8, False)])
    def test_is_closed_tolerance(self, tolerance, closed):
        g = geometry([[M, 0, 0, 0], [L, 4, 0, 0], [L, 0, 0, 1e-7]])
        assert g.is_closed(tolerance) is closed
        assert g.is_closed(tolerance=tolerance) is closed

    def test_index_past_the_rows(self, mixed):
        assert mixed.get_point_and_tangent_at(5, 0.5) is None
        with pytest.raises(INTERNAL_ERROR, match="^index out of bounds: the len is 5 but the index is 5$"):
            mixed.get_outward_normal_at(5, 0.5)

    def test_full_circle(self):
        # The area sees the circle (flattened as a full turn), the distance
        # and the rect do not.
        g = geometry([[M, 0, 0, 0], [A, 0, 0, 0, 1, 0, 0, 0]])
        n = 64  # ceil(2 pi / 0.1) = 63, made even for a full circle
        assert g.area() == pytest.approx(0.5 * n * math.sin(2 * math.pi / n), rel=1e-12)
        assert g.distance() == pytest.approx(0.0, abs=1e-9)
        assert g.rect() == (0.0, 0.0, 0.0, 0.0)
        assert g.get_outward_normal_at(1, 0.0) == pytest.approx((-1.0, 0.0), abs=1e-12)
        # The closest point and the tangent see an arc of sweep (about) 0 at its start.
        assert g.find_closest_point(2.0, 0.0) == (1, 0.0, (0.0, 0.0))
        assert g.get_point_and_tangent_at(1, 0.5)[0] == pytest.approx((0.0, 0.0), abs=1e-12)

    def test_pending_rows_are_measured(self):
        # A half circle from the origin over the top to (-20, 0), as pending Beziers.
        for name, expected, tol in [("rect", (-20.0, 0.0, 0.0, 10.0), 1e-2),
                                    ("distance", 10 * math.pi, 1e-2), ("segments", None, None)]:
            g = vardel.Geometry()
            g.arc_to_as_bezier(-20.0, 0.0, -10.0, 0.0, False)
            assert g._pending_data != []
            result = getattr(g, name)()
            assert g._pending_data == []
            if expected is not None:
                assert result == pytest.approx(expected, abs=tol)
            else:
                assert result[0][-1] == pytest.approx((-20.0, 0.0, 0.0), abs=1e-9)


class TestErrors:
    @pytest.mark.parametrize("name, args, exc, match", [
        ("is_closed", (None,), TypeError, "^argument 'tolerance': "),
        ("find_closest_point", ("1", 2.0), TypeError, "^argument 'x': "),
        ("find_closest_point", (1.0, None), TypeError, "^argument 'y': "),
        ("get_point_and_tangent_at", (-1, 0.5), OverflowError, None),
        ("get_point_and_tangent_at", (1.5, 0.5), TypeError, "^argument 'segment_index': "),
        ("get_outward_normal_at", (1, "t"), TypeError, "^argument 't': "),
        ("get_outward_normal_at", (-1, 0.5), OverflowError, None),
        ("area", (1,), TypeError, None),
    ])
    def test_arguments(self, mixed, name, args, exc, match):
        with pytest.raises(exc, match=match):
            getattr(mixed, name)(*args)

    @pytest.mark.parametrize("name, args", [
        ("area", ()), ("distance", ()), ("rect", ()), ("segments", ()), ("find_closest_point", (1.0, 1.0)),
        ("get_point_and_tangent_at", (2, 0.5)), ("get_outward_normal_at", (1, 0.5))])
    def test_invalid_rows(self, name, args):
        g = geometry(MIXED[:2] + [[7.5, 1, 1, 0]] + MIXED[2:])
        with pytest.raises(INTERNAL_ERROR, match='invalid command: "unknown command type: 7"'):
            getattr(g, name)(*args)

    def test_is_closed_decodes_first_and_last_row_only(self):
        assert geometry(MIXED[:2] + [[7.5, 1, 1, 0]] + MIXED[2:]).is_closed() is True
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            geometry(MIXED + [[-3.0]]).is_closed()

    def test_reentrant_use_is_refused(self, mixed):
        class Sneaky:
            def __float__(self):
                mixed.area()
                return 0.5

        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            mixed.is_closed(Sneaky())
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            mixed.get_point_and_tangent_at(1, Sneaky())
        assert mixed.area() == pytest.approx(MIXED_AREA, abs=1e-9)  # the borrow was released

    def test_unbound_call_on_foreign_self(self):
        with pytest.raises(TypeError):
            vardel.Geometry.area(5)
