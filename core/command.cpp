/*
 * Decodes a row into a typed command or the reason it is not one, and raises the internal error
 * built from that reason.
 */
#include "core/command.h"

#include "core/error.h"

namespace vardel {

DecodedCommand command_from_row(const CommandRow& row) {
    if (std::optional<Command> c = command_of_row(row)) return {*c, {}};
    // The Move is only a placeholder; the non-empty text makes ok() false.
    return {Move{}, "unknown command type: " + std::to_string(command_type_code(row))};
}

void throw_invalid_command(const CommandRow& row) {
    throw InternalError("invalid command: \"" + command_from_row(row).error + "\"");
}

}  // namespace vardel
