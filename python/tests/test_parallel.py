"""solve_many over a local process pool and a dask LocalCluster."""
import functools
import pickle

import pytest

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
