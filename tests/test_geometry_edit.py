"""Geometry methods that edit or convert the path: flip_x, flip_y, transform,
upgrade_to_scalable (in place, returning self), simplify and linearize (in
place, returning a copy) and to_polygons (self untouched)."""

import math
import struct

import numpy as np
import pytest

import vardel
from vardel import path

from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, geometry, row
from test_path_transform import MIXED, mat

IDENTITY = mat(1.0, 0.0, 0.0, 1.0)


@pytest.fixture
def mixed():
    g = geometry(MIXED)
    g.last_move_to = (10.0, 0.0, 1.0)
    return g


def bits(g):
    return [struct.pack("<8d", *r) for r in g.data.tolist()]


def with_pending_beziers():
    """A Move committed, then the Beziers of a half circle left pending."""
    g = vardel.Geometry()
    g.move_to(0.0, 0.0)
    g.arc_to_as_bezier(10.0, 0.0, 5.0, 0.0, True)
    assert len(g._pending_data) == 2
    return g


# ---- flip_x and flip_y ------------------------------------------------------------

@pytest.mark.parametrize("flip,cols", [("flip_x", (1, 4, 6)), ("flip_y", (2, 5, 7))])
def test_flip_mirrors_ends_offsets_controls_and_arc_direction(mixed, flip, cols):
    end, offset, control2 = cols
    before = mixed.data
    assert getattr(mixed, flip)() is mixed
    after = mixed.data
    assert np.array_equal(after[:, end], -before[:, end])
    assert np.array_equal(after[[1, 3], offset], -before[[1, 3], offset])
    assert after[[1, 3], 6].tolist() == [1.0, 0.0]  # the direction toggled
    assert np.array_equal(after[2, [offset, control2]], -before[2, [offset, control2]])
    untouched = [c for c in range(8) if c not in (end, offset) and c != 6]
    assert np.array_equal(after[:, untouched][[0, 4]], before[:, untouched][[0, 4]])
    assert np.array_equal(after[:, 3], before[:, 3])
    assert mixed.last_move_to == (10.0, 0.0, 1.0)
    assert mixed.uniform_scalable


@pytest.mark.parametrize("flip", ["flip_x", "flip_y"])
def test_flip_twice_restores_every_bit(mixed, flip):
    before = bits(mixed)
    getattr(getattr(mixed, flip)(), flip)()
    assert bits(mixed) == before


def test_flip_sign_bits_and_odd_flags():
    nan = struct.unpack("<d", struct.pack("<Q", 0x7FF8000000000123))[0]
    g = geometry([row(ARC, 0.0, nan, 0.0, 0.0, 1.0, 0.5), row(ARC, 1.0, 0.0, 0.0, 1.0, 0.0, -0.0),
                  row(ARC, 1.0, 0.0, 0.0, 1.0, 0.0, nan)])
    g.flip_x()
    rows = g.data
    assert struct.pack("<d", rows[0, 1]) == struct.pack("<d", -0.0)
    assert struct.pack("<d", rows[0, 4]) == struct.pack("<d", -0.0)
    assert rows[:, 6].tolist() == [0.0, 1.0, 0.0]
    g.flip_x()
    assert g.data[0, 6] == 1.0
    g.flip_y()
    assert struct.pack("<d", g.data[0, 2]) == struct.pack("<Q", 0xFFF8000000000123)


def test_flip_rows_of_unknown_type_only_mirror_their_coordinate():
    g = geometry([row(7.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)])
    g.flip_x().flip_y()
    assert g.data.tolist() == [row(7.0, -1.0, -2.0, 3.0, 4.0, 5.0, 6.0, 7.0)]


@pytest.mark.parametrize("flip", ["flip_x", "flip_y"])
def test_flip_commits_pending_rows_first(flip):
    g = with_pending_beziers()
    expected = g.copy()
    expected.sync_to_data()
    getattr(g, flip)()
    assert g._pending_data == []
    col = 1 if flip == "flip_x" else 2
    assert np.array_equal(g.data[:, col], -expected.data[:, col])


# ---- transform ---------------------------------------------------------------------

C30, S30 = math.cos(math.pi / 6), math.sin(math.pi / 6)


@pytest.mark.parametrize("m", [
    IDENTITY, mat(1.0, 0.0, 0.0, 1.0, 3.0, -2.0, 5.0), mat(C30, -S30, S30, C30), mat(3.0, 0.0, 0.0, 3.0),
    mat(-1.0, 0.0, 0.0, 1.0), mat(1.0, 0.5, 0.5, 1.0), mat(2.0, 0.0, 0.0, 1.0),
], ids=["identity", "translation", "rotation", "scale", "mirror", "shear", "non-uniform"])
def test_transform_matches_the_array_function(mixed, m):
    expected = path.apply_affine_transform_to_array(MIXED, m)
    mixed.uniform_scalable = False
    assert mixed.transform(m) is mixed
    assert np.array_equal(mixed.data, expected)
    x, y, z = 10.0, 0.0, 1.0
    assert mixed.last_move_to == tuple(r[0] * x + r[1] * y + r[2] * z + r[3] for r in m[:3])
    assert not mixed.uniform_scalable  # left as it was, arcs or not


def test_transform_commits_and_maps_pending_rows():
    g = with_pending_beziers()
    synced = g.copy()
    synced.sync_to_data()
    m = mat(2.0, 0.0, 0.0, 2.0, 1.0, 1.0)
    g.transform(m)
    assert g._pending_data == []
    assert np.array_equal(g.data, path.apply_affine_transform_to_array(synced.data, m))
    assert g.data[-1, 1:3].tolist() == [21.0, 1.0]


def test_transform_of_only_pending_rows():
    g = vardel.Geometry()
    g.arc_to_as_bezier(10.0, 0.0, 5.0, 0.0, True)
    g.transform(mat(1.0, 0.0, 0.0, 1.0, 0.0, 5.0))
    assert g._pending_data == []
    assert g.data[:, 2].tolist() == pytest.approx([5.0 + 5.0, 5.0])  # the ends, over the top
    assert g.last_move_to == (0.0, 5.0, 0.0)


def test_transform_of_an_empty_path_changes_nothing():
    g = vardel.Geometry()
    g.last_move_to = (1.0, 2.0, 3.0)
    g.transform(mat(2.0, 0.0, 0.0, 2.0, 5.0, 5.0, 5.0))
    assert g.data is None and g.last_move_to == (1.0, 2.0, 3.0)


@pytest.mark.parametrize("matrix,length", [
    (IDENTITY[:3], 3),
    ([], 0),
    ([[1.0, 0.0]] + IDENTITY[1:], 2),
    # Row by row: the short first row is met before the missing fourth.
    ([[1.0, 0.0, 0.0]] + IDENTITY[1:3], 3),
    ([[1.0], [0.0] * 4, [0.0] * 4], 1),
])
def test_short_matrix_is_an_internal_error_and_changes_nothing(matrix, length):
    g = with_pending_beziers()
    pending = g._pending_data
    with pytest.raises(INTERNAL_ERROR, match=f"^index out of bounds: the len is {length} but the index is {length}$"):
        g.transform(matrix)
    assert g._pending_data == pending


def test_extra_matrix_values_are_ignored(mixed):
    other = mixed.copy()
    mixed.transform([r + [7.0] for r in mat(2.0, 0.0, 0.0, 1.0)])
    other.transform(mat(2.0, 0.0, 0.0, 1.0) + [[1.0] * 4])
    assert mixed == other


@pytest.mark.parametrize("matrix,match", [
    (None, "^argument 'matrix': "),
    ("abcd", "^argument 'matrix': "),
    ([1.0, 2.0, 3.0, 4.0], "^argument 'matrix': "),
    ([[1.0, 0.0, 0.0, None]] * 4, "^argument 'matrix': "),
])
def test_transform_argument_errors(mixed, matrix, match):
    before = mixed.data
    with pytest.raises(TypeError, match=match):
        mixed.transform(matrix)
    assert np.array_equal(mixed.data, before)


def test_transform_invalid_rows():
    g = geometry([row(MOVE, 0.0, 0.0), row(9.0, 1.0, 1.0)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 9"$'):
        g.transform(IDENTITY)


class Reenters:
    """A matrix entry whose conversion rewrites the Geometry."""

    def __init__(self, g, value):
        self.g, self.value = g, value

    def __float__(self):
        self.g.clear()
        self.g.move_to(1.0, 2.0)
        return self.value


def test_matrix_is_converted_before_the_borrow():
    g = geometry(MIXED)
    m = mat(1.0, 0.0, 0.0, 1.0, 3.0)
    m[0][3] = Reenters(g, 3.0)
    assert g.transform(m) is g
    assert g.data.tolist() == [row(MOVE, 4.0, 2.0)]


@pytest.mark.parametrize("call", [
    lambda g: g.transform(IDENTITY), lambda g: g.flip_x(), lambda g: g.flip_y(),
    lambda g: g.upgrade_to_scalable(),
])
def test_self_returning_editors_meet_a_held_borrow_with_the_internal_error(mixed, call):
    before = mixed.data

    class Edits:
        def __float__(self):
            call(mixed)
            return 0.0

    with pytest.raises(INTERNAL_ERROR, match="^Already borrowed"):
        mixed.is_closed(Edits())
    assert np.array_equal(mixed.data, before)


# ---- upgrade_to_scalable ---------------------------------------------------------------

def test_upgrade_to_scalable(mixed):
    mixed.uniform_scalable = False
    assert mixed.upgrade_to_scalable() is mixed
    kinds = mixed.data[:, 0].tolist()
    assert ARC not in kinds and kinds[0] == MOVE and kinds[-1] == LINE
    assert kinds.count(BEZIER) == 1 + 1 + 2  # quarter turn, the Bezier, half turn
    assert mixed.uniform_scalable
    assert mixed.data[1 + 0, 1:4].tolist() == [0.0, 10.0, 2.0]


def test_upgrade_to_scalable_commits_pending_and_keeps_flag_without_rows():
    g = vardel.Geometry()
    g.uniform_scalable = False
    assert g.upgrade_to_scalable() is g and not g.uniform_scalable
    g = with_pending_beziers()
    g.upgrade_to_scalable()
    assert g._pending_data == [] and len(g) == 3


def test_upgrade_to_scalable_invalid_rows():
    g = geometry([row(0.0, 1.0, 1.0)])
    with pytest.raises(INTERNAL_ERROR, match="invalid command"):
        g.upgrade_to_scalable()


# ---- simplify and linearize ---------------------------------------------------------------

POLYLINE = [row(MOVE, 0.0, 0.0), row(LINE, 1.0, 0.01), row(LINE, 2.0, 0.0), row(LINE, 3.0, 1.0)]


def test_simplify_edits_self_and_returns_a_copy():
    g = geometry(POLYLINE)
    g.last_move_to = (5.0, 5.0, 5.0)
    g.uniform_scalable = False
    out = g.simplify(0.1)
    assert out is not g and out == g
    assert g.data.tolist() == [POLYLINE[0], POLYLINE[2], POLYLINE[3]]
    assert out.last_move_to == (5.0, 5.0, 5.0) and not out.uniform_scalable
    out.line_to(9.0, 9.0)
    assert len(g) == 3


def test_simplify_two_rows_only_commits():
    g = vardel.Geometry()
    g.arc_to_as_bezier(10.0, 0.0, 5.0, 0.0, True)
    out = g.simplify(100.0)
    assert g._pending_data == [] and len(g) == 2 and out == g


def test_simplify_keeps_curve_rows_and_their_starts():
    g = with_pending_beziers()
    assert len(g.simplify(100.0)) == 3


def test_linearize_edits_self_and_keeps_the_flag(mixed):
    out = mixed.linearize(0.5)
    assert out is not mixed and out == mixed
    kinds = set(mixed.data[:, 0].tolist())
    assert kinds == {MOVE, LINE}
    assert mixed.data[-1].tolist() == MIXED[-1]
    assert mixed.uniform_scalable


def test_linearize_commits_pending_rows():
    g = with_pending_beziers()
    out = g.linearize(0.1)
    assert g._pending_data == [] and out._pending_data == []
    assert len(g) > 20 and g.data[-1, 1:3].tolist() == [10.0, 0.0]


@pytest.mark.parametrize("method", ["simplify", "linearize"])
def test_copy_returning_editors_errors(mixed, method):
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        getattr(mixed, method)(None)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'tolerance'"):
        getattr(mixed, method)()

    class Edits:
        def __float__(self):
            getattr(mixed, method)(0.1)
            return 0.1

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        mixed.is_closed(Edits())
    assert len(mixed) == 5


def test_linearize_refuses_a_zero_tolerance(mixed):
    with pytest.raises(ValueError, match="tolerance must be positive"):
        mixed.linearize(0.0)


def test_linearize_empty_path():
    g = vardel.Geometry()
    out = g.linearize(0.1)
    assert out is not g and out.data is None


# ---- to_polygons ----------------------------------------------------------------------------

def test_to_polygons_of_a_square_with_a_collinear_point():
    g = vardel.Geometry.from_points([(0.0, 0.0, 1.0), (1.0, 0.0, 1.0), (2.0, 0.0, 1.0), (2.0, 2.0, 1.0),
                                     (0.0, 2.0, 1.0)], True)
    (polygon,) = g.to_polygons()
    assert len(polygon) == 4
    assert all(type(p) is tuple and len(p) == 2 for p in polygon)
    assert sorted(polygon) == [(0.0, 0.0), (0.0, 2.0), (2.0, 0.0), (2.0, 2.0)]


def test_to_polygons_flattens_curves():
    g = vardel.Geometry()
    g.move_to(1.0, 0.0)
    g.arc_to(1.0, 0.0, -1.0, 0.0, False)
    (polygon,) = g.to_polygons(0.01)
    assert len(polygon) > 100
    assert vardel.shape.polygon.get_polygon_area(polygon) == pytest.approx(math.pi, rel=1e-3)


@pytest.mark.parametrize("rows,count", [
    ([row(MOVE, 0.0, 0.0), row(LINE, 1.0, 0.0)], 0),
    ([row(MOVE, 0.0, 0.0), row(LINE, 1.0, 0.0), row(LINE, 1.0, 1.0)], 1),  # open runs count
    ([row(MOVE, 0.0, 0.0), row(LINE, 1.0, 0.0), row(LINE, 1.0, 1.0), row(MOVE, 5.0, 5.0),
      row(LINE, 6.0, 5.0), row(MOVE, 7.0, 7.0), row(LINE, 8.0, 7.0), row(LINE, 8.0, 8.0)], 2),
    ([], 0),
])
def test_to_polygons_runs(rows, count):
    assert len(geometry(rows).to_polygons()) == count


def test_to_polygons_keeps_a_run_that_cleaning_empties():
    g = geometry([row(MOVE, 0.0, 0.0), row(LINE, 1.0, 0.0), row(LINE, 2.0, 0.0)])
    assert g.to_polygons() == [[(0.0, 0.0), (1.0, 0.0), (2.0, 0.0)]]


def test_to_polygons_reads_pending_rows_without_committing_them():
    g = with_pending_beziers()
    pending = g._pending_data
    (polygon,) = g.to_polygons(0.1)
    assert g._pending_data == pending
    xs = [p[0] for p in polygon]
    assert min(xs) == pytest.approx(0.0) and max(xs) == pytest.approx(10.0)


def test_to_polygons_errors(mixed):
    with pytest.raises(TypeError, match="^argument 'tolerance': "):
        mixed.to_polygons(None)
    with pytest.raises(ValueError, match="tolerance must be positive"):
        mixed.to_polygons(0.0)

    class Polygons:
        def __float__(self):
            mixed.to_polygons()
            return 0.0

    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        mixed.is_closed(Polygons())


def test_to_polygons_allows_reading_self_during_conversion(mixed):
    class Reads:
        def __float__(self):
            mixed.copy()
            return 0.5

    assert len(mixed.to_polygons(Reads())) == 1
