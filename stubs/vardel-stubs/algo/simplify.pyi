from collections.abc import Sequence

import numpy as np
import numpy.typing as npt

from vardel import Polygon, _PolygonLike

__all__ = ["simplify_polyline", "simplify_polyline_to_array"]

def simplify_polyline(points: _PolygonLike, tolerance: float) -> Polygon: ...
# Point rows [x, y] or [x, y, z, ...], not command rows.
def simplify_polyline_to_array(data: Sequence[Sequence[float]] | npt.NDArray[np.float64], tolerance: float) -> list[list[float]]: ...
