"""The type stubs (the `vardel-stubs` package the wheel ships beside the
module) name every listed name with its parameters, match the built module
under mypy's stubtest, and type the docs' examples.

The names, parameters and defaults are held to tests/expected_surface.py
without mypy; stubtest and the examples' type check need mypy (the `test`
extra installs it) and are skipped without it.
"""

import ast
import filecmp
import importlib.metadata
import importlib.util
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import warnings

import numpy as np
import pytest

import vardel
from examples import EXAMPLES, Made, is_property
from expected_surface import (CONSTANTS, FUNCTIONS, GEOMETRY_CLASS_ATTRIBUTES, GEOMETRY_METHODS,
                              GEOMETRY_PROPERTIES, MODULES, PYCOMMAND_VARIANTS, TOP_FUNCTIONS, TREES, module_all,
                              name_of, parameters_of)

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHECKOUT = ROOT / "stubs" / "vardel-stubs"
INSTALLED = pathlib.Path(vardel.__file__).resolve().parent / "vardel-stubs"
# The stubs being worked on: the checkout's, or the installed ones where the
# tests run without the checkout (an installed wheel with the tests copied out).
STUBS = CHECKOUT if CHECKOUT.is_dir() else INSTALLED

has_mypy = importlib.util.find_spec("mypy") is not None
needs_mypy = pytest.mark.skipif(not has_mypy, reason="mypy is not installed (the test extra installs it)")


def stub_file(dotted):
    """The stub of vardel.<dotted>: a package's __init__.pyi or a module's .pyi."""
    parts = [p for p in dotted.split(".") if p]
    if not parts:
        return STUBS / "__init__.pyi"
    if parts[0] in TREES and len(parts) == 1:
        return STUBS / parts[0] / "__init__.pyi"
    return STUBS.joinpath(*parts[:-1], parts[-1] + ".pyi")


def parsed(dotted):
    return ast.parse(stub_file(dotted).read_text(encoding="utf-8"))


def defined_names(body):
    """Names a stub body defines: functions, classes, assignments, imports."""
    names = set()
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.Assign):
            names |= {t.id for t in node.targets if isinstance(t, ast.Name)}
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, ast.ImportFrom):
            names |= {a.asname or a.name for a in node.names}
    return names


def functions(body):
    """Every def of a body by name, overloads as a list of several."""
    found = {}
    for node in body:
        if isinstance(node, ast.FunctionDef):
            found.setdefault(node.name, []).append(node)
    return found


def parameters(node):
    """(name, default) of a stub def's parameters, without self and cls."""
    args = node.args
    assert not (args.vararg or args.kwarg or args.kwonlyargs), node.name
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + [ast.literal_eval(d) for d in args.defaults]
    pairs = list(zip([a.arg for a in positional], defaults))
    return [p for p in pairs if p[0] not in ("self", "cls")]


def listed_parameters(signature):
    """(name, default) of a listed text signature, without $self and $cls."""
    inner = parameters_of(signature)[1:-1]
    pairs = []
    for part in filter(None, (p.strip() for p in inner.split(","))):
        name, sep, default = part.partition("=")
        if not name.startswith("$"):
            pairs.append((name, ast.literal_eval(default) if sep else None))
    return pairs


def decorators(node):
    return {d.id if isinstance(d, ast.Name) else ast.unparse(d) for d in node.decorator_list}


def stub_all(tree):
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(isinstance(t, ast.Name) and t.id == "__all__" for t in node.targets):
            return ast.literal_eval(node.value)
    return None


# ---- the stubs against tests/expected_surface.py ------------------------------------

@pytest.mark.parametrize("dotted", MODULES, ids=lambda d: d or "vardel")
def test_every_module_has_a_stub_listing_its_names(dotted):
    assert stub_file(dotted).is_file(), f"no stub for vardel.{dotted}: add {stub_file(dotted).relative_to(STUBS)}"
    tree = parsed(dotted)
    # Each name once, in the module's order (vardel.__all__ itself lists most names twice).
    assert stub_all(tree) == list(dict.fromkeys(module_all(dotted)))
    missing = [n for n in module_all(dotted) if n not in defined_names(tree.body)]
    assert not missing, f"the stub of vardel.{dotted} lacks {missing}"


@pytest.mark.parametrize("dotted", [""] + list(FUNCTIONS), ids=lambda d: d or "vardel")
def test_function_stubs_have_the_listed_parameters(dotted):
    defs = functions(parsed(dotted).body)
    wrong = []
    for signature in TOP_FUNCTIONS if dotted == "" else FUNCTIONS[dotted]:
        for node in defs.get(name_of(signature), []):
            if parameters(node) != listed_parameters(signature):
                wrong.append(f"{name_of(signature)}({ast.unparse(node.args)}): listed as {signature}")
    assert not wrong, "\n".join(wrong)


def test_constants_are_typed_with_their_values():
    values = {}
    for node in parsed("").body:
        if isinstance(node, ast.AnnAssign) and node.value is not None and ast.unparse(node.annotation) == "Final":
            values[node.target.id] = ast.literal_eval(node.value)
    assert {n: values.get(n) for n in CONSTANTS} == CONSTANTS
    assert values["CLIPPER_SCALE"] == vardel.CLIPPER_SCALE


def class_body(tree, name):
    found = [n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == name]
    assert found, f"no class {name}"
    return found[0]


def test_geometry_stub_has_every_member():
    cls = class_body(parsed("path"), "Geometry")
    defs = functions(cls.body)
    for signature in GEOMETRY_METHODS:
        name = name_of(signature)
        assert name in defs, f"Geometry.{name} has no stub"
        (node,) = defs[name]
        assert parameters(node) == listed_parameters(signature), signature
        assert ("classmethod" in decorators(node)) == signature.startswith(name + "($cls"), signature
    for name, settable in GEOMETRY_PROPERTIES.items():
        kinds = [decorators(n) for n in defs.get(name, [])]
        assert {"property"} in kinds, f"Geometry.{name} is not a property in the stub"
        assert ({f"{name}.setter"} in kinds) == settable, name
    attributes = {n.target.id: ast.literal_eval(n.value) for n in cls.body
                  if isinstance(n, ast.AnnAssign) and n.value is not None}
    assert attributes == GEOMETRY_CLASS_ATTRIBUTES


def test_pycommand_stub_has_every_variant_and_field():
    cls = class_body(parsed("path"), "PyCommand")
    for variant, signature in PYCOMMAND_VARIANTS.items():
        body = class_body(cls, variant).body
        fields = [name for name, _ in listed_parameters(signature)]
        (new,) = functions(body)["__new__"]
        assert [name for name, _ in parameters(new)] == fields, variant
        match_args = [n for n in body if isinstance(n, ast.Assign) and n.targets[0].id == "__match_args__"]
        assert [ast.literal_eval(n.value) for n in match_args] == [tuple(fields)], variant
        properties = [name for name, nodes in functions(body).items() if {"property"} in map(decorators, nodes)]
        assert properties == fields, variant


def test_the_distribution_installs_the_stubs():
    # The wheel's record lists what it installed.
    recorded = {str(f) for f in importlib.metadata.files("vardel") or []}
    assert INSTALLED.is_dir(), "the installed module has no vardel-stubs beside it: reinstall the package"
    stubs = {"vardel-stubs/" + p.relative_to(INSTALLED).as_posix() for p in INSTALLED.rglob("*.pyi")}
    assert stubs and stubs <= recorded, sorted(stubs - recorded)
    assert {f for f in recorded if f.startswith("vardel-stubs/")} == stubs


def test_the_installed_stubs_are_the_checkouts():
    if not CHECKOUT.is_dir():
        pytest.skip("no checkout beside the tests")
    assert INSTALLED.is_dir(), "the installed module has no vardel-stubs beside it: reinstall the package"
    ours = sorted(p.relative_to(CHECKOUT) for p in CHECKOUT.rglob("*.pyi"))
    theirs = sorted(p.relative_to(INSTALLED) for p in INSTALLED.rglob("*.pyi"))
    assert theirs == ours
    _, mismatch, errors = filecmp.cmpfiles(CHECKOUT, INSTALLED, [str(p) for p in ours], shallow=False)
    assert not mismatch + errors, f"the installed stubs are older than the checkout's (reinstall): {mismatch + errors}"


# ---- mypy: stubtest and the docs' examples --------------------------------------------

def mypy_setup(tmp_path, sections=""):
    """A config with its cache in tmp_path, and an environment in which mypy
    reads STUBS (under MYPYPATH, which comes before the installed copy)."""
    search = tmp_path / "stubs"
    shutil.copytree(STUBS, search / "vardel")
    config = tmp_path / "mypy.ini"
    config.write_text(f"[mypy]\ncache_dir = {tmp_path / 'cache'}\n{sections}", encoding="utf-8")
    env = dict(os.environ, MYPYPATH=str(search))
    return config, env


def run(args, tmp_path, env):
    return subprocess.run([sys.executable, "-m", *args], cwd=tmp_path, env=env, capture_output=True, text=True,
                          timeout=600)


@pytest.mark.slow
@needs_mypy
def test_stubtest_finds_the_stubs_and_the_module_alike(tmp_path):
    # No allowlist: every difference stubtest can see is an error.
    config, env = mypy_setup(tmp_path)
    result = run(["mypy.stubtest", "vardel", "--mypy-config-file", str(config)], tmp_path, env)
    assert result.returncode == 0, result.stdout + result.stderr


DOCS = ROOT / "docs"
EXAMPLE = re.compile(r"```python\n(.*?)```\n", re.S)
# The examples of a page share one namespace and may rebind a name to another type.
DOCS_FLAGS = ["--allow-redefinition", "--check-untyped-defs"]


@pytest.mark.slow
@needs_mypy
@pytest.mark.skipif(not DOCS.is_dir(), reason="no docs beside the tests")
def test_docs_examples_type_check(tmp_path):
    # Each page's examples run in one namespace (tests/test_docs.py), so they
    # are checked as one file, with a comment naming each example.
    where = {}
    for page in sorted(DOCS.glob("*.md")):
        module = "doc_" + re.sub(r"\W", "_", page.stem) + ".py"  # not vardel.path.py: that names a module
        lines = []
        for number, code in enumerate(EXAMPLE.findall(page.read_text(encoding="utf-8")), 1):
            lines.append(f"# {page.name} example {number}")
            where[(module, len(lines))] = f"{page.name} example {number}"
            lines += code.splitlines()
        if lines:
            (tmp_path / module).write_text("\n".join(lines) + "\n", encoding="utf-8")
    sources = sorted(p.name for p in tmp_path.glob("*.py"))
    assert sources
    # A package that only a recipe uses (shapely) may be absent or untyped;
    # vardel and NumPy must be found.
    sections = "ignore_missing_imports = True\n[mypy-vardel.*,vardel,numpy.*,numpy]\nignore_missing_imports = False\n"
    config, env = mypy_setup(tmp_path, sections)
    result = run(["mypy", "--config-file", str(config), *DOCS_FLAGS, *sources], tmp_path, env)
    if result.returncode != 0:
        def example_of(line):
            m = re.match(r"(\S+\.py):(\d+):", line)
            if not m:
                return line
            marks = [(n, name) for (f, n), name in where.items() if f == m.group(1) and n <= int(m.group(2))]
            return f"{max(marks)[1] if marks else '?'}: {line}"
        pytest.fail("\n".join(example_of(line) for line in result.stdout.splitlines()), pytrace=False)


# ---- the argument forms the module takes are the ones the stubs type -----------------------
#
# Each example call of tests/examples.py is made again with one argument
# replaced: a point, polygon or row list by NumPy arrays of other dtypes, a
# list of polygons by a list of such arrays, a bool by a NumPy bool and by an
# int. Under mypy --strict the stubs must flag exactly the calls the module
# refuses.

STAND_IN_DTYPES = ("int64", "float32", "bool_")
FORMS_HEADER = """import numpy as np
import numpy.typing as npt

import vardel


def _geometry(rows: list[list[float]]) -> vardel.Geometry:
    g = vardel.Geometry()
    g.data = np.array(rows, dtype=np.float64)
    return g
"""


def as_source(value):
    """Source text that builds an example's argument again."""
    if isinstance(value, vardel.Geometry):
        return f"_geometry({as_source(value.data.tolist())})"
    if isinstance(value, np.ndarray):
        return f"np.array({value.tolist()!r}, dtype=np.float64)"
    if isinstance(value, tuple):
        return "(" + "".join(as_source(v) + ", " for v in value) + ")"
    if isinstance(value, list):
        return "[" + ", ".join(as_source(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k!r}: {as_source(v)}" for k, v in value.items()) + "}"
    if isinstance(value, float) and not math.isfinite(value):
        return f"float({str(value)!r})"
    if value is None or isinstance(value, (bool, int, float, str)):
        return repr(value)
    raise TypeError(f"no source for a {type(value).__name__}")


def as_array(value):
    """A point, a polygon or rows (a sequence of numbers, or of equally long
    sequences of numbers) as a float64 array; None for anything else."""
    if not isinstance(value, (list, tuple, np.ndarray)) or len(value) == 0:
        return None
    try:
        array = np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError):
        return None
    return array if array.ndim in (1, 2) else None


def stand_ins(value):
    """(annotation, source) of each value that replaces an example's argument."""
    if isinstance(value, bool):
        return [("np.bool_", f"np.bool_({value})"), ("int", str(int(value)))]
    array = as_array(value)
    if array is not None:
        return [(f"npt.NDArray[np.{d}]", f"np.asarray({array.tolist()!r}, dtype=np.{d})") for d in STAND_IN_DTYPES]
    arrays = [as_array(v) for v in value] if isinstance(value, list) and value else [None]
    if all(a is not None and a.ndim == 2 for a in arrays):
        return [(f"list[npt.NDArray[np.{d}]]",
                 "[" + ", ".join(f"np.asarray({a.tolist()!r}, dtype=np.{d})" for a in arrays) + "]")
                for d in STAND_IN_DTYPES]
    return []


def stand_in_calls():
    """(definition, call) line pairs: a stand-in bound to a typed name, and an
    example's call with the stand-in in place of one argument."""
    pairs = []
    for key, example in EXAMPLES.items():
        if isinstance(example, Made) or (is_property(key) and len(example.args) < 2):
            continue  # a callback has no source; a property read takes no argument
        args, kwargs = example.make()
        assert not kwargs, key
        sources = [as_source(a) for a in args]
        for index, value in enumerate(args):
            for annotation, source in stand_ins(value):
                name = f"_stand_in_{len(pairs)}"
                given = sources[:index] + [name] + sources[index + 1:]
                if is_property(key):
                    call = f"{given[0]}.{key.split('.')[1]} = {given[1]}"
                else:
                    call = f"vardel.{key}({', '.join(given)})"
                pairs.append((f"{name}: {annotation} = {source}", call))
    return pairs


@pytest.mark.slow
@needs_mypy
def test_stubs_flag_exactly_the_argument_forms_the_module_refuses(tmp_path):
    lines = FORMS_HEADER.splitlines()
    namespace = {}
    exec(FORMS_HEADER, namespace)
    refused, accepted = set(), set()
    for definition, call in stand_in_calls():
        lines += [definition, call]
        exec(definition, namespace)
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                # NumPy 1 still reads a bool as an index, with a warning that
                # it will not: a form on its way out, which the stubs refuse.
                warnings.simplefilter("error", DeprecationWarning)
                exec(call, namespace)
            accepted.add(len(lines))
        except (TypeError, ValueError, DeprecationWarning):
            refused.add(len(lines))
    # Both kinds are there: arrays of each dtype and NumPy bools that the module
    # reads, and arrays where it reads tuples or float64 arrays only, ints for bools.
    assert refused and accepted
    (tmp_path / "forms.py").write_text("\n".join(lines) + "\n", encoding="utf-8")
    config, env = mypy_setup(tmp_path)
    result = run(["mypy", "--config-file", str(config), "--strict", "forms.py"], tmp_path, env)
    flagged = {int(n) for n in re.findall(r"^forms\.py:(\d+): error:", result.stdout, re.M)}
    wrong = [f"{'taken, but flagged' if n in flagged else 'refused, not flagged'}: {lines[n - 1]}"
             for n in sorted(flagged ^ refused)]
    assert not wrong, "\n".join(wrong) + "\n" + result.stdout[-2000:]
