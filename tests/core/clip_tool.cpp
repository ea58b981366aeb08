// A literal reference for the segment clipping against polygons: every
// piece's midpoint tested against the polygons with the plain
// point_in_polygon, the polygons in order until one holds it. The
// differential test holds the module's pieces to it bit for bit.
//
//   clip_tool      cases on standard input
//
// Input, per case: a line "segment x1 y1 z1 x2 y2 z2", a line "polygons P",
// then per polygon a line "polygon N" and N lines "x y" (numbers as strtod
// reads them: "nan", "inf", "-0.0"). Output, per case, two lines: the pieces
// of clip_line_segment_with_polygons, then those of
// subtract_polygons_from_line_segment, each piece as its six numbers in
// their shortest round-trip form, pieces separated by " ; "; a failure as
// "error: <kind>: <message>".
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/shape/line.h"
#include "core/shape/polygon.h"
#include "core/tolerance.h"

namespace {

using namespace vardel;

std::vector<Segment3D> reference_split(Point3D p1, Point3D p2, const PolygonList& polygons, bool keep_inside) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    const std::vector<double> ts =
        get_line_segment_polygon_intersections(Point{p1.x, p1.y}, Point{p2.x, p2.y}, polygons);
    std::vector<Segment3D> pieces;
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
        const double a = ts[k], b = ts[k + 1];
        if (std::fabs(a - b) < kZero) continue;
        const double t = (a + b) / 2.0;
        const double mx = p1.x + t * dx, my = p1.y + t * dy;
        bool inside = false;
        for (const Polygon& polygon : polygons) {
            if (point_in_polygon(mx, my, polygon)) {
                inside = true;
                break;
            }
        }
        if (inside != keep_inside) continue;
        pieces.push_back(
            Segment3D{p1.x + a * dx, p1.y + a * dy, p1.z + a * dz, p1.x + b * dx, p1.y + b * dy, p1.z + b * dz});
    }
    return pieces;
}

std::vector<double> numbers(const std::string& line, const std::string& word) {
    std::istringstream in(line);
    std::string w, v;
    in >> w;
    if (w != word) std::exit(2);
    std::vector<double> out;
    while (in >> v) out.push_back(std::strtod(v.c_str(), nullptr));
    return out;
}

template <class F>
void answer(F&& call) {
    try {
        const std::vector<Segment3D> pieces = call();
        std::string line;
        for (const Segment3D& s : pieces) {
            if (!line.empty()) line += " ; ";
            line += format_double(s.x0) + ' ' + format_double(s.y0) + ' ' + format_double(s.z0) + ' ' +
                    format_double(s.x1) + ' ' + format_double(s.y1) + ' ' + format_double(s.z1);
        }
        std::cout << line << '\n';
    } catch (const InternalError& e) {
        std::cout << "error: internal: " << e.what() << '\n';
    }
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<double> seg = numbers(line, "segment");
        if (seg.size() != 6 || !std::getline(std::cin, line)) return 2;
        const size_t count = static_cast<size_t>(numbers(line, "polygons").at(0));
        PolygonList polygons(count);
        for (Polygon& polygon : polygons) {
            if (!std::getline(std::cin, line)) return 2;
            polygon.resize(static_cast<size_t>(numbers(line, "polygon").at(0)));
            for (Point& p : polygon) {
                if (!std::getline(std::cin, line)) return 2;
                std::istringstream in(line);
                std::string x, y;
                in >> x >> y;
                p = Point{std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)};
            }
        }
        const Point3D p1{seg[0], seg[1], seg[2]}, p2{seg[3], seg[4], seg[5]};
        answer([&] { return polygons.empty() ? std::vector<Segment3D>{} : reference_split(p1, p2, polygons, true); });
        answer([&] { return reference_split(p1, p2, polygons, false); });
    }
    return 0;
}
