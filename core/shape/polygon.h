// Polygon measures and transforms that need no integer clipping: the one
// point-containment rule of the library (with a prepared form for many
// probes of one polygon), centroid, convex hull, edges, and the plain
// transforms of a polygon and of polygon lists. Every function copies its
// input and returns a new value; none fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/types.h"

namespace vardel {

// Even-odd containment of (px, py); points on the boundary are inside.
// Every containment decision of the library goes through this test.
bool point_in_polygon(double px, double py, std::span<const Point> polygon);

// Where point_in_polygon puts (px, py), told apart: on the boundary (its
// on-edge test holds for an edge, which point_in_polygon counts as inside),
// inside by the crossing count, or outside. point_in_polygon is true exactly
// when the place is not Outside; a refused probe (a NaN coordinate, fewer
// than three vertices) and one outside the vertex box are Outside.
enum class PointPlace : uint8_t { Outside, Boundary, Inside };
PointPlace locate_in_polygon(double px, double py, std::span<const Point> polygon);

// The same test, under the name of its Python function.
bool is_point_inside_polygon(double px, double py, std::span<const Point> polygon);

// point_in_polygon for many probes of one polygon: the same answer for every
// probe, from the same tests, but each probe looks only at the edges whose
// y-range can hold it. Both passes of the test act on an edge only when the
// probe's y lies between the edge's end y (a NaN end ignored), and neither
// depends on the order of the edges; so the edges are dealt into horizontal
// bands of equal height, each into every band its y-range meets, and a probe
// runs the test on its own band's edges. A polygon that would fill the bands
// with many times its edges (tall spikes), or whose y-extent is not finite,
// keeps the plain test. The first few probes run the plain test; the index
// is built at the next, so a polygon probed once or twice pays nothing for it.
//
// The vertices are not copied: they must outlive it, unchanged. Each probe
// counts its steps (count_steps), one per edge it looks at.
class PreparedPolygon {
public:
    explicit PreparedPolygon(std::span<const Point> polygon) : polygon_(polygon) {}

    // point_in_polygon(px, py, polygon).
    bool contains(double px, double py) { return locate(px, py) != PointPlace::Outside; }

    // locate_in_polygon(px, py, polygon).
    PointPlace locate(double px, double py);

    // Builds the index now (where one is built at all).
    void prepare();

    // Whether probes go through bands (after prepare).
    bool banded() const { return bands_ != 0; }

private:
    static constexpr size_t kPlainProbes = 2;

    size_t band_of(double y) const;

    std::span<const Point> polygon_;
    size_t probes_ = 0;
    bool prepared_ = false;
    Rect box_{};  // the vertex box of the test
    size_t bands_ = 0;  // none: the plain test's loops
    double scale_ = 0.0;  // bands per unit of y above box_.min_y
    std::vector<uint32_t> band_start_;  // band b's edges: edges_[band_start_[b] .. band_start_[b + 1])
    std::vector<uint32_t> edges_;  // edge e joins vertex e to vertex e + 1 (the last to the first)
};

// Area centroid, summed relative to the first vertex (RingFrame); the mean
// of the points when the area is (near) zero.
Point get_polygon_centroid(const Polygon& polygon);

// Counter-clockwise hull from the smallest (x, then y) point; collinear and
// repeated points dropped. Any point order is accepted; the points are
// taken by value and sorted where they lie.
Polygon get_polygon_convex_hull(Polygon polygon);

// The n edges (point i-1, point i), the closing edge last; empty below 2 points.
std::vector<Edge> get_polygon_edges(const Polygon& polygon);

// Mirror about the axes through the origin by negation (0.0 becomes -0.0).
Polygon flip_polygon(const Polygon& polygon, bool flip_h, bool flip_v);

// Scale about the origin; y uses scale_y when given, else scale.
Polygon scale_polygon(const Polygon& polygon, double scale, std::optional<double> scale_y = std::nullopt);

// Rotate about the origin by `angle` degrees, counter-clockwise.
Polygon rotate_polygon(const Polygon& polygon, double angle);

Polygon translate_polygon(const Polygon& polygon, double dx, double dy);

PolygonList flip_polygons(const PolygonList& polygons, bool flip_h, bool flip_v);
PolygonList rotate_polygons(const PolygonList& polygons, double angle);
PolygonList translate_polygons(const PolygonList& polygons, double dx, double dy);

// The polygons moved so that their smallest x and y become 0, and the offsets.
struct NormalizedPolygons {
    PolygonList polygons;
    double min_x = 0.0;
    double min_y = 0.0;
};
NormalizedPolygons normalize_polygons(const PolygonList& polygons);

// Measures shared by the point-list and the array forms of the Python
// functions, so that both compute them the same way.

// Signed shoelace area (positive counter-clockwise), summed relative to the
// first vertex (RingFrame); 0.0 below 3 points.
double get_polygon_signed_area(std::span<const Point> polygon);

// Perimeter including the closing edge; 0.0 below 2 points.
double get_polygon_perimeter(std::span<const Point> polygon);

// (min_x, min_y, max_x, max_y) from the first point on; all zero when empty.
Rect get_polygon_bounds(std::span<const Point> polygon);

// Bounds over every point of every polygon; all zero when there are no points.
Rect get_polygon_group_bounds(const PolygonList& polygons);

}  // namespace vardel
