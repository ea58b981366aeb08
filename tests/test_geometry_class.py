"""The Geometry class: construction, slots, properties and class attributes."""

import ctypes
import gc
import os
import struct
import subprocess
import sys
import tracemalloc

import numpy as np
import pytest

from vardel import Geometry

from helpers import INTERNAL_ERROR, LINE, MOVE, geometry, row


def rows(*r):
    return np.array([row(*x) for x in r], dtype=np.float64)


SQUARE = [(MOVE, 0, 0, 0), (LINE, 1, 0, 0), (LINE, 1, 1, 0), (LINE, 0, 0, 0)]


def test_new_geometry():
    g = Geometry()
    assert len(g) == 0 and not g
    assert g.data is None
    assert g._pending_data == []
    assert g.last_move_to == (0.0, 0.0, 0.0)
    assert g.uniform_scalable is True
    assert repr(g) == "<Geometry commands=0 closed=false>"


def test_class_object():
    assert type(Geometry) is type
    assert Geometry.__module__ == "vardel.path"
    assert Geometry.__name__ == "Geometry" and Geometry.__qualname__ == "Geometry"
    assert not Geometry.__doc__ and Geometry.__text_signature__ == "()"
    assert Geometry.__base__ is object
    with pytest.raises(TypeError):
        class Sub(Geometry):  # noqa: F811
            pass
    g = Geometry()
    with pytest.raises(AttributeError):
        g.anything = 1
    with pytest.raises(TypeError):
        import weakref
        weakref.ref(g)


@pytest.mark.parametrize(
    "name,value",
    [("COL_TYPE", 0), ("COL_X", 1), ("COL_Y", 2), ("COL_Z", 3), ("COL_I", 4), ("COL_J", 5), ("COL_CW", 6),
     ("COL_C1X", 4), ("COL_C1Y", 5), ("COL_C2X", 6), ("COL_C2Y", 7), ("CMD_TYPE_MOVE", 1.0),
     ("CMD_TYPE_LINE", 2.0), ("CMD_TYPE_ARC", 3.0), ("CMD_TYPE_BEZIER", 4.0)],
)
def test_class_attributes(name, value):
    for owner in (Geometry, Geometry()):
        got = getattr(owner, name)
        assert got == value and type(got) is type(value)


def test_module_only_constants_are_not_class_attributes():
    assert not hasattr(Geometry, "GEO_ARRAY_COLS")
    assert not hasattr(Geometry, "CLIPPER_SCALE")


def test_data_round_trip_and_copy_semantics():
    g = geometry(SQUARE)
    data = g.data
    assert data.shape == (4, 8) and data.dtype == np.float64
    assert data.flags.c_contiguous and data.flags.writeable
    data[0, 1] = 99.0
    assert g.data[0, 1] == 0.0
    assert len(g) == 4
    assert repr(g) == "<Geometry commands=4 closed=true>"


@pytest.mark.parametrize(
    "value",
    [[[0.0] * 8], np.zeros(8), np.zeros((2, 8), dtype=np.float32), np.zeros((1, 2, 8)), "x", 5],
    ids=["list", "1d", "float32", "3d", "str", "int"],
)
def test_data_setter_refuses_non_arrays_and_keeps_rows(value):
    g = geometry(SQUARE)
    with pytest.raises(TypeError) as info:
        g.data = value
    assert str(info.value) == f"argument 'value': '{type(value).__qualname__}' object is not an instance of 'ndarray'"
    assert len(g) == 4


def test_data_setter_layouts():
    base = rows(*SQUARE)
    g = Geometry()
    g.data = base[::-1]  # rows reversed: read in that order
    assert np.array_equal(g.data, base[::-1])
    g.data = np.zeros((0, 3))
    assert g.data is None and len(g) == 0
    g.data = base
    g.data = None
    assert g.data is None


@pytest.mark.parametrize(
    "bad",
    [np.zeros((2, 7)), np.zeros((2, 9))],
    ids=["7-columns", "9-columns"],
)
def test_data_setter_rejected_array_leaves_object_unchanged(bad):
    g = geometry(SQUARE)
    before = g.data
    with pytest.raises(INTERNAL_ERROR):
        g.data = bad
    assert np.array_equal(g.data, before)


def test_property_deleters_and_read_only():
    g = Geometry()
    for name in ("data", "last_move_to", "uniform_scalable"):
        with pytest.raises(AttributeError, match="property has no deleter"):
            delattr(g, name)
    with pytest.raises(AttributeError):
        g._pending_data = []
    with pytest.raises(AttributeError):
        del g._pending_data


def test_last_move_to_setter():
    g = Geometry()
    g.last_move_to = (1, 2.5, -3)
    assert g.last_move_to == (1.0, 2.5, -3.0)
    with pytest.raises(TypeError) as info:
        g.last_move_to = [1.0, 2.0, 3.0]
    assert str(info.value) == "argument 'value': 'list' object is not an instance of 'tuple'"
    with pytest.raises(ValueError) as info:
        g.last_move_to = (1.0, 2.0)
    assert str(info.value) == "expected tuple of length 3, but got tuple of length 2"
    with pytest.raises(TypeError, match="^argument 'value': "):
        g.last_move_to = (1.0, "a", 2.0)
    assert g.last_move_to == (1.0, 2.5, -3.0)


def test_uniform_scalable_setter():
    g = Geometry()
    g.uniform_scalable = False
    assert g.uniform_scalable is False
    g.uniform_scalable = np.bool_(True)
    assert g.uniform_scalable is True
    for bad in (1, 0, None, "yes"):
        with pytest.raises(TypeError, match="^argument 'value': "):
            g.uniform_scalable = bad
    assert g.uniform_scalable is True


def test_equality_compares_rows_last_move_to_and_flag():
    a, b = geometry(SQUARE), geometry(SQUARE)
    assert a == b and not (a != b)
    b.last_move_to = (1.0, 0.0, 0.0)
    assert a != b and hash(a) == hash(b)
    b.last_move_to = a.last_move_to
    b.uniform_scalable = False
    assert a != b and hash(a) == hash(b)


def test_negative_zero_equals_zero_and_hashes_alike():
    a = geometry([(MOVE, 0.0, 0.0, 0.0)])
    b = geometry([(MOVE, -0.0, 0.0, -0.0)])
    assert a == b and hash(a) == hash(b)


def test_nan_is_never_equal_but_hash_is_stable():
    g = geometry([(MOVE, float("nan"), 0.0, 0.0)])
    assert not (g == g) and g != g
    h = geometry([(MOVE, float("nan"), 0.0, 0.0)])
    assert hash(g) == hash(h)


def test_comparisons_with_other_types():
    g = Geometry()
    assert (g == 5) is False and (g != 5) is True
    for op in ("<", "<=", ">", ">="):
        with pytest.raises(TypeError):
            eval(f"g {op} g")


def test_hash_is_siphash13_of_row_bytes():
    # The same bytes hashed by the interpreter under a zero key must agree.
    data = [(MOVE, 1.5, -2.0, 0.0), (LINE, 3.0, 4.0, 5.0)]
    g = geometry(data)
    payload = b"".join(struct.pack("<8d", *(list(r) + [0.0] * (8 - len(r)))) for r in data)
    code = f"print(hash({payload!r}))"
    out = subprocess.run([sys.executable, "-c", code], env={**os.environ, "PYTHONHASHSEED": "0"},
                         capture_output=True, text=True, check=True)
    assert hash(g) == int(out.stdout)
    assert hash(Geometry()) == hash(Geometry())


def test_geometry_is_not_picklable_by_reference_to_a_missing_module():
    # the class names an importable module
    import importlib
    assert importlib.import_module(Geometry.__module__).Geometry is Geometry


def test_repr_of_invalid_rows_is_an_internal_error():
    g = geometry([(5.0, 0, 0, 0), (LINE, 1, 1, 0)])
    with pytest.raises(INTERNAL_ERROR, match='^invalid command: "unknown command type: 5"$'):
        repr(g)


@pytest.mark.parametrize(
    "first,last,expected",
    [
        ((MOVE, 0, 0, 0), (LINE, 0, 0, 1e-7), True),          # within 1e-6, z alone differs
        ((MOVE, 0, 0, 0), (LINE, 0, 0, 2e-6), False),
        ((LINE, 0, 0, 0), (LINE, 0, 0, 0), False),             # must start with a Move
        ((MOVE, 5, 5, 0), (MOVE, 5, 5, 0), True),              # the last row's type does not matter
        ((MOVE, 0, 0, 0), (LINE, float("nan"), 0, 0), False),
        ((1.9, 0, 0, 0), (2.7, 0, 0, 0), True),                # type codes truncate
    ],
)
def test_closed_flag_in_repr(first, last, expected):
    g = geometry([first, last])
    assert repr(g) == f"<Geometry commands=2 closed={'true' if expected else 'false'}>"


@pytest.mark.parametrize("code,number", [(0.99, 0), (-0.5, 0), (float("nan"), 0), (5.0, 5), (-3.0, -3),
                                          (1e12, 2147483647), (-1e12, -2147483648)])
def test_unknown_type_codes(code, number):
    g = geometry([(MOVE, 0, 0, 0), (code, 0, 0, 0)])
    with pytest.raises(INTERNAL_ERROR) as info:
        repr(g)
    assert str(info.value) == f'invalid command: "unknown command type: {number}"'


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
                 "fordblks", "keepcost")]


def _c_heap_in_use():
    """Bytes the C allocator has handed out (glibc), or None where it cannot tell."""
    mallinfo2 = getattr(ctypes.CDLL(None), "mallinfo2", None)
    if mallinfo2 is None:
        return None
    mallinfo2.restype = _MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def test_deleting_geometry_frees_it():
    # The object itself is traced by tracemalloc; its rows live on the C++
    # heap, measured where the C allocator reports its use (not under the
    # address sanitizer, whose allocator it does not see).
    data = rows(*(SQUARE * 2500))  # 10,000 rows, 640 kB as a record
    row_bytes = data.nbytes
    held = geometry(SQUARE)
    gc.collect()
    tracemalloc.start()
    try:
        traced = tracemalloc.get_traced_memory()[0]
        heap = _c_heap_in_use()
        held.data = data
        heap_sees_rows = heap is not None and _c_heap_in_use() - heap >= row_bytes
        del held
        for _ in range(1000):
            g = Geometry()
            g.data = data
            del g
        gc.collect()
        assert tracemalloc.get_traced_memory()[0] - traced < 16 << 10
        if heap_sees_rows:
            assert _c_heap_in_use() - heap < 20 * row_bytes  # 1000 kept records would be 640 MB
    finally:
        tracemalloc.stop()
