"""The top-level namespace, the module trees and the function objects."""

import collections
import importlib
import inspect
import sys
import types
import typing

import pytest

import vardel

INITIAL_ALL = [
    "Geometry", "CMD_TYPE_MOVE", "CMD_TYPE_LINE", "CMD_TYPE_ARC", "CMD_TYPE_BEZIER", "COL_TYPE",
    "COL_X", "COL_Y", "COL_Z", "COL_I", "COL_J", "COL_CW", "COL_C1X", "COL_C1Y", "COL_C2X", "COL_C2Y",
    "GEO_ARRAY_COLS", "CLIPPER_SCALE", "Point", "Point3D", "Rect", "Polygon", "IntPolygon", "IntPoint",
    "Edge", "CubicBezier", "Point2DOr3D", "Polygon3D", "Rect3D",
]
CONSTANTS = {
    "CMD_TYPE_MOVE": 1.0, "CMD_TYPE_LINE": 2.0, "CMD_TYPE_ARC": 3.0, "CMD_TYPE_BEZIER": 4.0,
    "COL_TYPE": 0, "COL_X": 1, "COL_Y": 2, "COL_Z": 3, "COL_I": 4, "COL_J": 5, "COL_CW": 6,
    "COL_C1X": 4, "COL_C1Y": 5, "COL_C2X": 6, "COL_C2Y": 7, "GEO_ARRAY_COLS": 8,
}
TOP_FUNCTIONS = ["to_clipper", "from_clipper", "clip_line_segment_with_polygons",
                 "is_arc_inside_polygons", "is_bezier_inside_polygons", "fit_points_with_primitives"]
ALIASES = ["Point", "Point3D", "Rect", "Polygon", "Polygon3D", "IntPoint", "IntPolygon", "Edge",
           "CubicBezier", "Point2DOr3D"]


def test_module_object():
    assert vardel.__name__ == "vardel"
    assert vardel.__doc__ == ""


def test_all_lists_initial_names_then_every_add_in_order():
    names = vardel.__all__
    assert names[:29] == INITIAL_ALL
    functions = [f for f in TOP_FUNCTIONS if hasattr(vardel, f)]
    expected_tail = (list(CONSTANTS) + ["CLIPPER_SCALE"] + functions + ["Geometry"] + ALIASES
                     + ["Rect3D", "shape", "algo", "path", "constants"])
    assert names[29:] == expected_tail
    assert "__all__" not in names
    assert names.count("Geometry") == 2 and names.count("shape") == 1


@pytest.mark.parametrize("name,value", list(CONSTANTS.items()) + [("CLIPPER_SCALE", 10000000)])
def test_constants_have_exact_values_and_types(name, value):
    got = getattr(vardel, name)
    assert got == value and type(got) is type(value)


def test_constants_namespace():
    ns = vardel.constants
    assert type(ns) is types.SimpleNamespace
    assert vars(ns) == CONSTANTS
    assert list(vars(ns)) == list(CONSTANTS)
    assert not hasattr(ns, "CLIPPER_SCALE")
    assert not hasattr(vardel, "types")


def test_typing_aliases():
    T, L, U = typing.Tuple, typing.List, typing.Union
    assert vardel.Point == T[float, float]
    assert vardel.Point3D == T[float, float, float]
    assert vardel.Rect == T[float, float, float, float]
    assert vardel.Polygon == L[T[float, float]]
    assert vardel.Polygon3D == L[T[float, float, float]]
    assert vardel.IntPoint == T[int, int]
    assert vardel.IntPolygon == L[T[int, int]]
    assert vardel.Edge == T[vardel.Point, vardel.Point]
    assert vardel.CubicBezier == T[vardel.Point, vardel.Point, vardel.Point, vardel.Point]
    assert vardel.Point2DOr3D == U[vardel.Point, vardel.Point3D]


def test_rect3d_is_a_named_tuple():
    r = vardel.Rect3D(1, 2, 3, 4, 5, 6)
    assert vardel.Rect3D._fields == ("x_min", "x_max", "y_min", "y_max", "z_min", "z_max")
    assert isinstance(r, tuple) and r.y_min == 3


def test_geometry_class_is_shared_and_pycommand_is_not_top_level():
    assert vardel.Geometry is vardel.path.Geometry
    assert not hasattr(vardel, "PyCommand")


TREES = {
    "shape": ["arc", "bezier", "circle", "polygon", "line", "rect", "point"],
    "algo": ["minkowski", "simplify", "clipping", "smooth", "fitting"],
}


@pytest.mark.parametrize("root", list(TREES))
def test_trees_have_bare_names_and_dotted_sys_modules(root):
    mod = getattr(vardel, root)
    assert mod.__name__ == root
    assert mod.__all__ == TREES[root]
    assert sys.modules["vardel." + root] is mod
    for sub in TREES[root]:
        child = getattr(mod, sub)
        assert child.__name__ == sub
        assert sys.modules[f"vardel.{root}.{sub}"] is child
        assert importlib.import_module(f"vardel.{root}.{sub}") is child
        names = getattr(child, "__all__", [])  # a module gets __all__ with its first function
        assert all(callable(getattr(child, n)) for n in names)


# Registration order of every module's functions; a module holds the names
# built so far, in this order and nothing else.
MEMBERS = {
    "shape.arc": "get_arc_bounds get_arc_direction get_arc_closest_point get_arc_midpoint get_arc_angles "
                 "does_arc_intersect_rect does_arc_intersect_circle is_arc_clockwise is_arc_inside_polygons "
                 "is_angle_between normalize_angle linearize_arc linearize_arc_from_array",
    "shape.bezier": "get_bezier_point_at split_bezier get_bezier_bounds get_bezier_rect_intersections "
                    "clip_bezier_with_rect convert_cubic_bezier_to_quadratic is_bezier_inside_polygons "
                    "linearize_bezier linearize_bezier_adaptive linearize_bezier_from_array "
                    "linearize_bezier_segment flatten_bezier bezier_flatness_sq perp_dist_sq",
    "shape.circle": "get_circle_circle_intersections is_circle_inside_rect does_circle_intersect_rect "
                    "line_segment_intersects_circle project_point_onto_circle",
    "shape.polygon": "clean_polygon is_almost_equal normalize_polygons translate_bounds translate_polygons "
                     "point_line_distance get_polygon_area get_polygon_signed_area get_polygon_perimeter "
                     "get_polygon_bounds get_polygon_group_bounds get_polygon_centroid is_polygon_convex "
                     "get_polygon_convex_hull get_polygon_edges is_point_inside_polygon offset_polygon "
                     "get_polygons_union get_polygons_intersection get_polygons_difference polygons_intersect "
                     "flip_polygon flip_polygons rotate_polygon rotate_polygons scale_polygon translate_polygon "
                     "polygon_area_numpy polygon_bounds_numpy polygon_perimeter_numpy polygon_group_bounds_numpy "
                     "flip_polygon_numpy flip_polygons_numpy normalize_polygons_numpy point_in_polygon_numpy "
                     "polygons_intersect_numpy rotate_polygon_numpy rotate_polygons_numpy "
                     "translate_polygon_numpy translate_polygons_numpy to_clipper_numpy",
    "shape.line": "get_line_line_intersection get_line_segment_intersection get_line_closest_point "
                  "get_line_segment_closest_point get_point_line_distance is_point_on_line_segment "
                  "does_line_segment_intersect_rect does_line_segment_intersect_circle "
                  "get_line_segment_polygon_intersections",
    "shape.rect": "is_point_inside_rect does_rect_contain_rect does_rect_intersect_rect",
    "shape.point": "midpoint",
    "algo.minkowski": "get_polygon_minkowski_sum_convex get_inner_fit_polygon get_no_fit_polygon "
                      "calculate_input_scale convolve_two_segments convolve_point_sequences",
    "algo.simplify": "simplify_polyline simplify_polyline_to_array",
    "algo.clipping": "clip_line_segment_with_rect clip_line_segment_with_polygons "
                     "subtract_polygons_from_line_segment",
    "algo.smooth": "compute_gaussian_kernel smooth_circularly smooth_polyline smooth_sub_segment resample_polyline",
    "algo.fitting": "are_points_collinear fit_circle_to_3_points fit_circle_to_points "
                    "project_circle_center_to_bisector flatten_to_points linearize_geometry create_line_cmd "
                    "create_arc_cmd convert_arc_to_beziers_from_array fit_points_recursive "
                    "fit_points_with_primitives get_polyline_line_deviation get_polyline_arc_deviation",
    "path": "Geometry PyCommand remove_duplicate_segments flatten_to_points linearize_geometry create_line_cmd "
            "create_arc_cmd convert_arc_to_beziers_from_array fit_curves _are_points_equal _get_segment_key "
            "_are_segments_equal grow_geometry split_into_contours split_into_components "
            "get_bounding_rect_from_array get_total_distance_from_array extract_overcut_rows "
            "get_subpath_vertices_from_array get_subpath_area_from_array get_area_from_array "
            "get_path_winding_order_from_array get_point_tangent_at_py optimize_path_from_array does_enclose "
            "fit_arcs reverse_contour split_inner_and_outer_contours close_all_contours "
            "normalize_winding_orders filter_to_external_contours remove_inner_edges get_valid_contours_data "
            "close_geometry_gaps check_self_intersection check_intersection "
            "check_self_intersection_from_array_py check_intersection_from_array _partial_segment_from_row "
            "_segment_length_from_row apply_affine_transform_to_array map_geometry_to_frame "
            "get_angle_at_vertex remove_duplicates is_clockwise is_closed get_outward_normal_at_from_array",
}


@pytest.mark.parametrize("dotted", list(MEMBERS))
def test_functions_are_registered_in_order(dotted):
    mod = sys.modules["vardel." + dotted]
    names = getattr(mod, "__all__", [])
    order = MEMBERS[dotted].split()
    assert names == [n for n in order if n in names]
    assert sorted(n for n in vars(mod) if not n.startswith("__")) == sorted(names)


def test_path_module():
    path = vardel.path
    assert path.__name__ == "path"
    assert sys.modules["vardel.path"] is path
    assert path.__all__[0] == "Geometry"
    import vardel.path as p
    assert p is path


def all_functions():
    found = []
    for name in vardel.__all__:
        obj = getattr(vardel, name)
        if isinstance(obj, types.BuiltinFunctionType):
            found.append((vardel, obj))
    for root in ("shape", "algo"):
        for sub in TREES[root]:
            mod = getattr(getattr(vardel, root), sub)
            found += [(mod, getattr(mod, n)) for n in getattr(mod, "__all__", [])]
    found += [(vardel.path, getattr(vardel.path, n)) for n in vardel.path.__all__
              if isinstance(getattr(vardel.path, n), types.BuiltinFunctionType)]
    return found


def test_every_function_is_a_plain_builtin_with_its_text_signature():
    functions = all_functions()
    assert functions
    for mod, fn in functions:
        assert isinstance(fn, types.BuiltinFunctionType), fn
        assert fn.__self__ is None
        assert fn.__module__ == mod.__name__
        assert fn.__doc__ is None or fn.__doc__ == ""  # the text signature is all the doc there is
        assert fn.__text_signature__.startswith("(")
        inspect.signature(fn)  # parses
        for p in inspect.signature(fn).parameters.values():
            assert p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD


def test_top_level_function_signatures():
    assert str(inspect.signature(vardel.to_clipper)) == "(polygon, scale)"
    assert str(inspect.signature(vardel.from_clipper)) == "(polygon, scale)"
    assert vardel.to_clipper.__module__ == "vardel"


def test_point_module():
    from vardel.shape import point
    assert point.__all__ == ["midpoint"]
    assert point.midpoint.__module__ == "point"
    ns = {}
    exec("from vardel.shape.point import *", ns)
    assert "midpoint" in ns
