// The point-in-polygon test in each of its forms, against a literal copy of
// the loops it was first written as: every edge tried for the boundary, then
// every edge for the crossings. The differential test holds every form to
// the literal one, probe by probe.
//
//   pip_tool      polygons and their probes on standard input
//
// Input, per polygon: a line "polygon N", N lines "x y", a line "probes M",
// M lines "x y" (numbers as strtod reads them: "nan", "inf", "-0.0", hex).
// Output, per polygon: a line "banded" or "plain" (whether the prepared form
// built bands), then one line per form, literal, plain, prepared at once,
// prepared lazily, each a character per probe: "1" inside, "0" outside.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace {

using namespace vardel;

double lo(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : (b < a ? b : a); }
double hi(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : (b > a ? b : a); }

bool literal_point_in_polygon(double px, double py, const std::vector<Point>& polygon) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    if (std::isnan(px) || std::isnan(py)) return false;
    double min_x = polygon[0].x, max_x = polygon[0].x;
    double min_y = polygon[0].y, max_y = polygon[0].y;
    for (const Point& p : polygon) {
        if (p.x < min_x) min_x = p.x;
        else if (p.x > max_x) max_x = p.x;
        if (p.y < min_y) min_y = p.y;
        else if (p.y > max_y) max_y = p.y;
    }
    if (px < min_x || px > max_x || py < min_y || py > max_y) return false;
    for (size_t i = 1; i <= n; ++i) {
        const Point& a = polygon[i - 1];
        const Point& b = polygon[i == n ? 0 : i];
        if (lo(a.x, b.x) <= px && px <= hi(a.x, b.x) && lo(a.y, b.y) <= py && py <= hi(a.y, b.y)) {
            const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
            if (std::fabs(cross) < kZero) return true;
        }
    }
    bool inside = false;
    for (size_t i = 1; i <= n; ++i) {
        const Point& a = polygon[i - 1];
        const Point& b = polygon[i == n ? 0 : i];
        if (a.y == b.y) continue;
        if (lo(a.y, b.y) < py && py <= hi(a.y, b.y) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// "word count" lines followed by that many points.
bool read_points(const std::string& word, std::vector<Point>& points) {
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    std::istringstream head(line);
    std::string w;
    size_t count = 0;
    if (!(head >> w >> count) || w != word) return false;
    points.assign(count, Point{});
    for (Point& p : points) {
        if (!std::getline(std::cin, line)) return false;
        std::istringstream in(line);
        std::string x, y;
        in >> x >> y;
        p = Point{std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)};
    }
    return true;
}

}  // namespace

int main() {
    std::vector<Point> polygon, probes;
    while (read_points("polygon", polygon) && read_points("probes", probes)) {
        PreparedPolygon at_once(polygon), lazily(polygon);
        at_once.prepare();
        std::string literal, plain, prepared, lazy;
        for (const Point& p : probes) {
            literal += literal_point_in_polygon(p.x, p.y, polygon) ? '1' : '0';
            plain += point_in_polygon(p.x, p.y, polygon) ? '1' : '0';
            prepared += at_once.contains(p.x, p.y) ? '1' : '0';
            lazy += lazily.contains(p.x, p.y) ? '1' : '0';
        }
        std::cout << (at_once.banded() ? "banded" : "plain") << '\n'
                  << literal << '\n'
                  << plain << '\n'
                  << prepared << '\n'
                  << lazy << '\n';
    }
    return 0;
}
