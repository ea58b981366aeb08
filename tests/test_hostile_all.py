"""Every function and Geometry member, with hostile values in every argument.

Each call must return or raise one of the expected exception types; the
interpreter must survive it, it must end, and the process must not grow
without bound. The calls run in child processes (this file run as a script)
that write the index of each call before making it, so a crash, a hang or a
runaway allocation is reported with the function and the argument that
caused it; the child is then restarted after that call, so one fault hides
no other.
"""

import collections.abc
import math
import os
import subprocess
import sys
import time

import numpy as np
import pytest

import vardel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import examples  # noqa: E402
from helpers import INTERNAL_ERROR  # noqa: E402

pytestmark = pytest.mark.slow

ALLOWED = (TypeError, ValueError, OverflowError, IndexError, RuntimeError, MemoryError,
           INTERNAL_ERROR)

HANG_SECONDS = 20.0  # no single call may run this long
RSS_LIMIT = 2 << 30  # bytes of resident memory a child may reach


# Hostile values -----------------------------------------------------------

class RaisesEverywhere:
    def __len__(self):
        raise RuntimeError("__len__")

    def __iter__(self):
        raise RuntimeError("__iter__")

    def __getitem__(self, i):
        raise RuntimeError("__getitem__")

    def __float__(self):
        raise RuntimeError("__float__")

    def __index__(self):
        raise RuntimeError("__index__")

    def __bool__(self):
        raise RuntimeError("__bool__")


class FloatRaises:
    def __float__(self):
        raise RuntimeError("__float__")


class IndexRaises:
    def __index__(self):
        raise RuntimeError("__index__")


class LenRaises(collections.abc.Sequence):
    """A registered Sequence whose length fails but whose items work."""

    def __len__(self):
        raise RuntimeError("__len__")

    def __getitem__(self, i):
        if i < 4:
            return (float(i), float(i % 2))
        raise IndexError(i)


class HugeLen(collections.abc.Sequence):
    """Claims an enormous length, holds three points."""

    def __len__(self):
        return sys.maxsize

    def __length_hint__(self):
        return sys.maxsize

    def __getitem__(self, i):
        if 0 <= i < 3:
            return (float(i), 1.0)
        raise IndexError(i)


class ItemsRaise(collections.abc.Sequence):
    def __len__(self):
        return 3

    def __getitem__(self, i):
        raise RuntimeError("__getitem__")


class Clearer:
    """A number that empties the given lists while it is converted."""

    def __init__(self, value=1.0):
        self.value = value
        self.targets = []

    def _clear(self):
        for t in self.targets:
            del t[:]

    def __float__(self):
        self._clear()
        return float(self.value)

    def __index__(self):
        self._clear()
        return int(self.value)


def _clearing_floats():
    c = Clearer()
    seq = [1.0, 2.0, c, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0]
    c.targets = [seq]
    return seq


def _clearing_points():
    c = Clearer()
    pts = [(0.0, 0.0), (c, 0.0), (1.0, 1.0), (0.0, 1.0)]
    c.targets = [pts]
    return pts


def _clearing_list_points():
    c = Clearer()
    pts = [[0.0, 0.0], [1.0, c], [1.0, 1.0], [0.0, 1.0]]
    c.targets = [pts, pts[1]]
    return pts


def _clearing_polygons():
    c = Clearer()
    polys = [[(0.0, 0.0), (1.0, 0.0), (1.0, 1.0)], [(0.0, 0.0), (c, 0.0), (1.0, 1.0)]]
    c.targets = [polys, polys[1]]
    return polys


def _clearing_rows():
    c = Clearer(2.0)
    rows = [[1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0], [c, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
            [2.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0]]
    c.targets = [rows, rows[1]]
    return rows


def _clearing_int_points():
    c = Clearer(1)
    pts = [(0, 0), (c, 0), (1, 1)]
    c.targets = [pts]
    return pts


def _self_containing():
    a = []
    a.append(a)
    return a


def _readonly():
    a = np.array([[0.0, 0.0], [1.0, 0.0], [1.0, 1.0]])
    a.flags.writeable = False
    return a


class ReentersSelf:
    """A number, a point and a sequence of points whose every use calls back
    into the Geometry the method runs on: it writes, empties, reads and
    hashes it. Whatever borrow the method holds meanwhile must refuse what
    conflicts with it and leave the object whole."""

    def __init__(self, g):
        self.g = g

    def _touch(self):
        g = self.g
        g.line_to(1.0, 1.0)
        g.clear()
        g.move_to(0.0, 0.0)
        len(g)
        g.copy()
        hash(g)

    def __float__(self):
        self._touch()
        return 1.0

    def __index__(self):
        self._touch()
        return 1

    def __bool__(self):
        self._touch()
        return True

    def __len__(self):
        self._touch()
        return 3

    def __iter__(self):
        self._touch()
        return iter([(0.0, 0.0), (1.0, 0.0), (1.0, 1.0)])

    def __getitem__(self, i):
        self._touch()
        return (float(i), 0.0)


# Values made from the Geometry that the method is called on (its first
# argument): a number that calls back into it, and the object itself again.
ON_SELF = {
    "re-enters self": ReentersSelf,
    "self again": lambda g: g,
}


SQUARE = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
RING = np.array(SQUARE * 2)

HOSTILE = {
    "None": lambda: None,
    "str": lambda: "ab",
    "bytes": lambda: b"abcdefgh",
    "True": lambda: True,
    "0": lambda: 0,
    "-1": lambda: -1,
    "2**31": lambda: 2**31,
    "2**63-1": lambda: 2**63 - 1,
    "2**64": lambda: 2**64,
    "-2**63-1": lambda: -(2**63) - 1,
    "2**200": lambda: 2**200,
    "nan": lambda: math.nan,
    "inf": lambda: math.inf,
    "-inf": lambda: -math.inf,
    "1e308": lambda: 1e308,
    "-1e308": lambda: -1e308,
    "1e-300": lambda: 1e-300,
    "0.0": lambda: 0.0,
    "-1.0": lambda: -1.0,
    "complex": lambda: 1j,
    "[]": lambda: [],
    "[[]]": lambda: [[]],
    "[[[]]]": lambda: [[[]]],
    "()": lambda: (),
    "ragged": lambda: [[0.0, 0.0], [1.0], [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0]],
    "[(1.0,)]": lambda: [(1.0,)],
    "[(nan, inf)]*3": lambda: [(math.nan, math.inf), (-math.inf, math.nan), (1e308, -1e308)],
    "[(None, None)]": lambda: [(None, None)],
    "[('a', 'b')]": lambda: [("a", "b")],
    "[None]": lambda: [None],
    "[object()]": lambda: [object()],
    "nested garbage": lambda: [[1, [2, [3]]], {}, "x", None],
    "self-containing list": _self_containing,
    "dict": lambda: {"a": 1, 0: (1.0, 2.0)},
    "set": lambda: {(1.0, 2.0), (3.0, 4.0)},
    "object()": lambda: object(),
    "generator of points": lambda: (p for p in SQUARE),
    "generator of floats": lambda: (x for x in [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0]),
    "iterator of rows": lambda: iter([[1.0] * 8, [2.0] * 8]),
    "raises everywhere": RaisesEverywhere,
    "[raises everywhere]": lambda: [RaisesEverywhere()],
    "(float raises, 1.0)": lambda: (FloatRaises(), 1.0),
    "[(float raises, 1.0)]": lambda: [(FloatRaises(), 1.0)],
    "[index raises]": lambda: [IndexRaises()],
    "[(index raises, 0)]": lambda: [(IndexRaises(), 0)],
    "len raises": LenRaises,
    "huge len": HugeLen,
    "items raise": ItemsRaise,
    "floats cleared while read": _clearing_floats,
    "points cleared while read": _clearing_points,
    "list points cleared while read": _clearing_list_points,
    "polygons cleared while read": _clearing_polygons,
    "rows cleared while read": _clearing_rows,
    "int points cleared while read": _clearing_int_points,
    "np.float64 nan": lambda: np.float64(math.nan),
    "np.int64": lambda: np.int64(2**62),
    "float32 array": lambda: np.zeros((4, 2), dtype=np.float32),
    "int64 array": lambda: np.arange(8, dtype=np.int64).reshape(4, 2),
    "object array": lambda: np.array([[0.0, 0.0], [1.0, None], [1.0, 1.0]], dtype=object),
    "0-D array": lambda: np.array(1.5),
    "1-D array": lambda: np.zeros(4),
    "3-D array": lambda: np.zeros((2, 4, 2)),
    "(0, 0) array": lambda: np.zeros((0, 0)),
    "(0, 2) array": lambda: np.zeros((0, 2)),
    "(4, 1) array": lambda: np.ones((4, 1)),
    "(4, 0) array": lambda: np.ones((4, 0)),
    "reversed array": lambda: RING[::-1],
    "row-strided array": lambda: RING[::3],
    "column-strided array": lambda: np.arange(32.0).reshape(4, 8)[:, ::3],
    "fortran array": lambda: np.asfortranarray(RING),
    "read-only array": _readonly,
    "nan array": lambda: np.full((3, 2), math.nan),
    "rows array": lambda: np.array([[1.0, 0, 0, 0, 0, 0, 0, 0], [2.0, 1, 0, 0, 0, 0, 0, 0]]),
    "bad rows array": lambda: np.array([[9.0, 0, 0, 0, 0, 0, 0, 0], [math.nan] * 8]),
    "strided rows array": lambda: np.ones((4, 16))[:, ::2],
    "empty Geometry": vardel.Geometry,
    "Geometry with bad rows": lambda: examples.geometry([[9.0, 1.0, 1.0, 0, 0, 0, 0, 0],
                                                 [-1e300, 0, 0, 0, 0, 0, 0, 0]]),
    "Geometry of NaN": lambda: examples.geometry([[1.0] + [math.nan] * 7, [3.0] + [math.nan] * 7,
                                          [4.0] + [math.nan] * 7]),
    "[Geometry, int]": lambda: [vardel.Geometry(), 3],
}


# The table of calls -------------------------------------------------------

def groups():
    """The registered functions and Geometry members that have an example,
    grouped by module (Geometry members form one group)."""
    result = {}
    for key in examples.all_keys():
        if key not in examples.EXAMPLES:
            continue  # test_leaks.py fails for a registered name without example
        group = key.rsplit(".", 1)[0] if "." in key else "vardel"
        result.setdefault(group, []).append(key)
    return result


def calls_of(keys):
    """(key, slot, hostile label) for every argument slot of every example:
    a positional index, a keyword name, or "none"/"extra" for calls with no
    arguments and with one argument too many."""
    table = []
    for key in keys:
        example = examples.EXAMPLES[key]
        slots = list(range(len(example.args))) + sorted(example.kwargs)
        if not examples.is_property(key):
            table.append((key, "none", "None"))
            table.append((key, "extra", "None"))
        for slot in slots:
            for label in HOSTILE:
                table.append((key, slot, label))
            if on_self(example, slot):
                for label in ON_SELF:
                    table.append((key, slot, label))
    return table


def on_self(example, slot):
    """Whether the slot is a further argument of a call on a Geometry."""
    return bool(example.args) and isinstance(example.args[0], vardel.Geometry) and slot != 0


def make_call(key, slot, label):
    args, kwargs = examples.EXAMPLES[key].make()
    args = list(args)
    if slot == "none":
        args, kwargs = [], {}
    elif slot == "extra":
        args.append(HOSTILE[label]())
    else:
        value = ON_SELF[label](args[0]) if label in ON_SELF else HOSTILE[label]()
        if isinstance(slot, int):
            args[slot] = value
        else:
            kwargs[slot] = value
    return args, kwargs


def describe(call):
    key, slot, label = call
    where = {"none": "no arguments", "extra": "one argument too many"}.get(
        slot, f"argument {slot!r} = <{label}>")
    return f"{key}: {where}"


# The child ----------------------------------------------------------------

def child(group, start, progress_path):
    """Run the calls of `group` from index `start`, writing each index
    before its call and a line for each call that raised what it may not."""
    table = calls_of(groups()[group])
    fd = os.open(progress_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
    for i in range(start, len(table)):
        os.write(fd, f"{i}\n".encode())
        key, slot, label = table[i]
        args, kwargs = make_call(key, slot, label)
        try:
            examples.call(key, args, kwargs)
        except ALLOWED:
            pass
        except BaseException as e:  # noqa: B036 - anything else is a finding
            os.write(fd, f"!{i} {type(e).__name__}: {str(e)[:200]!r}\n".encode())
        if args and isinstance(args[0], vardel.Geometry):
            # Every exit releases the borrows it took: the object can be
            # read and written again.
            try:
                args[0].copy()
                args[0].clear()
            except BaseException as e:  # noqa: B036
                os.write(fd, f"!{i} borrow kept: {type(e).__name__}: {str(e)[:200]!r}\n".encode())
        del args, kwargs
    os.write(fd, b"done\n")
    os.close(fd)


# The parent ---------------------------------------------------------------

def _rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def _lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except OSError:
        return []


def run_group(group, workdir):
    """Run one group to its end; returns the list of findings."""
    table = calls_of(groups()[group])
    findings = []
    start = 0
    round_ = 0
    while start < len(table):
        round_ += 1
        progress = os.path.join(workdir, f"{group}.{round_}.progress")
        errors = os.path.join(workdir, f"{group}.{round_}.stderr")
        with open(errors, "wb") as err:
            proc = subprocess.Popen(
                [sys.executable, os.path.abspath(__file__), group, str(start), progress],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        last_seen, last_change, killed = None, time.monotonic(), None
        while proc.poll() is None:
            time.sleep(0.05)
            lines = _lines(progress)
            current = lines[-1] if lines else None
            if current != last_seen:
                last_seen, last_change = current, time.monotonic()
            if time.monotonic() - last_change > HANG_SECONDS:
                killed = f"did not finish within {HANG_SECONDS:.0f} s"
            elif _rss(proc.pid) > RSS_LIMIT:
                killed = f"grew past {RSS_LIMIT >> 20} MiB of memory"
            if killed:
                proc.kill()
                proc.wait()
                break
        lines = _lines(progress)
        for line in lines:
            if line.startswith("!"):
                index, message = line[1:].split(" ", 1)
                findings.append(f"{describe(table[int(index)])}: raised {message}")
        if lines and lines[-1] == "done":
            break
        started = [int(x) for x in lines if x.isdigit()]
        culprit = started[-1] if started else start
        if killed is None:
            with open(errors, "rb") as err:
                tail = err.read()[-1500:].decode(errors="replace")
            killed = f"killed the interpreter (exit {proc.returncode})\n{tail}"
        findings.append(f"{describe(table[culprit])}: {killed}")
        start = culprit + 1
    return findings


GROUPS = sorted(groups())


@pytest.mark.parametrize("group", GROUPS)
def test_hostile_arguments(group, tmp_path):
    findings = run_group(group, str(tmp_path))
    assert not findings, "\n".join(findings)


def test_every_group_is_exercised():
    # The walk must reach the module trees, not stop at the top level.
    assert "shape.polygon" in GROUPS and "Geometry" in GROUPS


if __name__ == "__main__":
    child(sys.argv[1], int(sys.argv[2]), sys.argv[3])
