"""Contours: path.split_into_contours, Geometry.split_into_contours,
path.reverse_contour and path.close_all_contours."""

import math

import pytest

from vardel import Geometry, path

from helpers import ARC, BEZIER, INTERNAL_ERROR, L, M, geometry, row, rows_of  # noqa: E402


@pytest.fixture
def pending():
    """A Geometry whose rows are all pending."""
    g = Geometry()
    g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False)
    assert g._pending_data
    return g


def split_both(g):
    """path.split_into_contours and the method, which must agree."""
    by_function = path.split_into_contours(g)
    by_method = g.split_into_contours()
    assert [rows_of(c) for c in by_function] == [rows_of(c) for c in by_method]
    return by_function


# split_into_contours --------------------------------------------------------------

@pytest.mark.parametrize("rows,contours,starts", [
    ([M(0, 0), L(1, 0), M(5, 5), L(6, 5)], [[M(0, 0), L(1, 0)], [M(5, 5), L(6, 5)]],
     [(0.0, 0.0, 0.0), (5.0, 5.0, 0.0)]),
    ([L(1, 2), L(3, 4), M(5, 6, 7)], [[L(1, 2), L(3, 4)], [M(5, 6, 7)]],
     [(1.0, 2.0, 0.0), (5.0, 6.0, 7.0)]),
    ([L(1, 2)], [[L(1, 2)]], [(1.0, 2.0, 0.0)]),
    ([M(0, 0), M(1, 1)], [[M(0, 0)], [M(1, 1)]], [(0.0, 0.0, 0.0), (1.0, 1.0, 0.0)]),
    # Only a contour's first row is decoded: invalid rows elsewhere are copied.
    ([M(0, 0), row(9, 1, 1), L(2, 2)], [[M(0, 0), row(9, 1, 1), L(2, 2)]], [(0.0, 0.0, 0.0)]),
    ([], [], []),
])
def test_split_into_contours(rows, contours, starts):
    g = geometry(rows, last_move_to=(9.0, 9.0, 9.0), uniform_scalable=False)
    result = split_both(g)
    assert [rows_of(c) for c in result] == contours
    assert [c.last_move_to for c in result] == starts
    assert all(c.uniform_scalable is True and c._pending_data == [] for c in result)


def test_split_contours_are_new_and_independent():
    g = geometry([M(0, 0), L(1, 0), M(5, 5), L(6, 5)])
    first = path.split_into_contours(g)[0]
    assert first is not g
    first.line_to(3.0, 3.0)
    assert len(g) == 4


def test_split_of_invalid_first_row():
    g = geometry([row(9, 0, 0), M(1, 1)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 9"$'):
        path.split_into_contours(g)
    with pytest.raises(INTERNAL_ERROR, match="^invalid command"):
        g.split_into_contours()


def test_split_reads_pending_rows(pending):
    # The function splits a synced copy and leaves the caller's rows pending;
    # the method commits them first.
    assert len(path.split_into_contours(pending)) == 1
    assert pending._pending_data
    assert len(pending.split_into_contours()) == 1
    assert not pending._pending_data


# reverse_contour ------------------------------------------------------------------------

@pytest.mark.parametrize("rows,expected", [
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 0)], [M(0, 0), L(1, 1), L(1, 0), L(0, 0)]),
    ([M(0, 0), L(1, 0)], [M(1, 0), L(0, 0)]),
    ([M(1, 2, 3)], [M(1, 2, 3)]),
    # An arc keeps its centre, takes its offset from the new start and turns the other way.
    ([M(1, 0), row(ARC, -1, 0, 0, -1, 0, 0)], [M(-1, 0), row(ARC, 1, 0, 0, 1, 0, 1)]),
    ([M(1, 0), row(ARC, 0, 1, 0, -1, 0, 0.5)], [M(0, 1), row(ARC, 1, 0, 0, 0, -1, 0)]),
    # A Bezier swaps its controls.
    ([M(0, 0), row(BEZIER, 3, 0, 1, 1, 1, 2, 2)], [M(3, 0, 1), row(BEZIER, 0, 0, 0, 2, 2, 1, 1)]),
    # Several subpaths: in reverse order, each drawn backwards from a Move.
    ([M(0, 0), L(1, 0), M(5, 5), L(6, 5)], [M(6, 5), L(5, 5), M(1, 0), L(0, 0)]),
    ([M(0, 0), L(1, 0), M(5, 5)], [M(5, 5), M(1, 0), L(0, 0)]),
])
def test_reverse_contour(rows, expected):
    g = geometry(rows, last_move_to=(9.0, 9.0, 9.0), uniform_scalable=False)
    result = path.reverse_contour(g)
    assert rows_of(result) == expected
    assert result.last_move_to == tuple(rows[0][1:4])
    assert result.uniform_scalable is True
    assert rows_of(g) == rows and g.last_move_to == (9.0, 9.0, 9.0)


def test_reversing_twice_restores_the_rows():
    rows = [M(0, 0), L(1, 0), row(ARC, 1, 2, 0, 0, 1, 1), row(BEZIER, 0, 0, 0, 1, 1, 2, 2),
            M(5, 5, 1), L(6, 5, 2), M(9, 9)]
    twice = path.reverse_contour(path.reverse_contour(geometry(rows)))
    assert rows_of(twice) == rows


@pytest.mark.parametrize("rows", [[], [L(1, 0), M(0, 0), L(2, 2)]])
def test_reverse_without_a_leading_move_is_a_copy(rows):
    g = geometry(rows, last_move_to=(1.0, 2.0, 3.0), uniform_scalable=False)
    result = path.reverse_contour(g)
    assert result is not g and result == g
    assert result.last_move_to == (1.0, 2.0, 3.0) and result.uniform_scalable is False


@pytest.mark.parametrize("rows", [
    [row(0, 0, 0), L(1, 0)],
    [M(0, 0), L(1, 0), row(9, 1, 1)],
    [M(0, 0), row(math.nan, 1, 1), L(1, 0)],
])
def test_reverse_with_an_invalid_row(rows):
    with pytest.raises(INTERNAL_ERROR, match="^invalid command: "):
        path.reverse_contour(geometry(rows))


def test_reverse_reads_pending_rows(pending):
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False)
    result = path.reverse_contour(g)
    assert rows_of(result)[0] == M(0, 10) and rows_of(result)[-1][:3] == [BEZIER, 10.0, 0.0]
    assert g._pending_data


# close_all_contours ------------------------------------------------------------------------

@pytest.mark.parametrize("rows,expected", [
    ([M(0, 0), L(1, 0), L(1, 1)], [M(0, 0), L(1, 0), L(1, 1), L(0, 0)]),
    ([M(0, 0), L(1, 0), L(1, 1), L(0, 0)], [M(0, 0), L(1, 0), L(1, 1), L(0, 0)]),
    ([M(1, 2, 3)], [M(1, 2, 3), L(1, 2, 3)]),
    # Rows before the first Move get a Line back to their own first end point.
    ([L(1, 0), L(2, 0), M(0, 0), L(1, 1)], [L(1, 0), L(2, 0), L(1, 0), M(0, 0), L(1, 1), L(0, 0)]),
    ([M(0, 0), L(1, 0), L(1e-7, 0)], [M(0, 0), L(1, 0), L(1e-7, 0)]),  # closed within 1e-6
])
def test_close_all_contours(rows, expected):
    g = geometry(rows, last_move_to=(4.0, 5.0, 6.0), uniform_scalable=False)
    result = path.close_all_contours(g)
    assert rows_of(result) == expected
    assert result.last_move_to == (4.0, 5.0, 6.0)
    assert result.uniform_scalable is True  # even though the input's flag was clear
    assert rows_of(g) == rows


def test_close_all_contours_with_arcs_keeps_uniform_scalable():
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to(0.0, 10.0, -10.0, 0.0, False)
    assert g.uniform_scalable is False
    result = path.close_all_contours(g)
    assert result.uniform_scalable is True
    assert rows_of(result)[-1] == L(10, 0)


def test_close_all_contours_of_an_empty_path_is_a_copy():
    g = geometry([], last_move_to=(1.0, 1.0, 1.0), uniform_scalable=False)
    result = path.close_all_contours(g)
    assert result is not g and result == g


def test_close_all_contours_invalid_rows():
    with pytest.raises(INTERNAL_ERROR, match="^invalid command"):
        path.close_all_contours(geometry([M(0, 0), L(1, 0), row(5, 0, 0)]))


# Arguments ------------------------------------------------------------------------------------

@pytest.mark.parametrize("function,name", [
    (path.split_into_contours, "geometry"),
    (path.reverse_contour, "contour"),
    (path.close_all_contours, "geometry"),
])
def test_geometry_argument_errors(function, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': 'list' object is not an instance of 'Geometry'$"):
        function([M(0, 0)])
    with pytest.raises(TypeError, match=f"^argument '{name}': 'None' is not an instance of 'Geometry'$"):
        function(None)


@pytest.mark.parametrize("function", [path.split_into_contours, path.reverse_contour,
                                      path.close_all_contours])
def test_exclusively_borrowed_argument(function):
    g = geometry([M(0, 0), L(1, 0)])

    class Reads:
        def __float__(self):
            function(g)
            return 0.0

    # move_to holds g's writer borrow while it converts x.
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.move_to(Reads(), 0.0)


def test_split_method_borrow_conflict():
    g = geometry([M(0, 0), L(1, 0)])

    class Splits:
        def __float__(self):
            g.split_into_contours()
            return 0.0

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.move_to(Splits(), 0.0)
