from collections.abc import Sequence

from vardel import Polygon, _PolygonLike, _RealArray

__all__ = ["simplify_polyline", "simplify_polyline_to_array"]

def simplify_polyline(points: _PolygonLike, tolerance: float) -> Polygon: ...
# Point rows [x, y] or [x, y, z, ...], not command rows.
def simplify_polyline_to_array(data: Sequence[Sequence[float]] | _RealArray, tolerance: float) -> list[list[float]]: ...
