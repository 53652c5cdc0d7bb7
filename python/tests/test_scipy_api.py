"""linprog/milp against scipy's own HiGHS on bench models and small cases."""
import numpy as np
import pytest
import scipy.optimize as so

import vexlin

from conftest import bench_model, close, expected


def scipy_form(name):
    """A bench model as linprog arrays (A_ub x <= b_ub, A_eq x = b_eq)."""
    with vexlin.read(bench_model(name)) as m:
        A = m.constraint_matrix().tocsr()
        sense = [c.sense for c in m.constrs]
        rhs = np.array([c.rhs for c in m.constrs])
        rng = np.array([vexlin.model.lib.get_rh_range(m._lp, i + 1) for i in range(m.num_constrs)])
        eq_rows = np.array([s == "==" for s in sense])
        assert np.all((rng >= 1e30) | eq_rows), "ranges not used by these models"
        le = np.array([s == "<=" for s in sense])
        ge = np.array([s == ">=" for s in sense])
        eq = np.array([s == "==" for s in sense])
        A_ub = np.vstack([A[le].toarray(), -A[ge].toarray()])
        b_ub = np.concatenate([rhs[le], -rhs[ge]])
        bounds = list(zip(m.lower_bounds, m.upper_bounds))
        integrality = np.array([v.is_integer for v in m.vars], dtype=int)
        c = m.objective_coefs
        return c, A_ub, b_ub, A[eq].toarray(), rhs[eq], bounds, integrality


@pytest.mark.parametrize("name", ["afiro", "sc50a", "adlittle", "blend", "share2b"])
def test_linprog_matches_highs_and_the_known_optimum(name):
    c, A_ub, b_ub, A_eq, b_eq, bounds, _ = scipy_form(name)
    ours = vexlin.linprog(c, A_ub=A_ub, b_ub=b_ub, A_eq=A_eq, b_eq=b_eq, bounds=bounds)
    ref = so.linprog(c, A_ub=A_ub, b_ub=b_ub, A_eq=A_eq, b_eq=b_eq, bounds=bounds, method="highs")
    assert ours.status == 0 and ours.success and ref.status == 0
    assert close(ours.fun, expected(name)) and close(ours.fun, ref.fun, 1e-9)
    assert close(float(c @ ours.x), ours.fun, 1e-9)
    np.testing.assert_allclose(ours.slack, b_ub - A_ub @ ours.x, atol=1e-7)
    # Dual objective equals the primal one (strong duality) on scipy's own terms.
    lb = np.array([b[0] for b in bounds])
    ub = np.array([b[1] for b in bounds])
    dual = (b_ub @ ours.ineqlin.marginals + b_eq @ ours.eqlin.marginals
            + np.where(np.isfinite(lb), lb, 0) @ ours.lower.marginals
            + np.where(np.isfinite(ub), ub, 0) @ ours.upper.marginals)
    assert close(dual, ref.fun, 1e-7)


@pytest.mark.parametrize("name", ["p0033", "lseu", "stein27"])
def test_milp_matches_highs_and_the_known_optimum(name):
    c, A_ub, b_ub, A_eq, b_eq, bounds, integrality = scipy_form(name)
    cons = [so.LinearConstraint(A_ub, -np.inf, b_ub)]
    if len(b_eq):
        cons.append(so.LinearConstraint(A_eq, b_eq, b_eq))
    b = so.Bounds([x[0] for x in bounds], [x[1] for x in bounds])
    ours = vexlin.milp(c, integrality=integrality, bounds=b, constraints=cons)
    ref = so.milp(c, integrality=integrality, bounds=b, constraints=cons)
    assert ours.status == 0 and close(ours.fun, expected(name)) and close(ours.fun, ref.fun)
    xi = ours.x[integrality == 1]
    np.testing.assert_allclose(xi, np.round(xi), atol=1e-9)


def test_statuses_and_argument_forms():
    assert vexlin.linprog([1, 1], A_ub=[[-1, -1], [1, 1]], b_ub=[-2, 1]).status == 2
    r = vexlin.linprog([-1, 1], A_ub=[[-1, -1]], b_ub=[-2])
    assert r.status == 3 and not r.success
    # bounds as one pair for all, None for no bound; milp with a (A, lb, ub) tuple
    r = vexlin.linprog([1, 2], A_eq=[[1, 1]], b_eq=[3], bounds=(-1, None))
    assert r.status == 0 and r.fun == pytest.approx(2) and np.allclose(r.x, [4, -1])
    r = vexlin.milp([-1, -1], integrality=[1, 1], constraints=([[2, 3]], -np.inf, 7.5),
                    bounds=so.Bounds(0, 10))
    assert r.status == 0 and r.fun == pytest.approx(-3)
    r = vexlin.milp([-1, -1], integrality=[1, 1], constraints=([[2, 3]], -np.inf, 7.5),
                    options={"time_limit": 5, "mip_rel_gap": 0.0, "disp": False})
    assert r.success
    with pytest.raises(ValueError, match="bounds"):
        vexlin.linprog([1, 1, 1], bounds=[(0, 1), (0, 1)])
