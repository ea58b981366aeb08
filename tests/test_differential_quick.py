"""One seeded case from each slow differential suite, past the thresholds
where the library takes its fast paths, so that the quick suite fails when a
fast path goes wrong: a sweep over more boxes than a few (its axis chosen
from a sample), pieces longer than 64 units, a row of more pieces than one
chunk of 65,536, points dealt into several parts of the first-equal
matching, hulls and sums past the size where their fast forms start, and the
containers of an enclosure test probed many times. The nesting and growing
suites keep their quick cases beside the others."""

import math
import random

import numpy as np

import test_differential_cleanup as cleanup
import test_differential_hull as hull
import test_differential_intersections as intersections
import test_differential_queries as queries
from helpers import ARC, L, M, row
from vardel import path


def test_crossings_of_stars_of_hundreds_of_long_rows():
    # Stars of 60 to 400 rows, 3e4 units across (pieces far beyond 64 units).
    rnd = random.Random(11)
    a = intersections.star_path(rnd, 300, (0.0, 0.0), 3e4, False, True)
    b = intersections.star_path(rnd, 250, (1.6 * 3e4, 0.2 * 3e4), 3e4, False, False)
    intersections.assert_same(a, b)
    intersections.assert_same(a, a[: len(a) // 2])


def test_crossings_of_a_circle_of_more_pieces_than_one_chunk():
    # A full circle of some 66,000 pieces at 0.1 each; the Line passes its
    # left side, which its last pieces form.
    r = 1050.0
    c = [M(0.0, -r), row(ARC, 0.0, -r, 0, 0.0, r, 0)]
    line = [M(-r, -1e5), L(-r, 1e5)]
    assert path.check_intersection(c, line, False) is intersections.reference(c, line, False, False)


def test_duplicate_points_dealt_into_parts():
    rng = np.random.default_rng(2470)
    pool = np.concatenate([rng.normal(0.0, 1.0, 3000), [0.0, -0.0, math.nan, math.inf, -math.inf, 2.0**53]])
    xy = pool[rng.integers(0, len(pool), (6000, 2))]
    points = [(float(x), float(y)) for x, y in xy]
    assert cleanup.point_bits(path.remove_duplicates(points)) == \
        cleanup.point_bits(cleanup.reference_remove_duplicates_by_key(points))


def test_duplicate_segments_of_a_star():
    cleanup.check_rows(cleanup.star(600, 1e-3), 1e-3)


def test_a_large_hull_and_sum():
    rng = np.random.default_rng(7106)
    pts = hull.float_cloud(rng, 5000)
    assert hull.bits(hull.shape_polygon.get_polygon_convex_hull(pts)) == hull.bits(hull.reference_hull(pts))
    hull.test_large_minkowski_sums_match_the_literal_method(10.0)


def test_enclosure_and_closest_point_on_seeded_inputs():
    queries.test_encloses_on_plates(3)
    queries.test_closest_on_grid_paths(7)
