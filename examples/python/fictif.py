"""Drive a fictif driver library from Python with ctypes.

Every operation is declared with its argument and result types, so ctypes
converts values correctly: without `restype`, a double result would be read
as an int. On Windows the std functions are stdcall (WinDLL) and the c
functions cdecl (CDLL); elsewhere there is one convention (CDLL).
Texts come back as Windows-1252 bytes and are decoded here.
"""

import ctypes
import sys

ENCODING = "cp1252"

_INT, _DOUBLE, _TEXT = ctypes.c_int, ctypes.c_double, ctypes.c_char_p

# Each function stem: its argument types and its result type.
_SIGNATURES = {
    "ea": ([_INT], _INT), "ead": ([_INT], _DOUBLE), "eb": ([_INT], _INT),
    "sa": ([_INT, _INT], _INT), "sad": ([_INT, _DOUBLE], _DOUBLE), "sb": ([_INT, _INT], _INT),
    "rsa": ([_INT], _INT), "rsad": ([_INT], _DOUBLE), "rsb": ([_INT], _INT),
    "nea": ([_INT], _TEXT), "nead": ([_INT], _TEXT), "nsa": ([_INT], _TEXT),
    "nsad": ([_INT], _TEXT), "neb": ([_INT], _TEXT), "nsb": ([_INT], _TEXT),
    "titre": ([], _TEXT), "detail": ([], _TEXT),
    "eadouble": ([_DOUBLE], _DOUBLE), "neadouble": ([_DOUBLE], _TEXT),
    "sadouble": ([_DOUBLE, _DOUBLE], _DOUBLE), "nsadouble": ([_DOUBLE], _TEXT),
    "ebdouble": ([_DOUBLE], _DOUBLE), "nebdouble": ([_DOUBLE], _TEXT),
    "sbdouble": ([_DOUBLE, _DOUBLE], _DOUBLE), "nsbdouble": ([_DOUBLE], _TEXT),
    "eadstr": ([_TEXT], _TEXT), "neadstr": ([_TEXT], _TEXT),
    "sadstr": ([_TEXT, _TEXT], _TEXT), "nsadstr": ([_TEXT], _TEXT),
    "ebstr": ([_TEXT], _TEXT), "nebstr": ([_TEXT], _TEXT),
    "sbstr": ([_TEXT, _TEXT], _TEXT), "nsbstr": ([_TEXT], _TEXT),
}


class Fictif:
    """A loaded driver. `fictif.std.ea(0)` and `fictif.c.ea(0)` call the two
    conventions; `fictif.call("ea", 0)` calls the std one."""

    def __init__(self, path, prefer="std"):
        if sys.platform == "win32":
            std_library, c_library = ctypes.WinDLL(path), ctypes.CDLL(path)
        else:
            std_library = c_library = ctypes.CDLL(path)
        self.std = _Prefix(std_library, "std")
        self.c = _Prefix(c_library, "c")
        self._preferred = self.std if prefer == "std" else self.c

    def call(self, stem, *args):
        return getattr(self._preferred, stem)(*args)


class _Prefix:
    def __init__(self, library, prefix):
        for stem, (argtypes, restype) in _SIGNATURES.items():
            function = getattr(library, prefix + stem)
            function.argtypes = argtypes
            function.restype = restype
            setattr(self, stem, _wrap(function, argtypes, restype))


def _wrap(function, argtypes, restype):
    def call(*args):
        # Text arguments go as bytes; the library reads them, never keeps them.
        converted = [str(a).encode("ascii") if t is _TEXT else a for a, t in zip(args, argtypes)]
        result = function(*converted)
        # Copy text results at once: value texts share one buffer in the library.
        return result.decode(ENCODING) if restype is _TEXT else result
    return call
