// Curve fitting: dense point sequences replaced by few Line and Arc rows that
// stay within a tolerance of the points, and the building blocks of that fit
// (circle fits, deviations from a chord or a circle, row makers).
//
// Only x and y enter distances, angles and circles; z is carried along into
// the end points of the rows that are emitted. Every routine that fits
// refuses a tolerance that is not positive (zero, negative or NaN) with
// ValueError: below it a one-step span never passes the Line test and
// splitting it makes no progress.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/types.h"

namespace vardel {

// ---- circles (fitting_circles.cpp) -----------------------------------------------

struct CircleFit {
    Point center;
    double radius = 0.0;
    double max_deviation = 0.0;  // largest | |p - center| - radius | over the points
};

struct Circle {
    Point center;
    double radius = 0.0;
};

// Fewer than 3 points: true. Otherwise every interior point lies within
// `tolerance` of the chord's line (a distance equal to it passes); when the
// ends coincide (within 1e-9), every point lies strictly within `tolerance`
// of the first.
bool are_points_collinear(std::span<const Point3D> points, double tolerance);

// The circumcircle; none for (nearly) collinear points (determinants below 1e-9).
std::optional<Circle> fit_circle_to_3_points(Point p1, Point p2, Point p3);

// The algebraic least-squares circle x^2 + y^2 = 2ax + 2by + c, solved by
// Gaussian elimination with partial pivoting. None for fewer than 3 points,
// points collinear within 0.01, a pivot below 1e-15 or a squared radius
// below 1e-10.
std::optional<CircleFit> fit_circle_to_points(std::span<const Point3D> points);

// The centre and radius of fit_circle_to_points without its deviation pass,
// for the fit, which uses only the centre.
std::optional<Circle> least_squares_circle(std::span<const Point3D> points);

// The foot of `center` on the perpendicular bisector of p1 and p2; `center`
// itself when p1 and p2 coincide (squared distance below 1e-12).
Point project_circle_center_to_bisector(Point p1, Point p2, Point center);

// ---- deviations (fitting_deviation.cpp) ---------------------------------------------

struct LineDeviation {
    uint64_t index = 0;  // the interior point farthest from the chord (first of equals), or s
    double distance = 0.0;
};

// The point strictly between s and e farthest from the chord segment from
// point s to point e (from point s when they coincide). Throws the internal
// index-out-of-bounds error when s or e is not below the point count.
LineDeviation get_polyline_line_deviation(std::span<const Point3D> points, uint64_t s, uint64_t e);

// How far the polyline strays from the circle: the radial error of every
// point and the sagitta of every chord no longer than the diameter. 0.0 for
// fewer than 2 points.
double get_polyline_arc_deviation(std::span<const Point3D> points, Point center, double radius);

// The same, but the walk stops as soon as the deviation reaches `limit`
// (it never shrinks), for tests of "below limit" that need no exact value.
double polyline_arc_deviation_up_to(std::span<const Point3D> points, Point center, double radius, double limit);

// ---- rows and the recursive fit (fitting.cpp) -----------------------------------------

// [2, x, y, z, 0, 0, 0, 0]
CommandRow create_line_cmd(Point3D end);

// The Arc row from start to end about center: offset center - start, and
// clockwise (1.0) when (start - center) x (end - center) is negative.
CommandRow create_arc_cmd(Point3D end, Point center, Point start);

// Fits points[s..e] with Line and Arc rows that start at points[s] and each
// end at a point of the list: a Line where every point lies within the
// tolerance of the chord, else an arc through the span when one fits, else
// the span split at its farthest point (at a corner of more than 60 degrees
// no arc is tried). Runs on an explicit work stack. Empty when e <= s; the
// internal index error when s or e is not below the point count.
CommandRows fit_points_recursive(std::span<const Point3D> points, double tolerance, uint64_t s, uint64_t e);

// The whole list fitted; empty for fewer than 2 points.
CommandRows fit_points_with_primitives(std::span<const Point3D> points, double tolerance);

// ---- command arrays (fitting_paths.cpp) --------------------------------------------

// Runs of points between the rows that pass through are thinned with
// Douglas-Peucker at the tolerance and refitted. Move rows always pass
// through; Arc and Bezier rows pass through when preserved, and are
// otherwise flattened at a quarter of the tolerance into the run. Throws
// the internal error "invalid command" at a row with an invalid type code.
CommandRows fit_curves(const CommandRows& rows, double tolerance, bool preserve_beziers, bool preserve_arcs);

// fit_curves with Beziers refitted and arcs kept.
CommandRows fit_arcs(const CommandRows& rows, double tolerance);

// Only runs of consecutive Line rows are rewritten: refitted with lines and
// arcs (not thinned first) when fit_arcs, else thinned into Line rows. The
// tolerance is refused as by the fit only when fit_arcs.
CommandRows optimize_path(const CommandRows& rows, double tolerance, bool fit_arcs);

}  // namespace vardel
