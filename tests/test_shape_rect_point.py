import collections

import pytest

import vardel


rect = vardel.shape.rect
point = vardel.shape.point

NAN = float("nan")

BOX = (0.0, 0.0, 10.0, 10.0)


@pytest.mark.parametrize(
    "p, expected",
    [
        ((5, 5), True),
        ((0, 0), True),  # corner
        ((10, 3), True),  # side
        ((10.000001, 3), False),
        ((3, -1), False),
        ((NAN, 5), False),
    ],
)
def test_is_point_inside_rect(p, expected):
    assert rect.is_point_inside_rect(p, BOX) is expected


@pytest.mark.parametrize(
    "outer, inner, expected",
    [
        (BOX, BOX, True),  # a rect contains itself
        (BOX, (2, 2, 3, 3), True),
        (BOX, (0, 2, 10, 3), True),  # touching two sides from inside
        ((2, 2, 3, 3), BOX, False),
        (BOX, (5, 5, 11, 6), False),  # sticks out on the right
        (BOX, (-1, 5, 6, 6), False),  # on the left
        (BOX, (5, -1, 6, 6), False),  # below
        (BOX, (5, 5, 6, 11), False),  # above
        (BOX, (NAN, 2, 3, 3), False),
    ],
)
def test_does_rect_contain_rect(outer, inner, expected):
    assert rect.does_rect_contain_rect(outer, inner) is expected


@pytest.mark.parametrize(
    "r1, r2, expected",
    [
        ((0, 0, 1, 1), (1, 1, 2, 2), True),  # touching corners
        ((0, 0, 2, 2), (1, 1, 3, 3), True),
        (BOX, (2, 2, 3, 3), True),  # one inside the other
        ((0, 0, 1, 1), (0, 2, 1, 3), False),  # r2 above
        ((0, 2, 1, 3), (0, 0, 1, 1), False),  # r2 below
        ((0, 0, 1, 1), (2, 0, 3, 1), False),  # r2 to the right
        ((2, 0, 3, 1), (0, 0, 1, 1), False),  # r2 to the left
        # every separation test fails on NaN, so it counts as intersecting
        ((NAN, NAN, NAN, NAN), (5, 5, 6, 6), True),
    ],
)
def test_does_rect_intersect_rect(r1, r2, expected):
    assert rect.does_rect_intersect_rect(r1, r2) is expected
    assert rect.does_rect_intersect_rect(r2, r1) is expected


Box = collections.namedtuple("Box", "min_x min_y max_x max_y")


def test_rect_accepts_named_tuples_and_keywords():
    assert rect.does_rect_contain_rect(inner=Box(1, 1, 2, 2), outer=Box(0, 0, 3, 3)) is True


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: rect.is_point_inside_rect((1, 1), [0, 0, 1, 1]), TypeError, "^argument 'rect': "),
        (lambda: rect.is_point_inside_rect([1, 1], (0, 0, 1, 1)), TypeError, "^argument 'point': "),
        (lambda: rect.does_rect_contain_rect((0, 0, 1), (0, 0, 1, 1)),
         ValueError, "^expected tuple of length 4, but got tuple of length 3$"),
        # conversions run in parameter order
        (lambda: rect.does_rect_intersect_rect((0, 0, "a", 1), [1]), TypeError, "^argument 'r1': "),
        (lambda: rect.does_rect_intersect_rect((0, 0, 1, 1)), TypeError, "missing 1 required positional argument: 'r2'"),
    ],
)
def test_rect_argument_errors(call, exc, message):
    with pytest.raises(exc, match=message):
        call()


# ---- shape.point --------------------------------------------------------------------


@pytest.mark.parametrize(
    "p1, p2, expected",
    [
        ((0, 0), (2, 2, 2), (1.0, 1.0, 1.0)),
        ([1, 2], [3, 4], (2.0, 3.0, 0.0)),
        ((1.0, 2.0, 3.0), [5, 6, 7], (3.0, 4.0, 5.0)),
        (iter([0, 0]), range(2, 5), (1.0, 1.5, 2.0)),  # any iterable of 2 or 3 values
        # the sum is halved, not the halves summed: huge values overflow
        ((-1e308, 0), (-1e308, 0), (float("-inf"), 0.0, 0.0)),
    ],
)
def test_midpoint(p1, p2, expected):
    result = point.midpoint(p1, p2)
    assert type(result) is tuple
    assert result == expected


@pytest.mark.parametrize(
    "p1, exc, message",
    [
        ([1], ValueError, "^expected a sequence of 2 or 3 floats$"),
        ([1, 2, 3, 4], ValueError, "^expected a sequence of 2 or 3 floats$"),
        ((1, "a"), TypeError, "^argument 'p1': "),
        (5, TypeError, "^argument 'p1': "),
    ],
)
def test_midpoint_argument_errors(p1, exc, message):
    with pytest.raises(exc, match=message):
        point.midpoint(p1, (0, 0))
