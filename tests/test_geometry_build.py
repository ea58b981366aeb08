"""Geometry methods that build paths and read their rows back."""

import math

import numpy as np
import pytest

from vardel import Geometry
from vardel.path import PyCommand

from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, geometry
from helpers import command as row


def state(g):
    """Everything a failed call must leave as it was (without committing)."""
    return (g._pending_data, g.last_move_to, g.uniform_scalable, g.copy().iter_commands())


@pytest.fixture
def pending():
    """A Geometry with one committed Move and pending Bezier rows."""
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False)
    assert g._pending_data
    return g


# Builders -------------------------------------------------------------------

def test_builders_commit_each_row():
    g = Geometry()
    g.move_to(1, 2)
    g.line_to(3, 4)
    assert len(g) == 2
    assert g._pending_data == [] and g._get_last_point() == (0.0, 0.0, 0.0)
    g.arc_to(1, 0)
    g.bezier_to(4, 0, 1, 2, 3, 2, z=5)
    g.arc_to(x=0, y=1, i=2, j=3, clockwise=False, z=-1)
    g.close_path()
    assert g.iter_commands() == [
        row(MOVE, 1, 2, 0), row(LINE, 3, 4, 0), row(ARC, 1, 0, 0, 0, 0, 1.0),
        row(BEZIER, 4, 0, 5, 1, 2, 3, 2), row(ARC, 0, 1, -1, 2, 3, 0.0), row(LINE, 1, 2, 0)]
    assert g.last_move_to == (1.0, 2.0, 0.0)
    assert all(type(v) is float for r in g.iter_commands() for v in r)


def test_arc_to_clears_uniform_scalable_and_others_keep_it():
    g = Geometry()
    g.move_to(0, 0)
    g.line_to(1, 0)
    g.bezier_to(2, 0, 1, 1, 2, 1)
    g.close_path()
    assert g.uniform_scalable is True
    g.arc_to(1, 0)
    assert g.uniform_scalable is False


def test_close_path_without_move_goes_to_origin_and_repeats():
    g = Geometry()
    g.close_path()
    g.close_path()
    assert g.iter_commands() == [row(LINE, 0, 0, 0)] * 2


def test_builders_accept_numbers_of_every_kind():
    g = Geometry()
    g.move_to(np.float64(1.5), True, np.int64(3))
    g.arc_to(1, 2, clockwise=np.bool_(False))
    g.line_to(math.nan, math.inf, -math.inf)
    got = g.iter_commands()
    assert got[0] == row(MOVE, 1.5, 1, 3) and got[1][6] == 0.0
    assert math.isnan(got[2][1]) and got[2][2:4] == (math.inf, -math.inf)


@pytest.mark.parametrize("call,message", [
    (lambda g: g.line_to("1", 2), "argument 'x': "),
    (lambda g: g.line_to(1, None), "argument 'y': "),
    (lambda g: g.arc_to(1, 2, 3, 4, 1), "argument 'clockwise': "),
    (lambda g: g.arc_to(1, 2, "i"), "argument 'i': "),
    (lambda g: g.bezier_to(1, 2, 3, 4, 5, [6]), "argument 'c2y': "),
    (lambda g: g.move_to(1, 2, z="z"), "argument 'z': "),
])
def test_failed_conversion_changes_nothing(call, message):
    g = geometry([(MOVE, 0, 0, 0), (LINE, 1, 0, 0)])
    g.last_move_to = (7.0, 8.0, 9.0)
    before = state(g)
    with pytest.raises(TypeError) as info:
        call(g)
    assert str(info.value).startswith(message)
    assert state(g) == before
    g.line_to(1, 1)  # the borrow was released
    assert len(g) == 3


def test_first_failing_argument_ends_the_call():
    seen = []

    class Spy:
        def __float__(self):
            seen.append(1)
            return 1.0

    g = Geometry()
    with pytest.raises(TypeError, match="argument 'y'"):
        g.line_to(Spy(), "bad", Spy())
    assert seen == [1] and len(g) == 0


def test_overflowing_int_is_not_prefixed():
    g = Geometry()
    with pytest.raises(OverflowError):
        g.line_to(10**400, 0)
    assert len(g) == 0


@pytest.mark.parametrize("call", [
    lambda g: g.move_to(1), lambda g: g.line_to(1, 2, 3, 4), lambda g: g.close_path(1),
    lambda g: g.arc_to(1, 2, w=3), lambda g: g.line_to(1, 2, x=3),
])
def test_argument_parsing_errors(call):
    g = Geometry()
    with pytest.raises(TypeError, match=r"^Geometry\.\w+\(\)"):
        call(g)
    assert len(g) == 0


# Committing and clearing ------------------------------------------------------

@pytest.mark.parametrize("name", ["sync_to_data", "_sync_to_numpy"])
def test_sync_commits_pending_rows(pending, name):
    rows = pending._pending_data
    hash_before = hash(pending)
    assert getattr(pending, name)() is None
    assert pending._pending_data == [] and len(pending) == 1 + len(rows)
    assert [list(r) for r in pending.iter_commands()[1:]] == rows
    assert hash(pending) != hash_before


def test_sync_without_pending_rows_does_nothing():
    g = geometry([(MOVE, 1, 1, 0)])
    g.sync_to_data()
    g._sync_to_numpy()
    assert g.iter_commands() == [row(MOVE, 1, 1, 0)]


def test_clear_keeps_last_move_to():
    g = Geometry()
    g.move_to(5, 5)
    g.arc_to(6, 5)
    g.clear()
    assert len(g) == 0 and g.is_empty() and g.uniform_scalable is True
    assert g.last_move_to == (5.0, 5.0, 0.0)
    g.close_path()
    assert g.iter_commands() == [row(LINE, 5, 5, 0)]


def test_clear_drops_pending_rows(pending):
    pending.clear()
    assert pending._pending_data == [] and pending.is_empty()


# extend ---------------------------------------------------------------------

def test_extend_appends_rows_and_joins_flags():
    a = geometry([(MOVE, 0, 0, 0), (LINE, 1, 0, 0)])
    a.last_move_to = (0.0, 0.0, 0.0)
    b = Geometry()
    b.move_to(5, 5)
    b.arc_to(6, 5)
    b_before = state(b)
    assert a.extend(b) is None
    assert a.iter_commands() == [row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0), row(MOVE, 5, 5, 0),
                                 row(ARC, 6, 5, 0, 0, 0, 1.0)]
    assert a.uniform_scalable is False and a.last_move_to == (0.0, 0.0, 0.0)
    assert state(b) == b_before and b.uniform_scalable is False
    # the joined flag is a conjunction: extending with an arc-free path keeps False
    a.extend(geometry([(LINE, 2, 2, 0)]))
    assert a.uniform_scalable is False and len(a) == 5


def test_extend_with_rows_commits_own_pending_rows(pending):
    rows = pending._pending_data
    pending.extend(geometry([(LINE, 1, 1, 0)]))
    assert pending._pending_data == []
    assert pending.iter_commands()[-1] == row(LINE, 1, 1, 0)
    assert len(pending) == 2 + len(rows)


def test_extend_with_empty_other_keeps_pending_rows(pending):
    rows = pending._pending_data
    pending.extend(Geometry())
    assert pending._pending_data == rows


def test_extend_carries_others_pending_rows(pending):
    g = geometry([(MOVE, 1, 1, 0)])
    g.extend(pending)
    assert g._pending_data == pending._pending_data
    assert len(pending._pending_data) > 0  # other unchanged, still pending


@pytest.mark.parametrize("other", [None, 5, [], np.zeros((2, 8)), PyCommand.Line((1.0, 0.0, 0.0))])
def test_extend_refuses_non_geometry(other):
    g = geometry([(MOVE, 0, 0, 0)])
    before = state(g)
    with pytest.raises(TypeError, match=r"^argument 'other': '.*' (object )?is not an instance of 'Geometry'$"):
        g.extend(other)
    assert state(g) == before


def test_extend_with_self_is_a_borrow_conflict():
    g = geometry([(MOVE, 0, 0, 0), (LINE, 1, 0, 0)])
    before = state(g)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.extend(g)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.extend(other=g)
    assert state(g) == before


# append_data -------------------------------------------------------------------

def test_append_data_appends_after_existing_rows():
    g = geometry([(MOVE, 0, 0, 0)])
    g.last_move_to = (3.0, 3.0, 3.0)
    g.uniform_scalable = False
    g.append_data(np.array([row(LINE, 1, 0, 0), row(ARC, 2, 0, 0, 1, 0, 1)]))
    assert g.iter_commands() == [row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0), row(ARC, 2, 0, 0, 1, 0, 1)]
    assert g.last_move_to == (3.0, 3.0, 3.0) and g.uniform_scalable is False


def test_append_data_in_small_chunks_keeps_every_row_in_order():
    # Many appends into rows whose room grows as they do, pending rows
    # committed between them.
    rows = np.zeros((2000, 8))
    rows[:, 0], rows[:, 1] = LINE, np.arange(2000)
    g, want = Geometry(), []
    for k in range(0, 2000, 7):
        g.append_data(rows[k:k + 7])
        want += rows[k:k + 7].tolist()
        if k % 91 == 0:
            g.line_to(-1.0, k)
            want.append([LINE, -1.0, float(k), 0.0, 0.0, 0.0, 0.0, 0.0])
    g.sync_to_data()
    assert g.data.tolist() == want


def test_append_data_reads_any_row_order():
    base = np.array([row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0), row(LINE, 2, 0, 0)])
    g = Geometry()
    g.append_data(base[::-1])
    g.append_data(base[::2])
    g.append_data(np.ones((3, 16))[:, :8])  # rows of a wider array, columns contiguous
    assert [r[1] for r in g.iter_commands()] == [2.0, 1.0, 0.0, 0.0, 2.0, 1.0, 1.0, 1.0]


@pytest.mark.parametrize("value", [
    [row(LINE, 1, 0, 0)], (1.0,) * 8, np.zeros(8), np.zeros((2, 8), dtype=np.float32),
    np.zeros((2, 8), dtype=np.int64), np.zeros((1, 2, 8)), "rows", 3.0,
])
def test_append_data_refuses_non_arrays(value):
    g = geometry([(MOVE, 0, 0, 0)])
    before = state(g)
    with pytest.raises(TypeError) as info:
        g.append_data(value)
    assert str(info.value) == (f"argument 'rows': '{type(value).__qualname__}' object is not an "
                               "instance of 'ndarray'")
    assert state(g) == before


@pytest.mark.parametrize("array", [
    np.arange(16.0).reshape(2, 8)[:, ::-1],          # reversed columns
    np.asfortranarray(np.arange(16.0).reshape(2, 8)),
    np.arange(32.0).reshape(2, 16)[:, ::2],          # every other column
])
def test_append_data_reads_any_layout(array):
    g = geometry([(MOVE, 0, 0, 0)])
    g.append_data(array)
    assert g.iter_commands()[1:] == [tuple(float(v) for v in r) for r in array]


@pytest.mark.parametrize("array", [
    np.zeros((2, 7)),
    np.zeros((1, 9)),
    np.zeros((3, 1)),
    np.zeros((3, 0)),
])
def test_append_data_bad_layout_is_an_internal_error(array):
    g = geometry([(MOVE, 0, 0, 0)])
    with pytest.raises(INTERNAL_ERROR):
        g.append_data(array)
    assert g.iter_commands() == [row(MOVE, 0, 0, 0)]
    g.line_to(1, 0)  # the borrow was released
    assert len(g) == 2


def test_append_data_bad_layout_commits_pending_rows_only(pending):
    n = len(pending._pending_data)
    with pytest.raises(INTERNAL_ERROR):
        pending.append_data(np.zeros((2, 7)))
    assert pending._pending_data == [] and len(pending) == 1 + n


def test_append_data_none_and_empty(pending):
    rows = pending._pending_data
    pending.append_data(None)
    assert pending._pending_data == rows
    pending.append_data(np.zeros((0, 3)))
    assert pending._pending_data == [] and len(pending) == 1 + len(rows)


def test_append_data_empty_array_of_any_width():
    g = Geometry()
    for shape in [(0, 0), (0, 3), (0, 8)]:
        g.append_data(np.zeros(shape))
    assert g.is_empty()


# Readers of rows -----------------------------------------------------------------

def test_is_empty():
    assert Geometry().is_empty() is True
    assert geometry([(LINE, 1, 0, 0)]).is_empty() is False


def test_is_empty_counts_pending_rows(pending):
    pending.clear()
    pending.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0)
    assert pending.is_empty() is False and pending.data is not None


def test_copy_is_equal_and_independent():
    g = Geometry()
    g.move_to(1, 2, 3)
    g.arc_to(4, 5, 1, 1)
    c = g.copy()
    assert type(c) is Geometry and c is not g and c == g
    assert c.last_move_to == (1.0, 2.0, 3.0) and c.uniform_scalable is False
    c.line_to(0, 0)
    c.last_move_to = (0.0, 0.0, 0.0)
    assert len(g) == 2 and g.last_move_to == (1.0, 2.0, 3.0)


def test_copy_carries_pending_rows_and_does_not_commit(pending):
    rows = pending._pending_data
    c = pending.copy()
    assert pending._pending_data == rows and c._pending_data == rows


def test_copy_of_nan_rows_is_unequal_but_identical():
    g = geometry([(MOVE, math.nan, 0, 0)])
    c = g.copy()
    assert c != g and c.iter_commands()[0][0] == MOVE and math.isnan(c.iter_commands()[0][1])


def test_get_last_point_reads_pending_rows_only(pending):
    assert geometry([(LINE, 4, 5, 6)])._get_last_point() == (0.0, 0.0, 0.0)
    last = pending._pending_data[-1]
    assert pending._get_last_point() == tuple(last[1:4])
    pending.sync_to_data()
    assert pending._get_last_point() == (0.0, 0.0, 0.0)


def test_get_command_at_bounds():
    g = geometry([(MOVE, 0, 0, 0), (LINE, 1, 2, 3)])
    assert g.get_command_at(1) == row(LINE, 1, 2, 3)
    assert g.get_command_at(index=0) == row(MOVE, 0, 0, 0)
    assert g.get_command_at(np.int64(1)) == row(LINE, 1, 2, 3)
    for index in (-1, -2**63, 2, 2**63 - 1):
        assert g.get_command_at(index) is None
        assert g.get_typed_command_at(index) is None
    with pytest.raises(OverflowError):
        g.get_command_at(2**63)
    with pytest.raises(TypeError, match="^argument 'index': "):
        g.get_command_at(1.0)
    with pytest.raises(TypeError, match="^argument 'index': "):
        g.get_typed_command_at("0")


def test_negative_index_does_not_commit(pending):
    rows = pending._pending_data
    assert pending.get_command_at(-1) is None
    assert pending.get_typed_command_at(-1) is None
    assert pending._pending_data == rows
    assert pending.get_command_at(1) == tuple(rows[0])  # a real index commits first
    assert pending._pending_data == []


def test_index_past_the_end_still_commits(pending):
    n = len(pending._pending_data)
    assert pending.get_typed_command_at(10**6) is None
    assert pending._pending_data == [] and len(pending) == 1 + n


def test_iter_commands_is_a_new_list_of_tuples(pending):
    g = geometry([(MOVE, 0, 0, 0), (BEZIER, 4, 0, 0, 1, 2, 3, 2)])
    got = g.iter_commands()
    assert type(got) is list and got == [row(MOVE, 0, 0, 0), row(BEZIER, 4, 0, 0, 1, 2, 3, 2)]
    assert g.iter_commands() is not got
    assert Geometry().iter_commands() == []
    rows = pending._pending_data
    assert [list(r) for r in pending.iter_commands()[1:]] == rows and pending._pending_data == []


def test_typed_commands():
    g = geometry([(MOVE, 0, 0, 1), (LINE, 1, 0, 0), (ARC, 0, 1, 0, -1, 0, 1), (ARC, 1, 1, 0, 0.5, 0, -0.0),
                 (BEZIER, 4, 0, 0, 1, 2, 3, 2), (1.9, 7, 7, 7, 9, 9, 9, 9)])
    expected = [PyCommand.Move((0.0, 0.0, 1.0)), PyCommand.Line((1.0, 0.0, 0.0)),
                PyCommand.Arc((0.0, 1.0, 0.0), (-1.0, 0.0), True),
                PyCommand.Arc((1.0, 1.0, 0.0), (0.5, 0.0), False),
                PyCommand.Bezier((4.0, 0.0, 0.0), (1.0, 2.0), (3.0, 2.0)),
                PyCommand.Move((7.0, 7.0, 7.0))]
    got = g.iter_typed_commands()
    assert type(got) is list and got == expected
    assert [type(c) for c in got] == [type(c) for c in expected]
    assert [g.get_typed_command_at(i) for i in range(len(expected))] == expected


@pytest.mark.parametrize("code,number", [
    (7.9, 7), (math.nan, 0), (0.99, 0), (-0.5, 0), (5.0, 5), (-3.0, -3),
    (1e12, 2147483647), (-1e12, -2147483648), (math.inf, 2147483647),
])
def test_typed_reading_of_unknown_type_codes(code, number):
    g = geometry([(MOVE, 0, 0, 0), (code, 1, 1, 0), (LINE, 2, 2, 0)])
    with pytest.raises(ValueError, match=f"^unknown command type: {number}$"):
        g.get_typed_command_at(1)
    with pytest.raises(ValueError, match=f"^unknown command type: {number}$"):
        g.iter_typed_commands()
    assert g.get_typed_command_at(2) == PyCommand.Line((2.0, 2.0, 0.0))
    assert g.get_command_at(1)[0] == code or math.isnan(code)


@pytest.mark.parametrize("read", [lambda g: g.iter_typed_commands(), lambda g: g.get_typed_command_at(0)])
def test_typed_reading_error_commits_first(pending, read):
    g = geometry([(9.0, 0, 0, 0)])
    g.extend(pending)  # takes over pending's rows still pending
    n = len(g._pending_data)
    assert n > 0
    with pytest.raises(ValueError, match="^unknown command type: 9$"):
        read(g)
    assert g._pending_data == [] and len(g) == 2 + n


# from_points -------------------------------------------------------------------

@pytest.mark.parametrize("points,close,expected", [
    ([], True, []),
    ([(1, 2)], True, [row(MOVE, 1, 2, 0)]),
    ([(0, 0), (1, 0)], True, [row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0)]),
    ([(0, 0), (1, 0), (1, 1, 5)], True,
     [row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0), row(LINE, 1, 1, 5), row(LINE, 0, 0, 0)]),
    ([(0, 0, 1), (1, 0), (1, 1)], False, [row(MOVE, 0, 0, 1), row(LINE, 1, 0, 0), row(LINE, 1, 1, 0)]),
    ([(0, 0), (0, 0), (0, 0)], True, [row(MOVE, 0, 0, 0)] + [row(LINE, 0, 0, 0)] * 3),
])
def test_from_points(points, close, expected):
    g = Geometry.from_points(points, close)
    assert type(g) is Geometry
    assert g.iter_commands() == expected
    assert g._pending_data == [] and g.uniform_scalable is True
    assert g.last_move_to == (expected[0][1:4] if expected else (0.0, 0.0, 0.0))


def test_from_points_takes_any_iterable():
    pts = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0)]
    expected = Geometry.from_points(pts)
    assert len(expected) == 4
    for source in [tuple(pts), iter(pts), (p for p in pts), dict.fromkeys(pts)]:
        assert Geometry.from_points(source) == expected
    assert Geometry().from_points(points=pts, close=False) == Geometry.from_points(pts[:3], False)


class NamedPoint(tuple):
    pass


@pytest.mark.parametrize("bad", [
    [(0.0, 0.0), [1.0, 0.0]], [(1.0,)], [(1.0, 2.0, 3.0, 4.0)], [("a", 0.0)], [None],
    [np.array([1.0, 2.0])], "ab", [(0.0, 0.0), 5],
])
def test_from_points_refuses_bad_points(bad):
    with pytest.raises(ValueError, match=r"^expected a 2-tuple or 3-tuple of floats$"):
        Geometry.from_points(bad)


def test_from_points_accepts_tuple_subclasses_and_numbers():
    g = Geometry.from_points([NamedPoint((1, 2)), (np.float64(3), True, np.int64(4))], False)
    assert g.iter_commands() == [row(MOVE, 1, 2, 0), row(LINE, 3, 1, 4)]


def test_from_points_not_iterable_and_iteration_errors():
    with pytest.raises(TypeError, match="^'int' object is not iterable$"):
        Geometry.from_points(5)

    def broken():
        yield (0.0, 0.0)
        raise KeyError("mid-iteration")

    with pytest.raises(KeyError, match="mid-iteration"):
        Geometry.from_points(broken())

    def broken_type():
        yield (0.0, 0.0)
        raise TypeError("from the iterator")

    with pytest.raises(TypeError, match="^from the iterator$"):
        Geometry.from_points(broken_type())


def test_from_points_only_iterates():
    class Points:
        def __len__(self):
            raise AssertionError("length asked for")

        def __iter__(self):
            return iter([(0.0, 0.0), (1.0, 0.0)])

    assert len(Geometry.from_points(Points())) == 2


def test_from_points_converts_close_first():
    def never():
        raise AssertionError("points looked at")
        yield

    with pytest.raises(TypeError, match="^argument 'close': "):
        Geometry.from_points(never(), 1)
    with pytest.raises(TypeError, match="^argument 'close': "):
        Geometry.from_points(5, None)


def test_from_points_with_a_list_cleared_while_read():
    pts = []

    class Clearing:
        def __float__(self):
            del pts[:]
            return 1.0

    pts.extend([(0.0, 0.0), (Clearing(), 0.0), (1.0, 1.0), (0.0, 1.0)])
    g = Geometry.from_points(pts)
    assert g.iter_commands() == [row(MOVE, 0, 0, 0), row(LINE, 1, 0, 0)]


# Re-entrant calls ---------------------------------------------------------------

class Reenter:
    """A number whose conversion calls back into Python code."""

    def __init__(self, action, value=1.0, swallow=False):
        self.action, self.value, self.swallow = action, value, swallow
        self.errors = []

    def _run(self):
        try:
            self.action()
        except RuntimeError as e:
            if not self.swallow:
                raise
            self.errors.append(str(e))

    def __float__(self):
        self._run()
        return float(self.value)

    def __index__(self):
        self._run()
        return int(self.value)


WRITERS = ["line_to", "move_to", "close_path", "clear", "sync_to_data", "iter_commands",
           "iter_typed_commands", "__len__", "__repr__"]
READERS = ["copy", "is_empty", "_get_last_point", "__hash__"]


@pytest.mark.parametrize("inner", WRITERS + READERS)
@pytest.mark.parametrize("outer", ["line_to", "arc_to", "bezier_to", "get_command_at",
                                   "get_typed_command_at"])
def test_reentrant_conversion_meets_the_borrow(outer, inner):
    g = geometry([(MOVE, 0, 0, 0), (LINE, 1, 0, 0)])
    before = state(g)
    args = {"line_to": lambda n: (1.0, n), "arc_to": lambda n: (1.0, 0.0, n),
            "bezier_to": lambda n: (1.0, 0.0, 0.0, 0.0, 0.0, n),
            "get_command_at": lambda n: (n,), "get_typed_command_at": lambda n: (n,)}[outer]
    inner_call = {"__len__": lambda: len(g), "__repr__": lambda: repr(g), "__hash__": lambda: hash(g),
                  "line_to": lambda: g.line_to(0, 0), "move_to": lambda: g.move_to(0, 0)}.get(
        inner, lambda: getattr(g, inner)())
    message = "Already borrowed" if inner in WRITERS else "Already mutably borrowed"
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        getattr(g, outer)(*args(Reenter(inner_call)))
    assert state(g) == before
    # swallowed inside the callback: the outer call completes normally
    number = Reenter(inner_call, swallow=True)
    getattr(g, outer)(*args(number))
    assert number.errors == [message]
    assert len(g) == len(before[3]) + (outer.endswith("_to"))


def test_reentrant_conversion_on_another_geometry_works():
    other = Geometry()
    g = Geometry()
    g.line_to(Reenter(lambda: other.line_to(5, 5)), 0)
    assert len(g) == 1 and other.iter_commands() == [row(LINE, 5, 5, 0)]


def test_extend_of_a_geometry_that_is_being_written():
    other = geometry([(MOVE, 1, 1, 0)])
    g = geometry([(MOVE, 0, 0, 0)])
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        other.line_to(Reenter(lambda: g.extend(other)), 0)
    assert len(g) == 1 and len(other) == 1
    # the other way round: `other` itself is the one being written
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        g.line_to(Reenter(lambda: other.extend(g)), 0)
    assert len(g) == 1 and len(other) == 1


def test_append_data_while_borrowed():
    g = geometry([(MOVE, 0, 0, 0)])
    arr = np.array([row(LINE, 1, 0, 0)])
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.line_to(Reenter(lambda: g.append_data(arr)), 0)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        g.line_to(Reenter(lambda: g.append_data(None)), 0)
    assert g.iter_commands() == [row(MOVE, 0, 0, 0)]


def test_from_points_needs_no_borrow():
    g = Geometry()
    made = []
    g.line_to(Reenter(lambda: made.append(Geometry.from_points([(0.0, 0.0), (1.0, 1.0)]))), 0)
    assert len(g) == 1 and len(made[0]) == 2


def test_from_points_point_calling_back_into_a_new_geometry():
    g = geometry([(MOVE, 0, 0, 0)])
    pts = [(0.0, 0.0), (Reenter(lambda: g.line_to(9, 9)), 0.0)]
    h = Geometry.from_points(pts, False)
    assert len(h) == 2 and len(g) == 2


def test_keyboard_interrupt_passes_through_builders():
    class Interrupt:
        def __float__(self):
            raise KeyboardInterrupt

    g = Geometry()
    with pytest.raises(KeyboardInterrupt):
        g.line_to(Interrupt(), 0)
    g.line_to(0, 0)
    assert len(g) == 1


def test_keyboard_interrupt_passes_through_from_points():
    class Interrupt:
        def __float__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        Geometry.from_points([(0.0, 0.0), (Interrupt(), 0.0)])


# ---- arc_to_as_bezier -------------------------------------------------------------

@pytest.mark.parametrize("setup, start", [
    (lambda g: None, (0.0, 0.0, 0.0)),                                   # last_move_to
    (lambda g: g.move_to(10, 0, 2), (10.0, 0.0, 2.0)),                    # last data row
    (lambda g: g.arc_to_as_bezier(10, 0, 5, 0, False), (10.0, 0.0, 0.0)),  # last pending row
])
def test_arc_to_as_bezier_starts_at_the_current_point(setup, start):
    g = Geometry()
    setup(g)
    before = len(g._pending_data)
    # a half turn counter-clockwise about start + (-10, 0): the first control
    # point lies straight above the start
    sx, sy, sz = start
    g.arc_to_as_bezier(sx - 20, sy, -10, 0, False, sz)
    new = g._pending_data[before:]
    assert len(new) == 2 and all(r[0] == BEZIER for r in new)
    assert new[0][4:6] == pytest.approx([sx, sy + 4.0 / 3.0 * math.tan(math.pi / 8) * 10])
    assert new[-1][1:4] == [sx - 20, sy, sz]
    assert g.uniform_scalable is True


def test_arc_to_as_bezier_quarter_pieces_and_controls():
    g = Geometry()
    g.move_to(10, 0)
    g.arc_to_as_bezier(10, 0, -10, 0, False)  # full circle: four quarter pieces
    rows = g._pending_data
    assert len(rows) == 4
    k = 4.0 / 3.0 * math.tan(math.pi / 8) * 10
    assert rows[0][4:6] == pytest.approx([10.0, k]) and rows[0][6:8] == pytest.approx([k, 10.0])
    assert rows[-1][1:3] == pytest.approx([10.0, 0.0])


@pytest.mark.parametrize("i, j, end", [
    (0.0, 0.0, (5.0, 0.0)),      # zero radius
    (1e6, 0.0, (0.0, 1e-3)),     # a sweep of 1e-9 radians
])
def test_arc_to_as_bezier_without_pieces_still_reaches_the_end(i, j, end):
    # Where no Bezier results, a Line to the arc's end keeps the next row's
    # start in place.
    g = Geometry()
    g.move_to(0, 0)
    g.arc_to_as_bezier(end[0], end[1], i, j, True, 3.0)
    assert g._pending_data == [list(row(LINE, end[0], end[1], 3.0))]
    g.line_to(5, 5)
    assert g.iter_commands()[-2:] == [row(LINE, end[0], end[1], 3.0), row(LINE, 5, 5)]


def test_arc_to_as_bezier_converts_in_order_under_the_borrow():
    g = Geometry()
    with pytest.raises(TypeError, match="^argument 'y': "):
        g.arc_to_as_bezier(1.0, "y", "i", 0.0)

    class Reenter:
        def __float__(self):
            g.move_to(0, 0)
            return 1.0

    with pytest.raises(RuntimeError, match="Already borrowed"):
        g.arc_to_as_bezier(Reenter(), 0.0, 1.0, 0.0)
    assert g._pending_data == [] and len(g) == 0
