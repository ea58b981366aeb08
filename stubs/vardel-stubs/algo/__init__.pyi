from vardel.algo import clipping as clipping
from vardel.algo import fitting as fitting
from vardel.algo import minkowski as minkowski
from vardel.algo import simplify as simplify
from vardel.algo import smooth as smooth

__all__ = ["minkowski", "simplify", "clipping", "smooth", "fitting"]
