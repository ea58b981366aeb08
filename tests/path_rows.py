"""Command rows and Geometry objects for the path tests."""

import numpy as np

from vardel import Geometry

MOVE, LINE, ARC, BEZIER = 1.0, 2.0, 3.0, 4.0


def row(*values):
    """A row of eight floats: the given values, then zeros."""
    return [float(v) for v in values] + [0.0] * (8 - len(values))


def M(x, y, z=0):
    return row(MOVE, x, y, z)


def L(x, y, z=0):
    return row(LINE, x, y, z)


def geometry(rows, last_move_to=None, uniform_scalable=True):
    g = Geometry()
    if len(rows):
        g.data = np.array(rows, dtype=np.float64)
    if last_move_to is not None:
        g.last_move_to = last_move_to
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
