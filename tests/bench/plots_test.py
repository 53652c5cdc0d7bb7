#!/usr/bin/python3
"""The bench pictures are made from a small real run: bench/run --plot over
the shipped example models, bench/compare of two runs, and bench/plot-progress
of a CLI search log. Checks that every file is a valid SVG/PNG holding the
expected series, not its pixels.

usage: plots_test.py <vexlin CLI> <repo root>
"""
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

CLI, REPO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
MODELS = os.path.join(REPO, "examples", "models")
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


def svg_text(path):
    root = ET.parse(path).getroot()  # raises on a broken file
    assert root.tag.endswith("svg"), root.tag
    with open(path) as f:
        return f.read()


def is_png(path):
    with open(path, "rb") as f:
        return f.read(8) == PNG_MAGIC and os.path.getsize(path) > 1000


class BenchPlots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="plots-test-")
        # A bench set of our own: the example LP twice under two names.
        cls.bench = os.path.join(cls.tmp, "bench")
        os.makedirs(os.path.join(cls.bench, "netlib"))
        with open(os.path.join(cls.bench, "optimal.tsv"), "w") as f:
            f.write("model\tkind\texpected\n")
            for name in ("afiro", "afiro2"):
                os.symlink(os.path.join(MODELS, "afiro.mps"), os.path.join(cls.bench, "netlib", name + ".mps"))
                f.write("%s\tlp\t-464.753142857\n" % name)

    def run_bench(self, out_dir, extra=()):
        proc = subprocess.run([os.path.join(REPO, "bench", "run"), "--cli", CLI, "--bench", self.bench,
                               "--peers", "glpsol", "--time-limit", "10", "--no-history", "--plot", out_dir]
                              + list(extra), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertIn("objective right: 2 of 2 models", proc.stdout)
        return proc.stdout

    def test_run_plots(self):
        out = os.path.join(self.tmp, "run")
        self.run_bench(out)
        for name, series in (("profile", ["vexlin (2 of 2)", "glpsol (2 of 2)", "Performance profile"]),
                             ("solved", ["vexlin (2)", "glpsol (2)", "Solved within time"]),
                             ("ratios", ["vexlin / glpsol", "Per-model time ratios"])):
            text = svg_text(os.path.join(out, name + ".svg"))
            for s in series:
                self.assertIn(s, text, "%s.svg lacks %r" % (name, s))
            self.assertIn("limit=10s", text, "caption with the run's settings")
            self.assertTrue(is_png(os.path.join(out, name + ".png")))

    def test_compare(self):
        hist = os.path.join(self.tmp, "hist")
        os.makedirs(hist)
        runs = []
        for k in range(2):
            env = dict(os.environ)
            proc = subprocess.run([os.path.join(REPO, "bench", "run"), "--cli", CLI, "--bench", self.bench,
                                   "--peers", "glpsol", "--time-limit", "10", "--no-history", "--plot",
                                   os.path.join(hist, str(k))], stdout=subprocess.PIPE, text=True, env=env)
            self.assertEqual(proc.returncode, 0)
            tsv = [l.split(" ", 1)[1] for l in proc.stdout.splitlines() if l.startswith("run: ")]
            self.assertEqual(len(tsv), 1, proc.stdout)
            runs.append(tsv[0])
        out = os.path.join(self.tmp, "cmp")
        proc = subprocess.run([os.path.join(REPO, "bench", "compare"), runs[0], runs[1], "--plot", out],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertIn("solved: A 2, B 2", proc.stdout)
        self.assertIn("Run B against run A", svg_text(os.path.join(out, "compare.svg")))
        self.assertTrue(is_png(os.path.join(out, "compare.png")))
        bad = subprocess.run([os.path.join(REPO, "bench", "compare"), runs[0], "/nonexistent.tsv"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertNotEqual(bad.returncode, 0)
        self.assertIn("no such run file", bad.stdout)

    def test_progress(self):
        csv = os.path.join(self.tmp, "plant.csv")
        proc = subprocess.run([CLI, "-S1", "-progress-csv", csv, os.path.join(MODELS, "plant.lp")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        with open(csv) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "time,nodes,depth,incumbent,best_bound,gap,lp_iterations,open_bound")
        last = lines[-1].split(",")
        self.assertAlmostEqual(float(last[3]), 635.0, delta=1e-6)  # the optimum, proven: bound = incumbent, gap 0
        self.assertAlmostEqual(float(last[4]), 635.0, delta=1e-6)
        self.assertEqual(float(last[5]), 0.0)
        self.assertAlmostEqual(float(last[7]), 635.0, delta=1e-6)  # no node left open
        proc = subprocess.run([os.path.join(REPO, "bench", "plot-progress"), csv, "--out", self.tmp],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        text = svg_text(os.path.join(self.tmp, "plant_progress.svg"))
        self.assertIn("incumbent", text)
        self.assertIn("best bound", text)
        self.assertTrue(is_png(os.path.join(self.tmp, "plant_progress.png")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
