#include "core/path/containment.h"

namespace vardel {

Outline::Outline(Polygon vertices) : own_(std::move(vertices)), prepared_(own_) {}

Outline::Outline(std::span<const Point> vertices) : prepared_(vertices) {}

bool Outline::contains(Point p) { return prepared_.contains(p.x, p.y); }

}  // namespace vardel
