import csv
import os

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
BENCH = os.environ.get("VEXLIN_BENCH_DIR", os.path.join(REPO, "..", "shared", "bench"))


def bench_model(name):
    for sub in ("netlib", "miplib"):
        p = os.path.join(BENCH, sub, name + ".mps")
        if os.path.exists(p):
            return p
    pytest.skip("bench model %s not found" % name)


def expected(name):
    with open(os.path.join(BENCH, "optimal.tsv")) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if row["model"] == name:
                return float(row["expected"])
    pytest.skip("no expected optimum for %s" % name)


def close(a, b, rel=1e-6):
    return abs(a - b) <= rel * max(1.0, abs(b))
