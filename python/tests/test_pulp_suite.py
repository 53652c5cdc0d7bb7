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
