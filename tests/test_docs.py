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
import math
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


# ---- the true no-fit polygon recipe against sampled overlaps ------------------------------
#
# The recipe's positions of the tool's first vertex must be exactly those at
# which the placed tool's interior overlaps the subject's. Each pair is sampled
# on a grid of positions away from the result's boundary and judged by an exact
# overlap test of the two polygons, and by shapely where it is installed.

def recipe(page, name):
    """A function that an example of a page defines, the example run once."""
    for number, match in enumerate(EXAMPLE.finditer(read(page)), 1):
        if f"def {name}(" in match.group(1):
            namespace = {"__name__": "docs_example"}
            with contextlib.redirect_stdout(io.StringIO()):
                exec(compile(match.group(1), f"{page.name} example {number}", "exec"), namespace)
            return namespace[name]
    raise AssertionError(f"{page.name} has no example defining {name}")


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def edges(ring):
    return list(zip(ring, ring[1:] + ring[:1]))


def winding(point, ring):
    """The winding number of a ring about a point off its boundary."""
    turns = 0
    for a, b in edges(ring):
        if a[1] <= point[1] < b[1] and cross(a, b, point) > 0:
            turns += 1
        elif b[1] <= point[1] < a[1] and cross(a, b, point) < 0:
            turns -= 1
    return turns


def on_segment(p, a, b):
    return min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1]) \
        and cross(a, b, p) == 0


def interiors_overlap(p, q):
    """Whether the interiors of two simple polygons overlap; None when a vertex
    of one lies on the other's boundary. Otherwise the boundaries either cross
    properly somewhere, or one polygon lies wholly inside the other or apart
    from it, which one vertex of each decides. Exact for coordinates whose
    products floats hold exactly (the samples are multiples of 1/1024)."""
    p_edges, q_edges = edges(p), edges(q)
    for ring, other in ((p, q_edges), (q, p_edges)):
        if any(on_segment(v, a, b) for a, b in other for v in ring):
            return None
    for a, b in p_edges:
        for c, d in q_edges:
            if cross(a, b, c) * cross(a, b, d) < 0 and cross(c, d, a) * cross(c, d, b) < 0:
                return True
    return winding(p[0], q) != 0 or winding(q[0], p) != 0


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


BAR = [(0.0, 0.0), (3.0, 0.0), (3.0, 1.0), (0.0, 1.0)]
BIG_SQUARE = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
U_PART = [(0.0, 0.0), (10.0, 0.0), (10.0, 10.0), (7.0, 10.0), (7.0, 3.0), (3.0, 3.0), (3.0, 10.0), (0.0, 10.0)]
# Walls and floor 6 thick around a pocket 8 wide and 14 deep: a small L fits
# inside the material and inside the pocket.
BIG_U = [(0.0, 0.0), (20.0, 0.0), (20.0, 20.0), (14.0, 20.0), (14.0, 6.0), (6.0, 6.0), (6.0, 20.0), (0.0, 20.0)]
SMALL_L = [(0.0, 0.0), (2.0, 0.0), (2.0, 1.0), (1.0, 1.0), (1.0, 2.0), (0.0, 2.0)]
CHEVRON = [(0.0, 0.0), (4.0, 2.0), (0.0, 4.0), (1.0, 2.0)]
# A peg drawn away from the origin and started at its far corner.
PEG = [(3.0, 3.0), (1.0, 3.0), (1.0, 1.0), (3.0, 1.0)]

NFP_PAIRS = {
    "bar-big-square": (BAR, BIG_SQUARE),
    "big-square-bar": (BIG_SQUARE, BAR),
    "small-L-big-U": (SMALL_L, BIG_U),
    "big-U-small-L": (BIG_U, SMALL_L),
    "U-U": (U_PART, U_PART),
    "L-L": (SMALL_L, SMALL_L),
    "U-peg": (U_PART, PEG),
    "chevron-big-U": (CHEVRON, BIG_U),
    "big-square-chevron": (BIG_SQUARE, CHEVRON),
}


def drawn(ring, direction):
    return ring if direction == "ccw" else ring[::-1]


def sample_grid(rings, per_side=17):
    """Positions over the result's bounds and a margin, on multiples of 1/1024
    that miss the whole units the parts are drawn on."""
    xs = [x for ring in rings for x, _ in ring]
    ys = [y for ring in rings for _, y in ring]
    lo_x, lo_y = math.floor(min(xs)) - 1, math.floor(min(ys)) - 1
    step = math.ceil(max(max(xs) - lo_x, max(ys) - lo_y) + 1) / per_side
    step = math.ceil(step * 64) / 64
    return [(lo_x + (i + 0.5) * step + 5 / 1024, lo_y + (j + 0.5) * step + 3 / 1024)
            for i in range(per_side) for j in range(per_side)]


@pytest.fixture(scope="module")
def true_no_fit_polygon():
    return recipe(DOCS / "README.md", "true_no_fit_polygon")


@pytest.mark.parametrize("tool_direction", ["ccw", "cw"])
@pytest.mark.parametrize("subject_direction", ["ccw", "cw"])
@pytest.mark.parametrize("pair", NFP_PAIRS.values(), ids=NFP_PAIRS.keys())
def test_true_no_fit_polygon_recipe_matches_sampled_overlaps(true_no_fit_polygon, pair, subject_direction,
                                                            tool_direction):
    subject, tool = drawn(pair[0], subject_direction), drawn(pair[1], tool_direction)
    rings = true_no_fit_polygon(subject, tool)
    assert rings
    try:
        import shapely
        solid = shapely.Polygon(subject)
    except ImportError:
        shapely = None
    boundary = [edge for ring in rings for edge in edges(ring)]
    wrong, judged = [], set()
    for position in sample_grid(rings):
        if min(distance_to_segment(position, a, b) for a, b in boundary) < 1e-3:
            continue
        inside = sum(winding(position, ring) for ring in rings) != 0
        dx, dy = position[0] - tool[0][0], position[1] - tool[0][1]
        placed = [(x + dx, y + dy) for x, y in tool]
        overlap = interiors_overlap(subject, placed)
        if overlap is not None:
            judged.add(inside)
            if overlap != inside:
                wrong.append((position, "exact", overlap))
        if shapely is not None:
            overlap = solid.relate_pattern(shapely.Polygon(placed), "T********")
            if overlap != inside:
                wrong.append((position, "shapely", overlap))
    assert judged == {True, False}
    assert not wrong, f"{len(wrong)} samples where the tool's first vertex is wrongly judged, first {wrong[:3]}"
