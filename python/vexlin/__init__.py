"""vexlin: LP and MIP solver library, Python interface.

    import vexlin
    with vexlin.Model() as m:
        x = m.add_var(ub=3, name="x")
        y = m.add_var(name="y")
        m.add_constr(x + y <= 4)
        m.set_objective(3 * x + 2 * y, sense="max")
        r = m.solve()
        print(r.status, r.objective, r.x)
"""
from ._lib import library_path
from .model import (INF, Constr, LinExpr, Model, Result, Status, TempConstr, Var, VexlinError,
                    quicksum, read)
from .scipy_api import linprog, milp
from .parallel import solve_many

__all__ = ["Model", "Var", "Constr", "LinExpr", "TempConstr", "Result", "Status", "VexlinError",
           "INF", "quicksum", "read", "linprog", "milp", "solve_many", "library_path", "version"]


def version():
    """The library's version as (major, minor, release, build)."""
    import ctypes
    from ._lib import lib
    v = [ctypes.c_int() for _ in range(4)]
    lib.vexlin_version(*[ctypes.byref(x) for x in v])
    return tuple(x.value for x in v)
