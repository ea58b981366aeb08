"""The whole public surface against tests/expected_surface.py: nothing missing,
every listed name resolving to the right kind of object, every text
signature as listed, and every member of Geometry and PyCommand present.

The registration orders themselves are checked by tests/test_module.py; a
name that is missing is reported once, by test_nothing_is_missing, and the
other tests here look at the names that exist.
"""

import ast
import inspect
import sys
import types

import pytest

import vardel
import examples
from expected_surface import (CLASS_MODULE, CLASSES, FUNCTIONS, GEOMETRY_CLASS_ATTRIBUTES, GEOMETRY_METHODS,
                          GEOMETRY_NO_SLOTS, GEOMETRY_PROPERTIES, GEOMETRY_SLOTS, MODULES, PYCOMMAND_VARIANTS,
                          TOP_FUNCTIONS, TREES, module_all, name_of, parameters_of)

Geometry = vardel.Geometry


def module(dotted):
    return vardel if dotted == "" else sys.modules["vardel." + dotted]


def label(dotted, name):
    return ".".join(p for p in ("vardel", dotted, name) if p)


def signatures_of(dotted):
    return TOP_FUNCTIONS if dotted == "" else FUNCTIONS.get(dotted, [])


def missing_names():
    """Every listed name that the built module lacks, as a dotted name."""
    missing = []
    for dotted in MODULES:
        mod = module(dotted)
        for name in dict.fromkeys(module_all(dotted)):
            if not hasattr(mod, name):
                missing.append(label(dotted, name))
    own = vars(Geometry)
    for name in [name_of(s) for s in GEOMETRY_METHODS] + list(GEOMETRY_PROPERTIES) \
            + list(GEOMETRY_CLASS_ATTRIBUTES) + GEOMETRY_SLOTS:
        if name not in own:
            missing.append("vardel.path.Geometry." + name)
    command = getattr(vardel.path, "PyCommand", None)
    if command is not None:
        for variant, signature in PYCOMMAND_VARIANTS.items():
            cls = vars(command).get(variant)
            if cls is None:
                missing.append("vardel.path.PyCommand." + variant)
                continue
            for field in parameters(signature):
                if field not in vars(cls):
                    missing.append(f"vardel.path.PyCommand.{variant}.{field}")
    return missing


def parameters(signature):
    """The parameter names of a listed text signature, without $self or $cls."""
    inner = parameters_of(signature)[1:-1]
    names = [p.strip().partition("=")[0] for p in inner.split(",") if p.strip()]
    return [n for n in names if not n.startswith("$")]


def defaults(signature):
    inner = parameters_of(signature)[1:-1]
    result = {}
    for part in filter(None, (p.strip() for p in inner.split(","))):
        name, sep, default = part.partition("=")
        if sep:
            result[name] = ast.literal_eval(default)
    return result


def test_nothing_is_missing():
    missing = missing_names()
    if missing:
        pytest.fail(f"{len(missing)} listed names are missing:\n  " + "\n  ".join(missing), pytrace=False)


def test_every_registered_name_has_an_example_and_every_example_a_name():
    # The leak and hostile-input suites call every name with its example.
    keys = examples.all_keys()
    missing = [k for k in keys if k not in examples.EXAMPLES]
    assert not missing, f"add these to tests/examples.py: {missing}"
    stale = [k for k in examples.EXAMPLES if k not in keys]
    assert not stale, f"these examples name nothing registered: {stale}"


def built_functions():
    """Every built-in function the built module lists, as (dotted module, name)."""
    found = []
    for dotted in MODULES:
        mod = module(dotted)
        found += [(dotted, n) for n in getattr(mod, "__all__", [])
                  if isinstance(getattr(mod, n), types.BuiltinFunctionType)]
    return found


def test_the_table_lists_the_whole_surface():
    # A name listed twice, or a function the module has and the table lacks,
    # would let a name go unchecked.
    listed = [(dotted, name_of(s)) for dotted in MODULES for s in signatures_of(dotted)]
    assert len(listed) == len(set(listed))
    assert set(built_functions()) <= set(listed)
    assert len(GEOMETRY_METHODS) == len({name_of(s) for s in GEOMETRY_METHODS})
    assert [name_of(s) for s in GEOMETRY_METHODS if s.startswith(name_of(s) + "($cls")] \
        == ["from_points", "from_dict", "load"]
    for dotted in MODULES:
        names = module_all(dotted)
        assert [n for n in names if n in {name_of(s) for s in signatures_of(dotted)}] \
            == [name_of(s) for s in signatures_of(dotted)], dotted
    assert [m for m in MODULES if m not in TREES and m] == list(FUNCTIONS)


@pytest.mark.parametrize("dotted", MODULES)
def test_every_entry_resolves_to_its_kind(dotted):
    mod = module(dotted)
    functions = {name_of(s) for s in signatures_of(dotted)}
    names = getattr(mod, "__all__", [])  # a module gets __all__ with its first function
    for name in names:
        value = getattr(mod, name)
        if name in functions:
            assert isinstance(value, types.BuiltinFunctionType), label(dotted, name)
            assert value.__module__ == mod.__name__ and value.__self__ is None
        elif name in TREES.get(dotted, []) or (dotted == "" and name in TREES) or name == "path":
            assert isinstance(value, types.ModuleType)
            assert sys.modules[label(dotted, name)] is value
        elif name in CLASSES.get(dotted, []) or name == "Geometry":
            assert isinstance(value, type)
        else:
            assert dotted == "", label(dotted, name)  # constants, aliases, Rect3D, constants namespace
    assert set(names) <= set(module_all(dotted)), set(names) - set(module_all(dotted))


@pytest.mark.parametrize("dotted", [m for m in MODULES if signatures_of(m)])
def test_text_signatures(dotted):
    mod = module(dotted)
    wrong = []
    for signature in signatures_of(dotted):
        fn = getattr(mod, name_of(signature), None)
        if fn is None:
            continue  # reported as missing
        got = getattr(fn, "__text_signature__", None)
        if got != parameters_of(signature):
            wrong.append(f"{label(dotted, name_of(signature))}: {got} instead of {parameters_of(signature)}")
            continue
        sig = inspect.signature(fn)
        assert list(sig.parameters) == parameters(signature)
        assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in sig.parameters.values())
        assert {n: p.default for n, p in sig.parameters.items()
                if p.default is not inspect.Parameter.empty} == defaults(signature)
        assert fn.__name__ == name_of(signature)
    assert not wrong, "\n".join(wrong)


# ---- Geometry -----------------------------------------------------------------

def present_methods():
    return [s for s in GEOMETRY_METHODS if name_of(s) in vars(Geometry)]


def test_geometry_class():
    assert Geometry.__name__ == Geometry.__qualname__ == "Geometry"
    assert Geometry.__module__ == CLASS_MODULE
    assert Geometry.__doc__ == "" and Geometry.__text_signature__ == "()"
    assert Geometry.__bases__ == (object,)
    with pytest.raises(TypeError):
        type("Sub", (Geometry,), {})
    g = Geometry()
    with pytest.raises(AttributeError):
        g.anything = 1
    assert Geometry is vardel.path.Geometry


@pytest.mark.parametrize("signature", present_methods(), ids=name_of)
def test_geometry_method(signature):
    name = name_of(signature)
    raw = vars(Geometry)[name]
    if signature.startswith(name + "($cls"):
        assert type(raw).__name__ == "classmethod_descriptor"
        bound = getattr(Geometry, name)
        assert bound.__self__ is Geometry
    else:
        assert type(raw).__name__ == "method_descriptor"
        bound = getattr(Geometry(), name)
    assert raw.__text_signature__ == parameters_of(signature)
    assert raw.__doc__ in (None, "")
    sig = inspect.signature(bound)
    assert list(sig.parameters) == parameters(signature)
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in sig.parameters.values())
    assert {n: p.default for n, p in sig.parameters.items()
            if p.default is not inspect.Parameter.empty} == defaults(signature)


def test_geometry_methods_in_table_order():
    listed = [name_of(s) for s in GEOMETRY_METHODS]
    own = [n for n in vars(Geometry) if n in listed]
    assert own == [n for n in listed if n in own]
    extra = [n for n, v in vars(Geometry).items()
             if type(v).__name__ in ("method_descriptor", "classmethod_descriptor") and n not in listed]
    assert extra == []


def test_geometry_properties():
    g = Geometry()
    for name, settable in GEOMETRY_PROPERTIES.items():
        if name not in vars(Geometry):
            continue
        assert isinstance(vars(Geometry)[name], types.GetSetDescriptorType), name
        getattr(g, name)
        if not settable:
            with pytest.raises(AttributeError):
                setattr(g, name, getattr(g, name))
    assert [n for n, v in vars(Geometry).items() if isinstance(v, types.GetSetDescriptorType)] \
        == list(GEOMETRY_PROPERTIES)


def test_geometry_class_attributes():
    g = Geometry()
    for name, value in GEOMETRY_CLASS_ATTRIBUTES.items():
        if name in vars(Geometry):
            assert type(getattr(Geometry, name)) is type(value) and getattr(Geometry, name) == value
            assert getattr(g, name) == value
    assert not hasattr(Geometry, "GEO_ARRAY_COLS") and not hasattr(Geometry, "CLIPPER_SCALE")


def test_geometry_slots():
    # The listed slots are looked for by test_nothing_is_missing.
    assert [s for s in GEOMETRY_NO_SLOTS if s in vars(Geometry)] == []
    assert not hasattr(Geometry(), "__dict__")


# ---- PyCommand -----------------------------------------------------------------

@pytest.fixture
def command():
    cls = getattr(vardel.path, "PyCommand", None)
    if cls is None:
        pytest.skip("PyCommand is missing (reported by test_nothing_is_missing)")
    return cls


def test_pycommand_class(command):
    assert command.__name__ == command.__qualname__ == "PyCommand"
    assert command.__module__ == CLASS_MODULE
    assert command.__hash__ is None
    assert not hasattr(vardel, "PyCommand")
    with pytest.raises(TypeError):
        command()


@pytest.mark.parametrize("variant", list(PYCOMMAND_VARIANTS))
def test_pycommand_variant(command, variant):
    cls = vars(command).get(variant)
    if cls is None:
        pytest.skip(f"PyCommand.{variant} is missing (reported by test_nothing_is_missing)")
    signature = PYCOMMAND_VARIANTS[variant]
    fields = parameters(signature)
    assert cls.__bases__ == (command,)
    assert cls.__name__ == variant and cls.__qualname__ == "PyCommand." + variant
    assert cls.__module__ == CLASS_MODULE
    assert cls.__text_signature__ == parameters_of(signature)
    assert cls.__match_args__ == tuple(fields)
    assert list(inspect.signature(cls).parameters) == fields
    for field in fields:
        assert isinstance(vars(cls)[field], types.GetSetDescriptorType)
    value = cls(*[(1.0, 2.0, 3.0) if f == "end" else True if f == "clockwise" else (4.0, 5.0) for f in fields])
    for field in fields:
        with pytest.raises(AttributeError):
            setattr(value, field, getattr(value, field))
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
