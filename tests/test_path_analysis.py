"""Areas, vertex lists, winding orders, segment lengths and cuts, point and
tangent, outward normal, closedness and vertex angles of command arrays."""

import math

import numpy as np
import pytest

from vardel import path

from helpers import ARC as A
from helpers import BEZIER as B
from helpers import INTERNAL_ERROR
from helpers import LINE as L
from helpers import MOVE as M


def square(x0, y0, size, ccw=True):
    pts = [(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0, y0 + size), (x0, y0)]
    if not ccw:
        pts = pts[::-1]
    return [[M, *pts[0], 0.0]] + [[L, x, y, 0.0] for x, y in pts[1:]]


# A closed mixed path of all four row types, counter-clockwise:
# Move (0, 0); Line to (10, 0); a half circle about (10, 5) bulging to x = 15;
# a straight Bezier back to (0, 10) (control polygon 2.5 + 5 + 2.5); Line home.
MIXED = [
    [M, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
    [L, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
    [A, 10.0, 10.0, 0.0, 0.0, 5.0, 0.0, 0.0],
    [B, 0.0, 10.0, 0.0, 7.5, 10.0, 2.5, 10.0],
    [L, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
]
ARC_PIECES = math.ceil(math.pi * 5.0 / 0.1)  # 158
BEZIER_PIECES = 100
# The square plus the flattened half disc: ARC_PIECES triangles about the centre.
MIXED_AREA = 100.0 + ARC_PIECES * 0.5 * 25.0 * math.sin(math.pi / ARC_PIECES)


def approx_pair(p, abs=1e-12):
    return pytest.approx(p, abs=abs)


class TestArea:
    @pytest.mark.parametrize("rows, area, winding", [
        (square(0, 0, 1), 1.0, "ccw"),
        (square(0, 0, 1, ccw=False), 1.0, "cw"),
        (square(0, 0, 1)[:-1], 0.0, "unknown"),  # open: no closing Line
    ])
    def test_unit_square(self, rows, area, winding):
        assert path.get_area_from_array(rows) == area
        assert path.get_path_winding_order_from_array(rows, 0) == winding
        assert path.get_subpath_area_from_array(rows, 0) == (-area if winding == "cw" else area)

    @pytest.mark.parametrize("inner_ccw, area", [(False, 3.0), (True, 5.0)])
    def test_holes_cancel_by_orientation(self, inner_ccw, area):
        rows = square(0, 0, 2) + square(0.5, 0.5, 1, ccw=inner_ccw)
        assert path.get_area_from_array(rows) == area
        assert path.get_subpath_area_from_array(rows, 5) == (1.0 if inner_ccw else -1.0)

    def test_rows_starting_with_a_line_have_no_area(self):
        rows = [[L, 0, 0, 0]] + square(0, 0, 4)
        assert path.get_area_from_array(rows) == 0.0
        # The subpath from the Move is still measured on its own.
        assert path.get_subpath_area_from_array(rows, 1) == 16.0

    def test_mixed_path(self):
        assert path.get_area_from_array(MIXED) == pytest.approx(MIXED_AREA, abs=1e-9)
        assert path.get_subpath_area_from_array(MIXED, 0) == pytest.approx(MIXED_AREA, abs=1e-9)
        assert path.get_path_winding_order_from_array(MIXED, 0) == "ccw"

    def test_area_matches_shoelace_of_vertices(self):
        vertices = path.get_subpath_vertices_from_array(MIXED, 0)
        xs = np.array([v[0] for v in vertices])
        ys = np.array([v[1] for v in vertices])
        shoelace = 0.5 * float(np.sum(xs[:-1] * ys[1:] - xs[1:] * ys[:-1]))
        assert path.get_area_from_array(MIXED) == pytest.approx(shoelace, rel=1e-14)

    def test_empty_and_out_of_range(self):
        assert path.get_area_from_array([]) == 0.0
        assert path.get_subpath_area_from_array(square(0, 0, 1), 99) == 0.0
        assert path.get_path_winding_order_from_array([], 0) == "unknown"

    def test_large_arc_area_needs_no_piece_list(self):
        # 2 pi * 3e5 / 0.1 pieces is beyond the cap of a listed flattening:
        # the area still comes out, the vertex list is refused.
        r = 3e5
        rows = [[M, r, 0, 0], [A, r, 0, 0, -r, 0, 0, 0]]
        assert path.get_area_from_array(rows) == pytest.approx(math.pi * r * r, rel=1e-9)
        with pytest.raises(MemoryError, match="the limit is 16777216"):
            path.get_subpath_vertices_from_array(rows, 0)


class TestVertices:
    def test_mixed_path(self):
        v = path.get_subpath_vertices_from_array(MIXED, 0)
        assert len(v) == 3 + ARC_PIECES + BEZIER_PIECES
        assert v[:2] == [(0.0, 0.0), (10.0, 0.0)]
        # The arc's middle piece end is its rightmost point.
        assert v[1 + ARC_PIECES // 2] == approx_pair((15.0, 5.0), abs=1e-9)
        assert v[1 + ARC_PIECES] == approx_pair((10.0, 10.0), abs=1e-9)
        assert v[-2] == (0.0, 10.0) and v[-1] == (0.0, 0.0)
        assert all(isinstance(p, tuple) and len(p) == 2 for p in v)

    def test_ends_at_next_move_and_starts_at_given_row(self):
        rows = square(0, 0, 1) + square(5, 5, 1)
        assert path.get_subpath_vertices_from_array(rows, 0) == \
            [(0, 0), (1, 0), (1, 1), (0, 1), (0, 0)]
        assert path.get_subpath_vertices_from_array(rows, 5)[0] == (5.0, 5.0)
        # Any row can start a list, also a Line in the middle.
        assert path.get_subpath_vertices_from_array(rows, 2) == [(1, 1), (0, 1), (0, 0)]
        assert path.get_subpath_vertices_from_array(rows, 10) == []

    def test_curve_starts_from_last_vertex(self):
        # A Bezier after a Line: its first piece starts where the Line ended.
        rows = [[M, 0, 0, 0], [L, 1, 0, 0], [B, 2, 0, 0, 1, 1, 2, 1]]
        v = path.get_subpath_vertices_from_array(rows, 0)
        assert v[1] == (1.0, 0.0) and v[-1] == (2.0, 0.0)
        assert len(v) == 2 + math.ceil((1 + 1 + 1) / 0.1)

    def test_invalid_row_in_subpath_raises_and_after_it_does_not(self):
        rows = square(0, 0, 1)
        with pytest.raises(INTERNAL_ERROR, match='invalid command: "unknown command type: 9"'):
            path.get_subpath_vertices_from_array(rows[:3] + [[9.0, 0, 0, 0]] + rows[3:], 0)
        # A bad row beyond the ending Move is never decoded.
        assert len(path.get_subpath_vertices_from_array(rows + [[M, 0, 0, 0], [9.0]], 0)) == 5
        # get_area decodes every row first.
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.get_area_from_array(rows + [[M, 0, 0, 0], []])


class TestSegmentLength:
    @pytest.mark.parametrize("row, start, length", [
        ([L, 3, 4], (0.0, 0.0, 0.0), 5.0),
        ([M, 3, 4, 100], (0.0, 0.0, -7.0), 5.0),  # a Move measures its jump, in x and y
        ([A, 0, 0, 0, 1, 0, 0, 0], (0.0, 0.0, 0.0), 2 * math.pi),  # full circle
        ([A, 0, 0, 0, 1, 0, 1, 0], (0.0, 0.0, 0.0), 2 * math.pi),
        ([A, 2, 0, 0, 1, 0, 0, 0], (0.0, 0.0, 0.0), math.pi),  # ccw half below
        ([A, 2, 0, 0, 1, 0, 1, 0], (0.0, 0.0, 0.0), math.pi),
        ([A, 0, 1, 0, -1, 0, 1, 0], (1.0, 0.0, 0.0), 1.5 * math.pi),  # cw the long way
        ([A, 5, 5, 0, 0, 0, 0, 0], (1.0, 1.0, 0.0), 0.0),  # zero radius
        ([B, 3, 0, 0, 1, 0, 2, 0], (0.0, 0.0, 0.0), 3.0),  # straight Bezier
    ])
    def test_lengths(self, row, start, length):
        assert path._segment_length_from_row(row, start) == pytest.approx(length, abs=1e-12)

    def test_arc_ignores_end_radius(self):
        # Centre (1, 0), start radius 1, end radius 2: r times the sweep.
        assert path._segment_length_from_row([A, 3, 0, 0, 1, 0, 0, 0], (0.0, 0.0, 0.0)) == \
            pytest.approx(math.pi)

    def test_bezier_is_flattened_length(self):
        row = [B, 1, 0, 0, 0, 1, 1, 1]
        n = max(2, math.ceil((1 + 1 + 1) / 0.1))
        pts = [((1 - t) ** 3 * 0 + 3 * (1 - t) ** 2 * t * 0 + 3 * (1 - t) * t * t * 1 + t ** 3,
                3 * (1 - t) ** 2 * t + 3 * (1 - t) * t * t) for t in (k / n for k in range(n + 1))]
        expected = sum(math.dist(pts[k], pts[k + 1]) for k in range(n))
        assert path._segment_length_from_row(row, (0.0, 0.0, 0.0)) == pytest.approx(expected, rel=1e-12)

    def test_huge_bezier_is_measured_without_a_cap(self):
        # Control polygon of 6e6: 6e7 pieces, beyond any listed flattening.
        s = 2e6
        row = [B, s, 0, 0, s / 3, 0, 2 * s / 3, 0]
        assert path._segment_length_from_row(row, (0.0, 0.0, 0.0)) == pytest.approx(s, rel=1e-9)

    def test_row_forms(self):
        # Short rows are padded, long ones cut; a NumPy row works too.
        assert path._segment_length_from_row(np.array([2.0, 3.0, 4.0, 0, 0, 0, 0, 0, 99.0]),
                                             (0.0, 0.0, 0.0)) == 5.0
        with pytest.raises(INTERNAL_ERROR, match='invalid command: "unknown command type: 0"'):
            path._segment_length_from_row([], (0.0, 0.0, 0.0))

    @pytest.mark.parametrize("row, start, exc, match", [
        ([2, 3, 4], [0.0, 0.0, 0.0], TypeError, "argument 'start_point': "),
        ([2, 3, 4], (0.0, 0.0), ValueError, None),
        ("2345", (0.0, 0.0, 0.0), TypeError, "argument 'row': "),
        (None, (0.0, 0.0, 0.0), TypeError, "argument 'row': "),
    ])
    def test_argument_errors(self, row, start, exc, match):
        with pytest.raises(exc, match=match):
            path._segment_length_from_row(row, start)


class TestPartialSegment:
    def test_line_midpoint_and_z(self):
        assert path._partial_segment_from_row([L, 4, 2, 10], (0.0, 0.0, 2.0), 0.5) == \
            [2.0, 2.0, 1.0, 6.0, 0.0, 0.0, 0.0, 0.0]

    def test_move_has_no_part(self):
        assert path._partial_segment_from_row([M, 3, 4, 0], (0.0, 0.0, 0.0), 0.5) is None

    def test_bezier_at_one_is_itself(self):
        row = [B, 4.0, 0.0, 0.0, 1.0, 2.0, 3.0, 2.0]
        assert path._partial_segment_from_row(row, (0.0, 0.0, 0.0), 1.0) == row

    def test_bezier_first_half(self):
        # de Casteljau at 0.5: controls (0.5, 1) and (1.25, 1.5), end (2, 1.5).
        row = [B, 4.0, 0.0, 0.0, 1.0, 2.0, 3.0, 2.0]
        assert path._partial_segment_from_row(row, (0.0, 0.0, 0.0), 0.5) == \
            [4.0, 2.0, 1.5, 0.0, 0.5, 1.0, 1.25, 1.5]

    @pytest.mark.parametrize("cw, t, end", [
        (0.0, 0.25, (1.0, -1.0)),  # ccw from angle pi: a quarter turn reaches the bottom
        (1.0, 0.25, (1.0, 1.0)),
        (0.0, 0.5, (2.0, 0.0)),
    ])
    def test_full_circle_arc_is_cut_along_a_full_turn(self, cw, t, end):
        out = path._partial_segment_from_row([A, 0, 0, 0, 1, 0, cw, 0], (0.0, 0.0, 0.0), t)
        assert out[0] == 3.0 and out[3:] == [0.0, 1.0, 0.0, cw, 0.0]
        assert out[1:3] == approx_pair(end)

    def test_spiral_lerps_radius(self):
        # Centre (1, 0): start radius 1, end radius 2, half turn ccw.
        out = path._partial_segment_from_row([A, 3, 0, 4, 1, 0, 0, 0], (0.0, 0.0, 0.0), 0.5)
        assert out[1:4] == approx_pair([1.0, -1.5, 2.0])

    def test_t_is_not_clamped(self):
        assert path._partial_segment_from_row([L, 1, 0, 0], (0.0, 0.0, 0.0), 2.0)[1] == 2.0


class TestPointAndTangent:
    @pytest.mark.parametrize("k, t, point, tangent", [
        (1, 0.5, (5.0, 0.0), (1.0, 0.0)),
        (2, 0.5, (15.0, 5.0), (0.0, 1.0)),
        (2, 0.0, (10.0, 0.0), (1.0, 0.0)),
        (3, 0.5, (5.0, 10.0), (-1.0, 0.0)),
        (4, 1.0, (0.0, 0.0), (0.0, -1.0)),
        (1, 1.5, (15.0, 0.0), (1.0, 0.0)),  # t extrapolates
    ])
    def test_mixed_path(self, k, t, point, tangent):
        p, d = path.get_point_tangent_at_py(MIXED, k, t)
        assert p == approx_pair(point, abs=1e-12) and d == approx_pair(tangent, abs=1e-12)

    def test_no_result(self):
        assert path.get_point_tangent_at_py(MIXED, 0, 0.5) is None  # a Move
        assert path.get_point_tangent_at_py(MIXED, 5, 0.5) is None  # beyond the rows
        assert path.get_point_tangent_at_py([], 0, 0.5) is None

    def test_first_row_starts_at_origin(self):
        assert path.get_point_tangent_at_py([[L, 0, 4, 0]], 0, 0.25) == ((0.0, 1.0), (0.0, 1.0))

    def test_zero_length_tangent(self):
        assert path.get_point_tangent_at_py([[M, 2, 2, 0], [L, 2, 2, 0]], 1, 0.5) == \
            ((2.0, 2.0), (1.0, 0.0))

    def test_full_circle_has_sweep_zero(self):
        rows = [[M, 0, 0, 0], [A, 0, 0, 0, 1, 0, 0, 0]]
        p, d = path.get_point_tangent_at_py(rows, 1, 0.5)
        assert p == approx_pair((0.0, 0.0))
        assert d == approx_pair((0.0, -1.0))  # perpendicular to the radius (-1, 0)

    def test_invalid_rows(self):
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.get_point_tangent_at_py([[7.0], [L, 1, 0, 0]], 1, 0.5)  # the previous row
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.get_point_tangent_at_py([[M, 0, 0, 0], [0.5]], 1, 0.5)

    def test_numpy_input_like_list(self):
        arr = np.array(MIXED)
        assert path.get_point_tangent_at_py(arr, 3, 0.25) == path.get_point_tangent_at_py(MIXED, 3, 0.25)

    def test_negative_index(self):
        with pytest.raises(OverflowError):
            path.get_point_tangent_at_py(MIXED, -1, 0.5)


class TestOutwardNormal:
    @pytest.mark.parametrize("k, normal", [(1, (0.0, -1.0)), (2, (1.0, 0.0)), (3, (0.0, 1.0)),
                                           (4, (-1.0, 0.0))])
    def test_mixed_path_points_out(self, k, normal):
        assert path.get_outward_normal_at_from_array(MIXED, k, 0.5) == approx_pair(normal, abs=1e-12)

    def test_clockwise_square_points_out(self):
        rows = square(0, 0, 1, ccw=False)  # (0,0) -> (0,1) -> (1,1) ...
        assert path.get_outward_normal_at_from_array(rows, 1, 0.5) == approx_pair((-1.0, 0.0))

    def test_second_subpath_uses_its_own_area(self):
        # Row 6 runs up the left side of the clockwise inner square: its own
        # orientation turns the normal left (the outer one would turn it right).
        rows = square(0, 0, 4) + square(1, 1, 1, ccw=False)
        assert path.get_outward_normal_at_from_array(rows, 6, 0.5) == approx_pair((-1.0, 0.0))

    def test_no_result(self):
        assert path.get_outward_normal_at_from_array(square(0, 0, 1)[:-1], 1, 0.5) is None  # open
        assert path.get_outward_normal_at_from_array(MIXED, 0, 0.5) is None  # a Move

    def test_index_beyond_rows_is_internal_error(self):
        with pytest.raises(INTERNAL_ERROR, match="index out of bounds: the len is 5 but the index is 5"):
            path.get_outward_normal_at_from_array(MIXED, 5, 0.5)
        with pytest.raises(INTERNAL_ERROR, match="the len is 0 but the index is 0"):
            path.get_outward_normal_at_from_array([], 0, 0.5)


class TestIsClosed:
    @pytest.mark.parametrize("rows, tolerance, closed", [
        ([[M, 0, 0, 0], [L, 5, 0, 0], [L, 0, 0, 0]], 1e-6, True),
        ([[1, 0, 0, 0], [2, 5, 0, 0], [2, 0, 0]], 1e-6, True),  # short rows padded
        ([[M, 0, 0, 0], [L, 0, 0, 0]], 0.0, False),  # strict
        ([[M, 0, 0, 0], [L, 0, 0, 1e-7]], 1e-6, True),  # 3-D distance
        ([[M, 0, 0, 0], [L, 0, 0, 2e-6]], 1e-6, False),
        ([[L, 0, 0, 0], [L, 0, 0, 0]], 1e-6, False),  # row 0 not a Move
        ([[M, 0, 0, 0]], 1e-6, False),
        ([[M, 0, 0, 0], [M, 0, 0, 0]], 1e-6, True),
        ([[M, 0, 0, 0], [L, math.nan, 0, 0]], 1e-6, False),
    ])
    def test_cases(self, rows, tolerance, closed):
        assert path.is_closed(rows, tolerance) is closed

    def test_default_and_keyword(self):
        rows = [[M, 0, 0, 0], [L, 5e-7, 0, 0]]
        assert path.is_closed(rows) is True
        assert path.is_closed(commands=rows, tolerance=1e-7) is False

    def test_errors(self):
        with pytest.raises(TypeError, match="^argument 'tolerance': "):
            path.is_closed([[M, 0, 0, 0], [L, 0, 0, 0]], None)
        with pytest.raises(INTERNAL_ERROR, match="invalid command"):
            path.is_closed([[M, 0, 0, 0], [L, 1, 1, 0], [8.0]])


class TestAngleAtVertex:
    @pytest.mark.parametrize("p0, p1, p2, angle", [
        ((1.0, 0.0), (0.0, 0.0), (0.0, 1.0), math.pi / 2),
        ((0.0, 0.0), (0.0, 0.0), (0.0, 1.0), math.pi),  # p0 = p1
        ((1.0, 0.0), (0.0, 0.0), (2.0, 0.0), 0.0),
        ((1.0, 1.0), (0.0, 0.0), (-1.0, 0.0), 3 * math.pi / 4),
    ])
    def test_angles(self, p0, p1, p2, angle):
        assert path.get_angle_at_vertex(p0, p1, p2) == pytest.approx(angle, abs=1e-15)

    def test_anti_parallel_arms_give_pi(self):
        # Rounding takes the cosine of many such triples just below -1.
        rng = np.random.default_rng(5)
        for _ in range(2000):
            p1 = tuple(float(v) for v in rng.uniform(-100, 100, 2))
            d = rng.uniform(-10, 10, 2)
            s, u = rng.uniform(0.1, 10, 2)
            p0 = (p1[0] + s * d[0], p1[1] + s * d[1])
            p2 = (p1[0] - u * d[0], p1[1] - u * d[1])
            a = path.get_angle_at_vertex(p0, p1, p2)
            assert not math.isnan(a) and a == pytest.approx(math.pi, abs=1e-6)

    def test_points_are_strict_tuples(self):
        with pytest.raises(TypeError, match="^argument 'p1': "):
            path.get_angle_at_vertex((1.0, 0.0), [0.0, 0.0], (0.0, 1.0))
        with pytest.raises(ValueError):
            path.get_angle_at_vertex((1.0, 0.0), (0.0, 0.0, 0.0), (0.0, 1.0))


class TestRowListArguments:
    @pytest.mark.parametrize("fn, extra", [
        (path.get_area_from_array, ()),
        (path.get_subpath_area_from_array, (0,)),
        (path.get_subpath_vertices_from_array, (0,)),
        (path.get_path_winding_order_from_array, (0,)),
        (path.get_point_tangent_at_py, (1, 0.5)),
        (path.get_outward_normal_at_from_array, (1, 0.5)),
        (path.is_closed, ()),
    ])
    def test_str_and_none_refused_with_prefix(self, fn, extra):
        name = "commands" if fn is path.is_closed else "data"
        with pytest.raises(TypeError, match=f"^argument '{name}': "):
            fn("abc", *extra)
        with pytest.raises(TypeError, match=f"^argument '{name}': .*Sequence"):
            fn(None, *extra)

    @pytest.mark.parametrize("fn", [path.get_subpath_area_from_array, path.get_subpath_vertices_from_array,
                                    path.get_path_winding_order_from_array])
    def test_negative_index_overflows(self, fn):
        with pytest.raises(OverflowError):
            fn(MIXED, -1)

    def test_numpy_arrays_like_lists(self):
        wide = np.hstack([np.array(MIXED), np.full((len(MIXED), 2), 99.0)])
        assert path.get_area_from_array(wide) == path.get_area_from_array(MIXED)
        assert path.get_subpath_vertices_from_array(np.array(MIXED), 0) == \
            path.get_subpath_vertices_from_array(MIXED, 0)
