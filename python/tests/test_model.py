"""The Model API end to end: building both ways, statuses, duals and ranges,
files, errors, callbacks, abort and threads."""
import concurrent.futures
import os
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pytest
import scipy.sparse as sp

import vexlin
from vexlin import Model, Status, VexlinError
from vexlin._lib import lib

from conftest import bench_model, close, expected


def small_by_expressions():
    m = Model("small")
    x = m.add_var(ub=5, name="x")
    y = m.add_var(lb=-1, ub=1, name="y")
    z = m.add_var(name="z")
    m.add_constr(x + y <= 5, name="c1")
    m.add_constr(x + z >= 10, name="c2")
    m.add_constr(-y + z == 7, name="c3")
    m.set_objective(x + 4 * y + 9 * z, sense="min")
    return m


def small_in_bulk():
    m = Model("small")
    m.add_vars(lb=[0, -1, 0], ub=[5, 1, None], obj=[1, 4, 9], names=["x", "y", "z"])
    A = sp.csr_matrix(np.array([[1, 1, 0], [1, 0, 1], [0, -1, 1]], dtype=float))
    m.add_constrs(A, ["<=", ">=", "=="], [5, 10, 7], names=["c1", "c2", "c3"])
    return m


@pytest.mark.parametrize("build", [small_by_expressions, small_in_bulk])
def test_building_both_ways_gives_the_same_model_and_optimum(build):
    with build() as m:
        assert m.var_names == ["x", "y", "z"] and m.constr_names == ["c1", "c2", "c3"]
        np.testing.assert_array_equal(m.lower_bounds, [0, -1, 0])
        np.testing.assert_array_equal(m.upper_bounds, [5, 1, np.inf])
        np.testing.assert_array_equal(m.constraint_matrix().toarray(),
                                      [[1, 1, 0], [1, 0, 1], [0, -1, 1]])
        r = m.solve(sensitivity=True)
        assert r.status == Status.OPTIMAL and r.objective == pytest.approx(54)
        np.testing.assert_allclose(r.x, [4, -1, 6], atol=1e-9)
        np.testing.assert_allclose(r.row_activity, [3, 10, 7], atol=1e-9)
        np.testing.assert_allclose(r.duals, [0, 1, 8], atol=1e-9)
        np.testing.assert_allclose(r.reduced_costs, [0, 12, 0], atol=1e-9)
        assert r.iterations > 0 and r.nodes >= 0


def test_duals_and_ranges_match_the_c_getters():
    """The result arrays line up with the library's element-wise getters and
    satisfy c - A'y = d on a real model, for both senses."""
    for sense in ("min", "max"):
        with vexlin.read(bench_model("afiro")) as m:
            if sense == "max":
                m.sense = "max"
                m.add_constrs(np.ones((1, m.num_vars)), "<=", 1000)
            r = m.solve(sensitivity=True)
            assert r.status == Status.OPTIMAL
            rows = m.num_constrs
            per_element = np.array([lib.get_var_dualresult(m._lp, i) for i in range(1, rows + m.num_vars + 1)])
            np.testing.assert_allclose(np.concatenate([r.duals, r.reduced_costs]), per_element, atol=1e-12)
            A = m.constraint_matrix()
            np.testing.assert_allclose(m.objective_coefs - A.T @ r.duals, r.reduced_costs, atol=1e-9)
            # Ranges: each cost range contains the cost; each activity range the activity.
            c = m.objective_coefs
            assert np.all(r.obj_from <= c + 1e-9) and np.all(c <= r.obj_till + 1e-9)
            assert np.all(r.dual_from[:rows] <= r.dual_till[:rows])


def test_every_status():
    def infeasible(m):
        x = m.add_var()
        m.add_constr(x >= 2)
        m.add_constr(x <= 1)

    def unbounded(m):
        x = m.add_var()
        m.set_objective(x, sense="max")

    def int_infeasible(m):
        x = m.add_var(ub=1, integer=True)
        m.add_constr(2 * x == 1)

    for build, status in ((infeasible, Status.INFEASIBLE), (unbounded, Status.UNBOUNDED),
                          (int_infeasible, Status.INFEASIBLE)):
        with Model() as m:
            build(m)
            r = m.solve()
            assert r.status == status, build.__name__
            assert r.x is None and not r.has_solution
    with vexlin.read(bench_model("qap12")) as m:
        r = m.solve(timeout=1)
        assert r.status == Status.TIMEOUT and not r.has_solution
    with vexlin.read(bench_model("stein45"), preset="cli") as m:  # a search stopped with an incumbent
        r = m.solve(timeout=2)
        assert r.status == Status.SUBOPTIMAL and r.has_solution and r.objective >= expected("stein45")


def test_break_at_first_is_suboptimal():
    with vexlin.read(bench_model("p0033")) as m:
        r = m.solve(break_at_first=True)
        assert r.status == Status.SUBOPTIMAL and r.has_solution
        assert r.objective >= expected("p0033") - 1e-6


def test_mip_bounds_kinds_and_sos():
    with Model() as m:
        x = m.add_var(ub=10, integer=True)
        b = m.add_var(binary=True)
        s = m.add_var(lb=2, ub=5, semicont=True)
        m.add_constr(x + 3 * b + s <= 7.5)
        m.set_objective(x + 2 * b + 0.5 * s, sense="max")
        r = m.solve()
        assert r.status == Status.OPTIMAL and r.objective == pytest.approx(7.0)
        assert r.x[0] == pytest.approx(round(r.x[0]), abs=1e-9)
    with Model() as m:  # SOS1: only one of the three may be non-zero
        idx = m.add_vars(3, ub=1, obj=[1, 2, 3])
        m.sense = "max"
        m.add_sos(idx, [1, 2, 3], sostype=1)
        r = m.solve()
        assert r.objective == pytest.approx(3) and np.count_nonzero(r.x) == 1


def test_ranges_and_free_rows_in_bulk():
    with Model() as m:
        m.add_vars(2, lb=None, obj=[1, 1])
        m.add_constrs([[1, 0], [0, 1], [1, 1]], lb=[-2, 1, -np.inf], ub=[3, 1, np.inf])
        r = m.solve()
        assert r.status == Status.OPTIMAL and r.objective == pytest.approx(-1)
        np.testing.assert_allclose(r.x, [-2, 1])
        m.sense = "max"
        assert m.solve().objective == pytest.approx(4)


@pytest.mark.parametrize("fmt,ext", [("lp", ".lp"), ("mps", ".mps"), ("freemps", ".mps"),
                                     ("cplex", ".lp")])
def test_write_and_read_back_equal(tmp_path, fmt, ext):
    with vexlin.read(bench_model("p0033")) as m:
        path = tmp_path / ("model" + ext)
        m.write(path, fmt)
        with vexlin.read(path, fmt) as back:
            assert back.num_vars == m.num_vars and back.num_constrs == m.num_constrs
            assert back.constr_names == m.constr_names and back.var_names == m.var_names
            np.testing.assert_allclose(back.constraint_matrix().toarray(), m.constraint_matrix().toarray())
            np.testing.assert_allclose(back.objective_coefs, m.objective_coefs)
            assert close(back.solve().objective, expected("p0033"))


def test_bad_input_raises_with_the_librarys_reason(tmp_path):
    bad = tmp_path / "bad.lp"
    bad.write_text("max: 3x + 2y;\nc1: x + y <= ;\n")
    with pytest.raises(VexlinError, match="line 2"):
        vexlin.read(bad)
    bad_mps = tmp_path / "bad.mps"
    bad_mps.write_text("NAME x\nROWS\n N obj\nCOLUMNS\n    x obj 1 extra words here\nENDATA\n")
    with pytest.raises(VexlinError, match="line"):
        vexlin.read(bad_mps)
    bad_cplex = tmp_path / "bad.lp"
    bad_cplex.write_text("Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <=\nEnd\n")
    with pytest.raises(VexlinError, match=r"bad.lp:5: a number is expected"):
        vexlin.read(bad_cplex, "cplex")
    with pytest.raises(FileNotFoundError):
        vexlin.read(tmp_path / "missing.mps")
    with vexlin.read(bench_model("afiro")) as m:
        for fmt in ("lp", "cplex"):
            with pytest.raises(VexlinError, match="No such file or directory"):
                m.write(tmp_path / "no" / "dir" / "x.lp", fmt)
    with pytest.raises(ValueError, match="format"):
        vexlin.read(tmp_path / "model.xyz")
    with Model() as m:
        m.add_var()
        with pytest.raises(VexlinError, match="set_col_name: Column 6 out of range"):
            vexlin.Var(m, 5).name = "q"
        with pytest.raises(ValueError):
            m.add_var(lb=2, ub=1)
        with pytest.raises(ValueError):
            m.add_constrs([[1, 2]], "<=", [1])  # more columns than the model has
        with pytest.raises(ValueError):
            m.add_constr(m.var(0), "<>", 1)
        with pytest.raises(ValueError, match="rhs: 2 values for 1"):
            m.add_constrs([[1]], "<=", [1, 2])
        with pytest.raises(ValueError, match="lb: 2 values for 3"):
            m.add_vars(3, lb=[1, 2])
        assert m.num_vars == 1 and m.num_constrs == 0
        with pytest.raises(AttributeError):
            m.set_params(no_such_parameter=1)
    m.close()
    with pytest.raises(VexlinError, match="closed"):
        m.solve()


def test_parameters_and_cli_preset():
    with Model(timeout=7, epsint=1e-6, mip_gap_rel=1e-4, bb_rule=3) as m:
        assert (m.timeout, m.epsint, m.mip_gap_rel, m.bb_rule) == (7, 1e-6, 1e-4, 3)
        m.scaling = 4
        assert m.scaling == 4
    with vexlin.read(bench_model("p0033"), preset="cli") as m:
        assert m.scaling == 196 and m.bb_rule == 6 + 16384 and m.bb_floorfirst == 2
        assert m._bfp_path and m._bfp_path.endswith("libbfp_sparseLU.so")
        assert close(m.solve().objective, expected("p0033"))
    with pytest.raises(ValueError):
        Model(preset="fast")
    with Model(timeout=2.5) as m:  # whole seconds, rounded up
        assert m.timeout == 3
        for bad in ({"bb_rule": 2.5}, {"epsint": float("nan")}, {"scaling": "4"}):
            with pytest.raises((ValueError, TypeError)):
                m.set_params(**bad)


def test_wide_fixed_mps_is_read_as_free_mps(tmp_path):
    path = tmp_path / "wide.mps"
    path.write_text("NAME wide\nROWS\n N obj\n L a_rather_long_row_name\nCOLUMNS\n"
                    "    a_rather_long_column_name obj -1 a_rather_long_row_name 1\n"
                    "RHS\n    RHS a_rather_long_row_name 4\nENDATA\n")
    with pytest.warns(UserWarning, match="read as free MPS"):
        m = vexlin.read(path)
    with m:
        assert m.var_names == ["a_rather_long_column_name"] and m.solve().objective == -4
    with pytest.raises(VexlinError):
        vexlin.read(path, "mps")  # asked for fixed MPS: no second try


def test_log_and_improved_solution_callbacks():
    lines, found = [], []
    with vexlin.read(bench_model("p0033"), log=lines.append, verbose=4) as m:
        r = m.solve(on_solution=lambda obj, x: found.append((obj, x.copy())))
    assert lines and all(isinstance(s, str) for s in lines)
    assert found, "no improved solution reported"
    assert found[-1][0] == pytest.approx(r.objective)
    np.testing.assert_allclose(found[-1][1], r.x)
    objs = [f[0] for f in found]
    assert objs == sorted(objs, reverse=True)  # minimisation: each one better


def test_abort_callback_and_exceptions_in_callbacks():
    with vexlin.read(bench_model("qap12")) as m:
        r = m.solve(abort=lambda: True)
        assert r.status == Status.USER_ABORT

        def boom():
            raise RuntimeError("from the callback")
        with pytest.raises(RuntimeError, match="from the callback"):
            m.solve(abort=boom)


def test_ctrl_c_stops_a_solve_cleanly():
    script = textwrap.dedent("""
        import sys, vexlin
        m = vexlin.read(sys.argv[1])
        told = []

        def poll():  # says "solving" once the solve runs, with Ctrl-C handled by it
            if not told:
                told.append(print("solving", flush=True))
            return False
        try:
            m.solve(abort=poll)
        except KeyboardInterrupt:
            print("interrupted", m.result.status.name, flush=True)
        m.close()
        print("closed", flush=True)
    """)
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(vexlin.__file__)))
    p = subprocess.Popen([sys.executable, "-c", script, bench_model("qap12")], env=env,
                         stdout=subprocess.PIPE, text=True)
    assert p.stdout.readline().strip() == "solving"
    import time
    time.sleep(0.5)
    p.send_signal(signal.SIGINT)
    out, _ = p.communicate(timeout=60)
    assert p.returncode == 0 and "interrupted USER_ABORT" in out and "closed" in out


def test_threads_solve_in_parallel_with_the_same_answers():
    names = ["afiro", "adlittle", "sc50a", "sc105", "blend", "p0033", "lseu", "stein27"]
    paths = [bench_model(n) for n in names]

    def run(p):
        with vexlin.read(p, preset="cli") as m:
            return m.solve().objective
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        got = list(pool.map(run, paths * 2))
    for n, v in zip(names * 2, got):
        assert close(v, expected(n)), n


def test_expressions():
    with Model() as m:
        x, y = m.add_var(name="x"), m.add_var(name="y")
        e = vexlin.quicksum([x, 2 * y, 3]) - (x - y) / 2 + 1
        assert e.terms == {0: 0.5, 1: 2.5} and e.constant == 4
        with pytest.raises(TypeError):
            x * y
        with pytest.raises(TypeError):
            bool(x <= y)
        with Model() as other:
            z = other.add_var()
            with pytest.raises(ValueError):
                x + z


def test_a_failed_bulk_call_leaves_no_partial_model(monkeypatch):
    real = vexlin._lib.enc
    calls = {"n": 0}

    def fail_third(s):
        calls["n"] += 1
        if calls["n"] == 3:
            raise RuntimeError("stop here")
        return real(s)
    with Model() as m:
        m.add_vars(2)
        monkeypatch.setattr(vexlin._lib, "enc", fail_third)
        with pytest.raises(RuntimeError):
            m.add_vars(4, ub=[1, 2, 3, 4], names=list("abcd"))  # fails at the third name
        assert m.num_vars == 2 and m.num_constrs == 0
        calls["n"] = 0
        m.add_constrs(np.eye(2), "<=", 1, names=["r1", "r2"])
        with pytest.raises(RuntimeError):
            m.add_constrs(np.eye(2), "<=", 1, names=["r3", "r4"])  # fails at its first name
        monkeypatch.setattr(vexlin._lib, "enc", real)
        assert m.num_vars == 2 and m.constr_names == ["r1", "r2"]
        assert m.solve().status == Status.OPTIMAL


def test_barrier_method_reaches_the_simplex_optimum():
    path = bench_model("sc105")
    with vexlin.read(path) as a, vexlin.read(path) as b:
        b.lp_method = 1  # VX_LP_BARRIER
        b.barrier_threads = 1
        assert (b.lp_method, b.barrier_threads) == (1, 1)
        assert b.barrier_crossover
        b.barrier_crossover = False
        assert not b.barrier_crossover
        b.barrier_crossover = True
        ra, rb = a.solve(), b.solve()
        assert ra.status == rb.status == Status.OPTIMAL
        assert close(rb.objective, expected("sc105"))
        # Degenerate optima have more than one dual; the C tests check these
        # duals for feasibility and complementary slackness.
        assert len(rb.duals) == len(ra.duals) and np.all(np.isfinite(rb.duals))
