"""PyCommand and its variant classes."""

import math

import numpy as np
import pytest

from vardel.path import PyCommand

Move, Line, Arc, Bezier = PyCommand.Move, PyCommand.Line, PyCommand.Arc, PyCommand.Bezier


def test_fields():
    a = Arc((1.0, 2.0, 0.0), (0.5, 0.0), True)
    assert (a.end, a.center_offset, a.clockwise) == ((1.0, 2.0, 0.0), (0.5, 0.0), True)
    assert isinstance(a, PyCommand)
    b = Bezier((1, 2, 3), (4, 5), (6, 7))
    assert (b.end, b.control1, b.control2) == ((1.0, 2.0, 3.0), (4.0, 5.0), (6.0, 7.0))
    m = Move((1, 2, 3))
    assert m.end == (1.0, 2.0, 3.0) and all(type(v) is float for v in m.end)
    assert Arc((0, 0, 0), (0, 0), np.bool_(False)).clockwise is False
    with pytest.raises(AttributeError):
        Line((0, 0, 0)).center_offset
    with pytest.raises(AttributeError):
        m.end = (0.0, 0.0, 0.0)
    with pytest.raises(AttributeError):
        m.other = 1


@pytest.mark.parametrize(
    "call,error,message",
    [
        (lambda: Move([1.0, 2.0, 3.0]), TypeError, "argument 'end': 'list' object is not an instance of 'tuple'"),
        (lambda: Move((1.0, 2.0)), ValueError, "expected tuple of length 3, but got tuple of length 2"),
        (lambda: Move(np.zeros(3)), TypeError, "argument 'end': 'ndarray' object is not an instance of 'tuple'"),
        (lambda: Arc((0.0, 0.0, 0.0), (1.0, 0.0), 1), TypeError, "argument 'clockwise': 'int' object is not an instance of 'bool'"),
        (lambda: Arc((0.0, 0.0, 0.0), (1.0, 0.0)), TypeError, "Arc.__new__() missing 1 required positional argument: 'clockwise'"),
        (lambda: Bezier((0, 0, 0), (0, 0), [0, 0]), TypeError, "argument 'control2': 'list' object is not an instance of 'tuple'"),
        (lambda: Line(), TypeError, "Line.__new__() missing 1 required positional argument: 'end'"),
        (lambda: PyCommand(), TypeError, "cannot create 'vardel.path.PyCommand' instances"),
    ],
)
def test_constructor_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_keyword_construction():
    assert Arc(clockwise=False, end=(1, 1, 1), center_offset=(0, 1)) == Arc((1, 1, 1), (0, 1), False)


@pytest.mark.parametrize(
    "a,b,equal",
    [
        (Line((1, 2, 3)), Line((1, 2, 3)), True),
        (Move((1, 2, 3)), Line((1, 2, 3)), False),
        (Arc((0, 0, 0), (1, 0), True), Arc((0, 0, 0), (1, 0), False), False),
        (Move((0.0, 0, 0)), Move((-0.0, 0, 0)), True),
        (Bezier((1, 1, 1), (2, 2), (3, 3)), Bezier((1, 1, 1), (2, 2), (3, 4)), False),
    ],
)
def test_equality(a, b, equal):
    assert (a == b) is equal and (a != b) is (not equal)


def test_nan_and_other_types():
    m = Move((math.nan, 0, 0))
    assert m != m
    assert (Line((0, 0, 0)) == (0.0, 0.0, 0.0)) is False
    with pytest.raises(TypeError):
        Line((0, 0, 0)) < Line((0, 0, 0))
    with pytest.raises(TypeError):
        hash(Line((0, 0, 0)))


def test_pattern_matching():
    a = Arc((1, 2, 0), (0.5, 0), True)
    match a:
        case Line(_):
            matched = "line"
        case Arc(end, offset, cw):
            matched = (end, offset, cw)
    assert matched == ((1.0, 2.0, 0.0), (0.5, 0.0), True)


def test_subclassing_the_base_is_allowed():
    class Mine(PyCommand):
        pass

    assert issubclass(Mine, PyCommand)
