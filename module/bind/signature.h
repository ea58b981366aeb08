// A callable's parameter description, read from its text signature.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "module/bind/python.h"

namespace vardel::py {

inline constexpr int kMaxParams = 16;

struct Signature {
    std::string name;  // Python name
    std::string display;  // "name()" or "Class.name()" for messages
    std::vector<std::string> params;  // parameter names, in order
    int count = 0;  // params.size(), kept for the call path
    int required = 0;  // the first `required` parameters have no default
    std::vector<std::string> defaults;  // default text per parameter ("" when required)
    // The defaults as Python values (nullptr when required), made once at
    // registration and kept for the life of the process; an absent argument
    // is converted from its default exactly as a given one would be.
    std::vector<PyObject*> default_values;
    std::string doc;  // text signature followed by "\n--\n\n"
};

// Parses "name(a, b, c=0.1)" (a leading "$self" parameter is skipped).
// Defaults are kept as written; the binding layer turns them into values.
// `cls` is the class name for methods and constructors, or empty.
Signature parse_signature(std::string_view text, std::string_view cls = {});

}  // namespace vardel::py
