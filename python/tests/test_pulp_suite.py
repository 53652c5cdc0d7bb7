"""PuLP's own test suite run against vexlin.pulp.VEXLIN.

PuLP's tests pick solver-specific checks by class (`self.solver.__class__ in
[...]`) and by name. The duals/slacks and column-modelling checks are enabled
for PYGLPK in PuLP's list; the logPath and time-measuring checks for named
command-line solvers. We make them run for VEXLIN by standing in for those
solvers while the test runs, without touching PuLP's files."""
import contextlib

import pytest

pulp = pytest.importorskip("pulp")
from pulp.tests import test_pulp  # noqa: E402

import vexlin  # noqa: E402
import vexlin.pulp  # noqa: E402,F401
from vexlin.pulp import VEXLIN  # noqa: E402


@contextlib.contextmanager
def _named(solver, name):
    solver.name = name
    try:
        yield
    finally:
        del solver.name


class TestVEXLIN(test_pulp.BaseSolverTest.PuLPTest):
    solveInst = VEXLIN

    def setUp(self):
        super().setUp()
        # test_pulp_075 and test_pulp_080 run their checks for PYGLPK.
        self._saved = test_pulp.PYGLPK
        test_pulp.PYGLPK = VEXLIN

    def tearDown(self):
        test_pulp.PYGLPK = self._saved
        super().tearDown()

    def test_logPath(self):
        with _named(self.solver, "PULP_CBC_CMD"):
            super().test_logPath()

    def test_measuring_solving_time(self):
        # 30 bins of bin packing stop at the 10 s limit; the reported wall time
        # must be within 4 s of it (SCIP_CMD's setting in PuLP's table).
        with _named(self.solver, "SCIP_CMD"):
            super().test_measuring_solving_time()


def test_options_reach_the_library(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    prob = pulp.LpProblem("knap", pulp.LpMaximize)
    xs = [pulp.LpVariable("x%d" % i, cat="Binary") for i in range(4)]
    prob += pulp.lpSum(v * x for v, x in zip([5, 4, 3, 7], xs))
    prob += pulp.lpSum(w * x for w, x in zip([2, 3, 1, 4], xs)) <= 5, "cap"
    solver = VEXLIN(msg=False, keepFiles=True, gapRel=0.5, timeLimit=5, epsint=1e-6)
    assert prob.solve(solver) == pulp.LpStatusOptimal
    assert pulp.value(prob.objective) == 10
    # keepFiles: the model as the library saw it, readable back.
    with vexlin.read(tmp_path / "knap-vexlin.lp") as m:
        assert m.num_vars == 4 and m.constr_names == ["cap"] and m.sense == "max"
    assert (tmp_path / "knap-vexlin.mps").exists()
    # Solver objects survive PuLP's dict round trip with the library's own parameters.
    again = pulp.getSolverFromDict(solver.toDict())
    assert isinstance(again, VEXLIN) and again.optionsDict["epsint"] == 1e-6


def test_an_early_stop_is_integer_feasible():
    prob = pulp.LpProblem("stop", pulp.LpMinimize)
    x = pulp.LpVariable("x", 0, 10, cat="Integer")
    y = pulp.LpVariable("y", 0, 10, cat="Integer")
    prob += 3 * x + 2 * y
    prob += 2 * x + 3 * y >= 7.5, "c"
    # The first solution of the search (x = 4, cost 12) is not the optimum (y = 3, cost 6).
    assert prob.solve(VEXLIN(msg=False, break_at_first=True, preset=None)) == pulp.LpStatusOptimal
    assert prob.sol_status == pulp.LpSolutionIntegerFeasible
    assert 2 * x.value() + 3 * y.value() >= 7.5 and pulp.value(prob.objective) > 6
    assert prob.solve(VEXLIN(msg=False, preset=None)) == pulp.LpStatusOptimal
    assert prob.sol_status == pulp.LpSolutionOptimal and pulp.value(prob.objective) == 6
