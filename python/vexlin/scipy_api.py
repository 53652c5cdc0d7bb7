"""linprog and milp with the signatures of scipy.optimize (the subset that maps
onto the library), returning scipy.optimize.OptimizeResult objects."""
import math

import numpy as np
import scipy.sparse as sp
from scipy.optimize import OptimizeResult

from .model import Model, Status

# scipy's status codes: 0 success, 1 limit reached, 2 infeasible, 3 unbounded, 4 other.
_SCIPY_STATUS = {Status.OPTIMAL: 0, Status.SUBOPTIMAL: 1,
                 Status.TIMEOUT: 1, Status.USER_ABORT: 1, Status.BB_BREAK: 1,
                 Status.BB_FEASIBLE: 1, Status.INFEASIBLE: 2, Status.BB_NO_FEASIBLE: 2,
                 Status.UNBOUNDED: 3}
_MESSAGES = {0: "Optimization terminated successfully.", 1: "A limit was reached before optimality.",
             2: "The problem is infeasible.", 3: "The problem is unbounded.",
             4: "The solver failed."}


def _options(m, options):
    options = dict(options or {})
    if options.pop("disp", False):
        m.verbose = 4
    tl = options.pop("time_limit", None)
    if tl is not None and math.isfinite(tl):
        m.timeout = max(1, int(math.ceil(tl)))
    if "mip_rel_gap" in options:
        m.mip_gap_rel = float(options.pop("mip_rel_gap"))
    if not options.pop("presolve", True):
        pass  # the library presolves only when asked; nothing to switch off
    for k in ("node_limit", "dual_feasibility_tolerance", "primal_feasibility_tolerance",
              "maxiter", "autoscale"):
        options.pop(k, None)
    m.set_params(**options)  # the library's own parameter names are accepted too


def _bounds_pair(bounds, n):
    """(lb, ub) arrays from linprog-style bounds."""
    if bounds is None:
        return np.zeros(n), np.full(n, np.inf)
    if hasattr(bounds, "lb") and hasattr(bounds, "ub"):  # scipy.optimize.Bounds
        return (np.broadcast_to(np.asarray(bounds.lb, float), (n,)).copy(),
                np.broadcast_to(np.asarray(bounds.ub, float), (n,)).copy())
    b = list(bounds) if not isinstance(bounds, np.ndarray) else bounds.tolist()
    if len(b) == 2 and all(v is None or np.isscalar(v) for v in b):
        b = [tuple(b)] * n
    if len(b) == 1 and n != 1:
        b = list(b) * n
    if len(b) != n:
        raise ValueError("bounds: %d pairs for %d variables" % (len(b), n))
    lb = np.array([-np.inf if p[0] is None else p[0] for p in b], dtype=float)
    ub = np.array([np.inf if p[1] is None else p[1] for p in b], dtype=float)
    return lb, ub


def _result(m, r, c, n_ub, n_eq, mip):
    st = _SCIPY_STATUS.get(r.status, 4)
    if st == 1 and not r.has_solution:
        st = 1
    out = OptimizeResult(status=st, success=st == 0, message="%s (%s)" % (_MESSAGES[st], r.status_text),
                         nit=r.iterations, x=None, fun=None)
    if r.has_solution:
        out.x = r.x
        out.fun = float(np.dot(c, r.x)) if not mip else r.objective
        if not mip:
            out.fun = r.objective
    if mip:
        out.mip_node_count = r.nodes
        out.mip_dual_bound = out.fun if st == 0 else None
        out.mip_gap = 0.0 if st == 0 else None
        return out
    if r.has_solution:
        act = r.row_activity
        out.slack = None if n_ub == 0 else out_slack(m, act[:n_ub])
        out.con = act[n_ub:n_ub + n_eq] - m._b_eq if n_eq else np.zeros(0)
        if r.duals is not None:
            # d fun / d b: the library's duals are the change of the objective
            # per unit of right-hand side.
            out.ineqlin = OptimizeResult(residual=out.slack, marginals=r.duals[:n_ub])
            out.eqlin = OptimizeResult(residual=out.con, marginals=r.duals[n_ub:n_ub + n_eq])
            d = r.reduced_costs
            lb, ub = m._lb_ub
            at_upper = (d < 0) & np.isfinite(ub)
            out.lower = OptimizeResult(residual=r.x - lb, marginals=np.where(at_upper, 0.0, d))
            out.upper = OptimizeResult(residual=ub - r.x, marginals=np.where(at_upper, d, 0.0))
    return out


def out_slack(m, act):
    return m._b_ub - act


def linprog(c, A_ub=None, b_ub=None, A_eq=None, b_eq=None, bounds=(0, None), method=None,
            callback=None, options=None, x0=None, integrality=None):
    """scipy.optimize.linprog solved by vexlin (minimises c @ x). `method`,
    `callback` and `x0` are accepted and ignored."""
    c = np.asarray(c, dtype=float).reshape(-1)
    n = c.size
    lb, ub = _bounds_pair(bounds, n)
    integ = np.zeros(n) if integrality is None else np.broadcast_to(np.asarray(integrality), (n,))
    with Model() as m:
        _options(m, options)
        m.add_vars(n, lb=lb, ub=ub, obj=c, integer=(integ == 1) | (integ == 3),
                   semicont=(integ == 2) | (integ == 3))
        n_ub = n_eq = 0
        m._b_ub = m._b_eq = None
        if A_ub is not None:
            A = sp.csr_matrix(A_ub)
            m._b_ub = np.asarray(b_ub, dtype=float).reshape(-1)
            n_ub = A.shape[0]
            m.add_constrs(A, "<=", m._b_ub)
        if A_eq is not None:
            A = sp.csr_matrix(A_eq)
            m._b_eq = np.asarray(b_eq, dtype=float).reshape(-1)
            n_eq = A.shape[0]
            m.add_constrs(A, "==", m._b_eq)
        m._lb_ub = (lb, ub)
        r = m.solve()
        return _result(m, r, c, n_ub, n_eq, mip=bool(np.any(integ)))


def milp(c, *, integrality=None, bounds=None, constraints=None, options=None):
    """scipy.optimize.milp solved by vexlin (minimises c @ x)."""
    from scipy.optimize import LinearConstraint
    c = np.asarray(c, dtype=float).reshape(-1)
    n = c.size
    lb, ub = _bounds_pair(bounds, n)
    integ = np.zeros(n) if integrality is None else np.broadcast_to(np.asarray(integrality), (n,))
    if constraints is None:
        constraints = []
    elif isinstance(constraints, (LinearConstraint, tuple)):
        constraints = [constraints]
    with Model() as m:
        _options(m, options)
        m.add_vars(n, lb=lb, ub=ub, obj=c, integer=(integ == 1) | (integ == 3),
                   semicont=(integ == 2) | (integ == 3))
        for con in constraints:
            if isinstance(con, LinearConstraint):
                A, clb, cub = con.A, con.lb, con.ub
            else:
                A, clb, cub = con
            A = sp.csr_matrix(np.atleast_2d(A) if not sp.issparse(A) else A)
            k = A.shape[0]
            m.add_constrs(A, lb=np.broadcast_to(np.asarray(clb, float), (k,)),
                          ub=np.broadcast_to(np.asarray(cub, float), (k,)))
        r = m.solve()
        return _result(m, r, c, 0, 0, mip=True)
