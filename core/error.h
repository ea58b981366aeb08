// The failures the core can report. The core never touches Python; the
// extension's entry points map these to Python exceptions in one place.
#pragma once

#include <charconv>
#include <cstdint>
#include <new>
#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

namespace vardel {

// A violated invariant (an invalid command in rows a routine walks, an index
// past a short input). Carries where it was detected for the diagnostic line.
class InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& message, std::source_location where = std::source_location::current())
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

// A count of pieces or points refused because it is beyond what the routine
// will build (reported as MemoryError with this message). It is a bad_alloc,
// as the refusal stands in for an allocation that would fail.
class TooLarge : public std::bad_alloc {
public:
    explicit TooLarge(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Work stopped because the embedder's interrupt check asked for it
// (core/interrupt.h); the embedder holds the reason.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "interrupted"; }
};

// A double in its shortest round-trip form ("0.1", "1e-300", "inf").
inline std::string format_double(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A count as an integer while it is one below 2^64, else as a double.
inline std::string format_count(double count) {
    if (count >= 0.0 && count < 18446744073709551616.0) {
        return std::to_string(static_cast<uint64_t>(count));
    }
    return format_double(count);
}

// "<what> needs <count> <unit> at <step_name> <step>; the limit is <limit>"
[[noreturn]] inline void throw_too_large(const char* what, double count, const char* unit, const char* step_name,
                                         double step, uint64_t limit) {
    throw TooLarge(std::string(what) + " needs " + format_count(count) + " " + unit + " at " + step_name + " " +
                   format_double(step) + "; the limit is " + std::to_string(limit));
}

// "index out of bounds: the len is N but the index is I"
[[noreturn]] inline void throw_index_out_of_bounds(size_t len, size_t index,
                                                   std::source_location where = std::source_location::current()) {
    throw InternalError(
        "index out of bounds: the len is " + std::to_string(len) + " but the index is " + std::to_string(index), where);
}

}  // namespace vardel
