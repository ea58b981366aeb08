"""Repeated calls keep neither memory nor references.

Every registered function and Geometry member is called a thousand and more
times with its example from examples.py, once on the success path and once
with its last argument replaced by a value it must refuse. Memory traced by
tracemalloc and the reference counts of the argument objects must come back
to where they were.
"""

import gc
import os
import sys
import tracemalloc

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import examples  # noqa: E402

pytestmark = pytest.mark.slow

ROUNDS = 500
SLACK = 5 << 10  # bytes; one leaked float per call would be 12 KiB


def leaves(value, out=None):
    """The argument objects, containers and their contents alike."""
    out = [] if out is None else out
    out.append(value)
    if isinstance(value, (tuple, list)):
        for v in value:
            leaves(v, out)
    elif isinstance(value, dict):
        for k, v in value.items():
            leaves(k, out)
            leaves(v, out)
    return out


def settle():
    """Free what the interpreter holds on to for speed only: cyclic garbage,
    and the type attribute cache, which keeps every attribute name it saw
    (a name made afresh for each lookup, as the C API's string-named lookups
    do, fills it with new strings wherever the allocator does not hand the
    same address back, as under the address sanitizer)."""
    gc.collect()
    sys._clear_type_cache()


def repeat(call):
    """The least growth of traced memory over up to three windows of ROUNDS
    calls each, after a warm-up under tracing. A leak grows every window;
    the interpreter's own one-time allocations (caches, free lists) do not.

    The objects that were there before are frozen meanwhile: the calls'
    garbage is collected as ever, but the collections need not walk every
    object of the session (the whole collected suite) each time."""
    gc.freeze()
    tracemalloc.start()
    try:
        for _ in range(ROUNDS // 2):
            call()
        least = None
        for _ in range(3):
            settle()
            before = tracemalloc.get_traced_memory()[0]
            for _ in range(ROUNDS):
                call()
            settle()
            grown = tracemalloc.get_traced_memory()[0] - before
            least = grown if least is None else min(least, grown)
            if least < SLACK:
                break
        return least
    finally:
        tracemalloc.stop()
        gc.unfreeze()


def check(key, broken):
    example = examples.EXAMPLES[key]
    args, kwargs = example.make()
    if broken:
        if not args:
            pytest.skip("no argument to break")
        args = args[:-1] + (_Refused(),)
    template = leaves(example.args) + leaves(example.kwargs)
    watched = template if example.mutates else template + leaves(args) + leaves(kwargs)
    # Small ints, bools, None and strings are shared with the whole
    # interpreter, whose other users change their counts.
    watched = [v for v in watched if not isinstance(v, (int, str, type(None)))]

    def call():
        a, k = example.make() if example.mutates else (args, kwargs)
        if broken:
            a = a[:-1] + (args[-1],)
        try:
            examples.call(key, a, k)
        except BaseException:  # noqa: B036 - the error path is what is measured
            if not broken:
                raise

    call()
    gc.collect()  # garbage of earlier tests may still hold shared values
    counts = [sys.getrefcount(v) for v in watched]
    grown = repeat(call)
    after = [sys.getrefcount(v) for v in watched]
    changed = [(type(v).__name__, c, d) for v, c, d in zip(watched, counts, after) if c != d]
    assert not changed, f"reference counts changed: {changed[:5]}"
    assert grown < SLACK, f"traced memory grew by {grown} bytes in every {ROUNDS} calls"


class _Refused:
    """Neither a number, a sequence, a tuple nor a Geometry."""


# A name without an example is reported by tests/test_surface.py.
COVERED = [k for k in examples.all_keys() if k in examples.EXAMPLES]


def test_examples_succeed():
    failures = []
    for key in COVERED:
        args, kwargs = examples.EXAMPLES[key].make()
        try:
            examples.call(key, args, kwargs)
        except Exception as e:
            failures.append(f"{key}: {type(e).__name__}: {e}")
    assert not failures, "\n".join(failures)


@pytest.mark.parametrize("key", COVERED)
def test_success_path_keeps_nothing(key):
    check(key, broken=False)


@pytest.mark.parametrize("key", COVERED)
def test_error_path_keeps_nothing(key):
    check(key, broken=True)


class _ReadsBack:
    """A number whose conversion reads the Geometry being written."""

    def __init__(self, g):
        self.g = g

    def __float__(self):
        self.g.copy()
        return 1.0

    def __index__(self):
        self.g.copy()
        return 1


BORROW_CONFLICTS = {
    "extend with itself": lambda g: g.extend(g),
    "line_to reading back": lambda g: g.line_to(_ReadsBack(g), 0.0),
    "arc_to reading back": lambda g: g.arc_to(0.0, 1.0, clockwise=True, z=_ReadsBack(g)),
    "get_command_at reading back": lambda g: g.get_command_at(_ReadsBack(g)),
}


@pytest.mark.parametrize("name", sorted(BORROW_CONFLICTS))
def test_borrow_conflicts_keep_nothing(name):
    g = examples.geometry([[1.0, 0, 0, 0, 0, 0, 0, 0], [2.0, 1, 0, 0, 0, 0, 0, 0]])
    conflict = BORROW_CONFLICTS[name]

    def call():
        try:
            conflict(g)
        except RuntimeError:
            return
        raise AssertionError("no borrow conflict")

    call()
    gc.collect()
    count = sys.getrefcount(g)
    grown = repeat(call)
    assert sys.getrefcount(g) == count
    assert grown < SLACK, f"traced memory grew by {grown} bytes in every {ROUNDS} calls"
    assert len(g) == 2
