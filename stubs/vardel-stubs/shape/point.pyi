from collections.abc import Iterable

from vardel import Point3D

__all__ = ["midpoint"]

# Each point is any iterable of 2 or 3 numbers; the result is always 3-D.
def midpoint(p1: Iterable[float], p2: Iterable[float]) -> Point3D: ...
