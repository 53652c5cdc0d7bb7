"""Linear expressions, and the handles of a model's columns and rows."""
import numpy as np

from . import _lib
from ._lib import lib

_LIB_INF = 1e30
ROW_LE, ROW_GE, ROW_EQ = 1, 2, 3


def _to_lib_bound(v, default):
    """A bound for the library: None is `default`, infinities its 1e30."""
    if v is None:
        return default
    v = float(v)
    if v != v:
        raise ValueError("bound is NaN")
    return max(-_LIB_INF, min(_LIB_INF, v))


class LinExpr:
    """A linear expression: {column index: coefficient} plus a constant."""
    __slots__ = ("terms", "constant", "model")

    def __init__(self, terms=None, constant=0.0, model=None):
        self.terms = dict(terms or {})
        self.constant = float(constant)
        self.model = model

    @staticmethod
    def of(x):
        if isinstance(x, LinExpr):
            return x
        if isinstance(x, Var):
            return LinExpr({x.index: 1.0}, 0.0, x.model)
        if isinstance(x, (int, float, np.number)):
            return LinExpr(constant=float(x))
        raise TypeError("cannot use %r in a linear expression" % (x,))

    def _combine(self, other, sign):
        o = LinExpr.of(other)
        model = self.model or o.model
        if self.model is not None and o.model is not None and self.model is not o.model:
            raise ValueError("expression mixes variables of different models")
        t = dict(self.terms)
        for j, c in o.terms.items():
            t[j] = t.get(j, 0.0) + sign * c
        return LinExpr(t, self.constant + sign * o.constant, model)

    def __add__(self, o): return self._combine(o, 1.0)
    __radd__ = __add__
    def __sub__(self, o): return self._combine(o, -1.0)
    def __rsub__(self, o): return LinExpr.of(o)._combine(self, -1.0)
    def __neg__(self): return self * -1.0
    def __pos__(self): return self

    def __mul__(self, k):
        if not isinstance(k, (int, float, np.number)):
            raise TypeError("only products with numbers are linear")
        k = float(k)
        return LinExpr({j: c * k for j, c in self.terms.items()}, self.constant * k, self.model)
    __rmul__ = __mul__

    def __truediv__(self, k): return self * (1.0 / float(k))

    def __le__(self, o): return TempConstr(self - o, ROW_LE)
    def __ge__(self, o): return TempConstr(self - o, ROW_GE)
    def __eq__(self, o): return TempConstr(self - o, ROW_EQ)
    __hash__ = None

    def __repr__(self):
        parts = ["%+g*C%d" % (c, j + 1) for j, c in sorted(self.terms.items())]
        return "LinExpr(%s%+g)" % (" ".join(parts), self.constant)


def quicksum(items):
    """Sum of variables/expressions without building intermediate copies."""
    e = LinExpr()
    for it in items:
        o = LinExpr.of(it)
        e.model = e.model or o.model
        for j, c in o.terms.items():
            e.terms[j] = e.terms.get(j, 0.0) + c
        e.constant += o.constant
    return e


class TempConstr:
    """`expr (<=|>=|==) 0`, made by comparing expressions; passed to add_constr."""
    __slots__ = ("expr", "sense")

    def __init__(self, expr, sense):
        self.expr, self.sense = expr, sense

    def __bool__(self):
        raise TypeError("a constraint has no truth value (pass it to Model.add_constr)")


class Var:
    """A column of a model (0-based `index`)."""
    __slots__ = ("model", "index")

    def __init__(self, model, index):
        self.model, self.index = model, index

    def _col(self):
        return self.index + 1

    name = property(lambda s: s.model._col_name(s.index),
                    lambda s, v: s.model._call("set_col_name", s._col(), _lib.enc(v)))
    lb = property(lambda s: s.model.lower_bounds[s.index],
                  lambda s, v: s.model._call("set_lowbo", s._col(), _to_lib_bound(v, -_LIB_INF)))
    ub = property(lambda s: s.model.upper_bounds[s.index],
                  lambda s, v: s.model._call("set_upbo", s._col(), _to_lib_bound(v, _LIB_INF)))
    obj = property(lambda s: lib.get_mat(s.model._lp, 0, s._col()),
                   lambda s, v: s.model._call("set_obj", s._col(), float(v)))
    is_integer = property(lambda s: bool(lib.is_int(s.model._lp, s._col())),
                          lambda s, v: s.model._call("set_int", s._col(), bool(v)))
    is_semicont = property(lambda s: bool(lib.is_semicont(s.model._lp, s._col())),
                           lambda s, v: s.model._call("set_semicont", s._col(), bool(v)))

    def _e(self): return LinExpr({self.index: 1.0}, 0.0, self.model)
    def __add__(self, o): return self._e() + o
    __radd__ = __add__
    def __sub__(self, o): return self._e() - o
    def __rsub__(self, o): return LinExpr.of(o) - self._e()
    def __neg__(self): return self._e() * -1.0
    def __mul__(self, k): return self._e() * k
    __rmul__ = __mul__
    def __truediv__(self, k): return self._e() / k
    def __le__(self, o): return self._e() <= o
    def __ge__(self, o): return self._e() >= o

    def __eq__(self, o):
        if isinstance(o, Var) and o.model is self.model and o.index == self.index:
            return True  # identity, so Vars work in lists and dicts
        return self._e() == o

    def __hash__(self): return hash((id(self.model), self.index))
    def __repr__(self): return "<Var %s>" % self.name


class Constr:
    """A row of a model (0-based `index`)."""
    __slots__ = ("model", "index")

    def __init__(self, model, index):
        self.model, self.index = model, index

    name = property(lambda s: s.model._row_name(s.index),
                    lambda s, v: s.model._call("set_row_name", s.index + 1, _lib.enc(v)))
    rhs = property(lambda s: lib.get_rh(s.model._lp, s.index + 1),
                   lambda s, v: s.model._call("set_rh", s.index + 1, float(v)))
    sense = property(lambda s: {ROW_LE: "<=", ROW_GE: ">=", ROW_EQ: "=="}.get(
        lib.get_constr_type(s.model._lp, s.index + 1) & 3))

    def __repr__(self): return "<Constr %s>" % self.name
