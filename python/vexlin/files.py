"""Model files (LP, fixed and free MPS, CPLEX-style LP through its plug-in)
and picklable snapshots of a model. Used by Model's methods of those names."""
import os

import numpy as np

from . import _lib
from ._lib import lib
from .expr import _to_lib_bound
from .result import VexlinError

_LIB_INF = 1e30
_FORMATS = {".lp": "lp", ".mps": "mps", ".fmps": "freemps", ".cplex": "cplex"}
_CPLEX_XLI = "libxli_CPLEX.so"


def _format_of(path, fmt):
    if fmt is None:
        fmt = _FORMATS.get(os.path.splitext(str(path))[1].lower())
        if fmt is None:
            raise ValueError("cannot tell the format of %r: give format='lp', 'mps', "
                             "'freemps' or 'cplex'" % (str(path),))
    if fmt not in ("lp", "mps", "freemps", "cplex"):
        raise ValueError("unknown format %r" % (fmt,))
    return fmt


def read_model(cls, path, format, kwargs):
    """Reads an LP, fixed MPS ('mps'), free MPS ('freemps') or CPLEX-style
    LP ('cplex', through the language-interface plug-in) file."""
    path = os.fspath(path)
    fmt = _format_of(path, format)
    if not os.path.exists(path):
        raise FileNotFoundError(path)
    p = _lib.enc(path)
    if fmt == "cplex":
        xli = _lib.find_plugin(_CPLEX_XLI)
        if not xli:
            raise VexlinError("the CPLEX-style LP plug-in (%s) was not found" % _CPLEX_XLI)
        def reader(v):
            read = lambda: lib.read_XLI(_lib.enc(xli), p, None, b"", v)  # noqa: E731
            # The plug-in's loader reports on standard output whatever the verbosity.
            return _lib.capture_c_output(read)[0] if v == 0 else read()
    else:
        fn = {"lp": lambda v: lib.read_LP(p, v, None), "mps": lambda v: lib.read_MPS(p, v),
              "freemps": lambda v: lib.read_freeMPS(p, v)}[fmt]
        reader = fn
    h = reader(0)
    if not h and fmt == "mps" and format is None:
        # Modelling tools write "fixed" MPS wider than its fields: as the CLI does.
        h = lib.read_freeMPS(p, 0)
        if h:
            import warnings
            warnings.warn("%s is not valid fixed MPS; read as free MPS" % path, stacklevel=3)
    if not h:
        # Read once more with the reports on, to tell why.
        h, out = _lib.capture_c_output(lambda: reader(4))
        if h:
            lib.delete_lp(h)
        lines = [ln for ln in out.splitlines() if ln.strip() and "Successfully loaded" not in ln]
        raise VexlinError("cannot read %s as %s: %s" % (path, fmt, " / ".join(lines[-5:]) or
                                                        "unreadable"))
    return cls(_handle=h, **kwargs)


def write_model(model, path, format):
    """Writes the model in the given format (None: by the file extension)."""
    path = os.fspath(path)
    fmt = _format_of(path, format)
    p = _lib.enc(path)
    try:
        if fmt in ("lp", "mps", "freemps"):
            model._call({"lp": "write_lp", "mps": "write_mps", "freemps": "write_freemps"}[fmt], p)
        else:
            xli = _lib.find_plugin(_CPLEX_XLI)
            if not xli:
                raise VexlinError("the CPLEX-style LP plug-in (%s) was not found" % _CPLEX_XLI)
            model._call("set_XLI", _lib.enc(xli))
            model._call("write_XLI", p, b"", False)
    except VexlinError as e:
        # The writers do not always say why: the file system does.
        try:
            open(path, "ab").close()
        except OSError as os_error:
            raise VexlinError("%s (%s: %s)" % (e, path, os_error.strerror)) from None
        raise


def snapshot(model):
    """A picklable copy: the model as free MPS text (names, types, sets),
    its numbers exactly (the text holds fewer digits), its parameters."""
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "model.mps")
        write_model(model, path, "freemps")
        with open(path, "rb") as f:
            text = f.read()
    lp = model._lp
    m = model.num_constrs
    params = {k: getattr(model, k) for k in _lib.PARAMS}
    params["mip_gap_abs"], params["mip_gap_rel"] = model.mip_gap_abs, model.mip_gap_rel
    numbers = {"lb": model.lower_bounds, "ub": model.upper_bounds, "obj": model.objective_coefs,
               "constant": lib.get_rh(lp, 0),
               "rhs": np.array([lib.get_rh(lp, i) for i in range(1, m + 1)]),
               "range": np.array([lib.get_rh_range(lp, i) for i in range(1, m + 1)]),
               "A": model.constraint_matrix().tocoo()}
    return {"mps": text, "numbers": numbers, "params": params, "sense": model.sense,
            "cli": model._cli_cuts, "bfp": getattr(model, "_bfp_path", None)}


def from_snapshot(cls, snap):
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "model.mps")
        with open(path, "wb") as f:
            f.write(snap["mps"])
        m = read_model(cls, path, "freemps", {})
    try:
        m.sense = snap["sense"]
        exact_numbers(m, snap["numbers"])
        m.set_params(**snap["params"])
        m._cli_cuts = snap["cli"]
        if snap.get("bfp"):
            m.set_bfp(snap["bfp"])
    except BaseException:
        m.close()
        raise
    return m


def exact_numbers(model, num):
    """Puts back the numbers of a snapshot where the text rounded them."""
    lp = model._lp
    lo, hi = num["lb"], num["ub"]
    for j in np.flatnonzero((model.lower_bounds != lo) | (model.upper_bounds != hi)):
        model._call("set_bounds", int(j) + 1, _to_lib_bound(lo[j], -_LIB_INF), _to_lib_bound(hi[j], _LIB_INF))
    model.set_objective_coefs(num["obj"], constant=num["constant"])
    for i, (r, w) in enumerate(zip(num["rhs"], num["range"])):
        if lib.get_rh(lp, i + 1) != r:
            model._call("set_rh", i + 1, float(r))
        if w < _LIB_INF and lib.get_rh_range(lp, i + 1) != w:
            model._call("set_rh_range", i + 1, float(w))
    A, B = num["A"].tocsr(), model.constraint_matrix().tocsr()
    diff = (A - B).tocoo()
    rows, cols = diff.row[diff.data != 0], diff.col[diff.data != 0]
    if rows.size:
        vals = np.asarray(A[rows, cols]).ravel()
        for i, j, v in zip(rows, cols, vals):
            model._call("set_mat", int(i) + 1, int(j) + 1, float(v))

