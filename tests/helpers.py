"""What many test files share: the row type constants, command rows and
Geometry objects built from them, and the module's internal-error class."""

import math

import numpy as np

from vardel import CMD_TYPE_ARC as ARC
from vardel import CMD_TYPE_BEZIER as BEZIER
from vardel import CMD_TYPE_LINE as LINE
from vardel import CMD_TYPE_MOVE as MOVE
from vardel import Geometry, path
from vardel.shape import arc as shape_arc

__all__ = ["ARC", "BEZIER", "INTERNAL_ERROR", "LINE", "MOVE", "L", "M", "command", "drawn_bounds", "drawn_end_points",
           "geometry", "is_full_circle_row", "one_row_circle", "row", "rows_of", "square", "with_one_row_circles"]


def _internal_error_type():
    g = Geometry()
    g.data = np.full((2, 8), 9.0)  # rows of an unknown command type
    try:
        repr(g)
    except BaseException as e:  # noqa: B036 - the class derives from BaseException only
        return type(e)
    raise AssertionError("no internal error raised")


# The module's exception class for violated invariants, as a call raises it.
INTERNAL_ERROR = _internal_error_type()


def row(*values):
    """A row of eight floats: the given values, then zeros."""
    return [float(v) for v in values] + [0.0] * (8 - len(values))


def command(*values):
    """A row as `Geometry.iter_commands` gives it: a tuple of eight floats."""
    return tuple(row(*values))


def M(x, y, z=0):
    return row(MOVE, x, y, z)


def L(x, y, z=0):
    return row(LINE, x, y, z)


def geometry(rows=(), last_move_to=None, uniform_scalable=None):
    """A Geometry holding `rows` (each padded with zeros to eight values)."""
    g = Geometry()
    if len(rows):
        g.data = np.array([list(r) + [0.0] * (8 - len(r)) for r in rows], dtype=np.float64)
    if last_move_to is not None:
        g.last_move_to = last_move_to
    if uniform_scalable is not None:
        g.uniform_scalable = uniform_scalable
    return g


def rows_of(value):
    """The rows of a Geometry or of a command array as lists; [] for none."""
    data = value.data if isinstance(value, Geometry) else value
    return [list(r) for r in data] if data is not None else []


def square(x0, y0, size, clockwise=False, width=None):
    """A closed rectangle from (x0, y0) as a Move, three Lines and a closing
    Line, counter-clockwise unless asked; `width` defaults to `size`."""
    x1, y1 = x0 + (size if width is None else width), y0 + size
    corners = [(x1, y0), (x1, y1), (x0, y1)]
    if clockwise:
        corners.reverse()
    return [M(x0, y0)] + [L(x, y) for x, y in corners] + [L(x0, y0)]


# ---- Arc rows drawn as full circles -----------------------------------------------

def one_row_circle(cx, cy, r, clockwise=False, z=0.0):
    """A circle about (cx, cy) as a Move to its rightmost point and one Arc
    row back to it."""
    return [M(cx + r, cy, z), row(ARC, cx + r, cy, z, -r, 0, 1.0 if clockwise else 0.0)]


def is_full_circle_row(r, start):
    """Whether the Arc row r from `start` (x, y) is drawn as a full circle:
    its end within 1e-9 of its start in x and in y, its start radius about
    start + (i, j) above 1e-9."""
    if r[0] != ARC:
        return False
    cx, cy = start[0] + r[4], start[1] + r[5]
    return abs(start[0] - r[1]) < 1e-9 and abs(start[1] - r[2]) < 1e-9 and math.hypot(start[0] - cx, start[1] - cy) > 1e-9


def drawn_bounds(rows):
    """The bounding rect of the rows, widened by the whole circle (centre
    start + (i, j), radius |(i, j)|) of every Arc row drawn as a full circle.
    math.hypot stands in for the C library's, so radii should be exact."""
    rows = np.asarray(rows, dtype=np.float64).reshape(-1, 8)
    x0, y0, x1, y1 = path.get_bounding_rect_from_array(rows)
    start = (0.0, 0.0)
    for r in rows.tolist():
        if is_full_circle_row(r, start):
            cx, cy, radius = start[0] + r[4], start[1] + r[5], math.hypot(r[4], r[5])
            # fmin and fmax: a NaN bound of the circle leaves the rect's.
            x0, x1 = np.fmin(x0, cx - radius), np.fmax(x1, cx + radius)
            y0, y1 = np.fmin(y0, cy - radius), np.fmax(y1, cy + radius)
        start = (r[1], r[2])
    return float(x0), float(y0), float(x1), float(y1)


def drawn_end_points(rows):
    """The end-point vertices of rows that start with a Move: the end points
    of the rows up to the next Move, each Arc row drawn as a full circle
    giving the vertices of its flattening at 0.1 before its end point."""
    rows = np.asarray(rows, dtype=np.float64).reshape(-1, 8).tolist()
    out, start = [], (0.0, 0.0, 0.0)
    for k, r in enumerate(rows):
        if k > 0 and r[0] == MOVE:
            break
        if k > 0 and is_full_circle_row(r, start):
            out += [(p[3], p[4]) for p in shape_arc.linearize_arc_from_array(r, start, 0.1)[:-1]]
        out.append((r[1], r[2]))
        start = (r[1], r[2], r[3])
    return out


def with_one_row_circles(contours):
    """The contours (lists of rows) with every circle drawn as a Move and two
    half arcs replaced by a Move and one Arc row of the same direction."""
    out = []
    for rows in contours:
        rows = [list(r) for r in rows]
        if len(rows) == 3 and rows[0][0] == MOVE and rows[1][0] == ARC and rows[2][0] == ARC and \
                rows[2][1:3] == rows[0][1:3] and rows[1][5] == 0.0:
            rows = [rows[0], [ARC] + rows[0][1:4] + [rows[1][4], 0.0, rows[1][6], 0.0]]
        out.append(rows)
    return out


def on_outline_boundary(p, vertices):
    """Whether point_in_polygon puts p inside the vertices by its on-edge
    test, written out: no NaN in p, three vertices or more, p within their
    box (get_polygon_bounds), and some edge (the closing one last) whose own
    box holds p (a NaN end ignored) with a raw cross product below 1e-9."""
    from vardel.shape import polygon as shape_polygon

    px, py = p
    if len(vertices) < 3 or px != px or py != py:
        return False
    x0, y0, x1, y1 = shape_polygon.get_polygon_bounds(vertices)
    if px < x0 or px > x1 or py < y0 or py > y1:
        return False
    a = np.asarray(vertices, dtype=np.float64).reshape(-1, 2)
    b = np.roll(a, -1, axis=0)
    with np.errstate(invalid="ignore", over="ignore"):
        held = (np.fmin(a[:, 0], b[:, 0]) <= px) & (px <= np.fmax(a[:, 0], b[:, 0])) & \
            (np.fmin(a[:, 1], b[:, 1]) <= py) & (py <= np.fmax(a[:, 1], b[:, 1]))
        cross = (b[:, 0] - a[:, 0]) * (py - a[:, 1]) - (b[:, 1] - a[:, 1]) * (px - a[:, 0])
        return bool(np.any(held & (np.abs(cross) < 1e-9)))


def outline_inside(inner, outer, bounds=None, undecided=False):
    """Whether the contour of vertices `inner` lies inside the one of
    vertices `outer`, pair by pair as written: each vertex of inner in turn,
    then the midpoint of each edge (the closing one last), except an edge
    that is also one of outer's (the same end points, either way round); a
    point on outer's boundary decides nothing, the first one off it decides
    (within `bounds` when given, and point_in_polygon), and a contour wholly
    on the boundary gives `undecided` (not inside unless a caller asks
    otherwise)."""
    from vardel.shape import polygon as shape_polygon

    def key(p, q):
        p, q = (float(p[0]), float(p[1])), (float(q[0]), float(q[1]))
        return None if any(math.isnan(v) for v in p + q) else (min(p, q), max(p, q))

    m = len(outer)
    outer_edges = {key(outer[k], outer[(k + 1) % m]) for k in range(m)} - {None}
    n = len(inner)
    points = list(inner) + [((inner[k][0] + inner[(k + 1) % n][0]) * 0.5, (inner[k][1] + inner[(k + 1) % n][1]) * 0.5)
                            for k in range(n) if key(inner[k], inner[(k + 1) % n]) not in outer_edges]
    for q in points:
        if on_outline_boundary(q, outer):
            continue
        if bounds is not None:
            x0, y0, x1, y1 = bounds
            # A comparison with NaN is false, so NaN bounds count as inside.
            if q[0] < x0 or q[0] > x1 or q[1] < y0 or q[1] > y1:
                return False
        return shape_polygon.is_point_inside_polygon(q, outer)
    return undecided
