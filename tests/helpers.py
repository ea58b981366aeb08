"""What many test files share: the row type constants, command rows and
Geometry objects built from them, and the module's internal-error class."""

import numpy as np

from vardel import CMD_TYPE_ARC as ARC
from vardel import CMD_TYPE_BEZIER as BEZIER
from vardel import CMD_TYPE_LINE as LINE
from vardel import CMD_TYPE_MOVE as MOVE
from vardel import Geometry

__all__ = ["ARC", "BEZIER", "INTERNAL_ERROR", "LINE", "MOVE", "L", "M", "command", "geometry", "row", "rows_of", "square"]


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
