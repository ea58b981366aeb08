// Runs one core row routine on rows read from standard input, so that the
// routines behind the Geometry editing methods are held to their expected
// rows and error kinds directly, on rows exactly as given.
//
//   rows_tool linearize|simplify_rows|upgrade_to_scalable [tolerance]
//   rows_tool count_flattened_points tolerance
//
// Input: one row per line, up to eight numbers (missing ones are 0). Output:
// one row per line, every value in its shortest round-trip form, or for the
// count one line holding it (so that counts at the cap are told without
// building anything). A failure prints "error: <kind>: <message>" and exits
// with 1.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "core/algo/simplify.h"
#include "core/error.h"
#include "core/path/flatten.h"

namespace {

vardel::CommandRows read_rows() {
    vardel::CommandRows rows;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        vardel::CommandRow row{};
        std::string word;
        for (size_t k = 0; k < row.size() && in >> word; ++k) row[k] = std::stod(word);
        rows.push_back(row);
    }
    return rows;
}

void print_rows(const vardel::CommandRows& rows) {
    for (const vardel::CommandRow& row : rows) {
        for (size_t k = 0; k < row.size(); ++k) {
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, row[k]);
            std::cout << (k ? " " : "") << std::string(buf, res.ptr);
        }
        std::cout << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string op = argv[1];
    const double tolerance = argc > 2 ? std::stod(argv[2]) : 0.0;
    try {
        const vardel::CommandRows rows = read_rows();
        if (op == "linearize") {
            print_rows(vardel::linearize(rows, tolerance));
        } else if (op == "simplify_rows") {
            print_rows(vardel::simplify_rows(rows, tolerance));
        } else if (op == "upgrade_to_scalable") {
            print_rows(vardel::upgrade_to_scalable(rows));
        } else if (op == "count_flattened_points") {
            std::cout << vardel::count_flattened_points(rows, tolerance) << '\n';
        } else {
            return 2;
        }
    } catch (const vardel::InternalError& e) {
        std::cout << "error: internal: " << e.what() << '\n';
        return 1;
    } catch (const vardel::ValueError& e) {
        std::cout << "error: value: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc& e) {
        std::cout << "error: memory: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
