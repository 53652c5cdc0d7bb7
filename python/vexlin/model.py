"""The model: building, parameters, files and solving."""
import collections
import math
import os
import signal
import threading

import numpy as np

from . import _lib, files
from ._lib import lib
from .expr import (ROW_EQ, ROW_GE, ROW_LE, Constr, LinExpr, TempConstr, Var,  # noqa: F401
                   _to_lib_bound, quicksum)
from .result import _HAS_SOLUTION, _MAY_HAVE_SOLUTION, Result, Status, VexlinError  # noqa: F401

INF = math.inf
_LIB_INF = 1e30

# Bits and codes of vexlin.h used here.
PRE_WANT_DUALS, PRE_WANT_SENSITIVITY = 128, 256
PRE_PROBE, PRE_CUTS = 512, 1024
PRE_HEURISTICS = 0x1000000
PRE_NODE_PROPAGATE = 0x20000000
PRE_MIP_BOUNDS, PRE_MIP_COEFS = 2048, 4096
EVT_FIRST_INTEGER, EVT_BETTER_INTEGER = 128, 512
VERB_NOTICE = 3


# The CLI's tuned settings (cli/main.cpp): geometric scaling with a final max
# pass and integer columns, pseudo-cost ratio branching, the nearer integer
# first, root probing and cuts on models with integer columns, and the sparse
# LU factorization package.
CLI_PRESET = {"scaling": 4 + 64 + 128, "bb_rule": 6 + 16384, "bb_floorfirst": 2}  # 16384: BB_RELIABILITY


def _from_lib(a):
    """Library infinities (|v| >= 1e30) as numpy infinities."""
    a = np.asarray(a, dtype=np.float64)
    out = a.copy()
    out[a >= _LIB_INF] = INF
    out[a <= -_LIB_INF] = -INF
    return out


_SENSES = {"<=": ROW_LE, "<": ROW_LE, "L": ROW_LE, "le": ROW_LE, ROW_LE: ROW_LE,
           ">=": ROW_GE, ">": ROW_GE, "G": ROW_GE, "ge": ROW_GE, ROW_GE: ROW_GE,
           "==": ROW_EQ, "=": ROW_EQ, "E": ROW_EQ, "eq": ROW_EQ, ROW_EQ: ROW_EQ}


def _sense_code(s):
    try:
        return _SENSES[s]
    except (KeyError, TypeError):
        raise ValueError("unknown constraint sense %r (use '<=', '>=' or '==')" % (s,)) from None


# ---- the model ----------------------------------------------------------------

_SPARSE_LU = "libbfp_sparseLU.so"


class Model:
    """An LP/MIP model. Use as a context manager or call close().

    Parameters are keyword arguments and properties under the library's names
    (timeout, epsint, scaling, presolve, bb_rule, ...; mip_gap_abs and
    mip_gap_rel for the two gaps). preset="cli" applies the CLI's settings.
    log: callable(text) receiving every library message."""

    def __init__(self, name=None, *, preset=None, log=None, verbose=1, _handle=None, **params):
        object.__setattr__(self, "_lp", None)
        self._messages = collections.deque(maxlen=64)
        self._user_log = log
        self._log_cb = _lib.LOG_FUNC(self._on_log)
        self._cli_cuts = False
        if _handle is None:
            _handle = lib.make_lp(0, 0)
            if not _handle:
                raise MemoryError("make_lp failed")
        self._lp = _handle
        # Messages go to the log callback only; the library's stream is muted.
        lib.set_outputfile(self._lp, b"/dev/null")
        lib.put_logfunc(self._lp, self._log_cb, None)
        self.verbose = verbose
        if name is not None:
            self.name = name
        if preset is not None:
            self.apply_preset(preset)
        for k, v in params.items():
            setattr(self, k, v)

    # -- lifetime
    def close(self):
        if self._lp:
            lib.delete_lp(self._lp)
            self._lp = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def _handle(self):
        if not self._lp:
            raise VexlinError("the model is closed")
        return self._lp

    # -- messages and errors
    def _on_log(self, _lp, _h, text):
        line = _lib.text(text)
        self._messages.append(line)
        if self._user_log is not None:
            try:
                self._user_log(line)
            except Exception:
                pass
        elif self._verbose >= 4:
            import sys
            sys.stderr.write(line)

    def _call(self, fname, *args):
        if len(self._messages) > 48:
            self._messages.clear()
        mark = len(self._messages)
        ok = getattr(lib, fname)(self._handle(), *args)
        if not ok:
            msgs = [m.strip() for m in list(self._messages)[mark:] if m.strip()]
            raise VexlinError("; ".join(msgs) if msgs else "%s failed" % fname)
        return ok

    # -- parameters
    @property
    def verbose(self):
        return self._verbose

    @verbose.setter
    def verbose(self, v):
        v = int(v)
        if not 0 <= v <= 6:
            raise ValueError("verbose must be 0..6")
        object.__setattr__(self, "_verbose", v)
        # Notices (bad arguments) always reach the log callback, so that
        # exceptions can carry the library's text.
        lib.set_verbose(self._handle(), max(v, VERB_NOTICE))

    def __getattr__(self, name):
        p = _lib.PARAMS.get(name)
        if p is not None and name != "verbose":
            v = getattr(lib, p[2])(self._handle())
            return bool(v) if p[0] is _lib.c_bool else v
        if name in ("mip_gap_abs", "mip_gap_rel"):
            return lib.get_mip_gap(self._handle(), name == "mip_gap_abs")
        raise AttributeError("%s has no attribute %r" % (type(self).__name__, name))

    def __setattr__(self, name, value):
        p = _lib.PARAMS.get(name)
        if p is not None and name != "verbose":
            getattr(lib, p[1])(self._handle(), _param_value(name, p[0], value))
        elif name in ("mip_gap_abs", "mip_gap_rel"):
            value = float(value)
            if not value >= 0:
                raise ValueError("%s must be >= 0" % name)
            lib.set_mip_gap(self._handle(), name == "mip_gap_abs", value)
        else:
            object.__setattr__(self, name, value)

    def set_params(self, **params):
        for k, v in params.items():
            if k not in _lib.PARAMS and k not in ("mip_gap_abs", "mip_gap_rel"):
                raise AttributeError("unknown parameter %r" % k)
            setattr(self, k, v)

    def apply_preset(self, preset):
        if preset != "cli":
            raise ValueError("unknown preset %r (known: 'cli')" % (preset,))
        self.set_params(**CLI_PRESET)
        self._cli_cuts = True  # integer presolve, probing and cuts, decided at solve time
        path = _lib.find_plugin(_SPARSE_LU)
        if path:
            self.set_bfp(path)

    def set_bfp(self, path):
        """Installs a factorization package (None: the built-in engine)."""
        self._call("set_BFP", _lib.enc(path))
        self._bfp_path = path

    # -- sizes and names
    @property
    def num_vars(self):
        return lib.get_Ncolumns(self._handle())

    @property
    def num_constrs(self):
        return lib.get_Nrows(self._handle())

    @property
    def num_nonzeros(self):
        return lib.get_nonzeros(self._handle())

    @property
    def name(self):
        return _lib.text(lib.get_lp_name(self._handle()))

    @name.setter
    def name(self, v):
        self._call("set_lp_name", _lib.enc(v))

    def _col_name(self, j):
        return _lib.text(lib.get_col_name(self._handle(), j + 1))

    def _row_name(self, i):
        return _lib.text(lib.get_row_name(self._handle(), i + 1))

    @property
    def vars(self):
        return [Var(self, j) for j in range(self.num_vars)]

    @property
    def constrs(self):
        return [Constr(self, i) for i in range(self.num_constrs)]

    def var(self, key):
        """Column by 0-based index or by name."""
        if isinstance(key, str):
            j = lib.get_nameindex(self._handle(), _lib.enc(key), False)
            if j < 1:
                raise KeyError(key)
            return Var(self, j - 1)
        if not 0 <= key < self.num_vars:
            raise IndexError("column %d out of range" % key)
        return Var(self, int(key))

    def constr(self, key):
        if isinstance(key, str):
            i = lib.get_nameindex(self._handle(), _lib.enc(key), True)
            if i < 1:
                raise KeyError(key)
            return Constr(self, i - 1)
        if not 0 <= key < self.num_constrs:
            raise IndexError("row %d out of range" % key)
        return Constr(self, int(key))

    @property
    def var_names(self):
        return [self._col_name(j) for j in range(self.num_vars)]

    @property
    def constr_names(self):
        return [self._row_name(i) for i in range(self.num_constrs)]

    @property
    def lower_bounds(self):
        lp = self._handle()
        return _from_lib([lib.get_lowbo(lp, j) for j in range(1, self.num_vars + 1)])

    @property
    def upper_bounds(self):
        lp = self._handle()
        return _from_lib([lib.get_upbo(lp, j) for j in range(1, self.num_vars + 1)])

    @property
    def objective_coefs(self):
        row = np.zeros(self.num_vars + 1)
        self._call("get_row", 0, _lib.dptr(row))
        return row[1:]

    def constraint_matrix(self):
        """The matrix as scipy.sparse.csr_matrix (rows x columns)."""
        import scipy.sparse as sp
        m, n = self.num_constrs, self.num_vars
        cols, data, idx = [], [], []
        buf = np.zeros(m + 1)
        for j in range(1, n + 1):
            self._call("get_column", j, _lib.dptr(buf))
            nz = np.flatnonzero(buf[1:])
            idx.append(nz)
            data.append(buf[1:][nz])
            cols.append(np.full(nz.size, j - 1))
        if n == 0:
            return sp.csr_matrix((m, 0))
        return sp.csr_matrix((np.concatenate(data), (np.concatenate(idx), np.concatenate(cols))),
                             shape=(m, n))

    # -- building, one at a time
    def add_var(self, lb=0.0, ub=INF, obj=0.0, name=None, *, integer=False, binary=False,
                semicont=False):
        """Adds a column; bounds take None or +-inf for no bound."""
        lp = self._handle()
        if binary:
            integer, lb, ub = True, 0.0, 1.0
        lo, hi = _to_lib_bound(lb, -_LIB_INF), _to_lib_bound(ub, _LIB_INF)
        if lo > hi:
            raise ValueError("lower bound %g above upper bound %g" % (lo, hi))
        obj = float(obj)
        if not math.isfinite(obj):
            raise ValueError("objective coefficient must be finite")
        vals = np.array([obj])
        rows = np.array([0], dtype=np.intc)
        self._call("add_columnex", 1, _lib.dptr(vals), _lib.iptr(rows))
        j = lib.get_Ncolumns(lp)
        try:
            if lo != 0.0 or hi != _LIB_INF:
                self._call("set_bounds", j, lo, hi)
            if integer:
                self._call("set_int", j, True)
            if semicont:
                self._call("set_semicont", j, True)
            if name is not None:
                self._call("set_col_name", j, _lib.enc(str(name)))
        except Exception:
            lib.del_column(lp, j)
            raise
        return Var(self, j - 1)

    def add_constr(self, lhs, sense=None, rhs=None, name=None):
        """Adds a row from `expr <= rhs` style comparisons, or (expr, sense, rhs)."""
        if isinstance(lhs, TempConstr):
            if sense is not None or rhs is not None:
                raise TypeError("give either a comparison or (expr, sense, rhs)")
            expr, code = lhs.expr, lhs.sense
            rhs_v = -expr.constant
        else:
            expr = LinExpr.of(lhs)
            code = _sense_code(sense)
            rhs_v = float(rhs) - expr.constant
        if expr.model is not None and expr.model is not self:
            raise ValueError("the expression belongs to another model")
        items = [(j, c) for j, c in expr.terms.items() if c != 0.0]
        cols = np.array([j + 1 for j, _ in items], dtype=np.intc)
        vals = np.array([c for _, c in items], dtype=np.float64)
        if not np.all(np.isfinite(vals)) or math.isnan(rhs_v):
            raise ValueError("coefficients must be finite")
        self._call("add_constraintex", len(items), _lib.dptr(vals), _lib.iptr(cols), code,
                   _to_lib_bound(rhs_v, 0))
        i = lib.get_Nrows(self._lp)
        if name is not None:
            self._call("set_row_name", i, _lib.enc(str(name)))
        return Constr(self, i - 1)

    def set_objective(self, expr, sense=None):
        """Replaces the objective; sense 'min' or 'max' (None keeps it)."""
        e = LinExpr.of(expr)
        n = self.num_vars
        vals = np.zeros(n + 1)
        for j, c in e.terms.items():
            vals[j + 1] += c
        self._call("set_obj_fnex", 0, _lib.dptr(vals), None)
        self._call("set_rh", 0, e.constant) if e.constant else None
        if sense is not None:
            self.sense = sense

    @property
    def sense(self):
        return "max" if lib.is_maxim(self._handle()) else "min"

    @sense.setter
    def sense(self, s):
        if s not in ("min", "max", "minimize", "maximize"):
            raise ValueError("sense must be 'min' or 'max'")
        lib.set_sense(self._handle(), s.startswith("max"))

    def add_sos(self, variables, weights=None, sostype=1, priority=0, name=None):
        """A special ordered set of type 1 or 2 over the given columns."""
        idx = np.array([(v.index if isinstance(v, Var) else int(v)) + 1 for v in variables],
                       dtype=np.intc)
        w = _lib.as_dbl(np.arange(1, idx.size + 1) if weights is None else weights, idx.size,
                        "weights")
        if sostype not in (1, 2):
            raise ValueError("sostype must be 1 or 2")
        nm = name if name is not None else "SOS%d" % (getattr(self, "_sos_count", 0) + 1)
        object.__setattr__(self, "_sos_count", getattr(self, "_sos_count", 0) + 1)
        self._call("add_SOS", _lib.enc(nm), sostype, int(priority), idx.size, _lib.iptr(idx),
                   _lib.dptr(w))

    # -- building in bulk
    def _undo_to(self, rows, columns):
        """Removes what a failed bulk call added: no half-built model."""
        lp = self._lp
        lib.set_add_rowmode(lp, False)
        for i in range(lib.get_Nrows(lp), rows, -1):
            lib.del_constraint(lp, i)
        for j in range(lib.get_Ncolumns(lp), columns, -1):
            lib.del_column(lp, j)

    def _raise_since(self, mark, fname):
        msgs = [m.strip() for m in list(self._messages)[mark:] if m.strip()]
        raise VexlinError("; ".join(msgs) if msgs else "%s failed" % fname)

    def add_vars(self, n=None, lb=0.0, ub=INF, obj=0.0, *, integer=False, semicont=False,
                 names=None):
        """Adds n columns; lb, ub, obj, integer, semicont are scalars or arrays
        (None in lb/ub: no bound). Returns the 0-based indices of the new columns."""
        if n is None:
            arrays = [a for a in (lb, ub, obj, integer, semicont) if np.ndim(a) > 0]
            if not arrays:
                raise ValueError("add_vars: give n or array arguments")
            n = len(arrays[0])
        n = int(n)
        if n < 0:
            raise ValueError("add_vars: negative count")
        lo = _spread(_bounds(lb, -_LIB_INF), n, "add_vars: lb")
        hi = _spread(_bounds(ub, _LIB_INF), n, "add_vars: ub")
        c = np.ascontiguousarray(_spread(np.asarray(obj, dtype=np.float64), n, "add_vars: obj"))
        ints = _spread(np.asarray(integer, dtype=bool), n, "add_vars: integer")
        scs = _spread(np.asarray(semicont, dtype=bool), n, "add_vars: semicont")
        if not np.all(np.isfinite(c)):
            raise ValueError("add_vars: objective coefficients must be finite")
        if np.any(lo > hi):
            raise ValueError("add_vars: lower bound above upper bound at %d" % int(np.flatnonzero(lo > hi)[0]))
        if names is not None and len(names) != n:
            raise ValueError("add_vars: %d names for %d columns" % (len(names), n))
        lp = self._handle()
        rows, first = lib.get_Nrows(lp), lib.get_Ncolumns(lp)
        mark = len(self._messages)
        zero = np.zeros(1, dtype=np.intc)
        base, cast = c.ctypes.data, _lib.ctypes.cast
        try:
            # One call per column, each with its objective entry (row 0).
            for k in range(n):
                if not lib.add_columnex(lp, 1, cast(base + 8 * k, _lib.p_dbl), _lib.iptr(zero)):
                    self._raise_since(mark, "add_columnex")
            for k in np.flatnonzero((lo != 0.0) | (hi != _LIB_INF)):
                self._call("set_bounds", first + int(k) + 1, float(lo[k]), float(hi[k]))
            for k in np.flatnonzero(ints):
                self._call("set_int", first + int(k) + 1, True)
            for k in np.flatnonzero(scs):
                self._call("set_semicont", first + int(k) + 1, True)
            if names is not None:
                for k, nm in enumerate(names):
                    self._call("set_col_name", first + k + 1, _lib.enc(str(nm)))
        except BaseException:
            self._undo_to(rows, first)
            raise
        return np.arange(first, first + n)

    def add_constrs(self, A, sense=None, rhs=None, *, lb=None, ub=None, names=None):
        """Adds the rows of A (numpy 2-d array or scipy.sparse matrix) over the
        first A.shape[1] columns: either sense/rhs (scalars or arrays, '<=',
        '>=', '==') or ranges lb <= A x <= ub (None/-inf/inf for no side).
        Returns the 0-based indices of the new rows."""
        import scipy.sparse as sp
        A = sp.csr_matrix(A, dtype=np.float64)
        A.sum_duplicates()
        m, ncols = A.shape
        if ncols > self.num_vars:
            raise ValueError("add_constrs: matrix has %d columns, the model %d" % (ncols, self.num_vars))
        if not np.all(np.isfinite(A.data)):
            raise ValueError("add_constrs: matrix entries must be finite")
        if names is not None and len(names) != m:
            raise ValueError("add_constrs: %d names for %d rows" % (len(names), m))
        width = None
        if sense is not None or rhs is not None:
            if lb is not None or ub is not None:
                raise ValueError("add_constrs: give sense/rhs or lb/ub, not both")
            senses = np.atleast_1d(np.asarray("<=" if sense is None else sense, dtype=object))
            codes = _spread(np.array([_sense_code(s) for s in senses], dtype=np.intc), m, "add_constrs: sense")
            r = _spread(_bounds(0.0 if rhs is None else rhs, 0.0), m, "add_constrs: rhs")
        else:
            lo = _spread(_bounds(lb, -_LIB_INF), m, "add_constrs: lb")
            hi = _spread(_bounds(ub, _LIB_INF), m, "add_constrs: ub")
            if np.any(lo > hi):
                raise ValueError("add_constrs: lb above ub at row %d" % int(np.flatnonzero(lo > hi)[0]))
            fin_lo, fin_hi = lo > -_LIB_INF, hi < _LIB_INF
            codes = np.where(fin_lo & fin_hi & (lo == hi), ROW_EQ,
                             np.where(fin_lo & ~fin_hi, ROW_GE, ROW_LE)).astype(np.intc)
            # A row with neither side is "<= infinity"; both sides: "<= ub" with a range.
            r = np.where(fin_hi, hi, np.where(fin_lo, lo, _LIB_INF))
            width = np.where(fin_lo & fin_hi & (lo != hi), hi - lo, np.nan)
        lp = self._handle()
        first, columns = lib.get_Nrows(lp), lib.get_Ncolumns(lp)
        mark = len(self._messages)
        indptr = A.indptr
        cols = np.ascontiguousarray(A.indices + 1, dtype=np.intc)
        data = np.ascontiguousarray(A.data)
        cbase, dbase, cast = cols.ctypes.data, data.ctypes.data, _lib.ctypes.cast
        try:
            # Row-entry mode: rows are appended without reshaping the matrix each time.
            lib.set_add_rowmode(lp, True)
            for i in range(m):
                s = int(indptr[i])
                if not lib.add_constraintex(lp, int(indptr[i + 1]) - s, cast(dbase + 8 * s, _lib.p_dbl),
                                            cast(cbase + 4 * s, _lib.p_int), int(codes[i]), float(r[i])):
                    self._raise_since(mark, "add_constraintex")
            lib.set_add_rowmode(lp, False)
            if width is not None:
                for i in np.flatnonzero(~np.isnan(width)):
                    self._call("set_rh_range", first + int(i) + 1, float(width[i]))
            if names is not None:
                for k, nm in enumerate(names):
                    self._call("set_row_name", first + k + 1, _lib.enc(str(nm)))
        except BaseException:
            self._undo_to(first, columns)
            raise
        return np.arange(first, first + m)

    def set_objective_coefs(self, c, sense=None, constant=None):
        c = _lib.as_dbl(c, self.num_vars, "objective")
        vals = np.concatenate([[0.0], c])
        self._call("set_obj_fnex", 0, _lib.dptr(vals), None)
        if constant is not None:
            self._call("set_rh", 0, float(constant))
        if sense is not None:
            self.sense = sense

    # -- files and snapshots (files.py)
    @classmethod
    def read(cls, path, format=None, **kwargs):
        """Reads an LP, fixed MPS ('mps'), free MPS ('freemps') or CPLEX-style
        LP ('cplex', through the language-interface plug-in) file."""
        return files.read_model(cls, path, format, kwargs)

    def write(self, path, format=None):
        files.write_model(self, path, format)

    def snapshot(self):
        """A picklable copy: the model as free MPS text (names, types, sets),
        its numbers exactly (the text holds fewer digits), its parameters."""
        return files.snapshot(self)

    @classmethod
    def from_snapshot(cls, snap):
        return files.from_snapshot(cls, snap)

    def __reduce__(self):
        return (Model.from_snapshot, (self.snapshot(),))

    # -- solving
    def solve(self, *, sensitivity=False, abort=None, on_solution=None, log=None, **params):
        """Solves and returns a Result. abort: callable() -> true to stop;
        on_solution: callable(objective, x) at each improved MIP solution;
        keyword parameters are set first. Ctrl-C stops the solve cleanly and
        raises KeyboardInterrupt afterwards."""
        lp = self._handle()
        self.set_params(**params)
        old_log = self._user_log
        if log is not None:
            self._user_log = log
        presolve = lib.get_presolve(lp)
        mode = presolve | PRE_WANT_DUALS | (PRE_WANT_SENSITIVITY if sensitivity else 0)
        n = lib.get_Ncolumns(lp)
        if self._cli_cuts and any(lib.is_int(lp, j) for j in range(1, n + 1)):
            mode |= PRE_PROBE | PRE_CUTS | PRE_HEURISTICS | PRE_MIP_BOUNDS | PRE_MIP_COEFS | PRE_NODE_PROPAGATE
        lib.set_presolve(lp, mode)
        state = {"exc": None, "interrupt": False, "pending": False}
        on_main = threading.current_thread() is threading.main_thread() and \
            signal.getsignal(signal.SIGINT) is signal.default_int_handler

        def deliver():
            # Read at the next poll (or after the solve), outside the message
            # callback, so that the user's code never runs inside the event.
            state["pending"] = False
            try:
                x = np.zeros(n)
                lib.get_variables(lp, _lib.dptr(x))
                on_solution(lib.get_objective(lp), x)
            except BaseException as e:
                state["exc"] = e

        def _abort(_lp, _h):
            if state["pending"]:
                deliver()
            if state["interrupt"] or state["exc"] is not None:
                return 1
            try:
                return 1 if abort is not None and abort() else 0
            except BaseException as e:  # reraised after the solve
                state["exc"] = e
                return 1

        def _msg(_lp, _h, event):
            if state["pending"]:
                deliver()
            state["pending"] = True

        def _sigint(signum, frame):
            state["interrupt"] = True

        # A Python abort callback costs a trip through the GIL per iteration:
        # installed only when asked for, to hear Ctrl-C on the main thread, or
        # to hand over improved solutions.
        need_abort = abort is not None or on_main or on_solution is not None
        abort_cb = _lib.ABORT_FUNC(_abort) if need_abort else None
        msg_cb = _lib.MSG_FUNC(_msg) if on_solution is not None else None
        if abort_cb:
            lib.put_abortfunc(lp, abort_cb, None)
        if msg_cb:
            lib.put_msgfunc(lp, msg_cb, None, EVT_FIRST_INTEGER | EVT_BETTER_INTEGER)
        old_sigint = signal.signal(signal.SIGINT, _sigint) if on_main else None
        try:
            status = lib.solve(lp)
        finally:
            if on_main:
                signal.signal(signal.SIGINT, old_sigint)
            if abort_cb:
                lib.put_abortfunc(lp, _lib.ABORT_FUNC(0), None)
            if msg_cb:
                lib.put_msgfunc(lp, _lib.MSG_FUNC(0), None, 0)
            lib.set_presolve(lp, presolve)
            self._user_log = old_log
        if state["pending"]:
            deliver()
        result = self._result(status, sensitivity)
        object.__setattr__(self, "result", result)
        if state["exc"] is not None:
            raise state["exc"]
        if state["interrupt"]:
            raise KeyboardInterrupt("vexlin: solve interrupted (status %s)" % result.status.name)
        return result

    def _result(self, status, sensitivity):
        lp = self._lp
        try:
            st = Status(status)
        except ValueError:
            st = status
        m, n = lib.get_Nrows(lp), lib.get_Ncolumns(lp)
        common = dict(status=st, status_text=_lib.text(lib.get_statustext(lp, status)),
                      iterations=int(lib.get_total_iter(lp)), nodes=int(lib.get_total_nodes(lp)),
                      max_depth=int(lib.get_max_level(lp)),
                      solution_count=int(lib.get_solutioncount(lp)), time=lib.time_elapsed(lp))
        has = st in _HAS_SOLUTION or (st in _MAY_HAVE_SOLUTION and common["solution_count"] > 0)
        if not has:
            return Result(**common)
        x = np.zeros(n)
        act = np.zeros(m)
        lib.get_variables(lp, _lib.dptr(x))
        lib.get_constraints(lp, _lib.dptr(act))
        extra = {}
        duals = np.zeros(m + n)
        mark = len(self._messages)
        if lib.get_sensitivity_rhs(lp, _lib.dptr(duals), None, None):
            extra["duals"], extra["reduced_costs"] = duals[:m], duals[m:]
        if sensitivity:
            lo, hi = np.zeros(m + n), np.zeros(m + n)
            if lib.get_sensitivity_rhs(lp, None, _lib.dptr(lo), _lib.dptr(hi)):
                extra["dual_from"], extra["dual_till"] = _from_lib(lo), _from_lib(hi)
            of, ot, ov = np.zeros(n), np.zeros(n), np.zeros(n)
            if lib.get_sensitivity_objex(lp, _lib.dptr(of), _lib.dptr(ot), _lib.dptr(ov), None):
                extra["obj_from"], extra["obj_till"] = _from_lib(of), _from_lib(ot)
                extra["obj_from_value"] = _from_lib(ov)
        # "Sensitivity unknown" after a search is expected, not worth keeping.
        while len(self._messages) > mark:
            self._messages.pop()
        return Result(objective=lib.get_objective(lp), x=x, row_activity=act, **common, **extra)


def _param_value(name, ctype, value):
    """A parameter value of the setter's C type; whole seconds for timeout."""
    if ctype is _lib.c_bool:
        return bool(value)
    if isinstance(value, bool) or not isinstance(value, (int, float, np.number)):
        raise TypeError("%s: a number is needed, not %r" % (name, value))
    v = float(value)
    if math.isnan(v):
        raise ValueError("%s: NaN is not a value" % name)
    if ctype is _lib.c_dbl:
        return v
    if name == "timeout" and math.isfinite(v):
        return max(0, int(math.ceil(v)))
    if not v.is_integer() or abs(v) >= 2 ** 31:
        raise ValueError("%s: a whole number is needed, not %r" % (name, value))
    return int(v)


def _spread(a, n, what):
    """A scalar or length-n array as a length-n array."""
    a = np.asarray(a)
    if a.ndim > 1 or (a.ndim == 1 and a.shape[0] not in (1, n)):
        raise ValueError("%s: %s values for %d" % (what, "x".join(map(str, a.shape)), n))
    return np.broadcast_to(a.reshape(-1) if a.ndim else a, (n,))


def _bounds(v, default):
    """Float array of bounds or right-hand sides from scalars or sequences;
    None stands for `default`, infinities become the library's 1e30."""
    if v is None:
        return np.asarray(default, dtype=np.float64)
    if isinstance(v, (list, tuple)) and any(e is None for e in v):
        v = [default if e is None else e for e in v]
    a = np.asarray(v, dtype=np.float64)
    if np.any(np.isnan(a)):
        raise ValueError("bounds must not be NaN")
    return np.clip(a, -_LIB_INF, _LIB_INF)


def read(path, format=None, **kwargs):
    """Reads a model file (see Model.read)."""
    return Model.read(path, format, **kwargs)
