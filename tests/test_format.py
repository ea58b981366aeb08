"""The C++ sources keep the layout of .clang-format: lines of at most 120
characters, and (where clang-format 18, of the test extra, is installed)
exactly what clang-format makes of them."""

import pathlib
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("core", "module", "tests/core")
SOURCES = sorted(p for folder in FOLDERS for p in (ROOT / folder).rglob("*") if p.suffix in (".h", ".cpp"))
LIMIT = 120

if not SOURCES:
    pytest.skip("no C++ sources beside these tests", allow_module_level=True)


def test_no_line_is_longer_than_the_limit():
    long = [f"{p.relative_to(ROOT)}:{n}" for p in SOURCES
            for n, line in enumerate(p.read_text(encoding="utf-8").splitlines(), 1) if len(line) > LIMIT]
    assert not long, long


def test_the_sources_are_as_clang_format_makes_them():
    tool = shutil.which("clang-format")
    if tool is None:
        pytest.skip("clang-format is not installed")
    version = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout
    if "version 18." not in version:
        pytest.skip(f"the layout is that of clang-format 18, not {version.strip()}")
    done = subprocess.run([tool, "--dry-run", "--Werror", f"--style=file:{ROOT / '.clang-format'}",
                           *map(str, SOURCES)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-4000:]
