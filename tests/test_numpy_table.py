"""The slot numbers, call types and array fields through which the module
reaches NumPy at run time (module/bind/numpy.cpp) are NumPy's own: they are
read from the source and checked against the headers of the installed NumPy,
so a NumPy that moves a slot fails here instead of crashing a call."""

import ctypes
import importlib
import pathlib
import re

import numpy
import pytest

SOURCE = pathlib.Path(__file__).resolve().parent.parent / "module" / "bind" / "numpy.cpp"
HEADERS = pathlib.Path(numpy.get_include()) / "numpy"

# Spellings that differ between NumPy's declarations and the module's, for
# one and the same type: the module sees descriptors and arrays as plain
# objects and sizes as Py_ssize_t.
SAME_TYPE = {"npy_intp": "Py_ssize_t", "PyArray_Descr": "PyObject", "PyArrayObject": "PyObject"}


def source_text():
    if not SOURCE.is_file():
        pytest.skip("the C++ sources are not beside the tests")
    return SOURCE.read_text()


def header_text(name):
    path = HEADERS / name
    if not path.is_file():
        pytest.skip(f"NumPy's {name} is not installed")
    return path.read_text()


def without_comments(text):
    return re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", " ", text, flags=re.S))


def type_tokens(text):
    """A C type as a sorted token list, NumPy's spellings mapped to the
    module's, so `npy_intp const *` and `const Py_ssize_t*` compare equal."""
    return sorted(SAME_TYPE.get(t, t) for t in re.findall(r"\w+|\*", text))


def signature(result, params):
    return type_tokens(result), [type_tokens(p) for p in params.split(",")]


def module_constants(prefix):
    """{NumPy name: (constant, value)} of the constants whose comment names
    NumPy's symbol, limited to names with `prefix`."""
    found = {}
    for const, value, name in re.findall(r"constexpr int (k\w+) = (\d+);\s*//\s*(\w+)", source_text()):
        if name.startswith(prefix):
            found[name] = (const, int(value))
    return found


def module_call_types():
    """{constant stem: (result tokens, parameter tokens)} of the `using
    <Stem>Fn = result (*)(parameters);` lines."""
    return {stem: signature(result, params) for stem, result, params in
            re.findall(r"using (\w+)Fn = ([^=;]*?)\(\*\)\(([^;]*?)\);", source_text(), re.S)}


def numpy_slot(name):
    """(slot, call signature or None for a data slot) of NumPy's macro."""
    api = header_text("__multiarray_api.h")
    match = re.search(rf"^#define {name}\b((?:[^\n]*\\\n)*[^\n]*)", api, re.M)
    assert match, f"{name} is not in NumPy's __multiarray_api.h"
    body = match.group(1).replace("\\\n", " ")
    slot = re.search(r"PyArray_API\[(\d+)\]", body)
    assert slot, f"{name} is not a slot of NumPy's table: {body.strip()}"
    call = re.search(r"\(\*\((.*)\(\*\)\((.*)\)\)\s*PyArray_API", body)
    return int(slot.group(1)), (signature(call.group(1), call.group(2)) if call else None)


def test_the_source_names_what_every_constant_stands_for():
    # An unnamed constant would escape the checks below.
    text = source_text()
    constants = re.findall(r"^constexpr int k\w+ = \d+;[^\n]*$", text, re.M)
    assert constants
    unnamed = [line for line in constants if not re.search(r"//\s*(PyArray_|NPY_)\w+", line)]
    assert not unnamed
    assert {"PyArray_Type", "PyArray_New"} <= set(module_constants("PyArray_"))


def test_each_slot_and_its_call_type_are_numpys():
    calls = module_call_types()
    slots = module_constants("PyArray_")
    wrong = {}
    for name, (const, value) in sorted(slots.items()):
        slot, call = numpy_slot(name)
        if slot != value:
            wrong[name] = f"slot {value} in the module, {slot} in NumPy"
        stem = const[1:]
        if call is None:
            assert stem not in calls, f"{name} is data, yet the module calls it through {stem}Fn"
        elif calls.get(stem) != call:
            wrong[name] = f"called through {calls.get(stem)}, declared {call}"
    assert not wrong


def test_the_float64_type_number_is_numpys():
    value = module_constants("NPY_")["NPY_DOUBLE"][1]
    assert numpy.dtype(numpy.float64).num == value
    types = without_comments(header_text("ndarraytypes.h"))
    body = re.search(r"enum NPY_TYPES\s*\{(.*?)\}", types, re.S).group(1)
    number = -1
    for item in body.split(","):
        name, _, given = item.strip().partition("=")
        number = int(given) if given.strip() else number + 1
        if name.strip() == "NPY_DOUBLE":
            break
    assert number == value


def test_the_array_fields_lead_numpys_array_struct():
    module = re.search(r"struct ArrayFields \{(.*?)\};", without_comments(source_text()), re.S).group(1)
    header = re.search(r"typedef struct tagPyArrayObject_fields \{(.*?)\} PyArrayObject_fields;",
                       without_comments(header_text("ndarraytypes.h")), re.S).group(1)
    header = re.sub(r"^\s*#[^\n]*$", "", header.replace("PyObject_HEAD", "PyObject ob_base;"), flags=re.M)
    # Newer NumPy marks the first field with an alignment of 8 (empty before
    # Python 3.15): a pointer right after the object head has it anyway.
    header = header.replace("_NPY_OPAQUE_FIRST_FIELD", "")

    def fields(decls):
        out = []
        for decl in filter(str.strip, decls.split(";")):
            *kind, name = re.findall(r"\w+|\*", decl)
            out.append((name, type_tokens(" ".join(kind))))
        return out

    mine, numpys = fields(module), fields(header)
    assert [name for name, _ in mine] == ["ob_base", "data", "nd", "dimensions", "strides", "base",
                                         "descr", "flags"]
    assert mine == numpys[:len(mine)]


def test_the_array_type_slot_holds_the_array_type():
    # Read from the live table, so this holds where the headers are missing.
    slot = module_constants("PyArray_")["PyArray_Type"][1]
    major = int(numpy.__version__.split(".")[0])
    multiarray = importlib.import_module("numpy._core.multiarray" if major >= 2 else "numpy.core.multiarray")
    # A prototype of its own, so ctypes.pythonapi's shared one keeps its types.
    get_pointer = ctypes.PYFUNCTYPE(ctypes.c_void_p, ctypes.py_object, ctypes.c_char_p)(
        ("PyCapsule_GetPointer", ctypes.pythonapi))
    table = ctypes.cast(get_pointer(multiarray._ARRAY_API, None), ctypes.POINTER(ctypes.c_void_p))
    assert table[slot] == id(numpy.ndarray)
