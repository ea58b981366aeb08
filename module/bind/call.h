// The typed pass-through adapter: a binding that only converts its arguments
// in order, calls one core function and converts the result is one line:
//
//   def<call<&vardel::get_polygon_area, py_float, extract_polygon>>("get_polygon_area(polygon)")
//
// One converter per parameter, run strictly left to right; an absent optional
// argument is converted from the default in the text signature, so a default
// is written once. A core function returning void gives None.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "module/bind/args.h"
#include "module/bind/error.h"
#include "module/bind/ref.h"

namespace vardel::py {

// The plain value a converter produces.
template <auto Conv>
using converted_t = std::decay_t<decltype(Conv(std::declval<PyObject*>()))>;

// A parameter whose None means "not given": std::nullopt, else Conv(obj).
template <auto Conv>
std::optional<converted_t<Conv>> opt(PyObject* obj) {
    if (obj == Py_None) return std::nullopt;
    return Conv(obj);
}

// A result that may be missing: None, else Result(*value).
template <auto Result, class T>
Ref or_none_of(const std::optional<T>& value) {
    if (!value) return Ref::borrow(Py_None);
    return Result(*value);
}
template <auto Result>
inline constexpr auto or_none = [](const auto& value) -> Ref { return or_none_of<Result>(value); };

namespace detail {

template <auto... Convs, size_t... I>
std::tuple<converted_t<Convs>...> convert_in_order(Args& a, std::index_sequence<I...>) {
    if (a.count() != static_cast<int>(sizeof...(Convs))) {
        raise_internal_error(a.signature().display + " has " + std::to_string(a.count()) +
                             " parameters but its binding converts " + std::to_string(sizeof...(Convs)));
    }
    // A braced list is evaluated left to right, so the conversions run in
    // parameter order and the first failure stops the rest.
    return std::tuple<converted_t<Convs>...>{a.get(static_cast<int>(I), Convs)...};
}

}  // namespace detail

// Every argument converted by its converter, in parameter order.
template <auto... Convs>
std::tuple<converted_t<Convs>...> convert_args(Args& a) {
    return detail::convert_in_order<Convs...>(a, std::index_sequence_for<decltype(Convs)...>{});
}

template <auto Core, auto Result, auto... Convs>
Ref call(Args& a) {
    auto values = convert_args<Convs...>(a);
    // The converted values are moved in: a core that takes a value may reuse it.
    using R = decltype(std::apply(Core, std::move(values)));
    if constexpr (std::is_void_v<R>) {
        std::apply(Core, std::move(values));
        return Ref::borrow(Py_None);
    } else {
        return Result(std::apply(Core, std::move(values)));
    }
}

}  // namespace vardel::py
