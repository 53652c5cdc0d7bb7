"""Private layer: finds libvexlin, declares the C functions used by the
package and converts arrays. Nothing here is part of the public API."""
import ctypes
import os
import threading

import numpy as np

_here = os.path.dirname(os.path.abspath(__file__))

c_bool = ctypes.c_ubyte  # one-byte booleans at the boundary
c_int = ctypes.c_int
c_dbl = ctypes.c_double
c_str = ctypes.c_char_p
c_void = ctypes.c_void_p
c_ll = ctypes.c_longlong
P = ctypes.POINTER
p_dbl = P(c_dbl)
p_int = P(c_int)
lp_t = c_void  # model_rec *

ABORT_FUNC = ctypes.CFUNCTYPE(c_int, c_void, c_void)
LOG_FUNC = ctypes.CFUNCTYPE(None, c_void, c_void, c_str)
MSG_FUNC = ctypes.CFUNCTYPE(None, c_void, c_void, c_int)

# name: (restype, argtypes)
_FUNCS = {
    "make_lp": (lp_t, [c_int, c_int]),
    "delete_lp": (None, [lp_t]),
    "vexlin_version": (None, [p_int, p_int, p_int, p_int]),
    "get_statustext": (c_str, [lp_t, c_int]),
    "get_status": (c_int, [lp_t]),
    "get_Nrows": (c_int, [lp_t]),
    "get_Ncolumns": (c_int, [lp_t]),
    "get_nonzeros": (c_int, [lp_t]),
    "solve": (c_int, [lp_t]),
    "set_outputfile": (c_bool, [lp_t, c_str]),
    "put_logfunc": (None, [lp_t, LOG_FUNC, c_void]),
    "put_abortfunc": (None, [lp_t, ABORT_FUNC, c_void]),
    "put_msgfunc": (None, [lp_t, MSG_FUNC, c_void, c_int]),
    "set_add_rowmode": (c_bool, [lp_t, c_bool]),
    "is_add_rowmode": (c_bool, [lp_t]),
    "set_obj": (c_bool, [lp_t, c_int, c_dbl]),
    "set_obj_fnex": (c_bool, [lp_t, c_int, p_dbl, p_int]),
    "get_row": (c_bool, [lp_t, c_int, p_dbl]),
    "get_column": (c_bool, [lp_t, c_int, p_dbl]),
    "add_constraintex": (c_bool, [lp_t, c_int, p_dbl, p_int, c_int, c_dbl]),
    "add_columnex": (c_bool, [lp_t, c_int, p_dbl, p_int]),
    "del_column": (c_bool, [lp_t, c_int]),
    "del_constraint": (c_bool, [lp_t, c_int]),
    "set_mat": (c_bool, [lp_t, c_int, c_int, c_dbl]),
    "get_mat": (c_dbl, [lp_t, c_int, c_int]),
    "set_rh": (c_bool, [lp_t, c_int, c_dbl]),
    "get_rh": (c_dbl, [lp_t, c_int]),
    "set_rh_range": (c_bool, [lp_t, c_int, c_dbl]),
    "get_rh_range": (c_dbl, [lp_t, c_int]),
    "set_constr_type": (c_bool, [lp_t, c_int, c_int]),
    "get_constr_type": (c_int, [lp_t, c_int]),
    "set_sense": (c_bool, [lp_t, c_bool]),
    "is_maxim": (c_bool, [lp_t]),
    "set_bounds": (c_bool, [lp_t, c_int, c_dbl, c_dbl]),
    "set_upbo": (c_bool, [lp_t, c_int, c_dbl]),
    "set_lowbo": (c_bool, [lp_t, c_int, c_dbl]),
    "get_upbo": (c_dbl, [lp_t, c_int]),
    "get_lowbo": (c_dbl, [lp_t, c_int]),
    "set_int": (c_bool, [lp_t, c_int, c_bool]),
    "is_int": (c_bool, [lp_t, c_int]),
    "set_semicont": (c_bool, [lp_t, c_int, c_bool]),
    "is_semicont": (c_bool, [lp_t, c_int]),
    "add_SOS": (c_int, [lp_t, c_str, c_int, c_int, c_int, p_int, p_dbl]),
    "set_lp_name": (c_bool, [lp_t, c_str]),
    "get_lp_name": (c_str, [lp_t]),
    "set_row_name": (c_bool, [lp_t, c_int, c_str]),
    "get_row_name": (c_str, [lp_t, c_int]),
    "set_col_name": (c_bool, [lp_t, c_int, c_str]),
    "get_col_name": (c_str, [lp_t, c_int]),
    "get_nameindex": (c_int, [lp_t, c_str, c_bool]),
    "read_LP": (lp_t, [c_str, c_int, c_str]),
    "read_MPS": (lp_t, [c_str, c_int]),
    "read_freeMPS": (lp_t, [c_str, c_int]),
    "write_lp": (c_bool, [lp_t, c_str]),
    "write_mps": (c_bool, [lp_t, c_str]),
    "write_freemps": (c_bool, [lp_t, c_str]),
    "set_BFP": (c_bool, [lp_t, c_str]),
    "set_XLI": (c_bool, [lp_t, c_str]),
    "read_XLI": (lp_t, [c_str, c_str, c_str, c_str, c_int]),
    "write_XLI": (c_bool, [lp_t, c_str, c_str, c_bool]),
    "set_basis": (c_bool, [lp_t, p_int, c_bool]),
    "get_basis": (c_bool, [lp_t, p_int, c_bool]),
    "get_objective": (c_dbl, [lp_t]),
    "get_working_objective": (c_dbl, [lp_t]),
    "get_variables": (c_bool, [lp_t, p_dbl]),
    "get_constraints": (c_bool, [lp_t, p_dbl]),
    "get_solutioncount": (c_int, [lp_t]),
    "get_var_dualresult": (c_dbl, [lp_t, c_int]),
    "get_sensitivity_rhs": (c_bool, [lp_t, p_dbl, p_dbl, p_dbl]),
    "get_sensitivity_objex": (c_bool, [lp_t, p_dbl, p_dbl, p_dbl, p_dbl]),
    "get_total_iter": (c_ll, [lp_t]),
    "get_total_nodes": (c_ll, [lp_t]),
    "get_max_level": (c_int, [lp_t]),
    "time_elapsed": (c_dbl, [lp_t]),
    "set_mip_gap": (None, [lp_t, c_bool, c_dbl]),
    "get_mip_gap": (c_dbl, [lp_t, c_bool]),
}

# Parameters: name -> (C type, setter, getter). The names are the library's
# (set_<name> / get_<name> or is_<name>).
PARAMS = {
    "verbose": (c_int, "set_verbose", "get_verbose"),
    "timeout": (c_int, "set_timeout", "get_timeout"),
    "infinite": (c_dbl, "set_infinite", "get_infinite"),
    "epsel": (c_dbl, "set_epsel", "get_epsel"),
    "epsb": (c_dbl, "set_epsb", "get_epsb"),
    "epsd": (c_dbl, "set_epsd", "get_epsd"),
    "epspivot": (c_dbl, "set_epspivot", "get_epspivot"),
    "epsperturb": (c_dbl, "set_epsperturb", "get_epsperturb"),
    "epsint": (c_dbl, "set_epsint", "get_epsint"),
    "obj_bound": (c_dbl, "set_obj_bound", "get_obj_bound"),
    "break_at_value": (c_dbl, "set_break_at_value", "get_break_at_value"),
    "break_at_first": (c_bool, "set_break_at_first", "is_break_at_first"),
    "bb_floorfirst": (c_int, "set_bb_floorfirst", "get_bb_floorfirst"),
    "bb_rule": (c_int, "set_bb_rule", "get_bb_rule"),
    "bb_depthlimit": (c_int, "set_bb_depthlimit", "get_bb_depthlimit"),
    "solutionlimit": (c_int, "set_solutionlimit", "get_solutionlimit"),
    "scaling": (c_int, "set_scaling", "get_scaling"),
    "scalelimit": (c_dbl, "set_scalelimit", "get_scalelimit"),
    "improve": (c_int, "set_improve", "get_improve"),
    "anti_degen": (c_int, "set_anti_degen", "get_anti_degen"),
    "presolve": (c_int, "set_presolve", "get_presolve"),
    "pivoting": (c_int, "set_pivoting", "get_pivoting"),
    "simplextype": (c_int, "set_simplextype", "get_simplextype"),
    "maxpivot": (c_int, "set_maxpivot", "get_maxpivot"),
    "basiscrash": (c_int, "set_basiscrash", "get_basiscrash"),
    "negrange": (c_dbl, "set_negrange", "get_negrange"),
    "bounds_tighter": (c_bool, "set_bounds_tighter", "get_bounds_tighter"),
    "trace": (c_bool, "set_trace", "is_trace"),
    "debug": (c_bool, "set_debug", "is_debug"),
    # Additions with the vx_ prefix: the LP method (0 simplex, 1 barrier with
    # crossover, 2 automatic), the barrier's factorization threads and
    # whether its point goes through the crossover.
    "lp_method": (c_int, "vx_set_lp_method", "vx_get_lp_method"),
    "barrier_threads": (c_int, "vx_set_barrier_threads", "vx_get_barrier_threads"),
    "barrier_crossover": (c_bool, "vx_set_barrier_crossover", "vx_get_barrier_crossover"),
}
for _name, (_t, _s, _g) in PARAMS.items():
    _FUNCS[_s] = (None, [lp_t, _t])
    _FUNCS[_g] = (_t, [lp_t])


def _candidates():
    env = os.environ.get("VEXLIN_LIBRARY")
    if env:
        yield env
        return
    yield os.path.join(_here, "libvexlin.so")
    try:  # installed by cmake --install: the prefix's library directory
        from ._installed import LIBDIR
        yield os.path.normpath(os.path.join(_here, LIBDIR, "libvexlin.so.5"))
    except ImportError:
        pass
    # python/vexlin inside the source tree: the build trees beside it.
    root = os.path.dirname(os.path.dirname(_here))
    for build in ("build", "build-release", "build-asan"):
        yield os.path.join(root, build, "libvexlin.so")
    yield "libvexlin.so.5"


def _loaded_path(name):
    """Where the system loader found a library (for the plug-ins beside it)."""
    try:
        with open("/proc/self/maps") as f:
            for line in f:
                if "/libvexlin.so" in line:
                    return os.path.realpath(line.split(None, 5)[5].strip())
    except (OSError, IndexError):
        pass
    return name


def _load():
    errors = []
    for path in _candidates():
        if os.sep in path and not os.path.exists(path):
            continue
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            errors.append("%s: %s" % (path, e))
            continue
        for name, (res, args) in _FUNCS.items():
            f = getattr(lib, name)
            f.restype = res
            f.argtypes = args
        return lib, os.path.realpath(path) if os.sep in path else _loaded_path(path)
    raise ImportError("vexlin: cannot load libvexlin (set VEXLIN_LIBRARY to its path): "
                      + ("; ".join(errors) or "not found"))


lib, library_path = _load()


def find_plugin(filename):
    """Path of a plug-in shipped with the library: next to the package, in the
    build tree's plugins/ or the installation's lib/vexlin/; None when absent."""
    dirs = [_here, os.path.join(_here, "plugins")]
    libdir = os.path.dirname(library_path) if os.sep in library_path else None
    if libdir:
        dirs += [os.path.join(libdir, "plugins"), os.path.join(libdir, "vexlin")]
    for d in dirs:
        p = os.path.join(d, filename)
        if os.path.exists(p):
            return p
    return None


def dptr(a):
    """Pointer to a C-contiguous float64 array (None for None)."""
    if a is None:
        return None
    return a.ctypes.data_as(p_dbl)


def iptr(a):
    if a is None:
        return None
    return a.ctypes.data_as(p_int)


def as_dbl(a, n=None, name="array"):
    arr = np.ascontiguousarray(a, dtype=np.float64)
    if arr.ndim != 1:
        arr = arr.reshape(-1)
    if n is not None and arr.shape[0] != n:
        raise ValueError("%s: expected %d values, got %d" % (name, n, arr.shape[0]))
    return arr


def as_int(a, name="array"):
    arr = np.asarray(a)
    if arr.size and not np.issubdtype(arr.dtype, np.integer):
        if not np.all(np.mod(arr, 1) == 0):
            raise ValueError("%s: indices must be integers" % name)
    return np.ascontiguousarray(arr, dtype=np.intc).reshape(-1)


def text(b):
    return b.decode("utf-8", "replace") if b is not None else None


def enc(s):
    return s.encode("utf-8") if s is not None else None


# Reading a file reports its errors on the C streams (fd 1 and 2), before any
# model exists to take a log callback; a failed read is repeated with both
# redirected into a file so the reason can be raised. One at a time.
_capture_lock = threading.Lock()


def capture_c_output(fn):
    import sys
    import tempfile
    with _capture_lock:
        for s in (sys.stdout, sys.stderr):
            try:
                s.flush()
            except Exception:
                pass
        libc = ctypes.CDLL(None)
        libc.fflush(None)
        with tempfile.TemporaryFile() as tmp:
            saved = [os.dup(1), os.dup(2)]
            try:
                os.dup2(tmp.fileno(), 1)
                os.dup2(tmp.fileno(), 2)
                result = fn()
                libc.fflush(None)
            finally:
                os.dup2(saved[0], 1)
                os.dup2(saved[1], 2)
                os.close(saved[0])
                os.close(saved[1])
            tmp.seek(0)
            out = tmp.read().decode("utf-8", "replace")
    return result, out
