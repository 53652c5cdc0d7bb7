"""solve_many over a local process pool and a dask LocalCluster."""
import functools
import pickle

import numpy as np
import pytest
import scipy.sparse as sp

import vexlin

from conftest import bench_model, close, expected

NAMES = ["afiro", "sc50a", "adlittle", "p0033"]


def build_knapsack(capacity):
    m = vexlin.Model()
    idx = m.add_vars(4, ub=1, obj=[5, 4, 3, 7], integer=True)
    m.add_constrs([[2, 3, 1, 4]], "<=", [capacity])
    m.sense = "max"
    assert len(idx) == 4
    return m


def test_pickled_model_solves_alike():
    with vexlin.read(bench_model("p0033"), preset="cli", epsint=1e-6) as m:
        back = pickle.loads(pickle.dumps(m))
        assert back.epsint == 1e-6 and back.scaling == 196 and back.var_names == m.var_names
        assert close(back.solve().objective, expected("p0033"))
    # Numbers travel exactly, though the model text holds only 12 digits.
    rng = np.random.default_rng(7)
    with vexlin.Model() as m:
        m.add_vars(6, lb=-rng.random(6), ub=1 + rng.random(6), obj=rng.random(6))
        m.add_constrs(sp.random(4, 6, density=0.6, random_state=3), lb=-rng.random(4), ub=rng.random(4))
        m.set_objective_coefs(m.objective_coefs, sense="max", constant=1 / 3)
        with pickle.loads(pickle.dumps(m)) as back:
            assert (back.constraint_matrix() != m.constraint_matrix()).nnz == 0
            for attr in ("lower_bounds", "upper_bounds", "objective_coefs"):
                np.testing.assert_array_equal(getattr(back, attr), getattr(m, attr))
            assert [c.rhs for c in back.constrs] == [c.rhs for c in m.constrs]
            r, rb = m.solve(), back.solve()
            assert r.objective == rb.objective and np.array_equal(r.x, rb.x)


@pytest.mark.parametrize("processes", [0, 2])
def test_solve_many_locally(processes):
    models = [vexlin.read(bench_model(n)) for n in NAMES[:2]]
    paths = [bench_model(n) for n in NAMES[2:]]
    builders = [functools.partial(build_knapsack, cap) for cap in (5, 7)]
    res = vexlin.solve_many(models + paths + builders, processes=processes,
                            model_params={"timeout": 60}, sensitivity=True)
    for n, r in zip(NAMES, res):
        assert r.status == vexlin.Status.OPTIMAL and close(r.objective, expected(n)), n
    assert res[0].obj_from is not None  # solve keyword arguments reach the workers
    assert [r.objective for r in res[4:]] == [10, 15]
    assert vexlin.solve_many([]) == []
    with pytest.raises(TypeError):
        vexlin.solve_many([42])


def test_solve_many_on_a_dask_local_cluster():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        res = vexlin.solve_many([bench_model(n) for n in NAMES] +
                                [functools.partial(build_knapsack, 5)], client=client)
    assert [close(r.objective, expected(n)) for n, r in zip(NAMES, res)] == [True] * 4
    assert res[-1].objective == 10
