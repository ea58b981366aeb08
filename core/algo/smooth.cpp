#include "core/algo/smooth.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/error.h"
#include "core/numeric.h"
#include "core/shape/line.h"
#include "core/tolerance.h"

namespace vardel {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Corner angles this close to the threshold are not below it.
constexpr double kCornerAngleTolerance = 1e-12;

// Half-width of a kernel of k weights: floor((k - 1) / 2). Only used with
// k >= 1 (an empty kernel sums over nothing).
int64_t half_width(const std::vector<double>& kernel) {
    return kernel.empty() ? 0 : (static_cast<int64_t>(kernel.size()) - 1) / 2;
}

// Appends the first `count` points of the clamped-end convolution of the run
// at(0) .. at(n - 1): both ends unchanged, every interior point the weighted
// sum of its neighbours in x and y, indexes clamped into the run.
template <class At>
void append_clamped_run(int64_t n, At&& at, const std::vector<double>& kernel, int64_t count, Polygon3D& out) {
    const int64_t h = half_width(kernel);
    const int64_t k = static_cast<int64_t>(kernel.size());
    for (int64_t j = 0; j < count; ++j) {
        const Point3D& p = at(j);
        if (j == 0 || j == n - 1) {
            out.push_back(p);
            continue;
        }
        double sx = 0.0, sy = 0.0;
        for (int64_t m = 0; m < k; ++m) {
            const Point3D& q = at(std::clamp<int64_t>(j - h + m, 0, n - 1));
            sx += kernel[static_cast<size_t>(m)] * q.x;
            sy += kernel[static_cast<size_t>(m)] * q.y;
        }
        out.push_back(Point3D{sx, sy, p.z});
    }
}

// The number of pieces a piece of length L is cut into (1: left whole).
int32_t resample_divisions(Point3D a, Point3D b, double max_segment_length) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (max_segment_length < length) return saturating_trunc_i32(std::ceil(length / max_segment_length));
    return 1;
}

Polygon3D resample(std::span<const Point3D> points, double max_segment_length, bool is_closed) {
    if (points.empty()) return {};
    if (max_segment_length == 0.0) {
        // Every piece of positive length would ask for 2^31 points.
        throw ValueError("max_segment_length must not be 0");
    }
    const size_t n = points.size();
    const size_t pieces = n - 1 + (is_closed ? 1 : 0);
    // Count first, so that a spacing far too small is refused before any
    // point is built and the result is allocated once.
    std::vector<int32_t> divisions(pieces);
    uint64_t total = n;  // point 0 and the end of every open piece
    for (size_t i = 0; i < pieces; ++i) {
        divisions[i] = resample_divisions(points[i], points[(i + 1) % n], max_segment_length);
        if (divisions[i] > 1) total += static_cast<uint64_t>(divisions[i]) - 1;
        if (total > kMaxResampledPoints) {
            // Finish the count for the message; no point is built.
            double asked = static_cast<double>(total);
            for (size_t j = i + 1; j < pieces; ++j) {
                const int32_t m = resample_divisions(points[j], points[(j + 1) % n], max_segment_length);
                asked += m > 1 ? static_cast<double>(m) - 1.0 : 0.0;
            }
            throw_too_large("resampled polyline", asked, "points", "max_segment_length", max_segment_length,
                            kMaxResampledPoints);
        }
    }
    Polygon3D out;
    out.reserve(static_cast<size_t>(total));
    out.push_back(points[0]);
    for (size_t i = 0; i < pieces; ++i) {
        const Point3D a = points[i];
        const Point3D b = points[(i + 1) % n];
        const int32_t m = divisions[i];
        for (int32_t q = 1; q < m; ++q) {
            const double t = static_cast<double>(q) / static_cast<double>(m);
            out.push_back(Point3D{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z});
        }
        if (i + 1 < n) out.push_back(b);  // point 0 is not repeated after the closing piece
    }
    return out;
}

// Indexes of r whose angle between their cyclic neighbours is below the
// threshold, ascending; an open polyline's ends are always corners.
std::vector<size_t> find_corners(const Polygon3D& r, double threshold_degrees, bool closed) {
    const size_t size = r.size();
    const double t = threshold_degrees * kDegreesToRadians;
    std::vector<size_t> corners;
    if (!closed) corners.push_back(0);
    for (size_t i = 0; i < size; ++i) {
        if (!closed && (i == 0 || i == size - 1)) continue;  // already listed
        const Point3D& a = r[(i + size - 1) % size];
        const Point3D& b = r[i];
        const Point3D& c = r[(i + 1) % size];
        const double angle = get_angle_at_vertex(Point{a.x, a.y}, Point{b.x, b.y}, Point{c.x, c.y});
        if (t > angle && std::fabs(angle - t) >= kCornerAngleTolerance) corners.push_back(i);
    }
    if (!closed) corners.push_back(size - 1);
    return corners;
}

}  // namespace

GaussianKernel compute_gaussian_kernel(int32_t amount) {
    if (amount == 0) return {{1.0}, 0.0};
    const double sigma = static_cast<double>(amount) / 100.0 * 5.0 + 0.1;
    const int32_t r = saturating_trunc_i32(std::ceil(3.0 * sigma));
    if (sigma == 0.0) {
        throw ValueError("amount " + std::to_string(amount) + " gives no Gaussian kernel: its sigma is 0");
    }
    if (r < 0) {
        throw ValueError("amount " + std::to_string(amount) +
                         " gives no Gaussian kernel: its width 2 * ceil(3 * sigma) + 1 is negative");
    }
    const uint64_t count = 2 * static_cast<uint64_t>(r) + 1;
    if (count > kMaxKernelWeights) {
        throw_too_large("gaussian kernel", static_cast<double>(count), "weights", "amount", static_cast<double>(amount),
                        kMaxKernelWeights);
    }
    GaussianKernel kernel;
    kernel.sigma = sigma;
    kernel.weights.resize(static_cast<size_t>(count));
    double sum = 0.0;
    for (size_t i = 0; i < kernel.weights.size(); ++i) {
        const double d = static_cast<double>(static_cast<int64_t>(i) - r) / sigma;
        kernel.weights[i] = std::exp(-0.5 * (d * d));
        sum += kernel.weights[i];
    }
    for (double& w : kernel.weights) w /= sum;
    return kernel;
}

Polygon3D smooth_sub_segment(const Polygon3D& points, const std::vector<double>& kernel) {
    const int64_t n = static_cast<int64_t>(points.size());
    if (n <= 2) return points;
    Polygon3D out;
    out.reserve(points.size());
    append_clamped_run(n, [&](int64_t i) -> const Point3D& { return points[static_cast<size_t>(i)]; }, kernel, n, out);
    return out;
}

Polygon3D smooth_circularly(const Polygon3D& points, const std::vector<double>& kernel) {
    const size_t n = points.size();
    if (n <= 2) return points;
    const int64_t h = half_width(kernel);
    const int64_t sn = static_cast<int64_t>(n);
    Polygon3D out;
    out.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        // (i - h + m) mod n in 0 .. n - 1, stepped rather than divided.
        size_t idx = static_cast<size_t>(((static_cast<int64_t>(i) - h) % sn + sn) % sn);
        double sx = 0.0, sy = 0.0;
        for (const double w : kernel) {
            sx += w * points[idx].x;
            sy += w * points[idx].y;
            if (++idx == n) idx = 0;
        }
        out.push_back(Point3D{sx, sy, points[i].z});
    }
    out.push_back(out.front());
    return out;
}

Polygon3D resample_polyline(const Polygon3D& points, double max_segment_length, bool is_closed) {
    return resample(points, max_segment_length, is_closed);
}

Polygon3D smooth_polyline(const Polygon3D& points, int32_t amount, double corner_angle_threshold,
                          std::optional<bool> is_closed) {
    const size_t n = points.size();
    if (n <= 2 || amount == 0) return points;
    const GaussianKernel kernel = compute_gaussian_kernel(amount);
    if (kernel.weights.size() <= 1) return points;
    const Point3D& first = points.front();
    const Point3D& last = points.back();
    const bool closed = is_closed ? *is_closed : std::hypot(first.x - last.x, first.y - last.y) < kDefaultTolerance;
    // A closed polyline's last point repeats its first and is dropped.
    const std::span<const Point3D> working(points.data(), closed ? n - 1 : n);
    const Polygon3D r = resample(working, std::max(0.25 * kernel.sigma, 0.1), closed);
    if (r.size() <= 2) return points;
    const size_t size = r.size();
    const std::vector<size_t> corners = find_corners(r, corner_angle_threshold, closed);

    if (closed && corners.empty()) return smooth_circularly(r, kernel.weights);
    Polygon3D out;
    out.reserve(size + 1);
    if (closed) {
        // Runs from corner to corner, the last one wrapping past the end
        // (a single corner: once around, back to it).
        const size_t c = corners.size();
        for (size_t k = 0; k < c; ++k) {
            const size_t g = corners[k];
            const size_t e = corners[(k + 1) % c];
            const size_t length = g < e ? e - g + 1 : size - g + e + 1;
            const auto at = [&](int64_t i) -> const Point3D& { return r[(g + static_cast<size_t>(i)) % size]; };
            const int64_t run = static_cast<int64_t>(length);
            append_clamped_run(run, at, kernel.weights, run - 1, out);
        }
        out.push_back(out.front());
        return out;
    }
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
        const size_t g = corners[k];
        const int64_t run = static_cast<int64_t>(corners[k + 1] - g + 1);
        const auto at = [&](int64_t i) -> const Point3D& { return r[g + static_cast<size_t>(i)]; };
        append_clamped_run(run, at, kernel.weights, run - 1, out);
    }
    out.push_back(r[size - 1]);
    return out;
}

}  // namespace vardel
