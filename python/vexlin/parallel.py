"""solve_many: independent models solved in parallel, over a local process
pool or a dask.distributed cluster."""
import os

from .model import Model

__all__ = ["solve_many"]


def _payload(item):
    """What a worker needs to rebuild one model: a Model travels as its
    snapshot (free MPS text and parameters), a path as the path, a callable
    that builds a Model as itself."""
    if isinstance(item, Model):
        return ("model", item.snapshot())
    if isinstance(item, (str, os.PathLike)):
        return ("path", os.fspath(item))
    if callable(item):
        return ("build", item)
    raise TypeError("solve_many: expected Model, path or callable, got %r" % (type(item),))


def _solve_payload(payload, model_kwargs, solve_kwargs):
    kind, data = payload
    if kind == "model":
        m = Model.from_snapshot(data)
        m.set_params(**model_kwargs) if model_kwargs else None
    elif kind == "path":
        m = Model.read(data, **model_kwargs)
    else:
        m = data()
        if not isinstance(m, Model):
            raise TypeError("solve_many: the builder returned %r, not a Model" % (type(m),))
        m.set_params(**model_kwargs) if model_kwargs else None
    with m:
        return m.solve(**solve_kwargs)


def _run(args):
    return _solve_payload(*args)


def solve_many(models, *, client=None, processes=None, model_params=None, **solve_kwargs):
    """Solves each model independently and returns their Results in order.

    models: Model objects (shipped as snapshots; the originals are untouched),
    file paths, or picklable callables that build a Model.
    client: a dask.distributed Client to run on its cluster; otherwise a local
    pool of `processes` worker processes (default: one per core, at most one
    per model; processes=0 solves in this process).
    model_params: parameters set on every model before its solve;
    solve_kwargs: passed to Model.solve (sensitivity=...)."""
    payloads = [_payload(m) for m in models]
    model_params = dict(model_params or {})
    jobs = [(p, model_params, solve_kwargs) for p in payloads]
    if not jobs:
        return []
    if client is not None:
        futures = client.map(_run, jobs, pure=False)
        return client.gather(futures)
    if processes is None:
        processes = min(len(jobs), os.cpu_count() or 1)
    if processes == 0:
        return [_run(j) for j in jobs]
    import concurrent.futures
    import multiprocessing
    # fork is quick and needs no main-module guard; with other threads
    # running a forked child could inherit a held lock, so spawn then.
    import threading
    method = "fork" if os.name == "posix" and threading.active_count() == 1 else "spawn"
    ctx = multiprocessing.get_context(method)
    with concurrent.futures.ProcessPoolExecutor(max_workers=processes, mp_context=ctx) as pool:
        return list(pool.map(_run, jobs))
