/*
 * Turns a text signature such as "f(a, b=0.1)" into a Signature. The name is the text before the
 * first '(', the parameters come from the text between it and the last ')', and the docstring is
 * the whole text followed by the marker that lets Python show it as the signature. Receiver
 * markers are dropped, defaults are kept as strings, and a malformed list throws std::logic_error.
 */
#include "module/bind/signature.h"

#include <stdexcept>

namespace vardel::py {

static std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

Signature parse_signature(std::string_view text, std::string_view cls) {
    Signature sig;
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        throw std::logic_error("malformed text signature: " + std::string(text));
    sig.name = std::string(trim(text.substr(0, open)));
    sig.display = cls.empty() ? sig.name + "()" : std::string(cls) + "." + sig.name + "()";
    sig.doc = std::string(text) + "\n--\n\n";

    // For "f(a, b=0.1)" this gives "a, b=0.1". Items are split at every comma, with no regard for
    // brackets inside a default.
    std::string_view list = text.substr(open + 1, close - open - 1);
    bool seen_default = false;
    // A list of only spaces, as in "f( )", gives no parameters. A trailing comma, as in "f(a, )",
    // leaves a blank remainder and ends the loop without error.
    while (!trim(list).empty()) {
        size_t comma = list.find(',');
        std::string_view item = trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Receiver markers count neither as parameters nor toward `required`.
        if (item == "$self" || item == "$cls" || item == "$type") continue;
        size_t eq = item.find('=');
        std::string_view fallback;
        if (eq != std::string_view::npos) {
            seen_default = true;
            fallback = trim(item.substr(eq + 1));
            item = trim(item.substr(0, eq));
            if (fallback.empty()) throw std::logic_error("empty default: " + std::string(text));
        } else if (seen_default) {
            throw std::logic_error("required parameter after a default: " + std::string(text));
        } else {
            ++sig.required;
        }
        sig.params.emplace_back(item);
        sig.defaults.emplace_back(fallback);
    }
    // The limit is checked only after the whole list has been read, so the error names the full
    // text.
    if (sig.params.size() > static_cast<size_t>(kMaxParams))
        throw std::logic_error("too many parameters: " + std::string(text));
    sig.count = static_cast<int>(sig.params.size());
    return sig;
}

}  // namespace vardel::py
