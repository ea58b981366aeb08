// The command row: its columns, type codes and decoding into a typed command.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/numeric.h"
#include "core/types.h"

namespace vardel {

// The row types by their code in column 0.
enum class CommandType : int32_t { Move = 1, Line = 2, Arc = 3, Bezier = 4 };

// The type column's value of each row type, as rows store it.
inline constexpr double CMD_TYPE_MOVE = static_cast<int32_t>(CommandType::Move);
inline constexpr double CMD_TYPE_LINE = static_cast<int32_t>(CommandType::Line);
inline constexpr double CMD_TYPE_ARC = static_cast<int32_t>(CommandType::Arc);
inline constexpr double CMD_TYPE_BEZIER = static_cast<int32_t>(CommandType::Bezier);

inline constexpr int COL_TYPE = 0;
inline constexpr int COL_X = 1;
inline constexpr int COL_Y = 2;
inline constexpr int COL_Z = 3;
inline constexpr int COL_I = 4;
inline constexpr int COL_J = 5;
inline constexpr int COL_CW = 6;
inline constexpr int COL_C1X = 4;
inline constexpr int COL_C1Y = 5;
inline constexpr int COL_C2X = 6;
inline constexpr int COL_C2Y = 7;
inline constexpr int GEO_ARRAY_COLS = 8;

// Column 0 as an integer type code: truncated toward zero, saturated to 32
// bits, NaN read as 0. Every reader of the type column uses this.
inline int32_t command_type_code(const CommandRow& row) noexcept { return saturating_trunc_i32(row[COL_TYPE]); }

// The type code as a CommandType, to compare and switch on; a code that is
// not 1 to 4 keeps its value and names none of the four.
inline CommandType command_type(const CommandRow& row) noexcept {
    return static_cast<CommandType>(command_type_code(row));
}

// One of Move, Line, Arc and Bezier.
inline bool is_known(CommandType type) noexcept {
    return type == CommandType::Move || type == CommandType::Line || type == CommandType::Arc ||
           type == CommandType::Bezier;
}

// The clockwise flag of an arc row: set whenever it is not 0.0 (NaN is set).
inline bool arc_is_clockwise(const CommandRow& row) noexcept { return row[COL_CW] != 0.0; }

// A row of the given type that only ends somewhere (Move or Line): c4..c7 zero.
inline CommandRow point_row(double type, Point3D end) noexcept {
    return {type, end.x, end.y, end.z, 0.0, 0.0, 0.0, 0.0};
}
inline CommandRow move_row(Point3D end) noexcept { return point_row(CMD_TYPE_MOVE, end); }
inline CommandRow line_row(Point3D end) noexcept { return point_row(CMD_TYPE_LINE, end); }

inline Point3D row_end(const CommandRow& row) noexcept { return {row[COL_X], row[COL_Y], row[COL_Z]}; }

struct Move {
    Point3D end;
};
struct Line {
    Point3D end;
};
struct Arc {
    Point3D end;
    Point center_offset;
    bool clockwise = false;
};
struct Bezier {
    Point3D end;
    Point control1;
    Point control2;
};

using Command = std::variant<Move, Line, Arc, Bezier>;

// Either a command or the text of why the row is not one.
struct DecodedCommand {
    Command command;
    std::string error;  // empty on success
    bool ok() const noexcept { return error.empty(); }
};

DecodedCommand command_from_row(const CommandRow& row);

// The command of a row with a valid type code, else none. Inline and free of
// the error text, since the row walkers decode every row they pass.
inline std::optional<Command> command_of_row(const CommandRow& row) noexcept {
    const Point3D end = row_end(row);
    switch (command_type(row)) {
        case CommandType::Move:
            return Move{end};
        case CommandType::Line:
            return Line{end};
        case CommandType::Arc:
            return Arc{end, {row[COL_I], row[COL_J]}, arc_is_clockwise(row)};
        case CommandType::Bezier:
            return Bezier{end, {row[COL_C1X], row[COL_C1Y]}, {row[COL_C2X], row[COL_C2Y]}};
        default:
            return std::nullopt;
    }
}

// Throws the internal error 'invalid command: "<reason>"' for the row.
[[noreturn]] void throw_invalid_command(const CommandRow& row);

// For routines that walk rows: decodes or throws the internal error
// 'invalid command: "<reason>"'.
inline Command command_from_row_or_throw(const CommandRow& row) {
    if (std::optional<Command> c = command_of_row(row)) return *c;
    throw_invalid_command(row);
}

inline Point3D command_end(const Command& c) noexcept {
    return std::visit([](const auto& v) { return v.end; }, c);
}

}  // namespace vardel
