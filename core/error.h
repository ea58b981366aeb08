// The failures the core can report. The core never touches Python; the
// extension's entry points map these to Python exceptions in one place.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace vardel {

// A violated invariant (an invalid command in rows a routine walks, an index
// past a short input). Carries where it was detected for the diagnostic line.
class InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& message,
                           std::source_location where = std::source_location::current())
        : std::runtime_error(message), where_(where) {}
    const std::source_location& where() const noexcept { return where_; }

private:
    std::source_location where_;
};

// An argument value the routine cannot work with (reported as ValueError).
class ValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "index out of bounds: the len is N but the index is I"
[[noreturn]] inline void throw_index_out_of_bounds(
    size_t len, size_t index, std::source_location where = std::source_location::current()) {
    throw InternalError("index out of bounds: the len is " + std::to_string(len) +
                            " but the index is " + std::to_string(index),
                        where);
}

}  // namespace vardel
