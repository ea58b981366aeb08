"""Argument parsing, its messages and their precedence, and the argument prefix."""

import inspect

import pytest

import vardel
from vardel.shape.point import midpoint


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda: vardel.to_clipper(), "to_clipper() missing 2 required positional arguments: 'polygon' and 'scale'"),
        (lambda: vardel.to_clipper([]), "to_clipper() missing 1 required positional argument: 'scale'"),
        (lambda: vardel.to_clipper(scale=1), "to_clipper() missing 1 required positional argument: 'polygon'"),
        (lambda: vardel.to_clipper([], 1, 2), "to_clipper() takes 2 positional arguments but 3 were given"),
        (lambda: vardel.to_clipper([], 1, bogus=2), "to_clipper() got an unexpected keyword argument 'bogus'"),
        (lambda: vardel.to_clipper([], polygon=[]), "to_clipper() got multiple values for argument 'polygon'"),
        (lambda: vardel.Geometry(1), "Geometry.__new__() takes 0 positional arguments but 1 was given"),
        (lambda: vardel.Geometry(x=1), "Geometry.__new__() got an unexpected keyword argument 'x'"),
        # a keyword that has no UTF-8 form is still named
        (lambda: vardel.to_clipper([], 1, **{"\udc80": 2}),
         "to_clipper() got an unexpected keyword argument '\udc80'"),
    ],
)
def test_parser_messages(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_parser_precedence():
    # too many positionals before keywords, keywords before missing ones
    with pytest.raises(TypeError, match="takes 2 positional arguments but 3 were given"):
        vardel.to_clipper(1, 2, 3, bogus=1)
    with pytest.raises(TypeError, match="unexpected keyword argument 'bogus'"):
        vardel.to_clipper(bogus=1)
    # the first offending keyword is reported
    with pytest.raises(TypeError, match="multiple values for argument 'polygon'"):
        vardel.to_clipper([], polygon=[], bogus=1)


def test_keywords_in_any_order():
    assert vardel.to_clipper(scale=10, polygon=[(1.0, 2.0)]) == [(10, 20)]
    assert midpoint(p2=(2, 2), p1=(0, 0)) == (1.0, 1.0, 0.0)


def functions_with_defaults():
    found = []
    for root in (vardel.shape, vardel.algo):
        for sub in root.__all__:
            mod = getattr(root, sub)
            for name in getattr(mod, "__all__", []):
                fn = getattr(mod, name)
                params = list(inspect.signature(fn).parameters.values())
                required = [p for p in params if p.default is inspect.Parameter.empty]
                if len(required) < len(params):
                    found.append((fn, len(required), len(params)))
    return found[:1]


@pytest.mark.parametrize("fn,k,n", functions_with_defaults())
def test_range_message_for_optional_parameters(fn, k, n):
    with pytest.raises(TypeError) as info:
        fn(*([None] * (n + 1)))
    assert str(info.value) == f"{fn.__name__}() takes from {k} to {n} positional arguments but {n + 1} were given"


class FloatRaises:
    def __float__(self):
        raise TypeError("no float here")


def test_type_error_gets_prefix_and_keeps_cause():
    cause = ValueError("root cause")

    class Chained:
        def __float__(self):
            raise TypeError("chained") from cause

    with pytest.raises(TypeError) as info:
        midpoint((Chained(), 1.0), (0, 0))
    assert str(info.value) == "argument 'p1': chained"
    assert info.value.__cause__ is cause


def test_other_errors_pass_without_prefix():
    with pytest.raises(ValueError) as info:
        midpoint([1], (0, 0))
    assert str(info.value) == "expected a sequence of 2 or 3 floats"

    class Overflowing:
        def __float__(self):
            raise OverflowError("too big")

    with pytest.raises(OverflowError, match="^too big$"):
        midpoint([Overflowing(), 1], (0, 0))


def test_arguments_are_converted_in_order_and_stop_at_first_failure():
    seen = []

    class Spy:
        def __init__(self, tag):
            self.tag = tag

        def __iter__(self):
            seen.append(self.tag)
            return iter([1.0, 2.0])

    with pytest.raises(TypeError, match="^argument 'p2': "):
        midpoint(Spy("a"), "xy")
    assert seen == ["a"]


@pytest.mark.parametrize(
    "p1,p2,expected",
    [
        ((0, 0), (2, 2, 2), (1.0, 1.0, 1.0)),       # a 2-tuple has z 0.0
        ([1, 2], [3, 4], (2.0, 3.0, 0.0)),          # any iterable of two or three numbers
        (range(3), iter([2.0, 4.0, 6.0]), (1.0, 2.5, 4.0)),
        (__import__("numpy").array([2.0, 4.0]), (0, 0), (1.0, 2.0, 0.0)),
        ([1, 2, 3, 4], (0, 0), ValueError("expected a sequence of 2 or 3 floats")),
        ([1], (0, 0), ValueError("expected a sequence of 2 or 3 floats")),
        ((0, 0), "ab", TypeError("argument 'p2': ")),
        ((0, 0), 5, TypeError("argument 'p2': ")),
    ],
)
def test_flexible_3d_points(p1, p2, expected):
    if isinstance(expected, Exception):
        with pytest.raises(type(expected)) as info:
            midpoint(p1, p2)
        assert str(info.value).startswith(str(expected))
        return
    got = midpoint(p1, p2)
    assert got == expected and all(type(v) is float for v in got)
