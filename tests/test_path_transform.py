"""Affine transforms of command arrays (path.apply_affine_transform_to_array)
and paths mapped into a frame (path.map_geometry_to_frame and
Geometry.map_to_frame)."""

import math

import numpy as np
import pytest

import vardel
from vardel import path
from vardel.shape import arc as shape_arc

from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, row


# From (10, 0, 1) a counter-clockwise quarter arc about the origin to
# (0, 10, 2), a Bezier down to the origin, a clockwise half arc to (-4, 0)
# about (-2, 0), a Line back to the start.
MIXED = [
    row(MOVE, 10.0, 0.0, 1.0),
    row(ARC, 0.0, 10.0, 2.0, -10.0, 0.0, 0.0),
    row(BEZIER, 0.0, 0.0, 0.0, -3.0, 5.0, 3.0, 2.0),
    row(ARC, -4.0, 0.0, 0.0, -2.0, 0.0, 1.0),
    row(LINE, 10.0, 0.0, 1.0),
]


def mat(a, b, c, d, tx=0.0, ty=0.0, tz=0.0):
    """The 4x4 matrix whose 2x2 part is [[a, b], [c, d]]."""
    return [[a, b, 0.0, tx], [c, d, 0.0, ty], [0.0, 0.0, 1.0, tz], [0.0, 0.0, 0.0, 1.0]]


C30, S30 = math.cos(math.pi / 6), math.sin(math.pi / 6)
MATRICES = {
    "identity": (mat(1.0, 0.0, 0.0, 1.0), True),
    "translation": (mat(1.0, 0.0, 0.0, 1.0, 3.0, -2.0, 5.0), True),
    "rotation": (mat(C30, -S30, S30, C30, 1.0, 1.0), True),
    "uniform scale": (mat(2.5, 0.0, 0.0, 2.5), True),
    "mirror x": (mat(-1.0, 0.0, 0.0, 1.0), True),
    "mirror y, scaled, rotated": (mat(2 * C30, 2 * S30, 2 * S30, -2 * C30, 0.5, 0.5), True),
    "half turn": (mat(-1.0, 0.0, 0.0, -1.0), True),
    "shear with equal column lengths": (mat(1.0, 0.5, 0.5, 1.0), False),
    "shear": (mat(1.0, 0.7, 0.0, 1.0), False),
    "non-uniform scale": (mat(2.0, 0.0, 0.0, 1.0), False),
    "zero": (mat(0.0, 0.0, 0.0, 0.0), True),
}


def apply(m, x, y, z):
    return (m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
            m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
            m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3])


def apply_xy(m, x, y):
    return (m[0][0] * x + m[0][1] * y + m[0][3], m[1][0] * x + m[1][1] * y + m[1][3])


def expected_rows(rows, m, uniform):
    """The transform as the rules state it, row by row."""
    out = []
    start = (0.0, 0.0, 0.0)
    mirror = m[0][0] * m[1][1] < m[1][0] * m[0][1]
    for r in rows:
        end = apply(m, r[1], r[2], r[3])
        if r[0] in (MOVE, LINE):
            out.append([r[0], *end, 0.0, 0.0, 0.0, 0.0])
        elif r[0] == BEZIER:
            out.append([BEZIER, *end, *apply_xy(m, r[4], r[5]), *apply_xy(m, r[6], r[7])])
        elif uniform:
            i = m[0][0] * r[4] + m[0][1] * r[5]
            j = m[1][0] * r[4] + m[1][1] * r[5]
            cw = (r[6] != 0.0) != mirror
            out.append([ARC, *end, i, j, 1.0 if cw else 0.0, 0.0])
        else:
            for _, piece_end in shape_arc.linearize_arc(r, start, 0.1):
                out.append([LINE, *apply(m, *piece_end), 0.0, 0.0, 0.0, 0.0])
        start = (r[1], r[2], r[3])
    return out


# ---- apply_affine_transform_to_array ----------------------------------------------

@pytest.mark.parametrize("name", list(MATRICES))
def test_matrix_table(name):
    m, uniform = MATRICES[name]
    got = path.apply_affine_transform_to_array(MIXED, m)
    assert got.dtype == np.float64 and got.flags.c_contiguous and got.shape[1] == 8
    assert got.tolist() == expected_rows(MIXED, m, uniform)
    assert (ARC in got[:, 0]) == uniform
    assert MIXED[1] == row(ARC, 0.0, 10.0, 2.0, -10.0, 0.0, 0.0)  # input untouched


@pytest.mark.parametrize("name", [n for n, (_, uniform) in MATRICES.items() if uniform and n != "zero"])
def test_kept_arcs_end_on_the_mapped_circle(name):
    m, _ = MATRICES[name]
    got = path.apply_affine_transform_to_array(MIXED, m).tolist()
    for k, r in enumerate(got):
        if r[0] != ARC:
            continue
        sx, sy = got[k - 1][1], got[k - 1][2]
        cx, cy = sx + r[4], sy + r[5]
        assert math.hypot(r[1] - cx, r[2] - cy) == pytest.approx(math.hypot(sx - cx, sy - cy), rel=1e-12)


def test_shear_with_equal_column_lengths_flattens_arcs():
    # Its columns are equally long but not orthogonal: circles become
    # ellipses, which no Arc row can hold.
    m, _ = MATRICES["shear with equal column lengths"]
    got = path.apply_affine_transform_to_array(MIXED, m)
    assert set(got[:, 0]) == {MOVE, LINE, BEZIER}
    n_quarter = len(shape_arc.linearize_arc(MIXED[1], (10.0, 0.0, 1.0), 0.1))
    n_half = len(shape_arc.linearize_arc(MIXED[3], (0.0, 0.0, 0.0), 0.1))
    assert len(got) == len(MIXED) - 2 + n_quarter + n_half


@pytest.mark.parametrize("dot", [0.9e-9, 1.1e-9])
def test_orthogonality_tolerance(dot):
    # Column lengths differ by 1e-18; the columns' dot product decides.
    got = path.apply_affine_transform_to_array([MIXED[0], MIXED[1]], mat(1.0, dot, 0.0, 1.0))
    assert (got[1, 0] == ARC) == (dot <= 1e-9)


def test_mirror_negates_i_and_toggles_flag():
    got = path.apply_affine_transform_to_array(MIXED, MATRICES["mirror x"][0])
    assert got[1].tolist() == [ARC, -0.0, 10.0, 2.0, 10.0, 0.0, 1.0, 0.0]
    assert got[3].tolist() == [ARC, 4.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0]


def test_scale_by_two_keeps_arcs_doubles_offsets():
    got = path.apply_affine_transform_to_array(MIXED, mat(2.0, 0.0, 0.0, 2.0))
    assert got[1].tolist() == [ARC, 0.0, 20.0, 2.0, -20.0, 0.0, 0.0, 0.0]
    assert got[3].tolist() == [ARC, -8.0, 0.0, 0.0, -4.0, 0.0, 1.0, 0.0]


def test_z_translation_moves_ends_not_controls():
    got = path.apply_affine_transform_to_array(MIXED, mat(1.0, 0.0, 0.0, 1.0, tz=5.0))
    assert got[:, 3].tolist() == [6.0, 7.0, 5.0, 5.0, 6.0]
    assert got[2, 4:].tolist() == [-3.0, 5.0, 3.0, 2.0]


def test_z_column_of_the_matrix_reaches_end_points():
    m = [[1.0, 0.0, 2.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 3.0, 0.0], [9.0, 9.0, 9.0, 9.0]]
    got = path.apply_affine_transform_to_array([row(MOVE, 1.0, 1.0, 1.0)], m)
    assert got.tolist() == [[MOVE, 3.0, 1.0, 3.0, 0.0, 0.0, 0.0, 0.0]]


def test_bottom_row_has_no_effect():
    m = mat(C30, -S30, S30, C30, 1.0, 2.0)
    odd = [r[:] for r in m]
    odd[3] = [7.0, -3.0, float("nan"), 0.0]
    assert np.array_equal(path.apply_affine_transform_to_array(MIXED, m),
                          path.apply_affine_transform_to_array(MIXED, odd))


def test_move_and_line_rows_lose_extra_columns():
    got = path.apply_affine_transform_to_array([row(MOVE, 1.0, 2.0, 0.0, 5.0, 6.0, 7.0, 8.0)],
                                               mat(1.0, 0.0, 0.0, 1.0))
    assert got.tolist() == [[MOVE, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0]]


def test_arc_of_no_radius_under_a_non_uniform_matrix_is_one_line():
    got = path.apply_affine_transform_to_array([row(MOVE, 1.0, 1.0), row(ARC, 3.0, 1.0)],
                                               mat(2.0, 0.0, 0.0, 1.0))
    assert got.tolist() == [row(MOVE, 2.0, 1.0), row(LINE, 6.0, 1.0)]


def test_non_finite_matrix_flattens_arcs_without_failing():
    nan = float("nan")
    got = path.apply_affine_transform_to_array(MIXED, mat(nan, 0.0, 0.0, 1.0))
    assert ARC not in got[:, 0]
    assert np.isnan(got[:, 1]).all()


def test_flattening_an_enormous_arc_is_refused():
    rows = [row(MOVE, 1e12, 0.0), row(ARC, -1e12, 0.0, 0.0, -1e12, 0.0)]
    with pytest.raises(MemoryError, match="the limit is"):
        path.apply_affine_transform_to_array(rows, mat(2.0, 0.0, 0.0, 1.0))


@pytest.mark.parametrize("data", [[], np.zeros((0, 8))])
def test_no_rows_give_zero_by_eight(data):
    assert path.apply_affine_transform_to_array(data, mat(1.0, 0.0, 0.0, 1.0)).shape == (0, 8)


def test_array_and_list_inputs_agree():
    m = mat(C30, -S30, S30, C30)
    wide = np.hstack([np.array(MIXED), np.ones((len(MIXED), 2))])
    expected = path.apply_affine_transform_to_array(MIXED, m)
    assert np.array_equal(path.apply_affine_transform_to_array(wide, np.array(m)), expected)
    assert np.array_equal(path.apply_affine_transform_to_array(MIXED, [tuple(r) for r in m]), expected)


@pytest.mark.parametrize("matrix,length", [
    (mat(1.0, 0.0, 0.0, 1.0)[:3], 3),
    ([], 0),
    ([[1.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0] * 4, [0.0] * 4], 3),
    ([[1.0] * 4, [1.0] * 4, [1.0] * 4, [1.0]], 1),
    # The row count is checked before the rows.
    ([[1.0], [1.0] * 4, [1.0] * 4], 3),
])
def test_short_matrix_is_an_internal_error(matrix, length):
    with pytest.raises(INTERNAL_ERROR, match=f"^index out of bounds: the len is {length} but the index is {length}$"):
        path.apply_affine_transform_to_array(MIXED, matrix)


def test_extra_matrix_values_are_ignored():
    m = mat(2.0, 0.0, 0.0, 1.0, 1.0)
    wide = [r + [99.0] for r in m]
    tall = m + [[5.0, 5.0, 5.0, 5.0]]
    expected = path.apply_affine_transform_to_array(MIXED, m)
    assert np.array_equal(path.apply_affine_transform_to_array(MIXED, wide), expected)
    assert np.array_equal(path.apply_affine_transform_to_array(MIXED, tall), expected)


@pytest.mark.parametrize("args,exc,match", [
    (("abc", mat(1, 0, 0, 1)), TypeError, "^argument 'data': "),
    ((None, mat(1, 0, 0, 1)), TypeError, "^argument 'data': .*'Sequence'"),
    (([[2.0, "x"]], mat(1, 0, 0, 1)), TypeError, "^argument 'data': "),
    ((MIXED, None), TypeError, "^argument 'matrix': "),
    ((MIXED, [1.0, 0.0, 0.0, 0.0]), TypeError, "^argument 'matrix': "),
    ((MIXED, ["1000", "0100", "0010", "0001"]), TypeError, "^argument 'matrix': "),
    ((MIXED, [[1.0, 0.0, 0.0, "0"]] * 4), TypeError, "^argument 'matrix': "),
])
def test_argument_errors(args, exc, match):
    with pytest.raises(exc, match=match):
        path.apply_affine_transform_to_array(*args)


def test_data_is_converted_before_matrix():
    with pytest.raises(TypeError, match="^argument 'data': "):
        path.apply_affine_transform_to_array("abc", None)


def test_invalid_row_is_an_internal_error():
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 0"$'):
        path.apply_affine_transform_to_array([row(MOVE, 0.0, 0.0), []], mat(1, 0, 0, 1))


# ---- map_geometry_to_frame and Geometry.map_to_frame -----------------------------------

def rect_geometry(x0, y0, x1, y1):
    return vardel.Geometry.from_points([(x0, y0, 0.0), (x1, y0, 0.0), (x1, y1, 0.0), (x0, y1, 0.0)], True)


def function_form(g, *args, **kwargs):
    return path.map_geometry_to_frame(g, *args, **kwargs)


def method_form(g, *args, **kwargs):
    return g.map_to_frame(*args, **kwargs)


both = pytest.mark.parametrize("map_to_frame", [function_form, method_form], ids=["path", "method"])


def points(g):
    return [(r[1], r[2]) for r in g.data.tolist()]


@both
@pytest.mark.parametrize("p_width,p_height,expected", [
    ((1.0, 0.0), (0.0, 1.0), [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0), (0.0, 0.0)]),
    ((0.0, 1.0), (-1.0, 0.0), [(0.0, 0.0), (0.0, 1.0), (-1.0, 1.0), (-1.0, 0.0), (0.0, 0.0)]),
    ((4.0, 2.0), (2.0, 4.0), [(2.0, 2.0), (4.0, 2.0), (4.0, 4.0), (2.0, 4.0), (2.0, 2.0)]),
])
def test_rect_onto_frame(map_to_frame, p_width, p_height, expected):
    origin = (2.0, 2.0) if p_width == (4.0, 2.0) else (0.0, 0.0)
    g = rect_geometry(0.0, 0.0, 10.0, 5.0)
    out = map_to_frame(g, origin, p_width, p_height)
    assert out is not g and type(out) is vardel.Geometry
    assert points(out) == expected
    assert out.last_move_to == (*expected[0], 0.0)
    assert points(g) == [(0.0, 0.0), (10.0, 0.0), (10.0, 5.0), (0.0, 5.0), (0.0, 0.0)]


@both
def test_degenerate_box_gives_empty_and_stable_sizes_map_it(map_to_frame):
    g = vardel.Geometry.from_points([(0.0, 3.0, 0.0), (4.0, 3.0, 0.0)], False)
    empty = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
    assert empty.data is None and empty.last_move_to == (0.0, 0.0, 0.0) and empty.uniform_scalable
    out = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), stable_src_height=1.0)
    assert points(out) == [(0.0, 0.0), (1.0, 0.0)]
    assert map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), stable_src_height=1.0,
                        stable_src_width=0.0).data is None


@both
def test_anchors_and_none(map_to_frame):
    g = rect_geometry(0.0, 0.0, 10.0, 10.0)
    out = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), anchor_x=5.0, anchor_y=5.0)
    assert points(out)[:3] == [(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5)]
    plain = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
    nones = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), None, None, None, None)
    assert plain == nones


@both
def test_empty_geometry(map_to_frame):
    g = vardel.Geometry()
    g.last_move_to = (1.0, 2.0, 3.0)
    g.uniform_scalable = False
    out = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
    assert out is not g and out.data is None
    assert out.last_move_to == (0.0, 0.0, 0.0) and out.uniform_scalable


@both
def test_pending_rows_are_mapped_and_left_pending(map_to_frame):
    # Every row pending: the Beziers of a half circle from (0, 0) over the top.
    g = vardel.Geometry()
    g.arc_to_as_bezier(10.0, 0.0, 5.0, 0.0, True)
    pending = g._pending_data
    out = map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
    assert out._pending_data == []
    assert len(out) == len(pending)
    assert out.rect() == pytest.approx((0.0, 0.0, 1.0, 1.0))
    assert g._pending_data == pending  # still pending: reading data would commit them


@both
def test_committed_and_pending_rows_together(map_to_frame):
    g = vardel.Geometry()
    g.move_to(0.0, 0.0)
    g.line_to(10.0, 0.0)
    g.arc_to_as_bezier(0.0, 0.0, -5.0, 0.0, False)
    out = map_to_frame(g, (0.0, 0.0), (2.0, 0.0), (0.0, 2.0))
    synced = g.copy()
    synced.sync_to_data()
    assert len(out) == len(synced)
    assert out.rect() == pytest.approx((0.0, 0.0, 2.0, 2.0))
    assert len(g._pending_data) == len(synced) - 2


@both
def test_arcs_stay_arcs_under_a_square_frame_only(map_to_frame):
    g = vardel.Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to(-10.0, 0.0, -10.0, 0.0, False)
    g.line_to(10.0, 0.0)
    g.uniform_scalable = False
    square = map_to_frame(g, (0.0, 0.0), (2.0, 0.0), (0.0, 2.0), stable_src_height=20.0)
    assert square.data[1].tolist() == [ARC, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0]
    assert not square.uniform_scalable
    wide = map_to_frame(g, (0.0, 0.0), (4.0, 0.0), (0.0, 2.0), stable_src_height=20.0)
    assert ARC not in wide.data[:, 0]


@both
@pytest.mark.parametrize("kwargs,exc,match", [
    (dict(origin=[0.0, 0.0]), TypeError, "^argument 'origin': "),
    (dict(p_width=(1.0, 0.0, 0.0)), ValueError, "^expected tuple of length 2, but got tuple of length 3$"),
    (dict(p_height=None), TypeError, "^argument 'p_height': "),
    (dict(anchor_y="1"), TypeError, "^argument 'anchor_y': "),
    (dict(stable_src_width=[1.0]), TypeError, "^argument 'stable_src_width': "),
])
def test_frame_argument_errors(map_to_frame, kwargs, exc, match):
    args = dict(origin=(0.0, 0.0), p_width=(1.0, 0.0), p_height=(0.0, 1.0))
    args.update(kwargs)
    with pytest.raises(exc, match=match):
        map_to_frame(rect_geometry(0.0, 0.0, 1.0, 1.0), **args)


def test_geometry_argument_is_type_checked():
    with pytest.raises(TypeError, match="^argument 'geometry': 'None' is not an instance of 'Geometry'"):
        path.map_geometry_to_frame(None, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
    with pytest.raises(TypeError, match="^argument 'geometry': 'list' object is not an instance of 'Geometry'"):
        path.map_geometry_to_frame([], (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))


class Touches:
    """A number whose conversion tries to change the Geometry."""

    def __init__(self, g):
        self.g = g

    def __float__(self):
        self.g.line_to(100.0, 100.0)
        return 1.0


@both
def test_geometry_stays_borrowed_while_arguments_convert(map_to_frame):
    g = rect_geometry(0.0, 0.0, 10.0, 10.0)
    before = g.data.tolist()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), anchor_x=Touches(g))
    assert g.data.tolist() == before
    # Reading the geometry meanwhile is fine.
    out = map_to_frame(g, (0.0, Reads(g)), (1.0, 0.0), (0.0, 1.0))
    assert len(out) == 5


class Reads:
    def __init__(self, g):
        self.g = g

    def __float__(self):
        self.g.copy()
        self.g.is_empty()
        return 0.0


@both
def test_writer_held_geometry_is_refused(map_to_frame):
    g = rect_geometry(0.0, 0.0, 10.0, 10.0)

    class Maps:
        def __float__(self):
            map_to_frame(g, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0))
            return 1.0

    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.line_to(Maps(), 0.0)
    assert len(g) == 5
