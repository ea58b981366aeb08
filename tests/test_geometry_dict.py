"""The Geometry dict form: the writer, the lenient reader of the list form
and of the object form, and reading dicts that fight back."""

import collections
import json
import math
import struct
import sys

import numpy as np
import pytest

from vardel import Geometry

NAN, INF = math.nan, math.inf
from helpers import ARC, BEZIER, INTERNAL_ERROR, LINE, MOVE, geometry


def bits(values):
    return [struct.pack("<d", float(v)) for v in values]


def rows_of(g):
    return [] if g.data is None else g.data.tolist()


EMPTY = {"last_move_to": [0.0, 0.0, 0.0], "uniform_scalable": True, "commands": []}


# ---- writing -----------------------------------------------------------------

def test_new_object_writes_the_empty_form_in_key_order():
    d = Geometry().to_dict()
    assert d == EMPTY
    assert list(d) == ["last_move_to", "uniform_scalable", "commands"]


def test_builders_write_their_entries():
    g = Geometry()
    g.move_to(1, 2)
    g.arc_to(3, 2, 1, 0)
    g.bezier_to(4, 0, 1, 2, 3, 2, 5)
    g.line_to(0, 0, 1)
    d = g.to_dict()
    assert d == {"last_move_to": [1.0, 2.0, 0.0], "uniform_scalable": False, "commands": [
        ["M", 1.0, 2.0, 0.0], ["A", 3.0, 2.0, 0.0, 1.0, 0.0, 1.0],
        ["B", 4.0, 0.0, 5.0, 1.0, 2.0, 3.0, 2.0], ["L", 0.0, 0.0, 1.0]]}
    assert all(type(v) is float for e in d["commands"] for v in e[1:])
    assert type(d["uniform_scalable"]) is bool
    assert json.loads(json.dumps(d)) == d  # plain values only


@pytest.mark.parametrize("row,entry", [
    ((MOVE, 1, 2, 3, 9, 9, 9, 9), ["M", 1.0, 2.0, 3.0]),
    ((LINE, 1, 2, 3, 9, 9, 9, 9), ["L", 1.0, 2.0, 3.0]),
    ((2.7, 1, 2, 3), ["L", 1.0, 2.0, 3.0]),  # the type code truncates
    ((1.9, 1, 2, 3), ["M", 1.0, 2.0, 3.0]),
    ((BEZIER, 1, 2, 3, 4, 5, 6, 7), ["B", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0]),
    ((ARC, 1, 2, 3, 4, 5, 0.0, 9), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 0.0]),
    ((ARC, 1, 2, 3, 4, 5, 1.0), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 1.0]),
    # the flag as rows read it: set whenever it is not 0.0
    ((ARC, 1, 2, 3, 4, 5, 0.3), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 1.0]),
    ((ARC, 1, 2, 3, 4, 5, -1.0), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 1.0]),
    ((ARC, 1, 2, 3, 4, 5, NAN), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 1.0]),
    ((ARC, 1, 2, 3, 4, 5, INF), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 1.0]),
    ((ARC, 1, 2, 3, 4, 5, -0.0), ["A", 1.0, 2.0, 3.0, 4.0, 5.0, 0.0]),
    ((0.0, 1, 2, 3), []),
    ((0.99, 1, 2, 3), []),
    ((5.0, 1, 2, 3), []),
    ((-3.0, 1, 2, 3), []),
    ((NAN, 1, 2, 3), []),
    ((1e12, 1, 2, 3), []),
    ((-INF, 1, 2, 3), []),
])
def test_row_entries(row, entry):
    assert geometry([row]).to_dict()["commands"] == [entry]


def test_values_are_written_unchanged_bit_for_bit():
    odd = [NAN, -NAN, INF, -INF, -0.0, 5e-324, 1e308]
    negative_nan = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000123))[0]
    g = geometry([(BEZIER, odd[0], odd[1], odd[2], odd[3], odd[4], odd[5], negative_nan)])
    entry = g.to_dict()["commands"][0]
    assert bits(entry[1:]) == bits(odd[:6] + [negative_nan])
    g.last_move_to = (-0.0, NAN, -INF)
    assert bits(g.to_dict()["last_move_to"]) == bits([-0.0, NAN, -INF])


def test_to_dict_commits_pending_rows_and_dump_is_the_same():
    g = Geometry()
    g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False)
    pending = g._pending_data
    assert pending
    d = g.dump()
    assert g._pending_data == []
    assert [e[0] for e in d["commands"]] == ["B"] * len(pending)
    assert g.to_dict() == d
    assert d["uniform_scalable"] is True  # arc_to_as_bezier keeps the flag


class CallsBack:
    """A number whose conversion calls `fn` while the method converting it
    holds the object's writer borrow."""

    def __init__(self, fn):
        self.fn = fn
        self.raised = None

    def __float__(self):
        try:
            self.fn()
        except BaseException as e:  # noqa: B036 - the internal error is not an Exception
            self.raised = e
        return 1.0


def test_to_dict_and_dump_refuse_a_borrowed_object():
    g = Geometry()
    for name in ("to_dict", "dump"):
        cb = CallsBack(getattr(g, name))
        g.move_to(cb, 0.0)
        assert type(cb.raised) is RuntimeError and str(cb.raised) == "Already borrowed"
    assert len(g) == 2


def test_reduce_ex_on_a_borrowed_object_is_an_internal_error():
    g = Geometry()
    cb = CallsBack(lambda: g.__reduce_ex__(2))
    g.move_to(cb, 0.0)
    assert type(cb.raised) is INTERNAL_ERROR
    assert str(cb.raised).startswith("Already borrowed")
    g.__reduce_ex__(2)  # released again


def test_to_dict_makes_new_objects_each_time():
    g = geometry([(MOVE, 1, 2, 3)])
    a, b = g.to_dict(), g.to_dict()
    a["commands"][0][1] = 99.0
    a["last_move_to"].append(1.0)
    assert b == g.to_dict() and b["commands"][0][1] == 1.0


# ---- reading: the top-level keys --------------------------------------------------

def state(g):
    return rows_of(g), g.last_move_to, g.uniform_scalable, g._pending_data


@pytest.mark.parametrize("d", [{}, {"commands": ()}, {"commands": None}, {"commands": "ML"},
                               {"commands": {"type": "MoveToCommand", "end": (1.0, 2.0)}},
                               {"last_move_to": None, "uniform_scalable": None}])
def test_empty_results(d):
    assert state(Geometry.from_dict(d)) == ([], (0.0, 0.0, 0.0), True, [])


@pytest.mark.parametrize("value,expected", [
    ([9, 9, 9], (9.0, 9.0, 9.0)),
    ((1, 2, 3, 4), (1.0, 2.0, 3.0)),
    (np.array([4.0, 5.0, 6.0]), (4.0, 5.0, 6.0)),
    (collections.deque([1, 2, 3]), (1.0, 2.0, 3.0)),
    ({1.0, 2.0, 3.0}, (0.0, 0.0, 0.0)),  # not a sequence
    (iter([1, 2, 3]), (0.0, 0.0, 0.0)),
    ("abc", (0.0, 0.0, 0.0)),
    ([1, 2], (0.0, 0.0, 0.0)),
    ([1, 2, "3"], (0.0, 0.0, 0.0)),
    ([1, 2, 3, None], (0.0, 0.0, 0.0)),  # every item must be a number
    (5.0, (0.0, 0.0, 0.0)),
    ({0: 1, 1: 2, 2: 3}, (0.0, 0.0, 0.0)),
])
def test_last_move_to(value, expected):
    assert Geometry.from_dict({"last_move_to": value}).last_move_to == expected


def test_last_move_to_reads_a_registered_sequence():
    class Seq(collections.abc.Sequence):
        def __len__(self):
            return 3

        def __getitem__(self, i):
            if i < 3:
                return float(i + 7)
            raise IndexError(i)

    assert Geometry.from_dict({"last_move_to": Seq()}).last_move_to == (7.0, 8.0, 9.0)


def test_moves_override_last_move_to_and_lines_do_not():
    d = {"last_move_to": [9, 9, 9], "commands": [["M", 1, 1, 0], ["L", 5, 5, 0]]}
    assert Geometry.from_dict(d).last_move_to == (1.0, 1.0, 0.0)
    d["commands"] = [["L", 1, 1, 0]]
    assert Geometry.from_dict(d).last_move_to == (9.0, 9.0, 9.0)


@pytest.mark.parametrize("value,expected", [
    (False, False), (True, True), (np.bool_(False), False), (0, True), (1, True), ("no", True), (None, True),
])
def test_uniform_scalable(value, expected):
    assert Geometry.from_dict({"uniform_scalable": value}).uniform_scalable is expected


def test_arc_entries_clear_uniform_scalable():
    d = {"uniform_scalable": True, "commands": [["A", 1, 0, 0, 0.5, 0, 0]]}
    assert Geometry.from_dict(d).uniform_scalable is False


def test_any_dict_subclass_is_read_from_its_own_storage():
    class Tricky(dict):
        def __getitem__(self, key):
            raise AssertionError("the item lookup is not used")

        get = __getitem__

    d = Tricky(commands=[["M", 1, 2, 3]])
    assert rows_of(Geometry.from_dict(d)) == [[1.0, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.0]]
    od = collections.OrderedDict(commands=[["L", 1, 2, 3]])
    assert len(Geometry.load(od)) == 1


@pytest.mark.parametrize("value,name", [([], "list"), (None, None), ("x", "str"), (5, "int"),
                                        (collections.Counter, "type")])
@pytest.mark.parametrize("method", ["from_dict", "load"])
def test_non_dicts_are_refused(method, value, name):
    with pytest.raises(TypeError) as e:
        getattr(Geometry, method)(value)
    if name is None:
        assert str(e.value) == "argument 'data': 'None' is not an instance of 'dict'"
    else:
        assert str(e.value) == f"argument 'data': '{name}' object is not an instance of 'dict'"


def test_mapping_that_is_not_a_dict_is_refused():
    import types
    with pytest.raises(TypeError, match="'mappingproxy' object is not an instance of 'dict'"):
        Geometry.from_dict(types.MappingProxyType({}))


def test_result_is_a_new_plain_geometry_and_argument_parsing():
    g = Geometry.from_dict(data={})
    assert type(g) is Geometry and g is not Geometry.from_dict({})
    with pytest.raises(TypeError):
        Geometry.from_dict()
    with pytest.raises(TypeError):
        Geometry.from_dict({}, {})
    g2 = Geometry()
    assert type(g2.from_dict({})) is Geometry  # callable on an instance too


# ---- reading: list entries --------------------------------------------------------

R = collections.namedtuple("R", "type x y z c4 c5 c6 c7", defaults=(0.0,) * 7)


class Num:
    def __init__(self, v):
        self.v = v

    def __float__(self):
        return self.v


@pytest.mark.parametrize("entry,row", [
    (["M", 1, 2, 3], R(MOVE, 1, 2, 3)),
    (["L", 1, 2, 3, "extra", None], R(LINE, 1, 2, 3)),
    (["L", True, np.float64(2), Num(3.5)], R(LINE, 1, 2, 3.5)),
    (["A", 1, 2, 3, 4, 5, 1.0], R(ARC, 1, 2, 3, 4, 5, 1.0)),
    (["A", 1, 2, 3, 4, 5, 0.5], R(ARC, 1, 2, 3, 4, 5, 0.0)),  # clockwise only above 0.5
    (["A", 1, 2, 3, 4, 5, 0.51], R(ARC, 1, 2, 3, 4, 5, 1.0)),
    (["A", 1, 2, 3, 4, 5, NAN], R(ARC, 1, 2, 3, 4, 5, 0.0)),
    (["A", 1, 2, 3, 4, 5, True], R(ARC, 1, 2, 3, 4, 5, 1.0)),
    (["B", 1, 2, 3, 4, 5, 6, 7, 8], R(BEZIER, 1, 2, 3, 4, 5, 6, 7)),
    (["M", NAN, INF, -INF], R(MOVE, NAN, INF, -INF)),
    (["M", 2**1023, -2**1023, 0], R(MOVE, 2.0**1023, -2.0**1023, 0)),
])
def test_list_entries_read(entry, row):
    got = rows_of(Geometry.from_dict({"commands": [entry]}))
    assert len(got) == 1 and bits(got[0]) == bits(row)


class StrSub(str):
    pass


@pytest.mark.parametrize("entry", [
    [], ["M"], ["M", 1, 2], ["m", 1, 2, 3], ["MOVE", 1, 2, 3], ["", 1, 2, 3], ["X", 1, 2, 3],
    [b"M", 1, 2, 3], [None, 1, 2, 3], [1.0, 1, 2, 3], ["M", "1", 2, 3], ["M", 1, None, 3],
    ["M", 1, 2, 1j], ["M", 1, 2, 2**1024], ["L", [1], 2, 3],
    ["A", 1, 2, 3], ["A", 1, 2, 3, 4, 5], ["A", 1, 2, 3, 4, 5, "cw"], ["A", 1, 2, 3, None, 5, 1.0],
    ["B", 1, 2, 3, 4, 5, 6], ["B", 1, 2, 3, 4, 5, 6, None], ["B", 1, 2, 3, "4", 5, 6, 7],
    ("M", 1, 2, 3), "M123", None, 5, object(),
])
def test_unreadable_entries_are_skipped(entry):
    d = {"commands": [["M", 9, 9, 9], entry, ["L", 8, 8, 8]]}
    assert [r[0] for r in rows_of(Geometry.from_dict(d))] == [MOVE, LINE]


def test_a_str_subclass_code_is_read_by_its_value():
    got = rows_of(Geometry.from_dict({"commands": [[StrSub("L"), 1, 2, 3]]}))
    assert got == [[LINE, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.0]]


def test_list_subclass_entries_and_commands():
    class L(list):
        def __getitem__(self, i):
            raise AssertionError("read from the list's storage")

    d = {"commands": L([L(["M", 1, 2, 3]), ["B", 4, 0, 0, 1, 2, 3, 2]])}
    assert [r[0] for r in rows_of(Geometry.from_dict(d))] == [MOVE, BEZIER]


class Recorder:
    """A float that fails or succeeds and remembers that it was read."""

    def __init__(self, log, name, value=None):
        self.log, self.name, self.value = log, name, value

    def __float__(self):
        self.log.append(self.name)
        if self.value is None:
            raise ValueError(self.name)
        return self.value


def test_arc_and_bezier_values_are_all_attempted_in_order():
    log = []
    arc = ["A", Recorder(log, "x", 1.0), 2, 3, Recorder(log, "i"), Recorder(log, "j", 0.0),
           Recorder(log, "cw", 1.0)]
    bez = ["B", 1, 2, 3, Recorder(log, "c1x"), Recorder(log, "c1y"), Recorder(log, "c2x", 1.0),
           Recorder(log, "c2y")]
    assert len(Geometry.from_dict({"commands": [arc, bez]})) == 0
    assert log == ["x", "i", "j", "cw", "c1x", "c1y", "c2x", "c2y"]


def test_the_code_is_checked_after_the_coordinates():
    log = []
    entry = ["Q", Recorder(log, "x", 1.0), Recorder(log, "y", 1.0), Recorder(log, "z", 1.0)]
    assert len(Geometry.from_dict({"commands": [entry]})) == 0
    assert log == ["x", "y", "z"]


def test_first_failing_coordinate_ends_the_entry():
    log = []
    entry = ["L", Recorder(log, "x"), Recorder(log, "y", 1.0), Recorder(log, "z", 1.0)]
    assert len(Geometry.from_dict({"commands": [entry]})) == 0
    assert log == ["x"]


# ---- reading: object entries ------------------------------------------------------

@pytest.mark.parametrize("entry,row", [
    ({"type": "MoveToCommand", "end": (1, 2, 3)}, R(MOVE, 1, 2, 3)),
    ({"type": "LineToCommand", "end": (1, 2)}, R(LINE, 1, 2, 0)),
    ({"type": "LineToCommand", "end": collections.namedtuple("P", "x y")(1, 2)}, R(LINE, 1, 2, 0)),
    ({"type": "ArcToCommand", "end": (1, 2, 3), "center": (1, 0), "center_offset": (5, 5), "clockwise": False},
     R(ARC, 1, 2, 3, 1, 0, 0.0)),
    ({"type": "ArcToCommand", "end": (1, 2), "center": [1, 0], "center_offset": (5, 5), "clockwise": True},
     R(ARC, 1, 2, 0, 5, 5, 1.0)),
    ({"type": "ArcToCommand", "end": (1, 2), "center": (1, 0, 0), "center_offset": (5, 5), "clockwise": True},
     R(ARC, 1, 2, 0, 5, 5, 1.0)),
    ({"type": "ArcToCommand", "end": (1, 2), "center_offset": (5, 6), "clockwise": np.bool_(True)},
     R(ARC, 1, 2, 0, 5, 6, 1.0)),
    ({"type": "BezierToCommand", "end": (4, 0), "control1": (1, 2), "control2": (3, 2)},
     R(BEZIER, 4, 0, 0, 1, 2, 3, 2)),
    ({"type": "CurveToCommand", "end": (4, 0, 1), "control1": (1, 2), "control2": (3, 2), "x": 1},
     R(BEZIER, 4, 0, 1, 1, 2, 3, 2)),
])
def test_object_entries_read(entry, row):
    got = rows_of(Geometry.from_dict({"commands": [entry]}))
    assert len(got) == 1 and bits(got[0]) == bits(row)


def test_close_path_entry_goes_to_the_last_move():
    d = {"last_move_to": [7, 7, 7], "commands": [{"type": "ClosePathCommand", "end": (0, 0)},
                                                 {"type": "MoveToCommand", "end": (1, 2, 3)},
                                                 {"type": "ClosePathCommand", "end": (9, 9, 9)}]}
    assert rows_of(Geometry.from_dict(d)) == [[LINE, 7, 7, 7, 0, 0, 0, 0], [MOVE, 1, 2, 3, 0, 0, 0, 0],
                                              [LINE, 1, 2, 3, 0, 0, 0, 0]]


@pytest.mark.parametrize("entry", [
    {}, {"end": (1, 2)}, {"type": None, "end": (1, 2)}, {"type": b"LineToCommand", "end": (1, 2)},
    {"type": "lineToCommand", "end": (1, 2)}, {"type": "LineTo", "end": (1, 2)},
    {"type": "LineToCommand"}, {"type": "LineToCommand", "end": [1, 2]}, {"type": "LineToCommand", "end": (1,)},
    {"type": "LineToCommand", "end": (1, 2, 3, 4)}, {"type": "LineToCommand", "end": ("1", 2)},
    {"type": "ClosePathCommand"}, {"type": "ClosePathCommand", "end": None},
    {"type": "ArcToCommand", "end": (1, 2), "clockwise": True},
    {"type": "ArcToCommand", "end": (1, 2), "center": (1, 0)},
    {"type": "ArcToCommand", "end": (1, 2), "center": (1, 0), "clockwise": 1},
    {"type": "ArcToCommand", "end": (1, 2), "center": [1, 0], "center_offset": [1, 0], "clockwise": True},
    {"type": "BezierToCommand", "end": (1, 2), "control1": (1, 2)},
    {"type": "BezierToCommand", "end": (1, 2), "control1": (1, 2), "control2": (1, 2, 3)},
    {"type": "CurveToCommand", "end": (1, 2), "control1": [1, 2], "control2": (1, 2)},
])
def test_unreadable_object_entries_are_skipped(entry):
    d = {"commands": [["M", 9, 9, 9], entry, ["L", 8, 8, 8]]}
    assert [r[0] for r in rows_of(Geometry.from_dict(d))] == [MOVE, LINE]


def test_object_entry_keys_are_read_from_the_dicts_own_storage():
    class Entry(dict):
        def __getitem__(self, key):
            raise AssertionError("not used")

    d = {"commands": [Entry(type="LineToCommand", end=(1, 2, 3))]}
    assert len(Geometry.from_dict(d)) == 1


def test_list_and_object_forms_mix():
    d = {"commands": [["M", 0, 0, 0], {"type": "LineToCommand", "end": (1, 0)},
                      ["L", 1, 1, 0], {"type": "ClosePathCommand", "end": (0, 0)}]}
    g = Geometry.from_dict(d)
    assert [r[0] for r in rows_of(g)] == [MOVE, LINE, LINE, LINE] and g.is_closed()


# ---- hostile dicts ----------------------------------------------------------------

class BadKey:
    """A key that collides with `name` and raises when compared."""

    def __init__(self, name, exc):
        self.name, self.exc = name, exc

    def __hash__(self):
        return hash(self.name)

    def __eq__(self, other):
        # A fresh exception each time: raising one instance again and again
        # grows its traceback, which a leak check would count.
        raise type(self.exc)(*self.exc.args)


@pytest.mark.parametrize("name", ["last_move_to", "uniform_scalable", "commands"])
def test_a_failing_top_level_lookup_propagates(name):
    d = {BadKey(name, LookupError("compared")): 1}
    with pytest.raises(LookupError, match="compared"):
        Geometry.from_dict(d)


@pytest.mark.parametrize("name", ["type", "end", "center", "clockwise", "control1"])
def test_a_failing_lookup_inside_commands_skips_the_entry(name):
    entry = {"type": "ArcToCommand", "end": (1, 2), "center": (2, 0), "center_offset": (1, 0),
             "clockwise": True, "control1": (0, 0)}
    del entry[name]
    entry[BadKey(name, LookupError("compared"))] = 1  # met in place of the missing key
    d = {"commands": [entry, ["L", 8, 8, 8]]}
    got = [r[0] for r in rows_of(Geometry.from_dict(d))]
    # a failed "center" falls back to "center_offset"; "control1" is not read by an arc
    assert got == ([ARC, LINE] if name in ("center", "control1") else [LINE])


class Interrupts:
    def __float__(self):
        raise KeyboardInterrupt("float")

    def __bool__(self):
        raise KeyboardInterrupt("bool")

    def __len__(self):
        raise KeyboardInterrupt("len")


@pytest.mark.parametrize("d", [
    {"last_move_to": [1.0, 2.0, Interrupts()]},
    {"last_move_to": (Interrupts(), 2.0, 3.0)},
    {"commands": [["L", Interrupts(), 0, 0]]},
    {"commands": [["A", 1, 2, 3, 4, 5, Interrupts()]]},
    {"commands": [["B", 1, 2, 3, 4, 5, 6, Interrupts()]]},
    {"commands": [{"type": "LineToCommand", "end": (Interrupts(), 1.0)}]},
    {"commands": [{"type": "ArcToCommand", "end": (0.0, 1.0), "center": (Interrupts(), 1.0)}]},
    {"commands": [{"type": "BezierToCommand", "end": (0.0, 1.0), "control1": (1.0, 1.0),
                   "control2": (Interrupts(), 0.0)}]},
    {"commands": [{BadKey("type", KeyboardInterrupt("key")): 1}]},
    {"commands": [{"type": "LineToCommand", BadKey("end", KeyboardInterrupt("key")): 1}]},
    {BadKey("commands", KeyboardInterrupt("key")): 1},
])
def test_interrupts_pass_through(d):
    with pytest.raises(KeyboardInterrupt):
        Geometry.from_dict(d)


def test_system_exit_passes_through_while_ordinary_errors_are_dropped():
    class Exits:
        def __float__(self):
            raise SystemExit(3)

    class Fails:
        def __float__(self):
            raise MemoryError("only a failed attempt")

    with pytest.raises(SystemExit):
        Geometry.from_dict({"commands": [["M", Exits(), 0, 0]]})
    assert len(Geometry.from_dict({"commands": [["M", Fails(), 0, 0], ["M", 0, 0, 0]]})) == 1


def test_self_referencing_values():
    d = {}
    cmds = []
    entry = ["L", 1, 2, 3]
    entry.append(entry)  # extra item: ignored
    bad = ["L"]
    bad.append(bad)
    obj = {"type": "LineToCommand"}
    obj["end"] = obj
    cmds += [cmds, d, entry, bad, obj, ["M", 1, 1, 1]]
    d.update(last_move_to=d, uniform_scalable=d, commands=cmds)
    g = Geometry.from_dict(d)
    assert [r[0] for r in rows_of(g)] == [LINE, MOVE]
    assert g.last_move_to == (1.0, 1.0, 1.0)
    lmt = [1.0, 2.0]
    lmt.append(lmt)
    assert Geometry.from_dict({"last_move_to": lmt}).last_move_to == (0.0, 0.0, 0.0)


def test_deeply_nested_values_are_not_descended_into():
    deep = []
    for _ in range(200000):
        deep = [deep]
    d = {"last_move_to": deep, "uniform_scalable": deep,
         "commands": [deep, ["L", deep, 0, 0], ["M", 1, 2, 3, deep], {"type": "LineToCommand", "end": deep}]}
    g = Geometry.from_dict(d)
    assert rows_of(g) == [[MOVE, 1, 2, 3, 0, 0, 0, 0]]


def test_huge_inputs():
    n = 200000
    d = {"commands": [["L", float(i), 0.0, 0.0] for i in range(n)] + [[]] * n}
    g = Geometry.from_dict(d)
    assert len(g) == n and g.data[-1, 1] == n - 1
    long_entry = ["M", 1, 2, 3] + [object()] * 1000000
    assert len(Geometry.from_dict({"commands": [long_entry]})) == 1
    assert Geometry.from_dict({"last_move_to": range(3, 1000003)}).last_move_to == (3.0, 4.0, 5.0)
    assert Geometry.from_dict({"last_move_to": list(range(1000000)) + [None]}).last_move_to == (0, 0, 0)


class Mutator:
    """A number that changes the lists being read while it is converted."""

    def __init__(self, action, value=1.0):
        self.action, self.value = action, value

    def __float__(self):
        self.action()
        return self.value


def test_a_conversion_that_empties_the_commands_ends_the_read():
    cmds = []
    cmds += [["M", 0, 0, 0], ["L", Mutator(cmds.clear), 0, 0], ["L", 5, 5, 5]]
    g = Geometry.from_dict({"commands": cmds})
    assert [r[0] for r in rows_of(g)] == [MOVE, LINE]
    assert cmds == []


def test_a_conversion_that_empties_its_entry_skips_the_entry():
    entry = ["A", 1, 2, 3, 4, 5, 1.0]
    entry[4] = Mutator(lambda: entry.clear())
    g = Geometry.from_dict({"commands": [entry, ["L", 5, 5, 5]]})
    assert [r[0] for r in rows_of(g)] == [LINE]


def test_a_conversion_that_replaces_items_reads_the_list_as_it_is_then():
    entry = ["L", 1, 2, 3]
    entry[1] = Mutator(lambda: entry.__setitem__(2, 7.0))
    assert rows_of(Geometry.from_dict({"commands": [entry]})) == [[LINE, 1, 7, 3, 0, 0, 0, 0]]


def test_a_conversion_that_grows_the_lists_does_not_make_the_read_endless():
    cmds = []

    def grow():
        cmds.append(["L", Mutator(grow), 0.0, 0.0])

    cmds.append(["L", Mutator(grow), 0.0, 0.0])
    assert len(Geometry.from_dict({"commands": cmds})) == 1
    assert len(cmds) == 2
    lmt = []

    def grow_lmt():
        lmt.append(Mutator(grow_lmt))

    lmt += [Mutator(grow_lmt), 2.0, 3.0]
    assert Geometry.from_dict({"last_move_to": lmt}).last_move_to == (1.0, 2.0, 3.0)


def test_a_conversion_that_drops_the_dicts_values_keeps_what_it_reads_alive():
    d = {}
    entry = ["L", 1.0, 2.0, 3.0]
    d["commands"] = [entry]
    entry[1] = Mutator(d.clear)
    obj = {"type": "LineToCommand"}
    obj["end"] = (Mutator(obj.clear), 2.0)
    d["commands"].append(obj)
    g = Geometry.from_dict(d)
    assert rows_of(g) == [[LINE, 1, 2, 3, 0, 0, 0, 0], [LINE, 1, 2, 0, 0, 0, 0, 0]]
    assert d == {} and obj == {}


def test_reading_re_enters_the_reader_and_the_writer():
    inner = geometry([(MOVE, 1, 1, 1), (LINE, 2, 2, 2)])
    seen = []

    def again():
        seen.append(rows_of(Geometry.from_dict(inner.to_dict())))

    g = Geometry.from_dict({"commands": [["L", Mutator(again), 0, 0]]})
    assert len(g) == 1 and seen == [rows_of(inner)]


@pytest.mark.slow
def test_skipped_entries_and_dropped_errors_keep_nothing():
    import gc

    from test_leaks import SLACK, leaves, repeat

    class Raises:
        def __float__(self):
            raise ValueError("no")

    d = {"last_move_to": [1.0, 2.0, Raises()], "uniform_scalable": 1,
         "commands": [["M", 1.0, 2.0, 3.0], ["A", 1.0, 2.0, 3.0, Raises(), 5.0, 1.0], ["Q", 1.0, 2.0, 3.0],
                      ["L", Raises(), 0.0, 0.0], {"type": "ArcToCommand", "end": (1.0, 2.0), "center": [1.0],
                                                  "center_offset": (0.0, 1.0), "clockwise": True},
                      {"type": "LineToCommand", "end": (Raises(), 1.0)},
                      {"type": "CurveToCommand", "end": (1.0, 2.0), "control1": (1.0, 2.0)},
                      {BadKey("type", LookupError("compared")): 1}, [], None]}
    watched = [v for v in leaves(d) if not isinstance(v, (int, str, type(None)))]

    def call():
        Geometry.from_dict(d)
        Geometry().__reduce_ex__(2)

    call()
    gc.collect()
    counts = [sys.getrefcount(v) for v in watched]
    assert repeat(call) < SLACK
    assert [sys.getrefcount(v) for v in watched] == counts
