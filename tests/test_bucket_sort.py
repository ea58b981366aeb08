"""The counting sort into buckets (tests/core/buckets_tool.cpp) against a
plain list of lists: items in the order put, ranges of buckets, the counts
offered before placing, and refusals by the caller and by the offset width."""

import random
import subprocess

import pytest

from core_build import driver, env


def reference(buckets, width, limit, puts):
    lists = [[] for _ in range(buckets)]
    for first, last, item in puts:
        for b in range(first, last + 1):
            lists[b].append(item)
    total = sum(map(len, lists))
    if total >= 1 << width:
        return ["refused"]
    out = ["counts" + "".join(f" {len(items)}" for items in lists)]
    if total > limit:
        return out + ["refused"]
    return out + ["bucket" + "".join(f" {item}" for item in items) for items in lists]


def random_case(rng):
    buckets = rng.choice((1, 2, 7, 64, 300))
    width = rng.choice((8, 32, 64))
    n = rng.choice((0, 1, 10, 100, 400))
    puts = []
    for item in range(n):
        first = rng.randrange(buckets)
        last = first if rng.random() < 0.5 else rng.randrange(first, min(buckets, first + rng.choice((1, 3, 50))))
        puts.append((first, last, rng.randrange(1000)))
    total = sum(last - first + 1 for first, last, _ in puts)
    limit = rng.choice((total, total - 1, 10**9)) if total else 0
    return buckets, width, limit, puts


CASES = {
    "no buckets": (0, 64, 0, []),
    "no items": (5, 32, 0, []),
    "one bucket keeps put order": (1, 32, 10, [(0, 0, 3), (0, 0, 1), (0, 0, 2)]),
    "ranges and singles mixed": (4, 32, 100, [(1, 3, 7), (0, 0, 8), (2, 2, 9), (0, 3, 1)]),
    "refused by the caller": (3, 32, 4, [(0, 2, 1), (0, 1, 2)]),
    "more than 8-bit offsets number": (2, 8, 10**6, [(0, 1, k) for k in range(128)]),
    "as many as 8-bit offsets number": (2, 8, 10**6, [(0, 1, k) for k in range(127)] + [(0, 0, 5)]),
}
rng = random.Random(5)
CASES.update({f"random {k}": random_case(rng) for k in range(40)})


def test_bucket_sort_matches_a_list_of_lists():
    tool = driver("buckets_tool")
    if tool is None:
        pytest.skip("the bucket-sort driver can be neither found nor built")
    text = []
    for buckets, width, limit, puts in CASES.values():
        text.append(f"case {buckets} {width} {limit}\nitems {len(puts)}\n")
        text += [f"{first} {last} {item}\n" for first, last, item in puts]
    done = subprocess.run([tool], input="".join(text), capture_output=True, text=True, timeout=120, env=env())
    assert done.returncode == 0, done.stderr
    lines = iter(done.stdout.splitlines())
    for name, case in CASES.items():
        expected = reference(*case)
        got = [next(lines) for _ in expected]
        assert got == expected, name
    assert next(lines, None) is None
