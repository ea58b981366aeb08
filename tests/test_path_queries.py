"""Bounding rects, distances, closest points and overcut rows of command arrays."""

import math

import numpy as np
import pytest

from vardel import path

from helpers import INTERNAL_ERROR, geometry

from test_path_analysis import MIXED, A, B, L, M

NAN, INF = math.nan, math.inf
FULL_CIRCLE = [[M, 0, 0, 0], [A, 0, 0, 0, 1, 0, 0, 0]]  # about (1, 0), back to its start


class TestBoundingRect:
    @pytest.mark.parametrize("rows, rect", [
        ([], (0.0, 0.0, 0.0, 0.0)),
        ([[L, 5, 5, 0]], (5.0, 5.0, 5.0, 5.0)),  # the origin it starts from is not included
        ([[M, 0, 0, 0], [B, 1, 0, 0, 0, 1, 1, 1]], (0.0, 0.0, 1.0, 0.75)),
        (MIXED, (0.0, 0.0, 15.0, 10.0)),
        # The same half circle clockwise bulges to the left instead.
        ([[M, 10, 0, 0], [A, 10, 10, 0, 0, 5, 1, 0]], (5.0, 0.0, 10.0, 10.0)),
        # Arc from (1, 0) to (-1, 0) ccw about the origin: over the top.
        ([[M, 1, 0, 0], [A, -1, 0, 0, -1, 0, 0, 0]], (-1.0, 0.0, 1.0, 1.0)),
        # A full circle covers only its start angle: a degenerate box.
        (FULL_CIRCLE, (0.0, 0.0, 0.0, 0.0)),
    ])
    def test_cases(self, rows, rect):
        assert path.get_bounding_rect_from_array(rows) == pytest.approx(rect, abs=1e-12)

    def test_s_curve_extremes(self):
        # y(t) = 6 t (1 - t) (1 - 2 t): extremes +-1/sqrt(3) inside the curve.
        rows = [[M, 0, 0, 0], [B, 3, 0, 0, 1, 2, 2, -2]]
        h = 1 / math.sqrt(3)
        assert path.get_bounding_rect_from_array(rows) == pytest.approx((0.0, -h, 3.0, h), abs=1e-12)

    def test_moves_widen_too(self):
        assert path.get_bounding_rect_from_array([[M, -3, 2, 0], [M, 4, -1, 0]]) == (-3.0, -1.0, 4.0, 2.0)

    def test_result_is_tuple_of_floats(self):
        r = path.get_bounding_rect_from_array(np.array(MIXED))
        assert type(r) is tuple and all(type(v) is float for v in r)

    def test_invalid_row(self):
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.get_bounding_rect_from_array(MIXED + [[5.0]])


class TestTotalDistance:
    @pytest.mark.parametrize("rows, distance", [
        ([], 0.0),
        ([[M, 3, 4, 0]], 5.0),  # a Move counts as travel
        (MIXED, 30.0 + 5 * math.pi),
        ([[M, 0, 0, 0], [A, 2, 0, 0, 1, 0, 1, 0]], math.pi),
        ([[M, 5, 5, 0], [A, 6, 6, 0, 0, 0, 0, 0]], 5 * math.sqrt(2)),  # zero radius adds nothing
        ([[M, 0, 0, 0], [L, 0, 0, 9]], 0.0),  # z is not travel
    ])
    def test_cases(self, rows, distance):
        assert path.get_total_distance_from_array(rows) == pytest.approx(distance, abs=1e-9)

    def test_full_circle_adds_nothing(self):
        assert path.get_total_distance_from_array(FULL_CIRCLE) == pytest.approx(0.0, abs=1e-9)
        # whereas the segment length counts the full turn
        assert path._segment_length_from_row(FULL_CIRCLE[1], (0.0, 0.0, 0.0)) == pytest.approx(2 * math.pi)

    def test_huge_arc_needs_no_piece_list(self):
        # An arc is measured exactly, a long Bezier by walking its pieces.
        s = 2e6
        rows = [[M, 0, 0, 0], [B, s, 0, 0, s / 3, 0, 2 * s / 3, 0], [A, -s, 0, 0, -s, 0, 0, 0]]
        assert path.get_total_distance_from_array(rows) == pytest.approx(s + math.pi * s, rel=1e-9)

    def test_invalid_row(self):
        with pytest.raises(INTERNAL_ERROR, match='invalid command: "unknown command type: 0"'):
            path.get_total_distance_from_array([[M, 1, 1, 0], []])


def geometry_of(rows):
    return geometry([list(map(float, r)) + [0.0] * (8 - len(r)) for r in rows])


def bezier(x, y, c1x, c1y, c2x, c2y):
    return [B, x, y, 0, c1x, c1y, c2x, c2y]


class TestClosestPoint:
    # Forty curves far from the query, then the rows that matter.
    FAR = [[M, 50, 50, 0]] + [bezier(51 + k, 50, 50.5 + k, 51, 51 + k, 51) for k in range(40)]
    DOT = [[M, 0.25, 0, 0], bezier(0.25, 0, 0.25, 0, 0.25, 0)]  # a Bezier shrunk to a point

    @pytest.mark.parametrize("rows, query, expected", [
        (FAR + [[M, 0, 0, 0], [L, 1, 0, 0]], (0.25, 0.0), (42, 0.25, (0.25, 0.0))),
        # Equal distances: the first of the two points wins, far rows between.
        (FAR[:10] + DOT + FAR[10:] + DOT, (0.25, 0.0), (11, 0.0, (0.25, 0.0))),
        # A Line shorter than 1e-6 is measured from its start, farther than
        # its end: the straight curve before it is nearer.
        ([[M, 1 - 2e-7, -1, 0], bezier(1 - 2e-7, 1, 1 - 2e-7, -0.5, 1 - 2e-7, 0.5), [M, 1, 0, 0],
          [L, 1 - 5e-7, 0, 0]], (0.0, 0.0), (1, 0.4999999999999913, (0.9999998, -1.973768370966411e-14))),
        # The straight curve and the Line after it are both at distance 1.
        ([[M, 1, -1, 0], bezier(1, 1, 1, -0.5, 1, 0.5), [M, 1, 0, 0], [L, 1, 0, 0]], (0.0, 0.0),
         (1, 0.49999999999998246, (1.0, -3.9474500057590234e-14))),
    ])
    def test_nearest_row(self, rows, query, expected):
        assert geometry_of(rows).find_closest_point(*query) == expected

    def test_a_far_curve_too_long_to_sample_is_still_refused(self):
        rows = [[M, 0, 0, 0], [L, 1, 0, 0], [M, 1e7, 1e7, 0], bezier(1.2e7, 1e7, 1e7, 1.1e7, 1.2e7, 1.1e7)]
        with pytest.raises(MemoryError, match="^bezier closest point needs 800000000 samples"):
            geometry_of(rows).find_closest_point(0.5, 0.0)

    # Three long curves (about 8e7 samples) and a spiral of 2e6 pieces.
    LONG = [[M, 0, 0, 0]] + [bezier(1e5 * (k + 1), 0, 1e5 * k + 3e4, 5e4, 1e5 * k + 6e4, -5e4) for k in range(3)] + [
        [A, 2e5, 1.5e5, 0, -1e5, 0, 0, 0], [L, 0, 0, 0]]

    # No squared distance to a query with a coordinate that is not finite is
    # smaller than infinity, so no row is nearest, whatever the rows hold.
    @pytest.mark.parametrize("query", [(NAN, 0.0), (0.0, NAN), (INF, 0.0), (-INF, INF), (3.0, -INF)])
    @pytest.mark.parametrize("tail", [[], [bezier(NAN, 1, 2, NAN, 3, 4)], [[L, INF, 0, 0]]], ids=["", "nan", "inf"])
    def test_a_query_that_is_not_finite_finds_no_row(self, query, tail):
        assert geometry_of(self.LONG + tail).find_closest_point(*query) is None

    # Rows are still read and refused as for any query.
    @pytest.mark.parametrize("tail, error, text", [
        ([[7.0]], INTERNAL_ERROR, "^invalid command"),
        ([[M, 1e7, 1e7, 0], bezier(1.2e7, 1e7, 1e7, 1.1e7, 1.2e7, 1.1e7)], MemoryError, "^bezier closest point needs 800000000 samples"),
        ([[M, 1e300, 0, 0], [A, 0, 2e300, 0, -1e300, 0, 0, 0]], MemoryError, "^arc needs .* at resolution 0.1;"),
    ])
    def test_a_query_that_is_not_finite_keeps_the_refusals(self, tail, error, text):
        for query in [(NAN, 0.0), (INF, 1.0)]:
            with pytest.raises(error, match=text):
                geometry_of(self.LONG + tail).find_closest_point(*query)

    def test_an_undecodable_row_after_far_curves(self):
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            geometry_of(self.FAR + [[M, 0, 0, 0], [L, 1, 0, 0], [7.0]]).find_closest_point(0.25, 0.0)


class TestOvercut:
    ROWS = [[M, 0, 0, 0], [L, 10, 0, 0], [L, 10, 10, 0]]

    @pytest.mark.parametrize("max_length, expected", [
        (15.0, [[L, 10, 0, 0], [L, 10, 5, 0]]),
        (10.0, [[L, 10, 0, 0]]),
        (10.0 + 5e-10, [[L, 10, 0, 0]]),  # within 1e-9 counts as fitting; the rest is too short to cut
        (25.0, [[L, 10, 0, 0], [L, 10, 10, 0]]),  # no wrap-around to the start
        (4.0, [[L, 4, 0, 0]]),
    ])
    def test_lines(self, max_length, expected):
        out = path.extract_overcut_rows(self.ROWS, max_length)
        assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.shape == (len(expected), 8)
        assert out.tolist() == [r + [0.0] * 4 for r in expected]

    @pytest.mark.parametrize("rows, max_length", [
        (ROWS, 0.0), (ROWS, -1.0), (ROWS[:1], 5.0), ([], 5.0),
        ([[M, 0, 0, 0], [M, 5, 0, 0]], 2.0),  # a Move that does not fit ends the walk uncut
        ([[M, 0, 0, 0], [L, 0, 0, 0], [L, 0, 0, 5]], 1.0),  # zero-length rows are passed over
    ])
    def test_no_result(self, rows, max_length):
        assert path.extract_overcut_rows(rows, max_length) is None

    def test_move_that_fits_is_collected(self):
        rows = [[M, 0, 0, 0], [M, 3, 4, 0], [L, 3, 10, 0]]
        assert path.extract_overcut_rows(rows, 8.0).tolist() == [
            [M, 3, 4, 0, 0, 0, 0, 0], [L, 3, 7, 0, 0, 0, 0, 0]]

    def test_mixed_path_cuts_the_arc(self):
        out = path.extract_overcut_rows(MIXED, 10.0 + 2.5 * math.pi)
        assert out.shape == (2, 8)
        assert out[0].tolist() == MIXED[1]
        assert out[1].tolist() == pytest.approx([A, 15.0, 5.0, 0.0, 0.0, 5.0, 0.0, 0.0], abs=1e-12)

    def test_mixed_path_cuts_the_bezier(self):
        out = path.extract_overcut_rows(MIXED, 10.0 + 5 * math.pi + 5.0)
        assert out.shape == (3, 8)
        # The straight Bezier's flattened length is 10: the cut is at t = 0.5.
        assert out[2].tolist() == pytest.approx([B, 5.0, 10.0, 0.0, 8.75, 10.0, 6.875, 10.0], abs=1e-9)

    def test_full_circle_counts_its_turn(self):
        rows = [[M, 0, 0, 0], [A, 0, 0, 0, 1, 0, 0, 0], [L, 5, 0, 0]]
        out = path.extract_overcut_rows(rows, 2 * math.pi + 1.0)
        assert out[0].tolist() == rows[1]
        assert out[1].tolist() == pytest.approx([L, 1, 0, 0, 0, 0, 0, 0], abs=1e-12)
        half = path.extract_overcut_rows(rows, math.pi)
        assert half[0].tolist() == pytest.approx([A, 2.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0], abs=1e-12)

    def test_z_is_lerped(self):
        out = path.extract_overcut_rows([[M, 0, 0, 0], [L, 10, 0, 4]], 5.0)
        assert out.tolist() == [[L, 5, 0, 2, 0, 0, 0, 0]]

    def test_none_data(self):
        assert path.extract_overcut_rows(None, 5.0) is None
        with pytest.raises(TypeError, match="^argument 'max_length': "):
            path.extract_overcut_rows(None, "5")
        with pytest.raises(TypeError, match="^argument 'data': "):
            path.extract_overcut_rows("rows", 5.0)

    def test_numpy_input(self):
        assert path.extract_overcut_rows(np.array(self.ROWS, dtype=float), 15.0).tolist() == \
            path.extract_overcut_rows(self.ROWS, 15.0).tolist()

    def test_invalid_rows(self):
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.extract_overcut_rows([[0.0], [L, 1, 0, 0]], 5.0)  # row 0 is decoded
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.extract_overcut_rows(self.ROWS + [[6.0]], 50.0)
