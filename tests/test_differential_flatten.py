"""The flattenings held to the literal methods: linearize, flatten_to_points,
linearize_geometry and to_polygons now count each curve's pieces before
cutting it and cut a record's runs one at a time; results and failures must
stay what the whole-path methods give."""


import numpy as np
import pytest

from core_build import run_seeds

import vardel
from vardel import path
from vardel._internal import InternalError


@pytest.mark.slow
def test_flattenings_match_the_literal_methods_in_the_core():
    # 40,000 seeded paths (hostile values, invalid type codes, counts past
    # the piece caps, pending rows) through the four routines and their
    # literal versions; four seeds side by side.
    run_seeds("flatten_tool", (9101, 9102, 9103, 9104), 10000)


def sheet(n_parts):
    rows = []
    for k in range(n_parts):
        x0 = 20.0 * k
        rows += [[1.0, x0 + 2, 0, 0, 0, 0, 0, 0], [2.0, x0 + 12, 0, 0, 0, 0, 0, 0],
                 [3.0, x0 + 14, 2, 0, 0, 2, 0, 0], [4.0, x0 + 14, 12, 0, x0 + 14, 5, x0 + 14, 9],
                 [3.0, x0 + 12, 14, 1, -2, 0, 0, 0], [2.0, x0 + 2, 14, 0, 0, 0, 0, 0]]
    return rows


def test_pending_rows_are_flattened_after_the_data_rows():
    g = vardel.Geometry()
    g.data = np.array(sheet(3), dtype=np.float64)
    whole = g.copy()
    whole.sync_to_data()
    for h in (g, whole):
        h.arc_to_as_bezier(60.0, 20.0, 5.0, 0.0)  # Bezier rows, left pending
    whole.sync_to_data()
    assert len(g._pending_data) == 2
    assert g.to_polygons(0.05) == whole.to_polygons(0.05)
    assert len(g._pending_data) == 2  # still pending: self is only read


def test_an_invalid_row_is_reported_before_any_run_is_cleaned():
    # The first run lies beyond the integer grid, so cleaning it would fail;
    # linearizing the whole path fails first, at the invalid row after it.
    g = vardel.Geometry()
    g.data = np.array([[1.0, 0, 0, 0, 0, 0, 0, 0], [2.0, 1e13, 0, 0, 0, 0, 0, 0],
                       [2.0, 1e13, 1e13, 0, 0, 0, 0, 0], [7.0, 0, 0, 0, 0, 0, 0, 0]], dtype=np.float64)
    with pytest.raises(InternalError, match="invalid command"):
        g.to_polygons(0.05)
    with pytest.raises(ValueError):
        g.data = g.data[:3]
        g.to_polygons(0.05)


@pytest.mark.parametrize("tolerance", [0.5, 0.05])
def test_linearize_geometry_array_matches_its_row_list_twin(tolerance):
    rows = sheet(5) + [[1.0, 0, 50, 0, 0, 0, 0, 0]]  # a lone Move keeps a subpath of one point
    got = path.linearize_geometry(rows, tolerance)
    want = vardel.algo.fitting.linearize_geometry(rows, tolerance)
    assert got.shape == (len(want), 8) and got.tobytes() == np.array(want, dtype=np.float64).tobytes()
    assert path.linearize_geometry([[2.0, 1, 0, 0, 0, 0, 0, 0]], 1.0).shape == (1, 8)
