"""Peak memory and time of the flattening calls on a sheet of parts.

    python bench/memory.py [--rows N] [--tolerance T]

Each call runs in a fresh interpreter: the input is built, the peak resident
size is reset (/proc/self/clear_refs), the call runs once, and the rise of
the peak over the resident size before the call is compared with the size of
the result, the rise of the resident size while the result is kept. The
call's C++ allocations count as well as its Python objects. Linux only.
"""

import argparse
import json
import subprocess
import sys

CALLS = {
    "Geometry.to_polygons": "g.to_polygons(tol)",
    "Geometry.linearize": "g.linearize(tol)",
    "path.flatten_to_points": "vardel.path.flatten_to_points(rows, tol)",
    "path.linearize_geometry": "vardel.path.linearize_geometry(rows, tol)",
}


def sheet_rows(n_rows, radius=2.0, side=10.0, per_row=100):
    """Rounded rectangles on a grid, about n_rows rows: per part a Move, four
    sides (one of them a straight Bezier), four quarter arcs at the corners."""
    rows = []
    pitch = side + 2 * radius + 1.0
    k = 0
    while len(rows) < n_rows:
        x0, y0 = (k % per_row) * pitch, (k // per_row) * pitch
        k += 1
        r = radius
        # Counter-clockwise from the bottom side's start.
        pts = [(x0 + r, y0), (x0 + r + side, y0), (x0 + 2 * r + side, y0 + r),
               (x0 + 2 * r + side, y0 + r + side), (x0 + r + side, y0 + 2 * r + side),
               (x0 + r, y0 + 2 * r + side), (x0, y0 + r + side), (x0, y0 + r), (x0 + r, y0)]
        centers = [None, (x0 + r + side, y0 + r), None, (x0 + r + side, y0 + r + side), None,
                   (x0 + r, y0 + r + side), None, (x0 + r, y0 + r)]
        rows.append([1.0, pts[0][0], pts[0][1], 0.0, 0.0, 0.0, 0.0, 0.0])
        for i in range(8):
            (px, py), (x, y) = pts[i], pts[i + 1]
            if centers[i] is not None:
                cx, cy = centers[i]
                rows.append([3.0, x, y, 0.0, cx - px, cy - py, 0.0, 0.0])
            elif i == 4:
                rows.append([4.0, x, y, 0.0, px + (x - px) / 3, py + (y - py) / 3,
                             px + 2 * (x - px) / 3, py + 2 * (y - py) / 3])
            else:
                rows.append([2.0, x, y, 0.0, 0.0, 0.0, 0.0, 0.0])
    return rows[:n_rows]


CHILD = r"""
import ctypes, gc, json, sys, time
import numpy as np
import vardel
sys.path.insert(0, {bench!r})
from memory import sheet_rows

def status():
    d = {{}}
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(("VmHWM", "VmRSS")):
                k, v = line.split(":")
                d[k] = int(v.split()[0]) * 1024
    return d

rows = sheet_rows({rows})
g = vardel.Geometry()
g.data = np.array(rows, dtype=np.float64)
tol = {tol}
gc.collect()
ctypes.CDLL("libc.so.6").malloc_trim(0)
before = status()["VmRSS"]
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
t0 = time.perf_counter()
result = {expr}
seconds = time.perf_counter() - t0
peak = status()["VmHWM"]
gc.collect()
ctypes.CDLL("libc.so.6").malloc_trim(0)  # freed heap back to the system: what stays is the result
after = status()
after["VmHWM"] = peak
print(json.dumps({{"peak": after["VmHWM"] - before, "kept": after["VmRSS"] - before, "seconds": seconds}}))
"""


def run(call, rows, tol):
    import os
    code = CHILD.format(bench=os.path.dirname(os.path.abspath(__file__)), rows=rows, tol=tol, expr=CALLS[call])
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--tolerance", type=float, default=0.05)
    parser.add_argument("--repeats", type=int, default=3, help="runs per call; the median time is shown")
    args = parser.parse_args(argv)
    print(f"{'call':26} {'peak rise':>10} {'result':>10} {'peak/result':>11} {'time':>9}")
    for call in CALLS:
        runs = [run(call, args.rows, args.tolerance) for _ in range(args.repeats)]
        m = sorted(runs, key=lambda r: r["seconds"])[len(runs) // 2]
        print(f"{call:26} {m['peak'] / 2**20:8.1f} MB {m['kept'] / 2**20:8.1f} MB "
              f"{m['peak'] / max(m['kept'], 1):10.2f}x {m['seconds'] * 1e3:7.0f} ms")


if __name__ == "__main__":
    main()
