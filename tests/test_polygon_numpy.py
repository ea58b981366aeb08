"""The shape.polygon functions that take or return NumPy point arrays."""

import math
import re

import numpy as np
import pytest

import vardel

from helpers import INTERNAL_ERROR

P = vardel.shape.polygon
NAN = float("nan")
CLIPPER_MSG = "polygon must be an (N, 2) numpy array or list of (x, y) tuples"

SQUARE = np.array([[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 1.0]])
POINTS = np.array([[1.0, 2.0], [-3.0, 0.5], [4.0, -1.0], [0.0, 6.0], [2.5, 2.5]])


def packed_field_view():
    # A packed record array: the float64 field view has a row stride of 17
    # bytes, not a multiple of the element size.
    rec = np.zeros(len(POINTS), dtype=np.dtype([("tag", "u1"), ("xy", "<f8", (2,))], align=False))
    rec["xy"] = POINTS
    view = rec["xy"]
    assert view.strides == (17, 8)
    return view


def wide():
    a = np.zeros((len(POINTS), 4))
    a[:, :2] = POINTS
    a[:, 2:] = 99.0
    return a


def strided():
    a = np.zeros((2 * len(POINTS), 2))
    a[::2] = POINTS
    a[1::2] = -7.0
    return a[::2]


def reversed_rows():
    return POINTS[::-1].copy()[::-1]


def reversed_columns():
    # negative column stride: columns 0 and 1 are read in array order
    return np.ascontiguousarray(POINTS[:, ::-1])[:, ::-1]


LAYOUTS = {
    "c_order": lambda: POINTS.copy(),
    "fortran": lambda: np.asfortranarray(POINTS),
    "transposed": lambda: np.ascontiguousarray(POINTS.T).T,
    "wide": wide,
    "strided": strided,
    "negative_row_stride": reversed_rows,
    "negative_col_stride": reversed_columns,
    "packed_record_field": packed_field_view,
}


@pytest.mark.parametrize("make", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_every_layout_reads_columns_0_and_1(make):
    a = make()
    assert a.ndim == 2 and a.dtype == np.float64
    copy = P.flip_polygon_numpy(a, False, False)
    assert copy is not a
    assert copy.flags["C_CONTIGUOUS"] and copy.dtype == np.float64
    assert np.array_equal(copy, POINTS)
    pts = [tuple(p) for p in POINTS]
    assert P.polygon_area_numpy(a) == P.get_polygon_area(pts)
    assert P.polygon_perimeter_numpy(a) == P.get_polygon_perimeter(pts)
    assert P.polygon_bounds_numpy(a) == (-3.0, -1.0, 4.0, 6.0)
    assert P.to_clipper_numpy(a, 2) == [(int(2 * x), int(2 * y)) for x, y in pts]


@pytest.mark.parametrize(
    "ring, area, perimeter",
    [
        (SQUARE, 1.0, 4.0),
        (SQUARE[::-1], -1.0, 4.0),  # clockwise: negative
        (np.array([[0.0, 0.0], [3.0, 4.0]]), 0.0, 10.0),  # closing edge counted
        (np.array([[5.0, 5.0]]), 0.0, 0.0),
        (np.zeros((0, 2)), 0.0, 0.0),
        (np.zeros((0, 1)), 0.0, 0.0),  # no rows: no column is needed
    ],
)
def test_area_and_perimeter(ring, area, perimeter):
    assert P.polygon_area_numpy(ring) == area
    assert P.polygon_perimeter_numpy(ring) == perimeter


def test_bounds():
    assert P.polygon_bounds_numpy(np.zeros((0, 2))) == (0.0, 0.0, 0.0, 0.0)
    assert P.polygon_bounds_numpy(np.array([[2.0, -1.0]])) == (2.0, -1.0, 2.0, -1.0)
    group = P.polygon_group_bounds_numpy
    assert group([]) == (0.0, 0.0, 0.0, 0.0)
    assert group([np.zeros((0, 2)), np.zeros((0, 2))]) == (0.0, 0.0, 0.0, 0.0)
    assert group([np.zeros((0, 2)), np.array([[1.0, 2.0]])]) == (1.0, 2.0, 1.0, 2.0)
    assert group((SQUARE, POINTS)) == (-3.0, -1.0, 4.0, 6.0)


def test_empty_results_have_shape_0_0():
    empty = np.zeros((0, 2))
    assert P.rotate_polygon_numpy(empty, 30.0).shape == (0, 0)
    assert P.translate_polygon_numpy(empty, 1.0, 2.0).shape == (0, 0)
    assert P.flip_polygon_numpy(empty, True, False).shape == (0, 0)
    assert [r.shape for r in P.rotate_polygons_numpy([empty, SQUARE], 10.0)] == [(0, 0), (4, 2)]
    moved, min_x, min_y = P.normalize_polygons_numpy([empty, empty])
    assert [r.shape for r in moved] == [(0, 0), (0, 0)] and (min_x, min_y) == (0.0, 0.0)


def test_transforms_match_the_point_list_forms():
    pts = [tuple(p) for p in POINTS]
    cases = [
        (P.rotate_polygon_numpy(POINTS, 37.5), P.rotate_polygon(pts, 37.5)),
        (P.translate_polygon_numpy(POINTS, 0.25, -8.0), P.translate_polygon(pts, 0.25, -8.0)),
        (P.flip_polygon_numpy(POINTS, True, True), P.flip_polygon(pts, True, True)),
    ]
    for array, points in cases:
        assert array.shape == (len(points), 2)
        assert [tuple(r) for r in array.tolist()] == points
    [r] = P.rotate_polygons_numpy([POINTS], 37.5)
    assert np.array_equal(r, P.rotate_polygon_numpy(POINTS, 37.5))
    [t] = P.translate_polygons_numpy((POINTS,), 0.25, -8.0)
    assert np.array_equal(t, P.translate_polygon_numpy(POINTS, 0.25, -8.0))


def test_rotation_is_in_degrees():
    r = P.rotate_polygon_numpy(np.array([[1.0, 0.0]]), 90.0)
    assert r[0, 1] == 1.0 and 0.0 < r[0, 0] < 1e-15


def test_flip_negates_zero():
    r = P.flip_polygon_numpy(np.array([[0.0, 1.0]]), True, False)
    assert r[0, 1] == 1.0 and math.copysign(1.0, r[0, 0]) == -1.0


def test_flip_polygons_without_flags_returns_the_input_list():
    items = [SQUARE, "not an array", None]
    assert P.flip_polygons_numpy(items, False, False) is items
    assert P.flip_polygons_numpy(polygons=items, flip_h=False, flip_v=np.False_) is items


def test_flip_polygons_returns_new_arrays():
    a, b = SQUARE.copy(), np.asfortranarray(POINTS)
    items = [a, b]
    out = P.flip_polygons_numpy(items, False, True)
    assert out is not items and len(out) == 2 and items == [a, b]
    assert np.array_equal(out[0], SQUARE * [1.0, -1.0])
    assert np.array_equal(out[1], POINTS * [1.0, -1.0])
    assert np.array_equal(a, SQUARE) and np.array_equal(b, POINTS)
    assert P.flip_polygons_numpy([], True, True) == []


@pytest.mark.parametrize(
    "args, error, match",
    [
        (((SQUARE,), True, False), TypeError, r"^argument 'polygons': 'tuple' object is not an instance of 'list'$"),
        (([SQUARE], 1, False), TypeError, r"^argument 'flip_h': "),
        (([SQUARE], True, None), TypeError, r"^argument 'flip_v': "),
        # items are checked only when a flip is asked for, and without the prefix
        (([SQUARE, [(0.0, 0.0)]], True, False), TypeError, r"^'list' object is not an instance of 'ndarray'$"),
        (([np.zeros((3, 2), np.float32)], False, True), TypeError, r"^'(numpy\.)?ndarray' object is not an instance"),
    ],
)
def test_flip_polygons_errors(args, error, match):
    with pytest.raises(error, match=match):
        P.flip_polygons_numpy(*args)


def test_normalize_polygons():
    moved, min_x, min_y = P.normalize_polygons_numpy(
        [np.array([[2.0, 3.0], [4.0, 5.0]]), np.array([[1.0, 7.0]])]
    )
    assert (min_x, min_y) == (1.0, 3.0)
    assert [m.tolist() for m in moved] == [[[1.0, 0.0], [3.0, 2.0]], [[0.0, 4.0]]]
    assert P.normalize_polygons_numpy([]) == ([], 0.0, 0.0)


@pytest.mark.parametrize(
    "point, expected",
    [((0.5, 0.5), True), ((1.0, 0.5), True), ((0.0, 0.0), True), ((1.5, 0.5), False), ((NAN, 0.5), False)],
)
def test_point_in_polygon(point, expected):
    assert P.point_in_polygon_numpy(point, SQUARE) is expected
    assert P.point_in_polygon_numpy(point, np.asfortranarray(SQUARE[::-1])) is expected


def test_polygons_intersect():
    shifted = SQUARE + [0.5, 0.0]  # overlap area 0.5
    far = SQUARE + [5.0, 0.0]
    assert P.polygons_intersect_numpy(SQUARE, shifted) is True
    assert P.polygons_intersect_numpy(SQUARE, far) is False
    assert P.polygons_intersect_numpy(SQUARE, shifted, 0.49e14) is True
    assert P.polygons_intersect_numpy(SQUARE, shifted, min_area=0.5e14) is False  # strict
    assert P.polygons_intersect_numpy(SQUARE, SQUARE[:2]) is False


LIST_SQUARE = [tuple(p) for p in SQUARE]
NOT_POINT_ARRAYS = [
    LIST_SQUARE,
    np.zeros(4),  # 1-D
    np.zeros((2, 2, 2)),  # 3-D
    np.zeros((4, 2), np.int64),
    np.zeros((4, 2), np.float32),
    None,
]


@pytest.mark.parametrize("bad", NOT_POINT_ARRAYS, ids=lambda v: type(v).__name__)
@pytest.mark.parametrize(
    "call, name",
    [
        (lambda v: P.polygon_area_numpy(v), "polygon"),
        (lambda v: P.polygon_bounds_numpy(v), "polygon"),
        (lambda v: P.polygon_perimeter_numpy(v), "polygon"),
        (lambda v: P.flip_polygon_numpy(v, True, False), "polygon"),
        (lambda v: P.point_in_polygon_numpy((0.5, 0.5), v), "polygon"),
        (lambda v: P.polygons_intersect_numpy(SQUARE, v), "poly2"),
        (lambda v: P.rotate_polygon_numpy(v, 1.0), "polygon"),
        (lambda v: P.translate_polygon_numpy(v, 1.0, 1.0), "polygon"),
        (lambda v: P.polygon_group_bounds_numpy([SQUARE, v]), "polygons"),
        (lambda v: P.normalize_polygons_numpy([v]), "polygons"),
        (lambda v: P.rotate_polygons_numpy((SQUARE, v), 1.0), "polygons"),
        (lambda v: P.translate_polygons_numpy([v], 1.0, 1.0), "polygons"),
    ],
)
def test_point_array_type_check(call, name, bad):
    with pytest.raises(TypeError, match=rf"^argument '{name}': .* is not an instance of 'ndarray'$"):
        call(bad)


@pytest.mark.parametrize(
    "call, match",
    [
        # the arrays are checked first, the other arguments next, the data read last
        (lambda: P.flip_polygon_numpy(np.zeros((3, 1)), 1, True), r"^argument 'flip_h': "),
        (lambda: P.rotate_polygon_numpy(np.zeros((3, 1)), "a"), r"^argument 'angle': "),
        (lambda: P.translate_polygon_numpy(np.zeros((3, 1)), 0.0, None), r"^argument 'dy': "),
        (lambda: P.rotate_polygons_numpy([np.zeros((3, 1))], "a"), r"^argument 'angle': "),
        (lambda: P.translate_polygons_numpy([SQUARE, [1]], "a", "b"), r"^argument 'polygons': "),
        (lambda: P.polygons_intersect_numpy(np.zeros((3, 1)), SQUARE, None), r"^argument 'min_area': "),
        (lambda: P.polygons_intersect_numpy(SQUARE, [1], None), r"^argument 'poly2': "),
        (lambda: P.point_in_polygon_numpy([0.5, 0.5], [1]), r"^argument 'point': "),
        (lambda: P.rotate_polygons_numpy("ab", 1.0), r"^argument 'polygons': "),
        (lambda: P.rotate_polygons_numpy((a for a in [SQUARE]), 1.0), r"^argument 'polygons': .*'Sequence'$"),
    ],
)
def test_conversion_order(call, match):
    with pytest.raises(TypeError, match=match):
        call()


@pytest.mark.parametrize(
    "call",
    [
        lambda a: P.polygon_area_numpy(a),
        lambda a: P.flip_polygon_numpy(a, True, True),
        lambda a: P.flip_polygons_numpy([SQUARE, a], True, False),
        lambda a: P.rotate_polygons_numpy([a], 5.0),
        lambda a: P.polygons_intersect_numpy(SQUARE, a),
        lambda a: P.to_clipper_numpy(a),
    ],
)
def test_array_with_one_column_is_an_internal_error(call):
    with pytest.raises(INTERNAL_ERROR, match="index out of bounds"):
        call(np.zeros((3, 1)))


def test_sequence_mutated_by_a_later_argument_is_safe():
    items = [np.array([[1.0, 2.0], [3.0, 4.0]])]

    class Angle:
        def __float__(self):
            items.clear()
            return 90.0

    [r] = P.rotate_polygons_numpy(items, Angle())
    assert np.allclose(r, [[-2.0, 1.0], [-4.0, 3.0]])


@pytest.mark.parametrize(
    "polygon, scale, expected",
    [
        ([(0.5, -0.25)], None, [(5000000, -2500000)]),
        (np.array([[0.5, -0.25, 9.0]]), None, [(5000000, -2500000)]),  # extra column ignored
        ([(2.7, -2.7), (2, -3)], 1, [(2, -2), (2, -3)]),  # truncated toward zero
        ((np.float64(2.5), 1), 1, None),  # a tuple of two numbers is not a list of points
        ([(NAN, 1e300), (-1e300, float("inf"))], 1, [(0, 2**63 - 1), (-(2**63), 2**63 - 1)]),
        ([(1.0, 1.0)], 2**62, [(2**62, 2**62)]),
        ([], None, []),
        (np.zeros((0, 2)), 5, []),
    ],
)
def test_to_clipper_numpy(polygon, scale, expected):
    args = (polygon,) if scale is None else (polygon, scale)
    if expected is None:
        with pytest.raises(TypeError, match=f"^{re.escape(CLIPPER_MSG)}$"):
            P.to_clipper_numpy(*args)
        return
    result = P.to_clipper_numpy(*args)
    assert result == expected
    assert all(type(p) is tuple and all(type(v) is int for v in p) for p in result)


@pytest.mark.parametrize(
    "polygon",
    [
        [[0.0, 1.0]],  # lists are not tuples
        [(0.0, 1.0, 2.0)],  # nor are 3-tuples
        [(0.0, "x")],
        [(0.0, 2**2000)],  # even an overflowing item gets the fixed message
        np.zeros((3, 2), np.int64),
        np.zeros((3, 2), np.float32),
        "ab",
        5,
        None,
    ],
    ids=lambda v: repr(v)[:20],
)
def test_to_clipper_numpy_refuses_other_forms(polygon):
    with pytest.raises(TypeError) as info:
        P.to_clipper_numpy(polygon, 10)
    assert str(info.value) == CLIPPER_MSG


@pytest.mark.parametrize(
    "scale, error, match",
    [
        (1.5, TypeError, r"^argument 'scale': "),
        (None, TypeError, r"^argument 'scale': "),
        (2**64, OverflowError, None),
    ],
)
def test_to_clipper_numpy_scale_is_an_int_converted_first(scale, error, match):
    with pytest.raises(error, match=match):
        P.to_clipper_numpy("not a polygon", scale)


def test_array_forms_are_registered_after_every_list_form():
    names = P.__all__
    # The array forms are registered after every list form.
    numpy_names = [n for n in names if n.endswith("_numpy")]
    assert numpy_names[0] == "polygon_area_numpy" and numpy_names[-1] == "to_clipper_numpy"
    assert names[-len(numpy_names):] == numpy_names
