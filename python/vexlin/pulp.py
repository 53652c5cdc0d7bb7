"""PuLP solver class VEXLIN: solves PuLP problems through the library (not the
CLI). Importing this module registers it with PuLP like PuLP's own solvers:

    import pulp, vexlin.pulp
    prob.solve(pulp.VEXLIN(msg=False, timeLimit=10))
    pulp.getSolver("VEXLIN")
"""
import math
import sys

import numpy as np
import pulp as _pulp
import scipy.sparse as sp
from pulp import constants as const
from pulp.apis.core import LpSolver, PulpSolverError

from .model import Model, Status, VexlinError

_FOUND = {Status.OPTIMAL: (const.LpStatusOptimal, const.LpSolutionOptimal),
          Status.INFEASIBLE: (const.LpStatusInfeasible, const.LpSolutionInfeasible),
          Status.BB_NO_FEASIBLE: (const.LpStatusInfeasible, const.LpSolutionInfeasible),
          Status.UNBOUNDED: (const.LpStatusUnbounded, const.LpSolutionUnbounded)}


class VEXLIN(LpSolver):
    """The vexlin library as a PuLP solver.

    PuLP's options: mip, msg, timeLimit (seconds, rounded up), gapRel, gapAbs,
    logPath (the library's messages are written there), keepFiles (the model
    is also written as <problem name>-vexlin.lp and .mps), warmStart (accepted;
    the library takes a basis, not a MIP start, so it has no effect).
    preset: "cli" (default) for the CLI's tuned settings, None for the
    library's defaults. Other keyword arguments are library parameters under
    their own names (presolve=..., scaling=..., epsint=...)."""

    name = "VEXLIN"

    def __init__(self, mip=True, msg=True, timeLimit=None, gapRel=None, gapAbs=None,
                 warmStart=False, keepFiles=False, logPath=None, preset="cli", **solverParams):
        LpSolver.__init__(self, mip=mip, msg=msg, timeLimit=timeLimit, gapRel=gapRel,
                          gapAbs=gapAbs, warmStart=warmStart, logPath=logPath, **solverParams)
        self.keepFiles = keepFiles
        self.preset = preset

    def available(self):
        return True

    def copy(self):
        c = LpSolver.copy(self)
        c.timeLimit, c.keepFiles, c.preset = self.timeLimit, self.keepFiles, self.preset
        c.optionsDict = dict(self.optionsDict)
        return c

    def _model(self, lp):
        """Builds the library model of a PuLP problem in bulk."""
        variables = lp.variables()
        index = {id(v): j for j, v in enumerate(variables)}
        n = len(variables)
        lb = np.array([-math.inf if v.lowBound is None else v.lowBound for v in variables], float)
        ub = np.array([math.inf if v.upBound is None else v.upBound for v in variables], float)
        integer = np.array([v.cat == const.LpInteger for v in variables], bool) & bool(self.mip)
        obj = np.zeros(n)
        constant = 0.0
        if lp.objective is not None:
            for v, c in lp.objective.items():
                obj[index[id(v)]] += c
            constant = lp.objective.constant
        opts = {k: v for k, v in self.optionsDict.items()
                if k not in ("gapRel", "gapAbs", "warmStart", "logPath")}
        m = Model(lp.name, preset=self.preset, verbose=4 if (self.msg or self.optionsDict.get("logPath")) else 1, **opts)
        try:
            vnames = [v.name for v in variables]
            # The library's names are for its messages and kept files; PuLP
            # allows repeated ones, the library's name index does not.
            m.add_vars(n, lb=lb, ub=ub, obj=obj, integer=integer,
                       names=vnames if len(set(vnames)) == n else None)
            m.set_objective_coefs(obj, sense="max" if lp.sense == const.LpMaximize else "min",
                                  constant=constant or None)
            names = list(lp.constraints)
            rows, cols, vals, senses, rhs = [], [], [], [], []
            for i, name in enumerate(names):
                c = lp.constraints[name]
                for v, a in c.items():
                    rows.append(i)
                    cols.append(index[id(v)])
                    vals.append(a)
                senses.append({const.LpConstraintLE: "<=", const.LpConstraintGE: ">=",
                               const.LpConstraintEQ: "=="}[c.sense])
                rhs.append(-c.constant)
            A = sp.csr_matrix((vals, (rows, cols)), shape=(len(names), n))
            if names:
                m.add_constrs(A, senses, rhs, names=names)
            for sostype, sets in ((1, lp.sos1), (2, lp.sos2)):
                for k, members in sets.items():
                    mv = list(members.items()) if isinstance(members, dict) else \
                        [(v, w + 1) for w, v in enumerate(members)]
                    m.add_sos([index[id(v)] for v, _ in mv], [w for _, w in mv], sostype,
                              priority=len(sets), name=str(k))
            if self.timeLimit is not None:
                m.timeout = max(1, int(math.ceil(self.timeLimit)))
            gap = self.optionsDict.get("gapRel")
            if gap is not None:
                m.mip_gap_rel = gap
            gap = self.optionsDict.get("gapAbs")
            if gap is not None:
                m.mip_gap_abs = gap
        except Exception:
            m.close()
            raise
        return m, variables, names

    def actualSolve(self, lp, **kwargs):
        try:
            m, variables, names = self._model(lp)
        except (VexlinError, ValueError) as e:
            raise PulpSolverError("VEXLIN: %s" % e) from e
        log_path = self.optionsDict.get("logPath")
        log_file = open(log_path, "w") if log_path else None

        def log(line):
            if self.msg:
                sys.stdout.write(line)
            if log_file:
                log_file.write(line)
        with m:
            try:
                if self.keepFiles:
                    m.write("%s-vexlin.lp" % lp.name)
                    m.write("%s-vexlin.mps" % lp.name)
                r = m.solve(log=log)
            finally:
                if log_file:
                    log_file.close()
        if r.status in _FOUND:
            status, sol_status = _FOUND[r.status]
        elif r.has_solution:  # an early stop (time limit, gap, break) with a solution
            status, sol_status = const.LpStatusOptimal, const.LpSolutionIntegerFeasible
        elif r.status == Status.TIMEOUT:
            status, sol_status = const.LpStatusNotSolved, const.LpSolutionNoSolutionFound
        else:
            status, sol_status = const.LpStatusUndefined, const.LpSolutionNoSolutionFound
        if r.has_solution:
            # Set on the objects: PuLP allows variables with repeated names.
            for k, v in enumerate(variables):
                v.varValue = float(r.x[k])
                if r.reduced_costs is not None:
                    v.dj = float(r.reduced_costs[k])
            for k, nm in enumerate(names):
                c = lp.constraints[nm]
                if r.duals is not None:
                    c.pi = float(r.duals[k])
                c.slack = -(c.constant + float(r.row_activity[k]))
        lp.assignStatus(status, sol_status)
        return status


def _register():
    import pulp.apis as apis
    if VEXLIN not in apis._all_solvers:
        apis._all_solvers.append(VEXLIN)
    apis.VEXLIN = VEXLIN
    _pulp.VEXLIN = VEXLIN


_register()
