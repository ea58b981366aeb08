"""The user reference in docs/ stays whole and true: every public name has an
entry on its module's page, in the module's `__all__` order, every entry
names something the module has, and every example runs and prints what the
page says it prints.

An entry is a level-3 heading that starts with the name in backticks
("### `name(args)`"); constants and other plain values may instead be rows
of a table whose first cell is the name in backticks. An example is a
```python block; the ```text block right after it, if any, is its output.
"""

import contextlib
import io
import pathlib
import re
import sys

import pytest

import vardel
from expected_surface import (GEOMETRY_CLASS_ATTRIBUTES, GEOMETRY_METHODS, GEOMETRY_PROPERTIES, GEOMETRY_SLOTS,
                              MODULES, PYCOMMAND_VARIANTS, module_all, name_of)

DOCS = pathlib.Path(__file__).resolve().parent.parent / "docs"

HEADING = re.compile(r"^### `([A-Za-z_][A-Za-z0-9_.]*)", re.M)
TABLE_NAME = re.compile(r"^\| `([A-Za-z_][A-Za-z0-9_]*)` \|", re.M)
EXAMPLE = re.compile(r"```python\n(.*?)```\n(?:\n```text\n(.*?)```\n)?", re.S)


def page_of(dotted):
    return DOCS / ("vardel" + ("." + dotted if dotted else "") + ".md")


def read(path):
    assert path.exists(), f"{path.name} is missing"
    return path.read_text(encoding="utf-8")


def entries(text):
    """The names a page has entries for, in page order, each once."""
    found = [(m.start(), m.group(1)) for m in HEADING.finditer(text)]
    found += [(m.start(), m.group(1)) for m in TABLE_NAME.finditer(text)]
    return list(dict.fromkeys(name for _, name in sorted(found)))


def module(dotted):
    return vardel if dotted == "" else sys.modules["vardel." + dotted]


@pytest.mark.parametrize("dotted", MODULES, ids=lambda d: d or "vardel")
def test_module_page_has_every_name_in_order(dotted):
    names = entries(read(page_of(dotted)))
    listed = list(dict.fromkeys(module_all(dotted)))
    missing = [n for n in listed if n not in names]
    assert not missing, f"no entry for {missing}"
    unknown = [n for n in names if not hasattr(module(dotted), n)]
    assert not unknown, f"entries for names the module lacks: {unknown}"
    assert [n for n in names if n in listed] == listed


def class_entries(path):
    """Entries of a class page, as "Member" and "Variant.member" names."""
    return entries(read(path))


def test_geometry_page_has_every_member():
    names = class_entries(DOCS / "Geometry.md")
    members = ([name_of(s) for s in GEOMETRY_METHODS] + list(GEOMETRY_PROPERTIES)
               + list(GEOMETRY_CLASS_ATTRIBUTES) + [s for s in GEOMETRY_SLOTS if s != "__new__"])
    missing = [n for n in members if n not in names]
    assert not missing, f"no entry for {missing}"
    unknown = [n for n in names if not hasattr(vardel.Geometry, n)]
    assert not unknown, f"entries for names Geometry lacks: {unknown}"
    methods = [name_of(s) for s in GEOMETRY_METHODS]
    assert [n for n in names if n in methods] == methods


def test_pycommand_page_has_every_variant_and_field():
    names = class_entries(DOCS / "PyCommand.md")
    command = vardel.path.PyCommand
    expected = []
    for variant, signature in PYCOMMAND_VARIANTS.items():
        expected.append(variant)
        fields = signature[len(variant) + 1:-1].split(", ")
        expected += [f"{variant}.{f}" for f in fields]
    missing = [n for n in expected if n not in names]
    assert not missing, f"no entry for {missing}"
    for name in names:
        obj = command
        for part in name.split("."):
            assert hasattr(obj, part), f"PyCommand has no {name}"
            obj = getattr(obj, part)


PAGES = sorted(DOCS.glob("*.md"))


def test_index_links_every_page():
    index = read(DOCS / "README.md")
    linked = set(re.findall(r"\]\(([A-Za-z0-9_.]+\.md)\)", index))
    assert {p.name for p in PAGES if p.name != "README.md"} <= linked


def anchor(heading):
    """The fragment a code host gives a heading: lower case, spaces to
    hyphens, other punctuation dropped."""
    text = heading.strip().lower().replace(" ", "-")
    return re.sub(r"[^a-z0-9_-]", "", text)


LINK = re.compile(r"\]\(((?:docs/)?[A-Za-z0-9_.]+\.md)(?:#([^)]*))?\)")


@pytest.mark.parametrize("page", PAGES + [DOCS.parent / "README.md"], ids=lambda p: p.name)
def test_links_reach_a_page_and_heading(page):
    for target, fragment in LINK.findall(read(page)):
        path = (page.parent / target).resolve()
        assert path.exists(), f"{page.name} links to {target}"
        if fragment:
            headings = re.findall(r"^#+ (.*)$", read(path), re.M)
            assert fragment in {anchor(h) for h in headings}, f"{page.name} links to {target}#{fragment}"


# Packages a recipe may use that neither the library nor its tests need: an
# example that imports one runs on its own, and is skipped where it is absent.
OPTIONAL = {"shapely"}
IMPORTS = re.compile(r"^(?:import|from) ([A-Za-z_][A-Za-z0-9_]*)", re.M)


def optional_need(code):
    return next((name for name in IMPORTS.findall(code) if name in OPTIONAL), None)


def run_example(page, number, match, namespace):
    code, expected = match.group(1), match.group(2)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, f"{page.name} example {number}", "exec"), namespace)
    if expected is not None:
        assert out.getvalue() == expected, f"{page.name} example {number}"


@pytest.mark.parametrize("page", PAGES, ids=lambda p: p.name)
def test_examples_print_what_the_page_says(page, capfd):
    namespace = {"__name__": "docs_example"}
    for number, match in enumerate(EXAMPLE.finditer(read(page)), 1):
        if optional_need(match.group(1)) is None:
            run_example(page, number, match, namespace)
    capfd.readouterr()  # the internal error's line on standard error


OPTIONAL_EXAMPLES = [(page, number, match) for page in PAGES
                     for number, match in enumerate(EXAMPLE.finditer(read(page)), 1)
                     if optional_need(match.group(1)) is not None]


@pytest.mark.parametrize("page, number, match", OPTIONAL_EXAMPLES,
                         ids=[f"{page.name}-{number}" for page, number, _ in OPTIONAL_EXAMPLES])
def test_examples_with_optional_packages(page, number, match):
    pytest.importorskip(optional_need(match.group(1)))
    run_example(page, number, match, {"__name__": "docs_example"})
