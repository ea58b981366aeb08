"""The enclosure test: Geometry.encloses and path.does_enclose."""

import math

import pytest

from vardel import Geometry, path

from helpers import INTERNAL_ERROR, L, M, geometry, row, square  # noqa: E402


def encloses_both(container, content):
    """The method and the function, which must agree."""
    by_function = path.does_enclose(container, content)
    assert container.encloses(content) is by_function
    return by_function


# A plate with a hole and an island in the hole.
PLATE = square(0, 0, 10) + square(2, 2, 6, clockwise=True) + square(4, 4, 2)


@pytest.mark.parametrize("container,content,expected", [
    (square(0, 0, 10), square(2, 2, 2), True),
    (square(0, 0, 10, clockwise=True), square(2, 2, 2), False),  # the count ends at -1
    (square(0, 0, 10), square(8, 8, 4), False),                  # beyond the bounds
    (square(0, 0, 10), square(0, 2, 2), False),                  # touches the edge: a crossing
    (square(0, 0, 10), [M(2, 2), L(5, 5)], True),                # open content
    (square(0, 0, 10), [M(1, 1)], True),                         # a lone Move
    (PLATE, square(8.5, 8.5, 1), True),                          # on the material
    (PLATE, square(2.5, 2.5, 1), False),                         # in the hole
    (PLATE, square(4.5, 4.5, 1), True),                          # on the island
    (square(0, 0, 10) + square(0, 0, 10), square(2, 2, 2), True),  # counted twice
    ([M(0, 0), L(10, 0), L(10, 10)], square(6, 1, 1), False),    # an open container counts nothing
    # A content whose first row is a Line is probed at the origin, where row 0 starts.
    (square(-5, -5, 10), [L(1, 1), L(2, 1), L(2, 2)], True),
    (square(0, 0, 10), [M(math.nan, 1), L(2, 2)], False),        # NaN bounds fail
])
def test_encloses(container, content, expected):
    assert encloses_both(geometry(container), geometry(content)) is expected


def arc(x, y, i, j):
    return [3.0, x, y, 0.0, i, j, 0.0, 0.0]


# An arc about the origin whose radius grows from 0.3 to 0.7 over its half
# turn: its flattened vertices rise to 0.5 above the centre, past the bounds
# of its start radius. The lone Move widens the container's bounds.
SPIRAL = [M(0.3, 0), arc(-0.7, 0, -0.3, 0), L(0.3, 0), M(0, 1)]


@pytest.mark.parametrize("probe,expected", [((0, 0.45), True), ((0, 0.55), False), ((0, 0.25), True)])
def test_probe_against_a_spiral_arc(probe, expected):
    assert encloses_both(geometry(SPIRAL), geometry([M(*probe)])) is expected


def test_probe_on_a_vertex_just_past_its_curve():
    # The samples of a straight Bezier on x = 0.1 round to a little more than
    # 0.1; a probe on such a vertex lies on the hole's edge, so inside it, and
    # the plate's count ends at 0.
    hole = [M(0.1, 0), L(-0.9, 0), L(-0.9, 1), L(0.1, 1), row(4, 0.1, 0, 0, 0.1, 2 / 3, 0.1, 1 / 3)]
    probe = (0.10000000000000003, 0.8000000000000003)  # the sample at t = 0.2
    assert encloses_both(geometry(square(-5, -5, 20) + hole), geometry([M(*probe)])) is False
    assert encloses_both(geometry(square(-5, -5, 20) + hole), geometry([M(0.2, 0.8)])) is True


@pytest.mark.parametrize("container,content", [([], square(0, 0, 1)), (square(0, 0, 10), [])])
def test_no_rows_encloses_nothing(container, content):
    assert encloses_both(geometry(container), geometry(content)) is False


def test_a_path_does_not_enclose_itself():
    g = geometry(square(0, 0, 10))
    # Two shared borrows of one object are allowed; the copies' corners touch.
    assert path.does_enclose(g, g) is False
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.encloses(g)


def pending_disc():
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(-10.0, 0.0, -10.0, 0.0, False)
    g.arc_to_as_bezier(10.0, 0.0, 10.0, 0.0, False)
    return g


def test_pending_rows_take_part():
    inner = geometry(square(-2, -2, 4))
    disc = pending_disc()
    assert path.does_enclose(disc, inner) is True
    assert disc._pending_data  # the function works on a synced copy
    assert path.does_enclose(inner, pending_disc()) is False
    # The method commits both records first.
    other = pending_disc()
    assert geometry(square(-20, -20, 40)).encloses(other) is True
    assert other._pending_data == []
    assert disc.encloses(inner) is True and disc._pending_data == []


def test_invalid_rows():
    bad = geometry([M(0, 0), L(10, 0), row(8, 10, 10), L(0, 0)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 8"$'):
        path.does_enclose(bad, geometry(square(2, 2, 2)))
    with pytest.raises(INTERNAL_ERROR, match="^invalid command"):
        geometry(square(0, 0, 10)).encloses(geometry([M(1, 1), row(8, 2, 2)]))


def test_argument_errors():
    g = geometry(square(0, 0, 10))
    with pytest.raises(TypeError, match="^argument 'container': 'None' is not an instance of 'Geometry'$"):
        path.does_enclose(None, g)
    with pytest.raises(TypeError, match="^argument 'content': 'list' object is not an instance of 'Geometry'$"):
        path.does_enclose(g, [])
    with pytest.raises(TypeError, match="^argument 'other': 'int' object is not an instance of 'Geometry'$"):
        g.encloses(5)


def test_borrowed_arguments():
    g = geometry(square(0, 0, 10))
    inner = geometry(square(2, 2, 2))

    class Tests:
        def __init__(self, call):
            self.call = call

        def __float__(self):
            self.call()
            return 0.0

    # move_to holds g's writer borrow while it converts x.
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.move_to(Tests(lambda: path.does_enclose(inner, g)), 0.0)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.move_to(Tests(lambda: inner.encloses(g)), 0.0)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.move_to(Tests(lambda: g.encloses(inner)), 0.0)
    assert encloses_both(g, inner) is True
