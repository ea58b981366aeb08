"""Structure-aware fuzz of the polygon operations near the coordinate bound.

Builds rings whose coordinates reach the bound of the polygon operations
(about 2.3e11 user units), with the shapes that drive the clipping engine's
arithmetic hardest: horizontal edges, edges rising one integer unit over the
whole range, vertices shared between the rings, spikes, repeated and
collinear points, self-crossings, and offsets that carry the result right up
to the bound. Every call must return, or raise the range ValueError; results
must stay within the bound. Run it under the sanitizers to show that no
conversion or integer operation of the engine leaves its range:

    python bench/fuzz_clipper_bound.py --sanitize --workers 8 --calls 1000000

(--sanitize reruns the workers with libasan and libubsan preloaded, for a
vardel built with -C cmake.define.VARDEL_SANITIZE=ON; a sanitizer report
aborts its worker, which the summary counts.) Not run by CI.
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys
import time

SCALE = 1e7
MAX_COORD = (2**63 - 1) >> 2  # the engine's limit, in integer units
BOUND = MAX_COORD / SCALE  # in user units
UNIT = 1 / SCALE  # one integer unit


def coordinate(rng):
    r = rng.random()
    if r < 0.25:
        return rng.uniform(-BOUND, BOUND)
    if r < 0.40:
        return rng.choice((-1, 1)) * BOUND * (1 - rng.choice((1e-15, 1e-15, 1e-12, 1e-9, 0.0)))
    if r < 0.55:
        return rng.randint(-100, 100) * UNIT  # near the origin, on the integer grid
    if r < 0.65:
        return 0.0
    if r < 0.85:
        return rng.choice((-1, 1)) * BOUND * rng.choice((0.5, 0.25, 0.1, 1e-3, 1e-6)) * rng.random()
    return rng.choice((-1, 1)) * 10 ** rng.uniform(-7, math.log10(BOUND))


def random_ring(rng, n=None):
    n = n or rng.randint(3, 8)
    return [(coordinate(rng), coordinate(rng)) for _ in range(n)]


def shared_vertex_ring(rng):
    # A horizontal edge into v, then a vertex far off in y.
    vx, vy = rng.randint(-5, 5) * UNIT, rng.randint(-5, 5) * UNIT
    far = rng.choice((-1, 1)) * rng.uniform(0.5, 1.0) * (BOUND - abs(vy))
    left = vx - rng.uniform(UNIT, BOUND - abs(vx)) * rng.choice((1.0, 1e-6))
    return [(left, vy), (vx, vy), (vx + rng.uniform(-1, 1) * (BOUND - abs(vx)), far)]


def shallow_edge_ring(rng, v=None):
    # An edge leaving v that rises by one or a few integer units over most of
    # the range, closed by a tall edge.
    vx, vy = v or (rng.randint(-5, 5) * UNIT, rng.randint(-5, 5) * UNIT)
    run = rng.choice((-1, 1)) * rng.uniform(0.5, 1.0) * (BOUND - abs(vx))
    rise = rng.choice((-1, 1)) * rng.randint(1, 3) * UNIT
    tall = rng.choice((-1, 1)) * rng.uniform(0.1, 1.0) * (BOUND - abs(vy))
    return [(vx, vy), (vx + run, vy + rise), (vx + run, vy + tall)]


def box_ring(rng):
    x0, x1 = sorted((coordinate(rng), coordinate(rng)))
    y0, y1 = sorted((coordinate(rng), coordinate(rng)))
    ring = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return ring if rng.random() < 0.5 else ring[::-1]


def spiky_ring(rng):
    ring = random_ring(rng, rng.randint(3, 6))
    k = rng.randrange(len(ring))
    x, y = ring[k]
    spike = (coordinate(rng), coordinate(rng))
    ring[k + 1:k + 1] = [spike, (x, y), (x, y)]  # out and back, repeated point
    return ring


def collinear_ring(rng):
    x0, y0 = coordinate(rng), coordinate(rng)
    x1, y1 = coordinate(rng), coordinate(rng)
    ring = [(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t) for t in (0.0, 0.25, 0.5, 1.0)]
    ring.append((coordinate(rng), coordinate(rng)))
    return ring


SHAPES = [random_ring, shared_vertex_ring, shallow_edge_ring, box_ring, spiky_ring, collinear_ring]


def ring(rng):
    r = rng.choice(SHAPES)(rng)
    if rng.random() < 0.3:
        r = r[::-1]
    if rng.random() < 0.2:
        r = [(y, x) for x, y in r]
    return r


def partner(rng, first):
    """A second ring related to the first: sharing a vertex or an edge, a
    mirrored or nudged copy, or a ring of its own."""
    r = rng.random()
    if r < 0.25:
        v = rng.choice(first)
        return shallow_edge_ring(rng, v) if rng.random() < 0.5 else [v] + random_ring(rng, rng.randint(2, 5))
    if r < 0.40:
        k = rng.randrange(len(first))
        a, b = first[k], first[(k + 1) % len(first)]
        return [b, a, (coordinate(rng), coordinate(rng))]
    if r < 0.50:
        sx, sy = rng.choice(((-1, 1), (1, -1), (-1, -1)))
        return [(sx * x, sy * y) for x, y in first]
    if r < 0.60:
        d = rng.choice((1, -1)) * rng.randint(1, 3) * UNIT
        return [(x, y + d) for x, y in first]
    return ring(rng)


def within_bound(polygons):
    limit = BOUND * (1 + 1e-12)
    return all(abs(x) <= limit and abs(y) <= limit for p in polygons for x, y in p)


def run_worker(seed, calls, bound):
    from vardel.shape import polygon as P

    global BOUND
    BOUND = bound

    rng = random.Random(seed)
    counts = {"calls": 0, "refused": 0, "faults": 0, "boolean": 0, "offset": 0, "clean": 0}
    faults = []

    def fault(what, args, detail):
        counts["faults"] += 1
        if len(faults) < 5:
            faults.append({"op": what, "args": repr(args)[:2000], "detail": detail})

    while counts["calls"] < calls:
        kind = rng.random()
        a = ring(rng)
        try:
            if kind < 0.70:
                b = partner(rng, a)
                op = rng.randrange(4)
                args = (a, b)
                counts["boolean"] += 1
                if op == 0:
                    rings = [a, b] + ([ring(rng)] if rng.random() < 0.2 else [])
                    args = (rings,)
                    out = P.get_polygons_union(rings)
                elif op == 1:
                    out = P.get_polygons_difference(a, b)
                elif op == 2:
                    out = P.get_polygons_intersection(a, b)
                else:
                    out = []
                    P.polygons_intersect(a, b, rng.choice((0.0, 1.0, 1e14, 1e30)))
                if not within_bound(out):
                    fault("boolean", args, "result beyond the bound")
            elif kind < 0.92:
                counts["offset"] += 1
                m = max(max(abs(x), abs(y)) for x, y in a)
                room = max(BOUND - m, 0.0) / 2  # a miter lies within 2 * |offset|
                f = rng.choice((rng.random(), 1.0, 1 - 1e-9, 1 + 1e-9, 1e-3, 0.5))
                offset = rng.choice((-1, 1)) * max(room * f, 1e-9)
                if rng.random() < 0.2:
                    a = [(x * 1e-6, y * 1e-6) for x, y in a]  # small ring, offset near the bound
                    offset = rng.choice((-1, 1)) * BOUND / 2 * rng.choice((rng.random(), 1 - 1e-9))
                args = (a, offset)
                out = P.offset_polygon(a, offset)
                if not within_bound(out):
                    fault("offset", args, "result beyond the bound")
            else:
                counts["clean"] += 1
                tolerance = rng.choice((0.0, UNIT, 1.0, rng.uniform(0, BOUND), BOUND * 4))
                args = (a, tolerance)
                out = P.clean_polygon(a, tolerance)
                if out is not None and not within_bound([out]):
                    fault("clean", args, "result beyond the bound")
        except ValueError as e:
            counts["refused"] += 1
            if "out of range" not in str(e) and "offset too large" not in str(e):
                fault("error", a, repr(e))
        except BaseException as e:  # noqa: B036 - anything else is a fault
            fault("error", a, repr(e))
        counts["calls"] += 1
    counts["examples"] = faults
    return counts


def sanitizer_env():
    env = dict(os.environ)
    libs = [subprocess.check_output(["g++", f"-print-file-name={n}"], text=True).strip()
            for n in ("libasan.so", "libubsan.so")]
    env.update(LD_PRELOAD=":".join(libs), PYTHONMALLOC="malloc",
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    return env


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--calls", type=int, default=1_000_000, help="total calls over all workers")
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--sanitize", action="store_true", help="preload ASan and UBSan in the workers")
    ap.add_argument("--bound", type=float, default=BOUND,
                    help="largest coordinate generated (default: the bound of the polygon operations)")
    ap.add_argument("--worker", type=int, help=argparse.SUPPRESS)
    args = ap.parse_args()

    if args.worker is not None:
        print(json.dumps(run_worker(args.seed * 1000 + args.worker, args.calls, args.bound)))
        return 0

    env = sanitizer_env() if args.sanitize else None
    per = -(-args.calls // args.workers)
    start = time.time()
    procs = [subprocess.Popen([sys.executable, os.path.abspath(__file__), "--worker", str(w), "--calls", str(per),
                               "--seed", str(args.seed), "--bound", repr(args.bound)], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, cwd="/")
             for w in range(args.workers)]
    total = {"calls": 0, "refused": 0, "faults": 0, "boolean": 0, "offset": 0, "clean": 0}
    reports = 0
    for w, p in enumerate(procs):
        out, err = p.communicate()
        if p.returncode != 0 or "runtime error" in err or "ERROR: AddressSanitizer" in err:
            reports += 1
            print(f"worker {w}: exit {p.returncode}\n{err[-4000:]}", file=sys.stderr)
            continue
        result = json.loads(out)
        for k in total:
            total[k] += result[k]
        for example in result["examples"]:
            print(f"worker {w}: {example}", file=sys.stderr)
    print(json.dumps({"bound_user_units": args.bound, "workers": args.workers, "sanitized": args.sanitize,
                      "sanitizer_reports": reports, "seconds": round(time.time() - start, 1), **total}))
    return 1 if reports or total["faults"] else 0


if __name__ == "__main__":
    sys.exit(main())
