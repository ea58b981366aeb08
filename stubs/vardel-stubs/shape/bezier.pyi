from collections.abc import Sequence

from vardel import CubicBezier, Point, Point3D, Rect, _Piece3D, _PointLike, _PolygonLike, _Row

__all__ = [
    "get_bezier_point_at", "split_bezier", "get_bezier_bounds", "get_bezier_rect_intersections",
    "clip_bezier_with_rect", "convert_cubic_bezier_to_quadratic", "is_bezier_inside_polygons", "linearize_bezier",
    "linearize_bezier_adaptive", "linearize_bezier_from_array", "linearize_bezier_segment", "flatten_bezier",
    "bezier_flatness_sq", "perp_dist_sq",
]

def get_bezier_point_at(p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, t: float) -> Point: ...
def split_bezier(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, t: float
) -> tuple[CubicBezier, CubicBezier]: ...
def get_bezier_bounds(p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike) -> Rect: ...
def get_bezier_rect_intersections(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, rect: Rect
) -> list[float]: ...
def clip_bezier_with_rect(p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, rect: Rect) -> list[CubicBezier]: ...
def convert_cubic_bezier_to_quadratic(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike
) -> tuple[Point, Point, Point]: ...
def is_bezier_inside_polygons(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, polygons: Sequence[_PolygonLike]
) -> bool: ...
def linearize_bezier(p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, num_steps: int) -> list[_Piece3D]: ...
def linearize_bezier_adaptive(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, tolerance_sq: float, max_subdivisions: int = 20
) -> list[Point]: ...
def linearize_bezier_from_array(bezier_row: _Row, start_point: Point3D, max_seg_length: float) -> list[list[float]]: ...
def linearize_bezier_segment(
    p0: _PointLike, p1: _PointLike, p2: _PointLike, p3: _PointLike, tolerance: float = 0.1
) -> list[Point3D]: ...
# Appends the points to the caller's list `pts` and returns None.
def flatten_bezier(
    p0: _PointLike,
    p1: _PointLike,
    p2: _PointLike,
    p3: _PointLike,
    tolerance: float,
    max_subdivisions: int,
    pts: list[Point3D],
) -> None: ...
def bezier_flatness_sq(a: _PointLike, b: _PointLike, c: _PointLike, d: _PointLike) -> float: ...
def perp_dist_sq(
    pt: _PointLike, origin: _PointLike, vx: float, vy: float, vz: float = 0.0, norm_sq: float = 0.0
) -> float: ...
