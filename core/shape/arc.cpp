#include "core/shape/arc.h"

#include <cmath>

#include "core/command.h"
#include "core/error.h"
#include "core/shape/circle.h"
#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace vardel {

namespace {

// Pieces for a sweep at the mean of the start and end radii: at least 2, a
// NaN giving 2, UINT64_MAX for a count beyond 64 bits (an infinite one from
// a zero resolution among them).
double arc_segment_count(double sweep, double r0, double r1, double resolution) {
    double n = std::ceil(std::fabs(sweep) * ((r0 + r1) * 0.5) / resolution);
    if (std::isinf(n) && std::isfinite(r0) && std::isfinite(r1) && std::isfinite(sweep)) {
        // Radii near the top of the double range overflow the sum or the
        // product although the count itself may be small; only then is the
        // mean taken by halves and divided before the sweep multiplies it.
        n = std::ceil(std::fabs(sweep) * ((r0 * 0.5 + r1 * 0.5) / resolution));
    }
    if (!(n >= 2.0)) return 2.0;
    return n;
}

// The linearizer's full-circle rule: a closed arc (start and end within
// 1e-9 on both axes) whose start radius is above 1e-9.
bool ends_meet(Point3D start, Point3D end) {
    return std::fabs(start.x - end.x) < kZero && std::fabs(start.y - end.y) < kZero;
}
bool full_circle(bool closed, double r0) { return closed && r0 > kZero; }

// get_arc_bounds, with every axis direction taken as covered when `whole`.
Rect arc_bounds(Point start, Point end, Point offset, bool clockwise, bool whole) {
    const double r = std::hypot(offset.x, offset.y);
    const double cx = start.x + offset.x;
    const double cy = start.y + offset.y;
    const double s = normalize_angle(std::atan2(start.y - cy, start.x - cx));
    const double e = normalize_angle(std::atan2(end.y - cy, end.x - cx));
    const auto covered = [&](double q) { return whole || is_angle_in_arc_interval(q, s, e, clockwise); };

    Rect box{std::fmin(start.x, end.x), std::fmin(start.y, end.y), std::fmax(start.x, end.x),
             std::fmax(start.y, end.y)};
    // The circle's extreme points at the four axis directions, where covered.
    if (covered(0.0)) box.max_x = std::fmax(box.max_x, cx + r);
    if (covered(kPi * 0.5)) box.max_y = std::fmax(box.max_y, cy + r);
    if (covered(kPi)) box.min_x = std::fmin(box.min_x, cx - r);
    if (covered(kPi * 1.5)) box.min_y = std::fmin(box.min_y, cy - r);
    return box;
}

double squared_distance(double qx, double qy, Point p) { return (qx - p.x) * (qx - p.x) + (qy - p.y) * (qy - p.y); }

double clamp_unit(double t) {
    // NaN passes through unchanged.
    if (t < 0.0) return 0.0;
    if (t > 1.0) return 1.0;
    return t;
}

}  // namespace

ArcRowPlan plan_arc_row(const CommandRow& row, Point3D start, double resolution) {
    ArcRowPlan p;
    p.start = start;
    p.end = Point3D{row[1], row[2], row[3]};
    const bool clockwise = row[6] != 0.0;
    p.cx = start.x + row[4];
    p.cy = start.y + row[5];
    p.r0 = std::hypot(start.x - p.cx, start.y - p.cy);
    p.r1 = std::hypot(p.end.x - p.cx, p.end.y - p.cy);

    if (p.r0 < kZero) {
        p.straight = true;
        return p;
    }

    p.a0 = std::atan2(start.y - p.cy, start.x - p.cx);
    const double a1 = std::atan2(p.end.y - p.cy, p.end.x - p.cx);
    const bool closed = ends_meet(start, p.end);
    if (full_circle(closed, p.r0)) {
        p.sweep = clockwise ? -kTwoPi : kTwoPi;
    } else {
        p.sweep = linearizer_sweep(p.a0, a1, clockwise);
    }

    const double n = arc_segment_count(p.sweep, p.r0, p.r1, resolution);
    if (n >= 18446744073709551616.0) {  // 2^64
        p.count = UINT64_MAX;
        return p;
    }
    p.count = static_cast<uint64_t>(n);
    if (closed && p.count % 2 != 0) ++p.count;  // an odd count is far below 2^64 - 1
    return p;
}

bool is_full_circle_arc_row(const CommandRow& row, Point3D start) {
    const double cx = start.x + row[COL_I];
    const double cy = start.y + row[COL_J];
    return full_circle(ends_meet(start, row_end(row)), std::hypot(start.x - cx, start.y - cy));
}

void refuse_arc_row(const CommandRow& row, Point3D start, double resolution, uint64_t limit) {
    if (!(resolution > 0.0)) throw ValueError("resolution must be positive");
    // The count as the plan's double, so one beyond 64 bits is told as it is.
    const ArcRowPlan p = plan_arc_row(row, start, resolution);
    const double n =
        p.count == UINT64_MAX ? arc_segment_count(p.sweep, p.r0, p.r1, resolution) : static_cast<double>(p.count);
    throw_too_large("arc", n, "pieces", "resolution", resolution, limit);
}

std::vector<Segment3D> linearize_arc_row(const CommandRow& row, Point3D start, double resolution) {
    const ArcRowPlan plan = plan_arc_row(row, start, resolution);
    if (plan.count > kMaxArcSegments) refuse_arc_row(row, start, resolution, kMaxArcSegments);
    std::vector<Segment3D> pieces;
    pieces.reserve(plan.count);
    for_each_planned_arc_piece(plan, [&](const Segment3D& s) { pieces.push_back(s); });
    return pieces;
}

std::vector<Segment3D> linearize_arc(const CommandRow& row, Point3D start, double resolution) {
    return linearize_arc_row(row, start, resolution);
}

std::optional<Point3D> arc_row_point_away_from(const CommandRow& row, Point3D start, Point3D from) {
    const ArcRowPlan p = plan_arc_row(row, start, kMeasureResolution);  // the count is not used
    if (p.straight) return std::nullopt;
    // Seen from the centre, `from` lies opposite this direction; from the
    // centre itself every point of a circle is as far (atan2 gives 0).
    const double away = std::atan2(p.cy - from.y, p.cx - from.x);
    double turn = normalize_angle(away - p.a0);  // counter-clockwise from the start, in [0, 2 pi)
    if (p.sweep < 0.0 && turn > 0.0) turn -= kTwoPi;
    const double t = turn / p.sweep;
    if (!(t >= 0.0 && t <= 1.0)) return std::nullopt;  // a zero or NaN sweep too
    return planned_arc_point(p, t);
}

ArcAngles get_arc_angles(Point start, Point end, Point center, bool clockwise) {
    const double a0 = std::atan2(start.y - center.y, start.x - center.x);
    const double a1 = std::atan2(end.y - center.y, end.x - center.x);
    return ArcAngles{a0, a1, plain_sweep(a0, a1, clockwise)};
}

Rect get_arc_bounds(Point start, Point end, Point offset, bool clockwise) {
    return arc_bounds(start, end, offset, clockwise, false);
}

Rect get_full_circle_bounds(Point start, Point end, Point offset) {
    return arc_bounds(start, end, offset, false, true);
}

Point get_arc_midpoint(Point start, Point end, Point center, bool clockwise) {
    const double a0 = std::atan2(start.y - center.y, start.x - center.x);
    const double a1 = std::atan2(end.y - center.y, end.x - center.x);
    const double sweep = plain_sweep(a0, a1, clockwise);
    const double r0 = std::hypot(start.x - center.x, start.y - center.y);
    const double mid = a0 + sweep * 0.5;
    return Point{center.x + r0 * std::cos(mid), center.y + r0 * std::sin(mid)};
}

std::optional<ClosestPoint> get_arc_closest_point(const CommandRow& row, Point3D start, double x, double y) {
    const Point s{start.x, start.y};
    const Point e{row[1], row[2]};
    const bool clockwise = row[6] != 0.0;
    const Point c{start.x + row[4], start.y + row[5]};
    const double r0 = std::hypot(s.x - c.x, s.y - c.y);
    const double r1 = std::hypot(e.x - c.x, e.y - c.y);

    if (std::fabs(r0 - r1) > kZero) {
        // A spiral: its flattening at 0.1, measured piece by piece; the first
        // strictly nearest piece wins, the first one alone where no distance
        // compares.
        const ArcRowPlan plan = plan_walked_arc_row(row, start, kMeasureResolution);
        const bool first_only = no_distance_to_compare(x, y);
        ClosestPoint best;
        uint64_t best_k = 0, k = 0;
        for_each_planned_arc_piece(
            plan,
            [&](const Segment3D& piece) {
                const ClosestPoint c =
                    get_line_segment_closest_point({piece.x0, piece.y0}, {piece.x1, piece.y1}, {x, y});
                if (k == 0 || c.distance_sq < best.distance_sq) {
                    best = c;  // t is still the position along the piece
                    best_k = k;
                }
                ++k;
            },
            first_only ? 1 : UINT64_MAX);
        best.t = (static_cast<double>(best_k) + best.t) / static_cast<double>(planned_arc_pieces(plan));
        return best;
    }
    if (r0 < kZero) return ClosestPoint{s, 0.0, squared_distance(x, y, s)};

    // Project onto the start circle, then check that the projection lies
    // within the sweep, measuring angles relative to the start.
    const double vx = x - c.x;
    const double vy = y - c.y;
    const double v_len = std::hypot(vx, vy);
    Point p = s;
    if (!(v_len < kZero)) p = Point{c.x + r0 * vx / v_len, c.y + r0 * vy / v_len};

    const double a_s = std::atan2(s.y - c.y, s.x - c.x);
    const double a_e = std::atan2(e.y - c.y, e.x - c.x);
    const double a_p = std::atan2(p.y - c.y, p.x - c.x);
    double rel = a_p - a_s;
    double sweep = a_e - a_s;
    bool on_arc;
    if (clockwise) {
        if (rel > kZero) rel -= kTwoPi;
        if (sweep > kZero) sweep -= kTwoPi;
        on_arc = rel >= sweep - kZero && rel <= kZero;
    } else {
        if (rel < -kZero) rel += kTwoPi;
        if (sweep < -kZero) sweep += kTwoPi;
        on_arc = rel <= sweep + kZero && rel >= -kZero;
    }

    Point point;
    double t;
    if (on_arc) {
        point = p;
        t = std::fabs(sweep) > kZero ? rel / sweep : 0.0;
    } else if (squared_distance(x, y, e) < squared_distance(x, y, s)) {
        point = e;
        t = 1.0;
    } else {
        point = s;
        t = 0.0;
    }
    return ClosestPoint{point, clamp_unit(t), squared_distance(x, y, point)};
}

bool is_arc_inside_polygons(Point start, Point end, Point offset, bool clockwise, const PolygonList& polygons) {
    const Rect box = get_arc_bounds(start, end, offset, clockwise);
    const Point c{start.x + offset.x, start.y + offset.y};
    const Point mid = get_arc_midpoint(start, end, c, clockwise);
    const Point probes[] = {
        {box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y}, {box.min_x, box.max_y}, start, end, mid,
    };
    for (const Point& p : probes) {
        bool inside = false;
        for (const Polygon& polygon : polygons) {
            if (point_in_polygon(p.x, p.y, polygon)) {
                inside = true;
                break;
            }
        }
        if (!inside) return false;
    }
    return true;
}

bool does_arc_intersect_rect(Point start, Point end, Point center, bool clockwise, const Rect& rect) {
    const Point offset{center.x - start.x, center.y - start.y};
    const Rect box = get_arc_bounds(start, end, offset, clockwise);
    if (!rects_overlap(box, rect)) return false;

    // Ten pieces per radian of the larger radius keep the test bounded even
    // when the end lies far off the start circle.
    const double r0 = std::hypot(start.x - center.x, start.y - center.y);
    const double r1 = std::hypot(end.x - center.x, end.y - center.y);
    const CommandRow row{CMD_TYPE_ARC, end.x, end.y, 0.0, offset.x, offset.y, clockwise ? 1.0 : 0.0, 0.0};
    bool meets = false;
    for_each_arc_row_piece(row, Point3D{start.x, start.y, 0.0}, std::fmax(r0, r1) * 0.1, [&](const Segment3D& s) {
        if (!meets) {
            meets = does_line_segment_intersect_rect(Point{s.x0, s.y0}, Point{s.x1, s.y1}, rect);
        }
    });
    return meets;
}

bool does_arc_intersect_circle(Point start, Point end, Point center, bool clockwise, Point circle_center,
                               double circle_radius) {
    const double ra = std::hypot(start.x - center.x, start.y - center.y);
    const double d_start = std::hypot(start.x - circle_center.x, start.y - circle_center.y);
    if (ra < kZero) return circle_radius >= d_start;
    const double d_end = std::hypot(end.x - circle_center.x, end.y - circle_center.y);
    if (circle_radius >= d_start || circle_radius >= d_end) return true;

    const std::vector<Point> crossings = get_circle_circle_intersections(center, ra, circle_center, circle_radius);
    if (!crossings.empty()) {
        const double s = normalize_angle(std::atan2(start.y - center.y, start.x - center.x));
        const double e = normalize_angle(std::atan2(end.y - center.y, end.x - center.x));
        for (const Point& p : crossings) {
            const double l = normalize_angle(std::atan2(p.y - center.y, p.x - center.x));
            if (is_angle_in_arc_interval(l, s, e, clockwise)) return true;
        }
    }

    // No crossing on the arc: the arc lies wholly inside or wholly outside.
    const Point mid = get_arc_midpoint(start, end, center, clockwise);
    return circle_radius >= std::hypot(mid.x - circle_center.x, mid.y - circle_center.y);
}

bool get_arc_direction(Point center, Point start, Point mouse) {
    const double ax = start.x - center.x;
    const double ay = start.y - center.y;
    const double bx = mouse.x - center.x;
    const double by = mouse.y - center.y;
    return bx * ay > by * ax;
}

bool is_arc_clockwise(std::span<const Point> points, Point center) {
    if (points.size() < 2) return false;
    double sum = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[i + 1];
        sum += (p.x - center.x) * (q.y - center.y) - (p.y - center.y) * (q.x - center.x);
    }
    return sum < 0.0;
}

bool is_angle_between(double angle, double start, double end, bool clockwise) {
    return is_angle_in_arc_interval(normalize_angle(angle), normalize_angle(start), normalize_angle(end), clockwise);
}

}  // namespace vardel
