from vardel.shape import arc as arc
from vardel.shape import bezier as bezier
from vardel.shape import circle as circle
from vardel.shape import line as line
from vardel.shape import point as point
from vardel.shape import polygon as polygon
from vardel.shape import rect as rect

__all__ = ["arc", "bezier", "circle", "polygon", "line", "rect", "point"]
