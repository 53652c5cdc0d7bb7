// Root strengthening of the search: every cut, propagated bound and probing
// fixing is checked against all integer points of random small problems;
// benchmark models reach their optimum with it under several branching
// rules; and the caller's model looks the same after a solve with cuts.
#include "support/bench_table.hpp"
#include "support/engine_support.hpp"
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "mip/bb_node.hpp"
#include "mip/cuts.hpp"
#include "mip/sep_clique.hpp"
#include "mip/sep_flow.hpp"
#include "mip/sep_implied.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

constexpr int kStrengthen = PRE_PROBE | PRE_CUTS;
constexpr int kSeparators = PRE_CUTS_CLIQUE | PRE_CUTS_IMPLIED;

// ---- random pure-integer problems, enumerated ----

struct small_problem {
  vx::cut_problem p;
  std::vector<std::vector<double>> points;  // every feasible integer point
};

small_problem random_problem(std::mt19937& rng) {
  small_problem s;
  vx::cut_problem& p = s.p;
  std::uniform_int_distribution<int> ncol(3, 6), nrow(1, 4), kind(0, 3), coef(-9, 9);
  p.n = ncol(rng);
  for (int j = 0; j < p.n; ++j) {
    const bool binary = kind(rng) < 2;
    const double lo = binary ? 0 : -double(rng() % 2);
    p.lb.push_back(lo);
    p.ub.push_back(binary ? 1 : lo + double(1 + rng() % 3));
    p.is_int.push_back(1);
  }
  const int m = nrow(rng);
  for (int i = 0; i < m; ++i) {
    vx::cut_row r;
    double lo_act = 0, hi_act = 0;
    for (int j = 0; j < p.n; ++j) {
      const int a = coef(rng);
      if (a == 0 || rng() % 3 == 0) continue;
      r.idx.push_back(j);
      r.val.push_back(a);
      lo_act += std::min(a * p.lb[j], a * p.ub[j]);
      hi_act += std::max(a * p.lb[j], a * p.ub[j]);
    }
    if (r.idx.empty()) continue;
    const double mid = lo_act + (hi_act - lo_act) * (0.3 + 0.4 * (rng() % 100) / 100.0);
    switch (rng() % 4) {
      case 0: r.lo = -p.inf; r.hi = std::floor(mid); break;
      case 1: r.lo = std::ceil(mid) - 1; r.hi = p.inf; break;
      case 2: r.lo = std::floor(mid) - 2; r.hi = std::floor(mid) + 1; break;
      default: r.lo = r.hi = std::floor(mid); break;
    }
    p.rows.push_back(r);
  }
  // Enumerate the box.
  std::vector<double> x(p.lb);
  for (;;) {
    bool ok = true;
    for (const vx::cut_row& r : p.rows) {
      double a = 0;
      for (size_t t = 0; t < r.idx.size(); ++t) a += r.val[t] * x[r.idx[t]];
      if (a < r.lo - 1e-9 || a > r.hi + 1e-9) ok = false;
    }
    if (ok) s.points.push_back(x);
    int j = 0;
    while (j < p.n && x[j] >= p.ub[j]) x[j] = p.lb[j], ++j;
    if (j == p.n) break;
    x[j] += 1;
  }
  return s;
}

void expect_cut_holds(const vx::cut& c, const small_problem& s, const char* what) {
  for (const std::vector<double>& x : s.points) {
    double a = 0;
    for (size_t t = 0; t < c.idx.size(); ++t) a += c.val[t] * x[c.idx[t]];
    ASSERT_LE(a, c.rhs + 1e-7 * (1 + std::fabs(c.rhs))) << what << " cut cuts off a feasible point";
  }
}

TEST(RootCuts, CoverAndRoundingCutsKeepEveryIntegerPoint) {
  std::mt19937 rng(12345);
  int cuts = 0;
  for (int trial = 0; trial < 400; ++trial) {
    small_problem s = random_problem(rng);
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 8; ++k) {
      std::vector<double> x(s.p.n);
      for (int j = 0; j < s.p.n; ++j) x[j] = s.p.lb[j] + u(rng) * (s.p.ub[j] - s.p.lb[j]);
      std::vector<vx::cut> out;
      vx::separate_cuts(s.p, x, out);
      for (const vx::cut& c : out) {
        expect_cut_holds(c, s, "cover/rounding");
        ++cuts;
      }
    }
  }
  EXPECT_GT(cuts, 100);  // the random points are cut often enough to mean something
}

TEST(RootCuts, PropagationAndProbingKeepEveryIntegerPoint) {
  std::mt19937 rng(777);
  for (int trial = 0; trial < 400; ++trial) {
    small_problem s = random_problem(rng);
    for (int mode = 0; mode < 2; ++mode) {
      vx::cut_problem q = s.p;
      const bool ok = mode == 0 ? vx::propagate_bounds(q) : vx::probe_binaries(q, 100000);
      if (!ok) {
        EXPECT_TRUE(s.points.empty()) << "declared infeasible with feasible points";
        continue;
      }
      for (const std::vector<double>& x : s.points)
        for (int j = 0; j < q.n; ++j) {
          ASSERT_GE(x[j], q.lb[j] - 1e-9);
          ASSERT_LE(x[j], q.ub[j] + 1e-9);
        }
    }
  }
}

// Gomory cuts need an optimal basis: the library solves the relaxation.
// The LP relaxation of a cut problem, unscaled, with a random objective.
model_ptr relaxation_of(const vx::cut_problem& p, std::mt19937& rng) {
  model_ptr lp(make_lp(0, p.n));
  set_verbose(lp.get(), 0);
  std::vector<double> obj(p.n + 1, 0);
  for (int j = 1; j <= p.n; ++j) obj[j] = double(int(rng() % 11) - 5);
  set_obj_fn(lp.get(), obj.data());
  for (int j = 1; j <= p.n; ++j) set_bounds(lp.get(), j, p.lb[j - 1], p.ub[j - 1]);
  for (const vx::cut_row& r : p.rows) {
    std::vector<int> cols;
    for (int j : r.idx) cols.push_back(j + 1);
    const int n = static_cast<int>(cols.size());
    if (r.lo == r.hi) add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_EQ, r.hi);
    else if (r.lo <= -p.inf) add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_LE, r.hi);
    else if (r.hi >= p.inf) add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_GE, r.lo);
    else {
      add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_LE, r.hi);
      set_rh_range(lp.get(), get_Nrows(lp.get()), r.hi - r.lo);
    }
  }
  set_scaling(lp.get(), 0);
  return lp;
}

// Gomory cuts from the optimal basis of the relaxation lp of p.
std::vector<vx::cut> gomory_cuts_at_optimum(model_rec* lp, const vx::cut_problem& p) {
  const int rows = get_Nrows(lp);
  std::vector<double> x(p.n);
  get_variables(lp, x.data());
  std::vector<char> basic(p.n + rows);
  for (int j = 1; j <= p.n; ++j) basic[j - 1] = lp->is_basic[rows + j];
  for (int i = 1; i <= rows; ++i) basic[p.n + i - 1] = lp->is_basic[i];
  std::vector<vx::cut> out;
  vx::separate_gomory(p, x, basic, out);
  return out;
}

TEST(RootCuts, GomoryCutsFromTheOptimalBasisKeepEveryIntegerPoint) {
  std::mt19937 rng(4242);
  int cuts = 0;
  for (int trial = 0; trial < 300; ++trial) {
    small_problem s = random_problem(rng);
    const vx::cut_problem& p = s.p;
    model_ptr lp = relaxation_of(p, rng);
    if (solve(lp.get()) != STATUS_OPTIMAL) continue;
    ASSERT_EQ(get_Nrows(lp.get()), static_cast<int>(p.rows.size()));
    const std::vector<vx::cut> out = gomory_cuts_at_optimum(lp.get(), p);
    for (const vx::cut& c : out) {
      expect_cut_holds(c, s, "Gomory");
      ++cuts;
    }
  }
  EXPECT_GT(cuts, 20);
}

// A column fixed by probing or presolve stays nonbasic at its value: the
// tableau row must count it as a constant, or no row reproduces its basic
// value and no cut comes (misc07 and air03 had none at the root).
TEST(RootCuts, GomoryCutsWithFixedColumnsKeepEveryIntegerPoint) {
  std::mt19937 rng(5151);
  int cuts = 0;
  for (int trial = 0; trial < 300; ++trial) {
    small_problem s = random_problem(rng);
    vx::cut_problem& p = s.p;
    // Fix one column at its upper bound, and keep the points that agree.
    const int fixed = static_cast<int>(rng() % p.n);
    const double v = p.ub[fixed];
    p.lb[fixed] = v;
    std::vector<std::vector<double>> kept;
    for (const std::vector<double>& x : s.points)
      if (x[fixed] == v) kept.push_back(x);
    s.points.swap(kept);
    model_ptr lp = relaxation_of(p, rng);
    if (solve(lp.get()) != STATUS_OPTIMAL) continue;
    const std::vector<vx::cut> out = gomory_cuts_at_optimum(lp.get(), p);
    for (const vx::cut& c : out) {
      expect_cut_holds(c, s, "Gomory, a column fixed");
      ++cuts;
    }
  }
  // Without the fixed column as a constant, about a fifth of these come.
  EXPECT_GT(cuts, 120);
}

// ---- random fixed-charge problems (continuous flows under variable bounds) ----

// Flows x_j in [0, cap_j] that only run when their binary y_j is on
// (x_j - u_j y_j <= 0), in balance rows that may hold a general integer z:
// the structure that rounding over aggregated rows and flow covers work on.
struct flow_problem {
  vx::cut_problem p;
  std::vector<int> ints;  // the integer columns, enumerated
};

flow_problem random_flow_problem(std::mt19937& rng) {
  flow_problem f;
  vx::cut_problem& p = f.p;
  const int k = 2 + static_cast<int>(rng() % 4);
  const bool with_z = rng() % 2 == 0;
  // columns: x_0..x_{k-1}, y_0..y_{k-1}, then z
  p.n = 2 * k + (with_z ? 1 : 0);
  for (int j = 0; j < k; ++j) {
    p.lb.push_back(0);
    p.ub.push_back(rng() % 3 == 0 ? p.inf : double(2 + rng() % 9));
    p.is_int.push_back(0);
  }
  for (int j = 0; j < k; ++j) {
    p.lb.push_back(0);
    p.ub.push_back(1);
    p.is_int.push_back(1);
    f.ints.push_back(k + j);
  }
  if (with_z) {
    p.lb.push_back(0);
    p.ub.push_back(3);
    p.is_int.push_back(1);
    f.ints.push_back(2 * k);
  }
  for (int j = 0; j < k; ++j) {
    vx::cut_row r;
    r.idx = {j, k + j};
    r.val = {1, -double(1 + rng() % 8)};
    if (rng() % 2) std::swap(r.idx[0], r.idx[1]), std::swap(r.val[0], r.val[1]);
    r.lo = -p.inf;
    r.hi = 0;
    if (rng() % 4 == 0) {  // the same bound as a >= row
      r.val[0] = -r.val[0], r.val[1] = -r.val[1];
      r.lo = 0, r.hi = p.inf;
    }
    p.rows.push_back(r);
  }
  const int balances = 1 + static_cast<int>(rng() % 2);
  for (int b = 0; b < balances; ++b) {
    vx::cut_row r;
    for (int j = 0; j < k; ++j) {
      if (rng() % 4 == 0) continue;
      r.idx.push_back(j);
      r.val.push_back((rng() % 2 ? 1.0 : -1.0) * double(1 + rng() % 3));
    }
    if (with_z && rng() % 2) {
      r.idx.push_back(2 * k);
      r.val.push_back(-double(1 + rng() % 4));
    }
    if (rng() % 3 == 0) {  // a binary in the balance itself
      r.idx.push_back(k + static_cast<int>(rng() % k));
      r.val.push_back(double(int(rng() % 7) - 3));
    }
    if (r.idx.empty()) continue;
    const double rhs = double(1 + rng() % 9);
    switch (rng() % 3) {
      case 0: r.lo = -p.inf, r.hi = rhs; break;
      case 1: r.lo = rhs, r.hi = p.inf; break;
      default: r.lo = r.hi = rhs; break;
    }
    p.rows.push_back(r);
  }
  return f;
}

// An LP over the problem's rows and bounds: `fixed` fixes the integer columns
// (NaN: free within bounds); maximises obj (or minimises with max = false).
model_ptr flow_lp(const vx::cut_problem& p, const std::vector<double>& fixed, const std::vector<double>& obj, bool max) {
  model_ptr lp(make_lp(0, p.n));
  set_verbose(lp.get(), 0);
  std::vector<double> row(p.n + 1, 0);
  for (int j = 0; j < p.n; ++j) row[j + 1] = obj[j];
  set_obj_fn(lp.get(), row.data());
  if (max) set_maxim(lp.get());
  for (int j = 0; j < p.n; ++j) {
    double lo = p.lb[j], up = p.ub[j] >= p.inf ? get_infinite(lp.get()) : p.ub[j];
    if (!std::isnan(fixed[j])) lo = up = fixed[j];
    set_bounds(lp.get(), j + 1, lo, up);
  }
  for (const vx::cut_row& r : p.rows) {
    std::vector<int> cols;
    for (int j : r.idx) cols.push_back(j + 1);
    const int n = static_cast<int>(cols.size());
    if (r.lo == r.hi) add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_EQ, r.hi);
    else if (r.lo <= -p.inf) add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_LE, r.hi);
    else add_constraintex(lp.get(), n, r.val.data(), cols.data(), ROW_GE, r.lo);
  }
  return lp;
}

// Rounding and flow cover cuts from balance rows with variable upper bounds keep every
// mixed-integer point: for each integer assignment, the largest value of
// the cut over the continuous flows (an LP) stays within its right-hand side.
TEST(RootCuts, RoundingCutsOverFlowsKeepEveryMixedPoint) {
  std::mt19937 rng(31337);
  int cuts = 0, flow_cuts = 0;
  for (int trial = 0; trial < 250; ++trial) {
    flow_problem f = random_flow_problem(rng);
    const vx::cut_problem& p = f.p;
    const std::vector<double> free_ints(p.n, std::nan(""));
    std::vector<vx::cut> found;
    for (int k = 0; k < 4; ++k) {
      // Vertices of the relaxation under random costs: where cuts are violated.
      std::vector<double> obj(p.n);
      for (double& c : obj) c = double(int(rng() % 11) - 5);
      for (size_t q = 0; q < f.ints.size(); ++q) obj[f.ints[q]] = double(1 + rng() % 9);
      model_ptr lp = flow_lp(p, free_ints, obj, false);
      if (solve(lp.get()) != STATUS_OPTIMAL) continue;
      std::vector<double> x(p.n);
      get_variables(lp.get(), x.data());
      std::vector<vx::cut> out;
      vx::separate_cuts(p, x, out);
      vx::separate_flow_covers(p, x, out);
      for (vx::cut& c : out) found.push_back(std::move(c));
    }
    for (const vx::cut& c : found) {
      ++cuts;
      if (c.kind == vx::CUT_FLOW) ++flow_cuts;
      std::vector<double> obj(p.n, 0);
      for (size_t t = 0; t < c.idx.size(); ++t) obj[c.idx[t]] += c.val[t];
      // Every assignment of the integer columns.
      std::vector<double> fixed = free_ints;
      for (int q : f.ints) fixed[q] = p.lb[q];
      for (;;) {
        model_ptr lp = flow_lp(p, fixed, obj, true);
        const int st = solve(lp.get());
        ASSERT_NE(st, STATUS_UNBOUNDED) << "cut unbounded over a feasible point, trial " << trial;
        if (st == STATUS_OPTIMAL) {
          ASSERT_LE(get_objective(lp.get()), c.rhs + 1e-6 * (1 + std::fabs(c.rhs)))
              << "kind " << vx::cut_kind_name(c.kind) << " cuts off a feasible point, trial " << trial;
        }
        size_t q = 0;
        while (q < f.ints.size() && fixed[f.ints[q]] >= p.ub[f.ints[q]]) fixed[f.ints[q]] = p.lb[f.ints[q]], ++q;
        if (q == f.ints.size()) break;
        fixed[f.ints[q]] += 1;
      }
    }
  }
  EXPECT_GT(cuts, 50);
  EXPECT_GT(flow_cuts, 20);
}

// ---- end to end ----

std::string bench(const std::string& name) { return std::string(VEXLIN_BENCH_DIR) + "/miplib/" + name + ".mps"; }
bool have(const std::string& path) { return std::ifstream(path).good(); }

using test_support::expected_optimum;

struct bench_case {
  const char* model;
  int rule;
  int floor;
  int separators = 0;  // further cut kinds
};

class RootCutsBench : public ::testing::TestWithParam<bench_case> {};

TEST_P(RootCutsBench, ReachesTheKnownOptimum) {
  const bench_case c = GetParam();
  const std::string path = bench(c.model);
  const double want = expected_optimum(c.model);
  if (!have(path) || std::isnan(want)) GTEST_SKIP() << "no benchmark data for " << c.model;
  model_ptr lp(read_MPS(path.c_str(), 1));
  ASSERT_TRUE(lp);
  set_verbose(lp.get(), 1);
  set_scaling(lp.get(), 4 + 64 + 128);
  set_presolve(lp.get(), kStrengthen | c.separators);
  set_bb_rule(lp.get(), c.rule);
  set_bb_floorfirst(lp.get(), c.floor);
  set_timeout(lp.get(), 120);  // a guard: each takes a second or less
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), want, 1e-6 * std::max(1.0, std::fabs(want)));
  // The cuts did their work at the root, and stayed below the optimum.
  const vx::mip_state* ms = lp->mip;
  ASSERT_NE(ms, nullptr);
  EXPECT_GT(ms->root_cut_bound, ms->root_lp_bound + 1);
  EXPECT_LE(ms->root_cut_bound, want + 1e-6 * std::fabs(want));
  // The search's account names each kind it added, with no more kept than added.
  const std::string summary = vx_get_search_summary(lp.get());
  EXPECT_NE(summary.find(" nodes, "), std::string::npos) << summary;
  int kept = 0;
  for (int k = 0; k < vx::CUT_KINDS; ++k) {
    EXPECT_LE(ms->cuts_by_kind[k], ms->cuts_added_by_kind[k]) << vx::cut_kind_name(k);
    kept += ms->cuts_by_kind[k];
    const std::string item = std::string(vx::cut_kind_name(k)) + " " + std::to_string(ms->cuts_added_by_kind[k]) +
                             "/" + std::to_string(ms->cuts_by_kind[k]);
    if (ms->cuts_added_by_kind[k] > 0) {
      EXPECT_NE(summary.find(item), std::string::npos) << item << " in " << summary;
    }
  }
  EXPECT_GT(kept, 0);
  // A solve without cuts (here the relaxation alone) leaves no account of them.
  set_presolve(lp.get(), PRE_PROBE);
  set_bb_depthlimit(lp.get(), 1);
  solve(lp.get());
  EXPECT_STREQ(vx_get_search_summary(lp.get()), "");
  EXPECT_STREQ(vx_get_search_summary(nullptr), "");
}

INSTANTIATE_TEST_SUITE_P(Models, RootCutsBench,
                         ::testing::Values(bench_case{"p0033", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                                           bench_case{"p0033", BB_SELECT_FRACTION, DIR_FLOOR_FIRST},
                                           bench_case{"p0033", BB_SELECT_PSEUDOCOST, DIR_AUTOMATIC},
                                           bench_case{"lseu", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                                           bench_case{"lseu", BB_SELECT_FRACTION, DIR_FLOOR_FIRST},
                                           bench_case{"p0033", BB_SELECT_FIRST, DIR_CEILING_FIRST, kSeparators},
                                           bench_case{"lseu", BB_SELECT_PSEUDOCOST, DIR_AUTOMATIC, kSeparators},
                                           bench_case{"p0201", BB_SELECT_FRACTION, DIR_CEILING_FIRST, kSeparators},
                                           // Long rows: their cuts are no denser than the model's own
                                           // (mod008 had none at the root before).
                                           bench_case{"mod010", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                                           bench_case{"mod008", BB_SELECT_FRACTION, DIR_AUTOMATIC}),
                         [](const ::testing::TestParamInfo<bench_case>& i) {
                           return std::string(i.param.model) + "_rule" + std::to_string(i.param.rule) + "_dir" +
                                  std::to_string(i.param.floor) + (i.param.separators ? "_all" : "");
                         });

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The caller's rows, names and results after a solve with cuts, also with
// presolve reductions, and on a second solve.
TEST(RootCutsModel, CallerSeesOwnRowsAndResults) {
  const std::string path = bench("p0033");
  if (!have(path)) GTEST_SKIP() << "no benchmark data";
  const double want = expected_optimum("p0033");
  for (int extra : {0, PRE_ROWS | PRE_COLUMNS}) {
    SCOPED_TRACE(extra);
    model_ptr lp(read_MPS(path.c_str(), 1));
    ASSERT_TRUE(lp);
    set_verbose(lp.get(), 1);
    const int rows = get_Nrows(lp.get()), cols = get_Ncolumns(lp.get());
    const std::string before = testing::TempDir() + "cuts_before_" + std::to_string(getpid()) + ".lp";
    const std::string after = testing::TempDir() + "cuts_after_" + std::to_string(getpid()) + ".lp";
    ASSERT_TRUE(write_lp(lp.get(), before.c_str()));
    set_presolve(lp.get(), kStrengthen | PRE_WANT_SENSITIVITY | extra);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
      EXPECT_NEAR(get_objective(lp.get()), want, 1e-6 * want);
      if (extra == 0) {
        EXPECT_EQ(get_Nrows(lp.get()), rows);
        EXPECT_EQ(get_Ncolumns(lp.get()), cols);
        ASSERT_TRUE(write_lp(lp.get(), after.c_str()));
        EXPECT_EQ(read_file(before), read_file(after));
      }
      EXPECT_EQ(get_Norig_rows(lp.get()), rows);
      std::vector<double> x(cols), act(rows), duals(rows + cols + 1);
      ASSERT_TRUE(get_variables(lp.get(), x.data()));
      ASSERT_TRUE(get_constraints(lp.get(), act.data()));
      ASSERT_TRUE(get_dual_solution(lp.get(), duals.data()));
      // Activities belong to the caller's rows; a row that is not binding
      // has no dual value. (With reductions the activities are checked
      // elsewhere: rows there lose the part of removed columns.)
      if (extra != 0) continue;
      model_ptr fresh(read_MPS(path.c_str(), 1));
      std::vector<double> row(cols + 1);
      for (int i = 1; i <= rows; ++i) {
        ASSERT_TRUE(get_row(fresh.get(), i, row.data()));
        double a = 0;
        for (int j = 1; j <= cols; ++j) a += row[j] * x[j - 1];
        EXPECT_NEAR(act[i - 1], a, 1e-6 * (1 + std::fabs(a))) << "row " << i;
        const double rh = get_rh(fresh.get(), i);
        if (std::fabs(a - rh) > 1e-6 * (1 + std::fabs(rh))) {
          EXPECT_NEAR(duals[i], 0, 1e-9) << "dual of slack row " << get_row_name(fresh.get(), i);
        }
      }
    }
  }
}

// Random mixed models: the optimum with root strengthening is the optimum
// without it (which the enumeration tests check).
TEST(RootCutsModel, RandomMixedModelsKeepTheirOptimum) {
  std::mt19937 rng(99);
  int compared = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const int n = 4 + static_cast<int>(rng() % 5), m = 2 + static_cast<int>(rng() % 4);
    std::vector<std::vector<double>> a(m, std::vector<double>(n + 1, 0));
    std::vector<int> type(m);
    std::vector<double> rhs(m), obj(n + 1, 0), up(n + 1);
    std::vector<char> integer(n + 1);
    for (int j = 1; j <= n; ++j) {
      obj[j] = double(int(rng() % 13) - 6);
      integer[j] = rng() % 4 != 0;
      up[j] = integer[j] && rng() % 2 ? 1 : double(1 + rng() % 6);
    }
    for (int i = 0; i < m; ++i) {
      double sum = 0;
      for (int j = 1; j <= n; ++j)
        if (rng() % 3) {
          a[i][j] = double(int(rng() % 19) - 9) + (rng() % 4 == 0 ? 0.5 : 0);
          sum += std::fabs(a[i][j]) * up[j];
        }
      type[i] = rng() % 3 == 0 ? ROW_GE : (rng() % 5 == 0 ? ROW_EQ : ROW_LE);
      rhs[i] = std::floor(sum * (0.1 + 0.3 * (rng() % 10) / 10.0)) * (type[i] == ROW_GE ? -0.3 : 1);
    }
    double value[2];
    int status[2];
    for (int with = 0; with < 2; ++with) {
      model_ptr lp(make_lp(0, n));
      set_verbose(lp.get(), 0);
      set_obj_fn(lp.get(), obj.data());
      for (int j = 1; j <= n; ++j) {
        set_upbo(lp.get(), j, up[j]);
        set_int(lp.get(), j, integer[j]);
      }
      for (int i = 0; i < m; ++i) add_constraint(lp.get(), a[i].data(), type[i], rhs[i]);
      if (trial % 2) set_maxim(lp.get());
      if (with) set_presolve(lp.get(), kStrengthen);
      status[with] = solve(lp.get());
      value[with] = status[with] == STATUS_OPTIMAL ? get_objective(lp.get()) : 0;
      EXPECT_EQ(get_Nrows(lp.get()), m);
    }
    ASSERT_EQ(status[0], status[1]) << "trial " << trial;
    if (status[0] == STATUS_OPTIMAL) {
      EXPECT_NEAR(value[0], value[1], 1e-6 * (1 + std::fabs(value[0]))) << "trial " << trial;
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

// Small knapsacks whose search runs with cut rows (often finishing at the
// root): the duals and ranges kept are those of the caller's rows and
// columns, under every factorization engine; integer columns come back
// exactly integral, with activities and objective computed from them.
TEST(RootCutsModel, SensitivityAndIntegralityAfterCuts) {
  const char* engines[] = {"", "bfp_etaPFI", "bfp_denseLU", "bfp_sparseLU"};
  for (const char* engine : engines) {
    SCOPED_TRACE(test_support::engine_label(engine));
    std::mt19937 rng(7);
    int with_cuts = 0;
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(trial);
      const int n = 3 + static_cast<int>(rng() % 8), m = 1 + static_cast<int>(rng() % 5);
      std::vector<double> obj(n + 1, 0), up(n + 1);
      std::vector<std::vector<double>> a(m, std::vector<double>(n + 1, 0));
      std::vector<double> rhs(m);
      for (int j = 1; j <= n; ++j) obj[j] = 1 + double(rng() % 20);
      for (int i = 0; i < m; ++i) {
        for (int j = 1; j <= n; ++j) a[i][j] = rng() % 3 ? 1 + double(rng() % 15) : 0;
        rhs[i] = 5 + double(rng() % 30);
      }
      for (int j = 1; j <= n; ++j) up[j] = 1 + double(rng() % 3);
      model_ptr lp(make_lp(0, n));
      set_verbose(lp.get(), 0);
      if (engine[0] != '\0') {
        ASSERT_TRUE(set_BFP(lp.get(), test_support::plugin_path(engine).c_str()));
      }
      set_obj_fn(lp.get(), obj.data());
      set_maxim(lp.get());
      for (int i = 0; i < m; ++i) add_constraint(lp.get(), a[i].data(), ROW_LE, rhs[i]);
      for (int j = 1; j <= n; ++j) {
        set_int(lp.get(), j, 1);
        set_upbo(lp.get(), j, up[j]);
      }
      set_presolve(lp.get(), PRE_CUTS | PRE_WANT_SENSITIVITY);
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
      with_cuts += vx::mip_of(lp.get())->cut_rounds > 0;
      ASSERT_EQ(get_Nrows(lp.get()), m);
      const int sum = m + n;
      std::vector<double> x(n), act(m);
      ASSERT_TRUE(get_variables(lp.get(), x.data()));
      ASSERT_TRUE(get_constraints(lp.get(), act.data()));
      double z = 0;
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(x[j - 1], std::round(x[j - 1])) << "column " << j;
        EXPECT_FALSE(std::signbit(x[j - 1])) << "column " << j;
        z += obj[j] * x[j - 1];
      }
      EXPECT_NEAR(get_objective(lp.get()), z, 1e-9 * (1 + std::fabs(z)));
      for (int i = 0; i < m; ++i) {
        double ax = 0;
        for (int j = 1; j <= n; ++j) ax += a[i][j] * x[j - 1];
        EXPECT_NEAR(act[i], ax, 1e-9 * (1 + std::fabs(ax))) << "row " << i + 1;
      }
      double *duals = nullptr, *from = nullptr, *till = nullptr;
      ASSERT_TRUE(get_ptr_sensitivity_rhs(lp.get(), &duals, &from, &till));
      std::vector<double> copy(sum), ofrom(n), otill(n), ovalue(n);
      ASSERT_TRUE(get_sensitivity_rhs(lp.get(), copy.data(), nullptr, nullptr));
      ASSERT_TRUE(get_sensitivity_objex(lp.get(), ofrom.data(), otill.data(), ovalue.data(), nullptr));
      for (int v = 0; v < sum; ++v) {
        EXPECT_EQ(copy[v], duals[v]);
        EXPECT_TRUE(std::isfinite(duals[v]) && !std::isnan(from[v]) && !std::isnan(till[v])) << v;
        EXPECT_LE(from[v], till[v]) << v;
      }
      for (int i = 0; i < m; ++i)
        if (rhs[i] - act[i] > 1e-6) {
          EXPECT_EQ(duals[i], 0) << "slack row " << i + 1;
        }
      for (int j = 0; j < n; ++j) EXPECT_LE(ofrom[j], otill[j]) << "column " << j + 1;
    }
    EXPECT_GT(with_cuts, 10);
  }
}

// A free integer column (solved as two parts) that the cut rows leave
// basic at 2.0000005 passes the relative integrality test; with the large
// coefficients of the other rows that 5e-7 moved the objective by 0.02
// below the true optimum. Such a column is branched on until it is exact.
TEST(RootCutsModel, IntegerColumnsAreExactAfterCuts) {
  static const char text[] =
      "min: +0.234375 C1 -24 C4 -640 C5 +5 C6;\n"
      "-718.828125 >= -448 C1 -0.046875 C2 +22 C4 -192 C5 +0.25 C6 >= -725.828125;\n"
      "+0.9375 C2 +14 C3 +128 C5 +1280 C6 = 13068.5625;\n"
      "-8904.375 >= -208 C2 +52 C3 -56 C4 -0.25 C5 -768 C6 >= -8910.375;\n"
      "R4: 0 C1 >= 0;\n"
      "+0.0625 C1 +0.234375 C2 +64 C4 +12 C5 -5.5 C6 <= 1.703125;\n"
      "+4548.328125 >= +13 C3 +1.5 C4 -0.28125 C5 +448 C6 >= 4543.328125;\n"
      "+1824.234375 >= +832 C1 +80 C2 +0.046875 C3 +768 C4 +32 C5 >= 1820.234375;\n"
      "-10 C2 -120 C3 +8 C4 -0.005859375 C5 >= -670.0087890625;\n"
      "+0.0078125 C1 +1408 C2 +0.09375 C3 +4 C4 +0.009765625 C5 +144 C6 <= 11298.4912109375;\n"
      "+96 C1 -40 C2 +0.125 C4 +0.05078125 C5 -16 C6 = -343.861328125;\n"
      "C1 >= -1e30; 5 <= C2 <= 10; -1 <= C3 <= 7; -7 <= C4 <= 3; 5 <= C6 <= 10;\n"
      "int C1,C2,C6;\n";
  const double optimum = -930.114623581;  // GLPK, exact arithmetic
  struct run {
    int simplex, pricing, rule, floor, scaling;
    const char* engine;
  };
  const run runs[] = {{SPX_DP, PRICE_RULE_STEEPEST, BB_SELECT_FIRST + BB_SELECT_REVERSED, DIR_AUTOMATIC, 0, "bfp_sparseLU"},
                      {SPX_DP, PRICE_RULE_STEEPEST, BB_SELECT_FIRST + BB_SELECT_REVERSED, DIR_AUTOMATIC, 4, "bfp_sparseLU"},
                      {SPX_PD, PRICE_RULE_LARGEST, BB_SELECT_PSEUDOCOST_B, DIR_CEILING_FIRST, 4, ""},
                      {SPX_DP, PRICE_RULE_DEVEX, BB_SELECT_FIRST, DIR_CEILING_FIRST, 4, ""}};
  for (const run& r : runs) {
    SCOPED_TRACE(testing::Message() << "simplex " << r.simplex << " pricing " << r.pricing << " rule " << r.rule
                                    << " scaling " << r.scaling << " " << test_support::engine_label(r.engine));
    FILE* f = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
    ASSERT_TRUE(f);
    model_ptr lp(read_lp(f, 1, nullptr));
    std::fclose(f);
    ASSERT_TRUE(lp);
    if (r.engine[0] != '\0') {
      ASSERT_TRUE(set_BFP(lp.get(), test_support::plugin_path(r.engine).c_str()));
    }
    set_simplextype(lp.get(), r.simplex);
    set_pivoting(lp.get(), r.pricing | PRICE_STALL_FALLBACK);
    set_bb_rule(lp.get(), r.rule);
    set_bb_floorfirst(lp.get(), r.floor);
    set_scaling(lp.get(), r.scaling);
    set_presolve(lp.get(), PRE_CUTS | (r.scaling ? PRE_WANT_SENSITIVITY : 0));
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), optimum, 1e-6 * std::fabs(optimum));
    std::vector<double> x(6);
    ASSERT_TRUE(get_variables(lp.get(), x.data()));
    for (const char* name : {"C1", "C2", "C6"}) {
      const int j = get_nameindex(lp.get(), name, 0);
      ASSERT_GT(j, 0);
      EXPECT_EQ(x[j - 1], std::round(x[j - 1])) << name;
    }
  }
}

// The search rounds its base bound up to the objective's integral step. A
// root LP with cuts that reads 2.9e-5 above the true bound 29 (presolved,
// geometric scaling) rounded to 30, and the model came back INFEASIBLE.
TEST(RootCutsModel, RoundedRootBoundStaysBelowTheOptimum) {
  static const char text[] =
      "min: -8 C1 +7 C2 +0 C3 +4 C4 +8 C5 -8;\n"
      "+8 C1 -5 C5 +8 C6 <= -38;\n"
      "-3 C1 +3 C2 -3 C6 <= 29.5;\n"
      "C1 <= 6; C2 >= 3; -4 <= C3 <= -1; 6 <= C4 <= 14; C5 = -1; C6 >= -6;\n"
      "int C1,C3,C4;\n";
  for (int simplex : {SPX_PP, SPX_DP, SPX_DD}) {
    SCOPED_TRACE(simplex);
    FILE* f = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
    ASSERT_TRUE(f);
    model_ptr lp(read_lp(f, 1, nullptr));
    std::fclose(f);
    ASSERT_TRUE(lp);
    set_simplextype(lp.get(), simplex);
    set_scaling(lp.get(), SCL_TYPE_GEOMETRIC);
    set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS | PRE_CUTS);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 29, 1e-9);
  }
}

// Every conflict edge holds at every integer point (no point has both
// literals true), and so does every clique cut at random fractional points.
TEST(RootCuts, CliqueCutsKeepEveryIntegerPoint) {
  std::mt19937 rng(4242);
  int cuts = 0, edges = 0;
  for (int trial = 0; trial < 400; ++trial) {
    small_problem s = random_problem(rng);
    vx::cut_conflicts g;
    if (!vx::build_cut_conflicts(s.p, g, 100000)) continue;
    edges += static_cast<int>(g.edges);
    auto truth = [](const std::vector<double>& x, int lit) { return (lit & 1) ? x[lit >> 1] == 0 : x[lit >> 1] == 1; };
    for (int a = 0; a < 2 * s.p.n; ++a)
      for (int b : g.adj[a])
        for (const std::vector<double>& x : s.points)
          ASSERT_FALSE(truth(x, a) && truth(x, b)) << "conflict " << a << "-" << b << " met by a feasible point";
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 8; ++k) {
      std::vector<double> x(s.p.n);
      for (int j = 0; j < s.p.n; ++j) x[j] = s.p.lb[j] + u(rng) * (s.p.ub[j] - s.p.lb[j]);
      std::vector<vx::cut> out;
      vx::separate_cliques(s.p, g, x, out);
      for (const vx::cut& c : out) {
        EXPECT_EQ(c.kind, vx::CUT_CLIQUE);
        double act = 0;
        for (size_t t = 0; t < c.idx.size(); ++t) act += c.val[t] * x[c.idx[t]];
        EXPECT_GT(act, c.rhs) << "clique cut not violated at its point";
        expect_cut_holds(c, s, "clique");
        ++cuts;
      }
    }
  }
  EXPECT_GT(edges, 100);
  EXPECT_GT(cuts, 50);
}

// What probing a binary implies for the other columns holds at every
// integer point on that side, and so do the implied bound cuts from it.
TEST(RootCuts, ImpliedBoundsKeepEveryIntegerPoint) {
  std::mt19937 rng(2718);
  int recorded = 0, cuts = 0;
  for (int trial = 0; trial < 400; ++trial) {
    small_problem s = random_problem(rng);
    vx::cut_problem q = s.p;
    std::vector<vx::implied_bound> implied;
    if (!vx::probe_binaries(q, 100000, &implied)) continue;
    for (const vx::implied_bound& b : implied) {
      ++recorded;
      for (const std::vector<double>& x : s.points) {
        const bool one = x[b.y] == 1;
        const double lo = one ? b.l1 : b.l0, up = one ? b.u1 : b.u0;
        ASSERT_GE(x[b.x], lo - 1e-9) << "y " << b.y << " x " << b.x;
        ASSERT_LE(x[b.x], up + 1e-9) << "y " << b.y << " x " << b.x;
      }
    }
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 8; ++k) {
      std::vector<double> x(s.p.n);
      for (int j = 0; j < s.p.n; ++j) x[j] = s.p.lb[j] + u(rng) * (s.p.ub[j] - s.p.lb[j]);
      std::vector<vx::cut> out;
      vx::separate_implied(s.p, implied, x, out);
      for (const vx::cut& c : out) {
        EXPECT_EQ(c.kind, vx::CUT_IMPLIED);
        expect_cut_holds(c, s, "implied bound");
        ++cuts;
      }
    }
  }
  EXPECT_GT(recorded, 50);
  EXPECT_GT(cuts, 20);
}

// An odd cycle of pairwise conflicts hidden in knapsack rows (no row is a
// set-packing row): the clique cut closes the root gap of the triangle, and
// the search keeps the optimum with and without it.
TEST(RootCutsModel, CliqueCutsCloseATriangle) {
  const int n = 6;
  for (int clique : {0, PRE_CUTS_CLIQUE}) {
    SCOPED_TRACE(clique);
    model_ptr lp(make_lp(0, n));
    set_verbose(lp.get(), 1);
    // 3 x1 + 2 x2 <= 4, 3 x2 + 2 x3 <= 4, 3 x3 + 2 x1 <= 4; the same on x4..x6.
    for (int base : {0, 3})
      for (int k = 0; k < 3; ++k) {
        std::vector<double> row(n + 1, 0);
        row[base + 1 + k] = 3;
        row[base + 1 + (k + 1) % 3] = 2;
        ASSERT_TRUE(add_constraint(lp.get(), row.data(), ROW_LE, 4));
      }
    std::vector<double> obj(n + 1, 0);
    for (int j = 1; j <= n; ++j) {
      obj[j] = 1 + 0.1 * j;
      set_binary(lp.get(), j, VX_TRUE);
    }
    set_obj_fn(lp.get(), obj.data());
    set_maxim(lp.get());
    set_presolve(lp.get(), PRE_CUTS | clique);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 1.3 + 1.6, 1e-9);
    const vx::mip_state* ms = vx::mip_of(lp.get());
    if (clique) {
      EXPECT_GT(ms->cuts_by_kind[vx::CUT_CLIQUE], 0);
      EXPECT_NEAR(ms->root_cut_bound, 2.9, 1e-6);
    } else {
      EXPECT_EQ(ms->cuts_by_kind[vx::CUT_CLIQUE], 0);
    }
  }
}

}  // namespace
