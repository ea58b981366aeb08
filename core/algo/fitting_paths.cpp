#include <vector>

#include "core/algo/fitting.h"
#include "core/algo/fitting_tolerance.h"
#include "core/algo/simplify.h"
#include "core/command.h"
#include "core/error.h"
#include "core/shape/arc.h"
#include "core/shape/bezier.h"
#include "core/shape/tolerance_step.h"

namespace vardel {
namespace {

// Appends the fit of a run, thinned first, to out; the run is emptied.
void flush_fit_run(double tolerance, Polygon3D& run, CommandRows& out) {
    if (run.size() >= 2) {
        const Polygon3D kept = simplify_polyline(run, tolerance);
        if (kept.size() >= 2) {
            const CommandRows fitted = fit_points_recursive(kept, tolerance, 0, kept.size() - 1);
            out.insert(out.end(), fitted.begin(), fitted.end());
        }
    }
    run.clear();
}

// Appends the rewritten run of Line rows to out; the run is emptied.
void flush_line_run(bool fit_arcs, double tolerance, Polygon3D& run, CommandRows& out) {
    if (run.size() >= 2) {
        if (fit_arcs) {
            const CommandRows fitted = fit_points_recursive(run, tolerance, 0, run.size() - 1);
            out.insert(out.end(), fitted.begin(), fitted.end());
        } else {
            const Polygon3D kept = simplify_polyline(run, tolerance);
            for (size_t i = 1; i < kept.size(); ++i) out.push_back(create_line_cmd(kept[i]));
        }
    }
    run.clear();
}

// Appends the end of every piece of the curve row (at a quarter of the
// tolerance) to the run. The pieces become points of the run, so the
// linearizers' piece caps apply.
void append_curve_pieces(const CommandRow& row, Point3D start, double tolerance, bool arc, Polygon3D& run) {
    const double step = 0.25 * tolerance;
    const std::vector<Segment3D> pieces = cut_at_tolerance_step(
        [&] { return arc ? linearize_arc_row(row, start, step) : linearize_bezier_row(row, start, step); });
    for (const Segment3D& s : pieces) run.push_back(Point3D{s.x1, s.y1, s.z1});
}

// The row's type, as every row walker reads it; the internal error
// "invalid command" for a code that is not 1 to 4.
CommandType walked_type(const CommandRow& row) {
    const CommandType type = command_type(row);
    if (!is_known(type)) throw_invalid_command(row);
    return type;
}

}  // namespace

CommandRows fit_curves(const CommandRows& rows, double tolerance, bool preserve_beziers, bool preserve_arcs) {
    CommandRows out;
    if (rows.empty()) return out;
    require_fit_tolerance(tolerance);
    Polygon3D run;
    Point3D current{};
    for (const CommandRow& row : rows) {
        const CommandType type = walked_type(row);
        if (type == CommandType::Move) {
            flush_fit_run(tolerance, run, out);
            out.push_back(row);
        } else {
            if (run.empty()) run.push_back(current);
            const bool preserved =
                (type == CommandType::Arc && preserve_arcs) || (type == CommandType::Bezier && preserve_beziers);
            if (type == CommandType::Line) {
                run.push_back(row_end(row));
            } else if (preserved) {
                flush_fit_run(tolerance, run, out);
                out.push_back(row);
                run.push_back(row_end(row));
            } else {
                append_curve_pieces(row, current, tolerance, type == CommandType::Arc, run);
            }
        }
        current = row_end(row);
    }
    flush_fit_run(tolerance, run, out);
    return out;
}

CommandRows fit_arcs(const CommandRows& rows, double tolerance) { return fit_curves(rows, tolerance, false, true); }

CommandRows optimize_path(const CommandRows& rows, double tolerance, bool fit_arcs) {
    CommandRows out;
    if (rows.empty()) return out;
    if (fit_arcs) require_fit_tolerance(tolerance);
    Polygon3D run;
    Point3D current{};
    for (const CommandRow& row : rows) {
        const CommandType type = walked_type(row);
        if (type == CommandType::Line) {
            if (run.empty()) run.push_back(current);
            run.push_back(row_end(row));
        } else {
            flush_line_run(fit_arcs, tolerance, run, out);
            out.push_back(row);
            run.push_back(row_end(row));
        }
        current = row_end(row);
    }
    flush_line_run(fit_arcs, tolerance, run, out);
    return out;
}

}  // namespace vardel
