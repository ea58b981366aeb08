/*
 * Decodes command rows by their type code: codes 1 to 4 give Move, Line, Arc and Bezier, each
 * ending at the row's end point; the throwing form turns an unknown code into an InternalError.
 */
#include "core/path/command.h"

#include "core/error.h"

namespace vardel {

DecodedCommand command_from_row(const CommandRow& row) {
    const Point3D end = row_end(row);
    switch (command_type_code(row)) {
        case 1:
            return {Move{end}, {}};
        case 2:
            return {Line{end}, {}};
        case 3:
            return {Arc{end, {row[COL_I], row[COL_J]}, arc_is_clockwise(row)}, {}};
        case 4:
            return {Bezier{end, {row[COL_C1X], row[COL_C1Y]}, {row[COL_C2X], row[COL_C2Y]}}, {}};
        // An unknown code still yields a default Move, so only the error text tells it apart.
        default:
            return {Move{}, "unknown command type: " + std::to_string(command_type_code(row))};
    }
}

Command command_from_row_or_throw(const CommandRow& row) {
    DecodedCommand d = command_from_row(row);
    if (!d.ok()) throw InternalError("invalid command: \"" + d.error + "\"");
    return d.command;
}

}  // namespace vardel
