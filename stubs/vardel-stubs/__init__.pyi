# Types of the vardel extension module, for editors and type checkers; the
# module itself carries only its text signatures. tests/test_stubs.py holds
# these files to tests/expected_surface.py and to the built module.
from collections.abc import Sequence
from types import SimpleNamespace
from typing import Any, Final, List, NamedTuple, Tuple, Union

import numpy as np
import numpy.typing as npt

from vardel import algo as algo
from vardel import path as path
from vardel import shape as shape
from vardel.path import Geometry as Geometry

__all__ = [
    "Geometry", "CMD_TYPE_MOVE", "CMD_TYPE_LINE", "CMD_TYPE_ARC", "CMD_TYPE_BEZIER", "COL_TYPE",
    "COL_X", "COL_Y", "COL_Z", "COL_I", "COL_J", "COL_CW", "COL_C1X", "COL_C1Y", "COL_C2X", "COL_C2Y",
    "GEO_ARRAY_COLS", "CLIPPER_SCALE", "Point", "Point3D", "Rect", "Polygon", "IntPolygon", "IntPoint",
    "Edge", "CubicBezier", "Point2DOr3D", "Polygon3D", "Rect3D",
    "to_clipper", "from_clipper", "clip_line_segment_with_polygons", "is_arc_inside_polygons",
    "is_bezier_inside_polygons", "fit_points_with_primitives",
    "shape", "algo", "path", "constants",
]

# ---- the typing aliases (as the module defines them) ----------------------------------

Point = Tuple[float, float]
Point3D = Tuple[float, float, float]
Rect = Tuple[float, float, float, float]
Polygon = List[Point]
Polygon3D = List[Point3D]
IntPoint = Tuple[int, int]
IntPolygon = List[IntPoint]
Edge = Tuple[Point, Point]
CubicBezier = Tuple[Point, Point, Point, Point]
Point2DOr3D = Union[Point, Point3D]

class Rect3D(NamedTuple):
    x_min: float
    x_max: float
    y_min: float
    y_max: float
    z_min: float
    z_max: float

# ---- argument forms, for these stubs only (not names of the module) -----------------------

# A NumPy array whose values are read one by one as floats: any integer, float
# or bool dtype. Complex arrays, which would lose their imaginary part, are left out.
_RealArray = npt.NDArray[Union[np.bool_, np.integer[Any], np.floating[Any]]]
# A bool argument: True, False or a NumPy bool (an int is refused).
_Bool = Union[bool, np.bool_]
# Any point form: a sequence of 2 or 3 numbers (a tuple, a list, a NumPy row).
_PointLike = Union[Sequence[float], _RealArray]
# A polygon of the point-list functions: a sequence of any point forms, or a
# two-dimensional array (columns 0 and 1 are read).
_PolygonLike = Union[Sequence[_PointLike], _RealArray]
# Command rows: any sequence of rows, each a sequence of floats (padded with
# zeros or cut to eight), or a two-dimensional array.
_Row = Union[Sequence[float], _RealArray]
_Rows = Union[Sequence[_Row], _RealArray]
# A 4 x 4 row-major matrix: a sequence of 4 rows of 4 numbers, or an array.
_Matrix = Union[Sequence[Sequence[float]], _RealArray]
# A command row as a tuple (Geometry.get_command_at, iter_commands).
_RowTuple = Tuple[float, float, float, float, float, float, float, float]
# A straight 3-D piece of a linearized curve or a clipped segment.
_Piece3D = Tuple[Point3D, Point3D]

# ---- constants ---------------------------------------------------------------------------

CMD_TYPE_MOVE: Final = 1.0
CMD_TYPE_LINE: Final = 2.0
CMD_TYPE_ARC: Final = 3.0
CMD_TYPE_BEZIER: Final = 4.0
COL_TYPE: Final = 0
COL_X: Final = 1
COL_Y: Final = 2
COL_Z: Final = 3
COL_I: Final = 4
COL_J: Final = 5
COL_CW: Final = 6
COL_C1X: Final = 4
COL_C1Y: Final = 5
COL_C2X: Final = 6
COL_C2Y: Final = 7
GEO_ARRAY_COLS: Final = 8
CLIPPER_SCALE: Final = 10000000

# The CMD_TYPE_* and COL_* values and GEO_ARRAY_COLS as attributes.
constants: SimpleNamespace

# ---- functions ---------------------------------------------------------------------------

def to_clipper(polygon: _PolygonLike, scale: int | None) -> IntPolygon: ...
def from_clipper(polygon: Sequence[Sequence[int]] | npt.NDArray[np.integer[Any]], scale: int | None) -> Polygon: ...
def clip_line_segment_with_polygons(p1: Point3D, p2: Point3D, regions: Sequence[_PolygonLike]) -> list[_Piece3D]: ...
def is_arc_inside_polygons(
    arc_start: Point, arc_end: Point, arc_center: Point, clockwise: _Bool, polygons: Sequence[_PolygonLike]
) -> bool: ...
def is_bezier_inside_polygons(p0: Point, p1: Point, p2: Point, p3: Point, polygons: Sequence[_PolygonLike]) -> bool: ...
def fit_points_with_primitives(points: Sequence[Point3D], tolerance: float) -> list[list[float]]: ...
