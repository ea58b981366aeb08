"""The source folders form layers: a folder depends on another when one of its
files includes one of the other's, and no chain of such dependencies leads
back to where it started."""

import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOPS = ("core", "module")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_graph(root, tops=TOPS):
    """{folder: {folder it depends on: "file -> included file"}}, folders as
    paths from the root; includes that name no file of the tree (system and
    third-party headers) are left out."""
    root = pathlib.Path(root)
    graph = {}
    for top in tops:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            here = source.relative_to(root)
            folder = here.parent.as_posix()
            graph.setdefault(folder, {})
            for name in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                # Beside the including file first, then from the root, as the
                # compiler looks them up.
                for candidate in (source.parent / name, root / name):
                    candidate = candidate.resolve()
                    if candidate.is_file() and candidate.is_relative_to(root.resolve()):
                        target = candidate.relative_to(root.resolve())
                        if target.parent.as_posix() != folder:
                            graph[folder].setdefault(target.parent.as_posix(),
                                                     f"{here.as_posix()} -> {target.as_posix()}")
                        break
    return graph


def folder_cycles(graph):
    """One cycle per strongly connected group of folders, each as the list of
    its folders with the first repeated at the end; empty when the folders
    form layers."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, {})):
            if nxt not in index:
                connect(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    for node in sorted(graph):
        if node not in index:
            connect(node)

    cycles = []
    for group in groups:
        # A shortest way back to the group's first folder, through the group.
        start = min(group)
        paths = {start: [start]}
        frontier = [start]
        while frontier and start not in [n for f in frontier for n in graph[f]]:
            nxt_frontier = []
            for f in frontier:
                for n in sorted(graph[f]):
                    if n in group and n not in paths:
                        paths[n] = paths[f] + [n]
                        nxt_frontier.append(n)
            frontier = nxt_frontier
        last = next(f for f in frontier if start in graph[f])
        cycles.append(paths[last] + [start])
    return cycles


def describe(graph, cycle):
    return "\n".join(f"  {a} -> {b}  ({graph[a][b]})" for a, b in zip(cycle, cycle[1:]))


def write_tree(root, files):
    for name, includes in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f'#include "{inc}"\n' for inc in includes) + "int x;\n")


@pytest.mark.parametrize("files, expected", [
    # Two folders that include each other.
    ({"core/a/x.h": ["core/b/y.h"], "core/b/y.h": [], "core/b/y.cpp": ["core/a/x.h"]},
     [["core/a", "core/b", "core/a"]]),
    # A longer way round, through the parent folder and the other top.
    ({"core/a/x.h": ["core/t.h"], "core/t.h": ["module/m/z.h"], "module/m/z.h": ["core/a/x.h"]},
     [["core", "module/m", "core/a", "core"]]),
    # An include written beside the file still names the other folder.
    ({"core/a/x.h": ["../b/y.h"], "core/b/y.h": ["core/a/x.h"]},
     [["core/a", "core/b", "core/a"]]),
    # Layers: every dependency runs down; includes within a folder and of
    # headers outside the tree do not count.
    ({"core/t.h": ["vector", "clipper2/clipper.h"], "core/a/x.h": ["core/t.h", "core/a/w.h"],
      "core/a/w.h": ["core/a/x.h"], "module/m/z.cpp": ["core/a/x.h", "core/t.h"]},
     []),
])
def test_cycles_are_found_and_named(tmp_path, files, expected):
    write_tree(tmp_path, files)
    assert folder_cycles(folder_graph(tmp_path)) == expected


def test_source_folders_depend_one_way():
    if not all((ROOT / top).is_dir() for top in TOPS):
        pytest.skip("the C++ sources are not beside the tests")
    graph = folder_graph(ROOT)
    assert "core" in graph and "module/bind" in graph
    cycles = folder_cycles(graph)
    assert not cycles, "folders that depend on each other:\n" + "\n\n".join(
        describe(graph, cycle) for cycle in cycles)
