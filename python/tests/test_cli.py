"""The CLI's machine-readable solution (-wsol, --json) read back by a program:
the same numbers as the library gives through Python with the CLI's settings."""
import json
import os
import subprocess

import numpy as np
import pytest

import vexlin

from conftest import REPO, bench_model, close, expected

CLI = os.environ.get("VEXLIN_CLI", os.path.join(REPO, "build", "cli", "vexlin"))
if not os.path.exists(CLI):
    pytest.skip("the CLI is not built", allow_module_level=True)


def parse_solution(text):
    lines = text.splitlines()
    assert lines[0] == "vexlin-solution 1" and lines[-1] == "end"
    sol = {"rows": [], "columns": []}
    for line in lines[1:-1]:
        kind, rest = line.split(" ", 1)
        if kind == "status":
            code, sol["status_text"] = rest.split(" ", 1)
            sol["status"] = int(code)
        elif kind in ("objective",):
            sol["objective"] = float(rest)
        elif kind in ("rows", "columns"):
            sol["n_" + kind] = int(rest)
        else:
            name, value, dual = rest.split(" ")
            sol[kind + "s"].append((name, float(value), None if dual == "-" else float(dual)))
    return sol


@pytest.mark.parametrize("name", ["afiro", "sc105", "p0033"])
def test_wsol_gives_the_librarys_numbers_exactly(tmp_path, name):
    path = tmp_path / "out.sol"
    run = subprocess.run([CLI, "-S1", "-wsol", str(path), bench_model(name)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    sol = parse_solution(path.read_text())
    with vexlin.read(bench_model(name), preset="cli") as m:
        r = m.solve()
        assert sol["status"] == 0 and sol["status_text"] == "OPTIMAL solution"
        assert close(sol["objective"], expected(name))
        assert sol["n_rows"] == m.num_constrs == len(sol["rows"])
        assert [c[0] for c in sol["columns"]] == m.var_names
        assert [c[0] for c in sol["rows"]] == m.constr_names
        # %.17g reads back to the very same doubles.
        np.testing.assert_array_equal([c[1] for c in sol["columns"]], r.x)
        np.testing.assert_array_equal([c[1] for c in sol["rows"]], r.row_activity)
        assert sol["objective"] == r.objective
        if r.duals is not None and m.num_vars and not any(v.is_integer for v in m.vars):
            np.testing.assert_array_equal([c[2] for c in sol["rows"]], r.duals)
            np.testing.assert_array_equal([c[2] for c in sol["columns"]], r.reduced_costs)


def test_json_and_stdout_forms_agree_with_the_text(tmp_path):
    model = bench_model("afiro")
    text = subprocess.run([CLI, "-wsol", "-", model], capture_output=True, text=True, check=True).stdout
    sol = parse_solution(text)  # standard output holds the solution file and nothing else
    data = json.loads(subprocess.run([CLI, "--json", model], capture_output=True, text=True, check=True).stdout)
    assert data["status"] == sol["status"] and data["objective"] == sol["objective"]
    assert [(c["name"], c["value"], c["reduced_cost"]) for c in data["columns"]] == sol["columns"]
    assert [(r["name"], r["value"], r["dual"]) for r in data["rows"]] == sol["rows"]
    bad = subprocess.run([CLI, "--json", str(tmp_path / "missing.mps")], capture_output=True, text=True)
    assert bad.returncode == 2 and bad.stdout == ""


def test_wsol_without_a_solution_and_printed_digits(tmp_path):
    lp = tmp_path / "inf.lp"
    lp.write_text("max: x;\nc1: x <= 1;\nc2: x >= 2;\n")
    run = subprocess.run([CLI, "-S1", "-wsol", "-", str(lp)], capture_output=True, text=True)
    assert run.returncode == 3
    sol = parse_solution(run.stdout)
    assert sol["status"] == 2 and "objective" not in sol and sol["rows"] == []
    # Printed values: 12 significant digits by default, -prec N otherwise.
    out = subprocess.run([CLI, "-S3", bench_model("afiro")], capture_output=True, text=True).stdout
    assert "Value of objective function: -464.753142857\n" in out
    out = subprocess.run([CLI, "-S3", "-prec", "15", bench_model("afiro")], capture_output=True, text=True).stdout
    assert "Value of objective function: -464.753142857143\n" in out


def test_sensitivity_blocks_are_separate_and_labelled():
    out = subprocess.run([CLI, "-S4", "--sensitivity", bench_model("afiro")], capture_output=True,
                         text=True).stdout
    blocks = [b for b in out.split("\n\n") if b.strip()]
    titles = [b.strip().splitlines()[0] for b in blocks]
    assert "Dual values with from - till limits:" in titles
    assert "Reduced costs with from - till limits:" in titles
    duals = blocks[titles.index("Dual values with from - till limits:")].splitlines()
    costs = blocks[titles.index("Reduced costs with from - till limits:")].splitlines()
    assert len(duals) == 2 + 27 and len(costs) == 2 + 32  # title, header, one line each
