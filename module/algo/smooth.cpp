// vardel.algo.smooth
#include "core/algo/smooth.h"
#include "module/algo/tables.h"
#include "module/bind/call.h"
#include "module/convert/convert.h"

namespace vardel::py {

// A sequence (str refused) of strict (x, y, z) tuples.

static Ref py_kernel(const GaussianKernel& k) { return py_tuple(py_float_list(k.weights), py_float(k.sigma)); }

// The same once-built static table as the other algo submodules; each entry is a call<> line, so
// arguments convert left to right, and an absent is_closed is converted from its None default,
// which opt<to_bool> turns into std::nullopt.
FunctionTable& smooth_functions() {
    static FunctionTable table = {
        def<call<&vardel::compute_gaussian_kernel, py_kernel, to_i32>>("compute_gaussian_kernel(amount)"),
        def<call<&vardel::smooth_circularly, py_points3, to_point3_tuple_list, to_float_list>>(
            "smooth_circularly(points, kernel)"),
        def<call<&vardel::smooth_polyline, py_points3, to_point3_tuple_list, to_i32, to_f64, opt<to_bool>>>(
            "smooth_polyline(points, amount, corner_angle_threshold, is_closed=None)"),
        def<call<&vardel::smooth_sub_segment, py_points3, to_point3_tuple_list, to_float_list>>(
            "smooth_sub_segment(points, kernel)"),
        def<call<&vardel::resample_polyline, py_points3, to_point3_tuple_list, to_f64, to_bool>>(
            "resample_polyline(points, max_segment_length, is_closed)"),
    };
    // Entries must outlive registration, since each function object made from the table keeps a
    // pointer to its PyMethodDef.
    return table;
}

}  // namespace vardel::py
