#include "core/path/contours.h"

#include <algorithm>
#include <variant>

#include "core/command.h"

namespace vardel {

namespace {

Geometry contour_of(const CommandRows& rows, size_t begin, size_t end) {
    Geometry c;
    c.data.assign(rows.begin() + static_cast<std::ptrdiff_t>(begin), rows.begin() + static_cast<std::ptrdiff_t>(end));
    c.last_move_to = command_end(command_from_row_or_throw(rows[begin]));
    return c;
}

// Row f drawn backwards, from its own end p to q, the end of the row before it.
CommandRow reversed_row(const Command& row, Point3D p, Point3D q) {
    if (const auto* arc = std::get_if<Arc>(&row)) {
        // The centre stays; the offset is taken from the new start p.
        return {CMD_TYPE_ARC,
                q.x,
                q.y,
                q.z,
                (q.x + arc->center_offset.x) - p.x,
                (q.y + arc->center_offset.y) - p.y,
                arc->clockwise ? 0.0 : 1.0,
                0.0};
    }
    if (const auto* bez = std::get_if<Bezier>(&row)) {
        return {CMD_TYPE_BEZIER, q.x, q.y, q.z, bez->control2.x, bez->control2.y, bez->control1.x, bez->control1.y};
    }
    return line_row(q);
}

}  // namespace

std::vector<size_t> move_row_indices(const CommandRows& rows) {
    // A row decodes to a Move exactly when its type code is the Move's.
    std::vector<size_t> out;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (command_type(rows[k]) == CommandType::Move) out.push_back(k);
    }
    return out;
}

std::vector<size_t> contour_starts(const CommandRows& rows) {
    std::vector<size_t> starts;
    if (rows.empty()) return starts;
    starts = move_row_indices(rows);
    if (starts.empty() || starts[0] > 0) {
        // The rows before the first Move: their first row must decode.
        command_from_row_or_throw(rows[0]);
        starts.insert(starts.begin(), 0);
    }
    starts.push_back(rows.size());
    return starts;
}

std::vector<Geometry> split_into_contours(const Geometry& geometry) {
    const CommandRows& rows = geometry.data;
    std::vector<Geometry> contours;
    const std::vector<size_t> starts = contour_starts(rows);
    if (starts.empty()) return contours;
    contours.reserve(starts.size() - 1);
    for (size_t k = 0; k + 1 < starts.size(); ++k) contours.push_back(contour_of(rows, starts[k], starts[k + 1]));
    return contours;
}

Geometry reverse_contour(const Geometry& contour) {
    const CommandRows& rows = contour.data;
    if (rows.empty() || !std::holds_alternative<Move>(command_from_row_or_throw(rows[0]))) return contour;
    return reverse_contour_rows(rows);
}

Geometry reverse_contour_rows(std::span<const CommandRow> rows) {
    // Decoded from the last row back, so a bad row is reported in the order
    // the path is reversed.
    std::vector<Command> commands(rows.size());
    for (size_t k = rows.size(); k-- > 0;) commands[k] = command_from_row_or_throw(rows[k]);

    std::vector<size_t> starts;  // every subpath begins with a Move, row 0 first
    for (size_t k = 0; k < commands.size(); ++k) {
        if (std::holds_alternative<Move>(commands[k])) starts.push_back(k);
    }
    Geometry out;
    out.data.reserve(rows.size());
    for (size_t s = starts.size(); s-- > 0;) {
        const size_t begin = starts[s];
        const size_t end = s + 1 < starts.size() ? starts[s + 1] : rows.size();
        const Point3D last = command_end(commands[end - 1]);
        out.data.push_back(move_row(last));
        for (size_t f = end - 1; f > begin; --f) {
            out.data.push_back(reversed_row(commands[f], command_end(commands[f]), command_end(commands[f - 1])));
        }
    }
    out.last_move_to = command_end(commands[0]);
    return out;
}

Geometry close_all_contours(const Geometry& geometry) {
    if (geometry.data.empty() && geometry.pending_data.empty()) return geometry;
    std::vector<Geometry> contours = split_into_contours(geometry);
    if (contours.empty()) return geometry;
    Geometry out;
    for (Geometry& c : contours) {
        if (!c.is_closed(1e-6)) {
            const Point3D p = c.last_move_to;
            c.data.push_back(line_row(p));
        }
        out.extend(c);
    }
    out.last_move_to = geometry.last_move_to;
    return out;
}

}  // namespace vardel
