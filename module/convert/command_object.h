// PyCommand: the immutable Python form of one decoded command, with the
// variant classes Move, Line, Arc and Bezier.
#pragma once

#include <vector>

#include "core/command.h"
#include "module/bind/python.h"
#include "module/bind/ref.h"

namespace vardel::py {

// The base class, created with its four variant classes on first use.
PyTypeObject* py_command_type();

// A new instance of the variant class of the command.
Ref py_command_to_object(const Command& command);

// Decodes every row; the first row that is not a command raises ValueError
// with the decoding text.
std::vector<Command> rows_to_typed_commands(const CommandRows& rows);

}  // namespace vardel::py
