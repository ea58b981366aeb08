"""The exception for violated invariants: its class, its diagnostic line, and
its instances crossing a pickle or a process boundary as themselves."""

import concurrent.futures
import multiprocessing
import os
import pickle
import re
import subprocess
import sys

import numpy as np
import pytest

import vardel

from helpers import INTERNAL_ERROR

IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]
CHECKOUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def raise_from_short_matrix():
    """A worker's task: transforming by a 3 x 4 matrix is an internal error."""
    g = vardel.Geometry()
    g.line_to(1.0, 2.0)
    g.transform(IDENTITY[:3])


def caught(call):
    try:
        call()
    except BaseException as e:  # noqa: B036 - the class derives from BaseException only
        return e
    raise AssertionError("no internal error raised")


def invalid_repr():
    g = vardel.Geometry()
    g.data = np.zeros((2, 8))  # type code 0 is not a command
    repr(g)


def test_internal_error_derives_from_base_exception():
    err = caught(invalid_repr)
    assert type(err) is INTERNAL_ERROR
    assert type(err).__bases__ == (BaseException,)
    assert not isinstance(err, Exception)
    assert err.args == ('invalid command: "unknown command type: 0"',)


def test_internal_error_writes_a_diagnostic_naming_the_source_from_the_project_root(capfd):
    caught(invalid_repr)
    err = capfd.readouterr().err
    assert re.fullmatch(r'vardel: internal error at core/[\w/]+\.cpp:\d+: '
                        r'invalid command: "unknown command type: 0"\n', err), err


def test_the_built_module_names_no_build_path():
    with open(vardel.__file__, "rb") as f:
        data = f.read()
    if b"__asan_init" in data:
        pytest.skip("a sanitizer build keeps source paths for the sanitizers' own reports")
    assert data.count(CHECKOUT.encode() + b"/") == 0


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_pickle_round_trip_gives_the_same_class_and_message(protocol):
    err = caught(raise_from_short_matrix)
    back = pickle.loads(pickle.dumps(err, protocol))
    assert type(back) is INTERNAL_ERROR
    assert back.args == err.args == ("index out of bounds: the len is 3 but the index is 3",)


def test_the_class_pickles_by_reference_without_a_name_in_vardel():
    assert pickle.loads(pickle.dumps(INTERNAL_ERROR)) is INTERNAL_ERROR
    assert not hasattr(vardel, INTERNAL_ERROR.__module__.rpartition(".")[2])
    assert "InternalError" not in vardel.__all__


def test_a_fresh_process_unpickles_it_before_any_internal_error():
    data = pickle.dumps(caught(raise_from_short_matrix))
    script = ("import pickle, sys\n"
              "e = pickle.loads(sys.stdin.buffer.read())\n"
              "print(type(e).__name__, type(e).__bases__ == (BaseException,), e.args[0])\n")
    out = subprocess.run([sys.executable, "-c", script], input=data, capture_output=True, check=True).stdout
    assert out.decode().split(" ", 2) == [
        "InternalError", "True", "index out of bounds: the len is 3 but the index is 3\n"]


def test_a_process_pool_task_reports_it():
    # spawn: the worker imports vardel afresh, as on every platform's default
    # but Linux's; it needs the test module importable by name.
    with concurrent.futures.ProcessPoolExecutor(1, mp_context=multiprocessing.get_context("spawn")) as pool:
        future = pool.submit(raise_from_short_matrix)
        with pytest.raises(INTERNAL_ERROR, match="^index out of bounds: the len is 3 but the index is 3$"):
            future.result(timeout=120)
