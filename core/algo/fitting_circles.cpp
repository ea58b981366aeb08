/*
 * Fits circles in x and y only: the exact circle through three points, and an algebraic
 * least-squares circle through many, with its largest radial error as an optional extra pass.
 * least_squares_circle first turns away input that is too straight, using are_points_collinear. It
 * then builds and solves a 3x3 normal system. fit_circle_to_points adds the deviation pass on top
 * of it. project_circle_center_to_bisector moves any centre to a point equally far from two chord
 * ends.
 */
#include <array>
#include <cmath>
#include <utility>

#include "core/algo/fitting.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

// Pivots below this make the least-squares system singular.
constexpr double kZeroPivot = 1e-15;
// Squared radii below this are no circle.
constexpr double kZeroRadiusSq = 1e-10;
// Points within this of their chord are too straight for a least-squares circle.
constexpr double kCollinearCircle = 0.01;

}  // namespace

bool are_points_collinear(std::span<const Point3D> points, double tolerance) {
    if (points.size() < 3) return true;
    const Point3D& first = points.front();
    const Point3D& last = points.back();
    const double chx = last.x - first.x;
    const double chy = last.y - first.y;
    const double length = std::hypot(chx, chy);
    // A degenerate chord has no line to measure against, so every point, the first included, is
    // measured from the first point and must lie strictly within tolerance.
    if (length < kZero) {
        for (const Point3D& p : points) {
            if (!(std::hypot(p.x - first.x, p.y - first.y) < tolerance)) return false;
        }
        return true;
    }
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        // The distance to the chord's infinite line, not to the segment, is |cross| / length; a
        // distance equal to tolerance passes.
        const double cross = (points[i].x - first.x) * chy - (points[i].y - first.y) * chx;
        if (std::fabs(cross) / length > tolerance) return false;
    }
    return true;
}

std::optional<Circle> fit_circle_to_3_points(Point p1, Point p2, Point p3) {
    // det is twice the signed area of the triangle, and d is the same area built from differences;
    // either near zero leaves no finite centre. Example: (1,0), (0,1), (-1,0) give det 2, d -4 and
    // a = b = 0, so the centre is (0,0) and the radius 1.
    const double det = (p1.y - p2.y) * p3.x + (p3.y - p1.y) * p2.x + (p2.y - p3.y) * p1.x;
    if (std::fabs(det) < kZero) return std::nullopt;
    const double d = 2.0 * ((p3.x - p2.x) * (p2.y - p1.y) - (p3.y - p2.y) * (p2.x - p1.x));
    if (std::fabs(d) < kZero) return std::nullopt;
    const double a = (p1.x * p1.x + p1.y * p1.y) - (p2.x * p2.x + p2.y * p2.y);
    const double b = (p2.x * p2.x + p2.y * p2.y) - (p3.x * p3.x + p3.y * p3.y);
    const Point center{((p3.y - p2.y) * a - (p2.y - p1.y) * b) / d, ((p2.x - p1.x) * b - (p3.x - p2.x) * a) / d};
    return Circle{center, std::hypot(p1.x - center.x, p1.y - center.y)};
}

std::optional<Circle> least_squares_circle(std::span<const Point3D> points) {
    if (points.size() < 3 || are_points_collinear(points, kCollinearCircle)) return std::nullopt;

    // Normal equations of x^2 + y^2 = 2a x + 2b y + c, accumulated in point order.
    double sxx = 0.0, sxy = 0.0, sx = 0.0, syy = 0.0, sy = 0.0;
    double sxg = 0.0, syg = 0.0, sg = 0.0;
    for (const Point3D& p : points) {
        const double g = p.x * p.x + p.y * p.y;
        sxx += 4.0 * p.x * p.x;
        sxy += 4.0 * p.x * p.y;
        sx += 2.0 * p.x;
        syy += 4.0 * p.y * p.y;
        sy += 2.0 * p.y;
        sxg += 2.0 * p.x * g;
        syg += 2.0 * p.y * g;
        sg += g;
    }
    std::array<std::array<double, 3>, 3> m = {
        {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, static_cast<double>(points.size())}}};
    std::array<double, 3> rhs = {sxg, syg, sg};

    // The row with the largest entry in the column is swapped up first. Each pivot row is then
    // scaled so its diagonal becomes 1, which lets the back substitution below run without
    // divisions.
    for (size_t col = 0; col < 3; ++col) {
        size_t pivot_row = col;
        for (size_t r = col + 1; r < 3; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot_row][col])) pivot_row = r;
        }
        if (std::fabs(m[pivot_row][col]) < kZeroPivot) return std::nullopt;
        std::swap(m[col], m[pivot_row]);
        std::swap(rhs[col], rhs[pivot_row]);
        const double pivot = m[col][col];
        for (size_t j = col; j < 3; ++j) m[col][j] /= pivot;
        rhs[col] /= pivot;
        for (size_t r = col + 1; r < 3; ++r) {
            const double factor = m[r][col];
            for (size_t j = col; j < 3; ++j) m[r][j] -= factor * m[col][j];
            rhs[r] -= factor * rhs[col];
        }
    }
    const double c = rhs[2];
    const double b = rhs[1] - m[1][2] * c;
    const double a = rhs[0] - m[0][1] * b - m[0][2] * c;

    // From (x - a)^2 + (y - b)^2 = r^2 the constant c equals r^2 - a^2 - b^2, so this recovers the
    // squared radius.
    const double r_sq = a * a + b * b + c;
    if (r_sq < kZeroRadiusSq) return std::nullopt;
    return Circle{Point{a, b}, std::sqrt(r_sq)};
}

std::optional<CircleFit> fit_circle_to_points(std::span<const Point3D> points) {
    const std::optional<Circle> circle = least_squares_circle(points);
    if (!circle) return std::nullopt;
    const Point c = circle->center;
    double max_deviation = 0.0;
    for (const Point3D& p : points) {
        const double deviation = std::fabs(std::hypot(p.x - c.x, p.y - c.y) - circle->radius);
        if (deviation > max_deviation) max_deviation = deviation;
    }
    return CircleFit{c, circle->radius, max_deviation};
}

Point project_circle_center_to_bisector(Point p1, Point p2, Point center) {
    const double ex = p2.x - p1.x;
    const double ey = p2.y - p1.y;
    const double l2 = ex * ex + ey * ey;
    if (l2 < kZeroSq) return center;
    const double mx = (p1.x + p2.x) / 2.0;
    const double my = (p1.y + p2.y) / 2.0;
    // t is the component of centre minus midpoint along the chord, in chord lengths; removing it
    // leaves the foot. Example: p1 (0,0), p2 (2,0) and centre (3,5) give midpoint (1,0), t = 4 / 4
    // = 1, and (1,5), equally far from both ends.
    const double t = ((center.x - mx) * ex + (center.y - my) * ey) / l2;
    return Point{center.x - t * ex, center.y - t * ey};
}

}  // namespace vardel
