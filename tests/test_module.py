"""The top-level namespace, the module trees and the function objects."""

import importlib
import inspect
import sys
import types
import typing

import pytest

import vardel

from expected_surface import CONSTANTS, INITIAL_ALL, MODULES, TREES, module_all


def test_module_object():
    assert vardel.__name__ == "vardel"
    assert vardel.__doc__ == ""


def module(dotted):
    return vardel if dotted == "" else sys.modules["vardel." + dotted]


# The one test of every module's `__all__`: the names in registration order,
# as tests/expected_surface.py lists them (the modules' own tests do not
# repeat it).
@pytest.mark.parametrize("dotted", MODULES, ids=lambda d: d or "vardel")
def test_all_lists_every_name_in_registration_order(dotted):
    assert module(dotted).__all__ == module_all(dotted)


def test_top_all_lists_initial_names_then_every_add_in_order():
    names = vardel.__all__
    assert names[:len(INITIAL_ALL)] == INITIAL_ALL
    assert "__all__" not in names
    assert names.count("Geometry") == 2 and names.count("shape") == 1


@pytest.mark.parametrize("name,value", list(CONSTANTS.items()) + [("CLIPPER_SCALE", 10000000)])
def test_constants_have_exact_values_and_types(name, value):
    got = getattr(vardel, name)
    assert got == value and type(got) is type(value)


def test_constants_namespace():
    ns = vardel.constants
    assert type(ns) is types.SimpleNamespace
    assert vars(ns) == CONSTANTS
    assert list(vars(ns)) == list(CONSTANTS)
    assert not hasattr(ns, "CLIPPER_SCALE")
    assert not hasattr(vardel, "types")


def test_typing_aliases():
    T, L, U = typing.Tuple, typing.List, typing.Union
    assert vardel.Point == T[float, float]
    assert vardel.Point3D == T[float, float, float]
    assert vardel.Rect == T[float, float, float, float]
    assert vardel.Polygon == L[T[float, float]]
    assert vardel.Polygon3D == L[T[float, float, float]]
    assert vardel.IntPoint == T[int, int]
    assert vardel.IntPolygon == L[T[int, int]]
    assert vardel.Edge == T[vardel.Point, vardel.Point]
    assert vardel.CubicBezier == T[vardel.Point, vardel.Point, vardel.Point, vardel.Point]
    assert vardel.Point2DOr3D == U[vardel.Point, vardel.Point3D]


def test_rect3d_is_a_named_tuple():
    r = vardel.Rect3D(1, 2, 3, 4, 5, 6)
    assert vardel.Rect3D._fields == ("x_min", "x_max", "y_min", "y_max", "z_min", "z_max")
    assert isinstance(r, tuple) and r.y_min == 3


def test_geometry_class_is_shared_and_pycommand_is_not_top_level():
    assert vardel.Geometry is vardel.path.Geometry
    assert not hasattr(vardel, "PyCommand")


@pytest.mark.parametrize("root", list(TREES))
def test_trees_have_bare_names_and_dotted_sys_modules(root):
    mod = getattr(vardel, root)
    assert mod.__name__ == root
    assert sys.modules["vardel." + root] is mod
    for sub in TREES[root]:
        child = getattr(mod, sub)
        assert child.__name__ == sub
        assert sys.modules[f"vardel.{root}.{sub}"] is child
        assert importlib.import_module(f"vardel.{root}.{sub}") is child
        names = getattr(child, "__all__", [])  # a module gets __all__ with its first function
        assert all(callable(getattr(child, n)) for n in names)


@pytest.mark.parametrize("dotted", [m for m in MODULES if m and m not in TREES])
def test_function_modules_hold_their_listed_names_alone(dotted):
    mod = module(dotted)
    assert sorted(n for n in vars(mod) if not n.startswith("__")) == sorted(mod.__all__)


def test_path_module():
    path = vardel.path
    assert path.__name__ == "path"
    assert sys.modules["vardel.path"] is path
    assert path.__all__[0] == "Geometry"
    import vardel.path as p
    assert p is path


def all_functions():
    found = []
    for name in vardel.__all__:
        obj = getattr(vardel, name)
        if isinstance(obj, types.BuiltinFunctionType):
            found.append((vardel, obj))
    for root in ("shape", "algo"):
        for sub in TREES[root]:
            mod = getattr(getattr(vardel, root), sub)
            found += [(mod, getattr(mod, n)) for n in getattr(mod, "__all__", [])]
    found += [(vardel.path, getattr(vardel.path, n)) for n in vardel.path.__all__
              if isinstance(getattr(vardel.path, n), types.BuiltinFunctionType)]
    return found


def test_every_function_is_a_plain_builtin_with_its_text_signature():
    functions = all_functions()
    assert functions
    for mod, fn in functions:
        assert isinstance(fn, types.BuiltinFunctionType), fn
        assert fn.__self__ is None
        assert fn.__module__ == mod.__name__
        assert fn.__doc__ is None or fn.__doc__ == ""  # the text signature is all the doc there is
        assert fn.__text_signature__.startswith("(")
        inspect.signature(fn)  # parses
        for p in inspect.signature(fn).parameters.values():
            assert p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD


def test_star_import_of_a_function_module():
    ns = {}
    exec("from vardel.shape.point import *", ns)
    assert "midpoint" in ns
