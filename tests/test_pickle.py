"""Round trips of a Geometry through its dict form, pickling and the copy
functions: what comes back is the canonical form of the rows, bit for bit."""

import copy
import math
import pickle
import struct

import pytest

import vardel
from helpers import ARC, BEZIER, LINE, MOVE, geometry
from vardel import Geometry

NAN, INF = math.nan, math.inf
NEG_NAN = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000123))[0]


def _trunc_code(v):
    if math.isnan(v):
        return 0
    return int(max(-2147483648.0, min(2147483647.0, v)))


def canonical(g):
    """What reading back the dict form of `g` gives: the rows as the
    builders write them (valid type codes, arc flags 1.0 or 0.0, unused
    columns zero; rows of unknown type dropped), last_move_to the point of
    the last Move, and uniform_scalable cleared by any arc."""
    rows, last, flag = [], g.last_move_to, g.uniform_scalable
    for r in ([] if g.data is None else g.data.tolist()) + g._pending_data:
        code = _trunc_code(r[0])
        if code in (1, 2):
            rows.append([float(code)] + r[1:4] + [0.0] * 4)
            if code == 1:
                last = tuple(r[1:4])
        elif code == 3:
            rows.append([ARC] + r[1:6] + [1.0 if r[6] != 0.0 else 0.0, 0.0])
            flag = False
        elif code == 4:
            rows.append([BEZIER] + r[1:8])
    return rows, last, flag


def bits(values, nan_sign_kept=True):
    """Bit patterns; where the route keeps no NaN payload, every NaN as one."""
    out = []
    for v in values:
        if math.isnan(v) and not nan_sign_kept:
            v = NAN
        out.append(struct.pack("<d", v))
    return out


def assert_canonical(got, expected, nan_sign_kept=True):
    rows, last, flag = expected
    got_rows = [] if got.data is None else got.data.tolist()
    assert type(got) is Geometry
    assert got._pending_data == []
    assert len(got_rows) == len(rows)
    for a, b in zip(got_rows, rows):
        assert bits(a, nan_sign_kept) == bits(b, nan_sign_kept)
    assert bits(got.last_move_to, nan_sign_kept) == bits(last, nan_sign_kept)
    assert got.uniform_scalable is flag


def pending_arc():
    g = Geometry()
    g.move_to(10.0, 0.0)
    g.arc_to_as_bezier(0.0, 10.0, -10.0, 0.0, False)  # left pending
    return g


def built():
    g = Geometry()
    g.move_to(1, 2, 3)
    g.line_to(4, 5, 6)
    g.arc_to(0, 0, -1, 0, False)
    g.bezier_to(4, 0, 1, 2, 3, 2, 1)
    g.close_path()
    return g


PATHS = {
    "empty": Geometry,
    "built": built,
    "square": lambda: geometry([(MOVE, 0, 0), (LINE, 1, 0), (LINE, 1, 1), (LINE, 0, 0)]),
    "pending rows": pending_arc,
    "last_move_to kept without moves": lambda: geometry([(LINE, 1, 2, 3)], last_move_to=(9.0, -0.0, 7.0)),
    "flag cleared with no arcs": lambda: geometry([(MOVE, 1, 1)], uniform_scalable=False),
    "arc rows with the flag set": lambda: geometry([(MOVE, 10, 0), (ARC, 0, 10, 0, -10, 0, 0.0)]),
    "odd arc flags": lambda: geometry([(ARC, 1, 0, 0, 1, 0, 0.3), (ARC, 2, 0, 0, 1, 0, -1.0),
                                      (ARC, 3, 0, 0, 1, 0, NAN), (ARC, 4, 0, 0, 1, 0, -0.0),
                                      (ARC, 5, 0, 0, 1, 0, INF), (ARC, 6, 0, 0, 1, 0, 1.0, 7.0)]),
    "NaN and infinite coordinates": lambda: geometry(
        [(MOVE, NAN, INF, -INF), (LINE, -0.0, NEG_NAN, 1e308), (ARC, NAN, NAN, NAN, INF, -INF, 1.0),
        (BEZIER, INF, -INF, NAN, NEG_NAN, 5e-324, -0.0, NAN)], last_move_to=(NAN, INF, -0.0)),
    "unused columns and truncated codes": lambda: geometry([(1.9, 1, 2, 3, 9, 9, 9, 9),
                                                           (2.5, 4, 5, 6, 9, 9, 9, 9),
                                                           (4.99, 1, 2, 3, 4, 5, 6, 7)]),
    "invalid type codes dropped": lambda: geometry([(0.0, 1, 1), (MOVE, 1, 2, 3), (5.0, 1, 1), (NAN, 1, 1),
                                                   (-1.0, 1, 1), (1e300, 1, 1), (LINE, 4, 5, 6)]),
    "3-D": lambda: Geometry.from_points([(0, 0, 1), (1, 0, 2), (1, 1, 3)], True),
    "long": lambda: geometry([(MOVE if i % 7 == 0 else LINE, i, -i, i * 0.5) for i in range(3000)]),
}


def via_dict(g):
    return Geometry.from_dict(g.to_dict())


def via_dump(g):
    return Geometry.load(g.dump())


def via_pickle(protocol):
    return lambda g: pickle.loads(pickle.dumps(g, protocol))


ROUTES = {"to_dict": via_dict, "dump": via_dump, "copy": copy.copy, "deepcopy": copy.deepcopy}
ROUTES.update({f"pickle {p}": via_pickle(p) for p in range(pickle.HIGHEST_PROTOCOL + 1)})


@pytest.mark.parametrize("route", list(ROUTES))
@pytest.mark.parametrize("path", list(PATHS))
def test_round_trip_gives_the_canonical_rows(path, route):
    g = PATHS[path]()
    expected = canonical(g)
    got = ROUTES[route](g)
    assert got is not g
    # Protocol 0 writes floats as text, which keeps no NaN sign or payload.
    assert_canonical(got, expected, nan_sign_kept=route != "pickle 0")
    # The source had its pending rows committed and nothing else changed.
    assert g._pending_data == []
    again = ROUTES[route](got)
    assert_canonical(again, expected, nan_sign_kept=route != "pickle 0")


def test_arc_direction_survives_a_copy():
    g = geometry([(MOVE, 10, 0), (ARC, 0, 10, 0, -10, 0, 0.3)])
    for h in (copy.copy(g), copy.deepcopy(g), pickle.loads(pickle.dumps(g))):
        assert h.iter_typed_commands()[1].clockwise is True
        assert h.area() == pytest.approx(g.area()) and h.distance() == pytest.approx(g.distance())


def test_copies_compare_equal_to_their_source():
    g = built()
    for h in (copy.copy(g), copy.deepcopy(g), pickle.loads(pickle.dumps(g)), via_dict(g)):
        assert h == g and hash(h) == hash(g)


def test_copies_are_independent():
    g = built()
    h = copy.deepcopy(g)
    h.line_to(100, 100)
    assert len(h) == len(g) + 1
    holder = [g, g]
    a, b = copy.deepcopy(holder)
    assert a is b and a is not g  # the memo keeps shared references shared


def test_reduce_ex_returns_the_class_method_and_the_dict():
    g = built()
    f, args = g.__reduce_ex__(4)
    assert f == Geometry.from_dict and f.__self__ is Geometry
    assert args == (g.to_dict(),) and type(args) is tuple and len(args) == 1


@pytest.mark.parametrize("protocol", [0, 1, 2, 5, -1, 2**31 - 1, -2**31, True])
def test_reduce_ex_accepts_any_32_bit_protocol(protocol):
    f, (d,) = built().__reduce_ex__(protocol)
    assert f(d) == built()


@pytest.mark.parametrize("protocol,exc,prefixed", [
    (2**31, OverflowError, False), (-2**31 - 1, OverflowError, False), (2**64, OverflowError, False),
    (2.0, TypeError, True), ("2", TypeError, True), (None, TypeError, True),
])
def test_reduce_ex_refuses_other_protocols(protocol, exc, prefixed):
    with pytest.raises(exc) as e:
        Geometry().__reduce_ex__(protocol)
    assert str(e.value).startswith("argument 'protocol': ") == prefixed


def test_reduce_ex_argument_parsing():
    with pytest.raises(TypeError):
        Geometry().__reduce_ex__()
    assert Geometry().__reduce_ex__(protocol=3)[1] == (Geometry().to_dict(),)


def test_the_pickle_names_the_class_by_reference():
    data = pickle.dumps(built(), 2)
    assert b"vardel.path" in data and b"Geometry" in data and b"from_dict" in data
    assert Geometry.__module__ == "vardel.path"
    assert pickle.loads(pickle.dumps(Geometry)) is Geometry is vardel.Geometry


def test_a_geometry_inside_other_values():
    g = built()
    value = {"paths": [g, g], "name": "part"}
    back = pickle.loads(pickle.dumps(value))
    assert back["paths"][0] is back["paths"][1] and back["paths"][0] == g
