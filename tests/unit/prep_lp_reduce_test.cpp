// The LP reductions (PRE_LP_*): each small model is solved with and without
// them; the presolved answer must have the same status and objective, and
// its values and duals, read back by original index, must satisfy the
// original model's optimality conditions (feasibility, dual feasibility and
// complementary slackness), removed rows and columns included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

model_rec* from_text(const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  model_rec* lp = f ? read_lp(f, 1, "t") : nullptr;
  if (f) std::fclose(f);
  return lp;
}

struct answer {
  int status;
  double objective;
  int rows, columns;  // after the solve
};

// Solves a fresh copy under `presolve`; with a presolve that removed
// anything the point and duals are checked against the model as read.
answer solve_with(const std::string& text, int presolve, std::string* check = nullptr) {
  model_rec* lp = from_text(text);
  EXPECT_NE(lp, nullptr);
  if (!lp) return {-99, 0, 0, 0};
  set_verbose(lp, 1);
  set_presolve(lp, presolve);
  auto before = test_support::snapshot(lp);
  answer a{solve(lp), 0, 0, 0};
  a.objective = get_objective(lp);
  a.rows = get_Nrows(lp);
  a.columns = get_Ncolumns(lp);
  if (check && a.status == STATUS_OPTIMAL) {
    test_support::check_options opt;
    // The classic reductions give removed rows and columns no dual value.
    opt.duals = (presolve & 0x7F) == 0;
    opt.duals_by_index = true;
    *check = test_support::check_solution(before, lp, opt);
  }
  delete_lp(lp);
  return a;
}

struct reduce_case {
  const char* name;
  const char* text;
  int rows_left;  // rows of the model after PRE_LP alone (the rest are 2-row inequalities)
};

const reduce_case kCases[] = {
    // x = 1 + y moves x <= 3 onto y, and the optimum holds y there: the
    // doubleton row takes the price of that bound.
    {"doubleton_bound_moves",
     "min: x + 2y + 3z;\nc1: x - y = 1;\nc2: x + y + z >= 5;\nc3: y + 2z <= 8;\nx <= 3;\n", 2},
    {"doubleton_max_ge",
     "max: 2a + b - c;\nc1: 2a + 3b = 12;\nc2: a + b + c >= 2;\nc3: a - c <= 3;\nc4: b + c <= 5;\na <= 4;\n", 2},
    // f is free and only in c1: c1 solves for it and goes.
    {"free_singleton_cost",
     "max: 3a + 2b - f;\nc1: a + b + f = 10;\nc2: a - b <= 2;\nc3: a + 3b <= 15;\nf >= -1e30;\n", 2},
    // s in [0, 100] is held in [2, 4] by c1 anyway: implied free.
    {"implied_free_singleton",
     "min: x + y + 2s;\nc1: x + y + s = 4;\nc2: x - y >= -0.5;\nc3: x + y >= 0.5;\nx <= 1;\ny <= 1;\ns <= 100;\n", 0},
    // w is free, costless and only in c1: c1 can always be met.
    {"free_inequality_singleton",
     "min: 2x + 3y;\nc1: x + y + w >= 2;\nc2: x + 2y >= 1;\nc3: x - y <= 4;\nw >= -1e30;\n", 2},
    {"singleton_rows_and_fixed",
     "max: x + y + z;\nc1: 2 x >= 1;\nc2: 3 y <= 6;\nc3: x + y + z <= 10;\nc4: z = 3;\nc5: x - y + z >= -2;\n", 1},
    // A chain of doubletons ending in a singleton: everything goes.
    {"doubleton_chain",
     "min: a + b + c + d;\nc1: a - b = 1;\nc2: b - c = 1;\nc3: c - d = 1;\nc4: d >= 2;\nc5: a + d >= 3;\n", 0},
    // x + y <= 0 with x, y >= 0 fixes both at 0; the row takes the price
    // that keeps their reduced costs the right sign.
    {"forcing_row",
     "max: 2x + 3y + z;\nc1: x + y <= 0;\nc2: x + z + w <= 4;\nc3: y - z + w >= -2;\nc4: z + 2w <= 5;\n", 3},
    // w costs and only makes c2 and c3 harder: it goes to its lower bound.
    {"dominated_column",
     "min: x + y + w;\nc1: x + y >= 2;\nc2: x - y + w <= 1;\nc3: x + 2y - w >= 1;\nc4: x + 3y <= 9;\n", 4},
};

TEST(LpReduce, SameAnswerAndOptimalityInTheCallersTerms) {
  for (const auto& c : kCases) {
    const answer ref = solve_with(c.text, 0);
    ASSERT_EQ(ref.status, STATUS_OPTIMAL) << c.name;
    for (int pre : {PRE_LP, PRE_LP_DOUBLETON, PRE_LP_FREECOL, PRE_LP_FORCING, PRE_LP_DOMINATED,
                    PRE_ROWS | PRE_COLUMNS | PRE_LP}) {
      std::string bad;
      const answer a = solve_with(c.text, pre, &bad);
      ASSERT_EQ(a.status, STATUS_OPTIMAL) << c.name << " presolve " << pre;
      EXPECT_NEAR(a.objective, ref.objective, 1e-9 * (1 + std::fabs(ref.objective))) << c.name << " presolve " << pre;
      EXPECT_EQ(bad, "") << c.name << " presolve " << pre;
      if (pre == PRE_LP) {
        EXPECT_EQ(a.rows, c.rows_left) << c.name;
      }
    }
  }
}

// The barrier leaves a model to the simplex when the LP reductions are on
// (they renumber it between the crossover's two simplex runs): the answer is
// the simplex's.
TEST(LpReduce, BarrierMethodLeavesReducedModelsToTheSimplex) {
  for (const auto& c : kCases) {
    const answer ref = solve_with(c.text, 0);
    model_rec* lp = from_text(c.text);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    set_presolve(lp, PRE_LP);
    vx_set_lp_method(lp, VX_LP_BARRIER);
    auto before = test_support::snapshot(lp);
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << c.name;
    EXPECT_NEAR(get_objective(lp), ref.objective, 1e-9 * (1 + std::fabs(ref.objective))) << c.name;
    test_support::check_options opt;
    opt.duals_by_index = true;
    EXPECT_EQ(test_support::check_solution(before, lp, opt), "") << c.name;
    delete_lp(lp);
  }
}

TEST(LpReduce, InfeasibleModelsStayInfeasible) {
  const char* models[] = {
      // the doubleton's bounds cannot meet
      "min: x + y + z;\nc1: x + y = 5;\nc2: x + z >= 1;\nc3: y + z >= 1;\nx <= 1;\ny <= 1;\n",
      // the bound moved from x to y contradicts c2
      "min: x + y + z;\nc1: x - y = 0;\nc2: y + z >= 4;\nc3: x + z <= 1;\nz <= 1;\nx <= 1;\n",
      // a singleton row against a fixed column
      "min: x + y;\nc1: 2 x >= 6;\nc2: x + y <= 10;\nx <= 2;\n",
  };
  for (const char* text : models) {
    EXPECT_EQ(solve_with(text, 0).status, STATUS_INFEASIBLE) << text;
    EXPECT_EQ(solve_with(text, PRE_LP).status, STATUS_INFEASIBLE) << text;
  }
}

// Bounds carried through substitutions keep their pivots' round-off: in
// this feasible model (C1 = 0.5, C7 = 1, C8 = 4, C9 = 2, C10 = 7 at its
// point) three doubletons with pivot ratios up to 2e6 and a forcing row
// left C1 <= 0.4999975 against a singleton row asking C1 >= 0.49999999,
// and the pass called the model infeasible.
TEST(LpReduce, FeasibleModelStaysFeasibleThroughAChainOfSubstitutions) {
  const char* text =
      "min: ;\n"
      "R1: 0.125 C1 + 0.125 C3 - 0.625 C8 + 15 C9 = 26.875;\n"
      "R2: -1280 C4 + C6 = 8955;\n"
      "R3: -2 C2 - 26 C3 - 8 C7 = 137;\n"
      "R4: -0.09375 C3 + 0.375 C10 >= 3.140625;\n"
      "R5: -3 C2 + 0.6875 C4 - 512 C5 - 320 C6 - 2560 C8 <= -10689.8125;\n"
      "R6: -12 C2 + 176 C3 - 0.015625 C4 + 3584 C7 = 2628.109375;\n"
      "R7: -0.03125 C1 - 0.375 C4 - 1152 C5 + 2 C8 + 12 C10 <= -4513.390625;\n"
      "R8: -640 C4 + 3 C8 - 0.029296875 C9 - 0.75 C10 = 4486.69140625;\n"
      "R9: -56 C7 = -56;\n"
      "C2 >= -1e30; C2 <= -1; C3 >= -7; C4 >= -1e30; C4 <= -5; C5 = 4; C6 >= -1e30; C10 >= 4; C10 <= 7;\n";
  for (int pre : {0, PRE_LP, PRE_LP_DOUBLETON | PRE_LP_FORCING, PRE_ROWS | PRE_COLUMNS | PRE_LP}) {
    std::string bad;
    EXPECT_EQ(solve_with(text, pre, &bad).status, STATUS_OPTIMAL) << "presolve " << pre;
    EXPECT_EQ(bad, "") << "presolve " << pre;
  }
}

// The structure of the arithmetic-mean example of glpk-utils (huge.mod):
// sum E = 0 and Mean + E[z] = z for z = 1..n, all columns free. The
// doubletons substitute every E[z] out, the sum row becomes a singleton and
// fixes Mean: nothing is left for the simplex.
std::string mean_model(int n) {
  std::ostringstream t;
  t << "min: ;\nzum: ";
  for (int z = 1; z <= n; ++z) t << (z > 1 ? " + " : "") << "E" << z;
  t << " = 0;\n";
  for (int z = 1; z <= n; ++z) t << "v" << z << ": Mean + E" << z << " = " << z << ";\n";
  t << "Mean >= -1e30;\n";
  for (int z = 1; z <= n; ++z) t << "E" << z << " >= -1e30;\n";
  return t.str();
}

TEST(LpReduce, MeanModelSolvesInPresolve) {
  const int n = 2000;
  model_rec* lp = from_text(mean_model(n));
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  set_presolve(lp, PRE_LP);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_EQ(get_Nrows(lp), 0);
  EXPECT_EQ(get_Ncolumns(lp), 0);
  EXPECT_EQ(get_total_iter(lp), 0);
  const int rows = get_Norig_rows(lp);
  ASSERT_EQ(rows, n + 1);
  const int mean = get_nameindex(lp, (char*)"Mean", 0);
  ASSERT_GT(mean, 0);
  EXPECT_NEAR(get_var_primalresult(lp, rows + mean), (n + 1) / 2.0, 1e-9 * n);
  for (int z = 1; z <= n; z += 397) {
    const int e = get_nameindex(lp, (char*)("E" + std::to_string(z)).c_str(), 0);
    EXPECT_NEAR(get_var_primalresult(lp, rows + e), z - (n + 1) / 2.0, 1e-9 * n) << z;
    EXPECT_NEAR(get_var_primalresult(lp, 1 + z), z, 1e-9 * n) << "row v" << z;
  }
  EXPECT_NEAR(get_var_primalresult(lp, 1), 0, 1e-9 * n);
  delete_lp(lp);
}

// Random LPs built around a known feasible point with doubleton equations,
// free and boxed singleton columns and longer rows of every sense.
std::string random_model(unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  auto coef = [&]() {
    double v = std::round(u(g) * 40) / 10;
    return v == 0 ? 1.5 : v;
  };
  const int n = 12 + (int)(g() % 10), m = 8 + (int)(g() % 8);
  std::vector<double> x0((size_t)n);
  std::vector<double> lo((size_t)n, 0), up((size_t)n, 0);
  std::vector<char> free_col((size_t)n, 0);
  for (int j = 0; j < n; ++j) {
    x0[(size_t)j] = std::round(u(g) * 50) / 10;
    lo[(size_t)j] = x0[(size_t)j] - (g() % 3);
    up[(size_t)j] = x0[(size_t)j] + (g() % 4);
    if (g() % 6 == 0) free_col[(size_t)j] = 1;
  }
  std::ostringstream t;
  t.precision(17);
  t << ((g() & 1) ? "max: " : "min: ");
  for (int j = 0; j < n; ++j) t << (j ? " + " : "") << coef() << " x" << j;
  t << ";\n";
  std::vector<char> used((size_t)n, 0);
  for (int i = 0; i < m; ++i) {
    const int kind = (int)(g() % 3);
    const int len = kind == 0 ? 2 : 2 + (int)(g() % 4);
    std::vector<int> cols;
    while ((int)cols.size() < len) {
      int j = (int)(g() % (unsigned)n);
      if (std::find(cols.begin(), cols.end(), j) == cols.end()) cols.push_back(j);
    }
    double act = 0;
    t << "r" << i << ": ";
    for (size_t k = 0; k < cols.size(); ++k) {
      double a = coef();
      act += a * x0[(size_t)cols[k]];
      used[(size_t)cols[k]] = 1;
      t << (k ? " + " : "") << a << " x" << cols[k];
    }
    const int sense = kind == 0 ? 0 : (int)(g() % 3);
    if (sense == 0) t << " = " << act << ";\n";
    else if (sense == 1) t << " <= " << act + (g() % 3) << ";\n";
    else t << " >= " << act - (g() % 3) << ";\n";
  }
  for (int j = 0; j < n; ++j) {
    // A free column that is in no row would make the model unbounded.
    if (free_col[(size_t)j] && used[(size_t)j]) t << "x" << j << " >= -1e30;\n";
    else t << lo[(size_t)j] << " <= x" << j << " <= " << up[(size_t)j] << ";\n";
  }
  return t.str();
}

TEST(LpReduce, RandomModelsAgreeWithTheUnreducedSolve) {
  int optimal = 0, reduced = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const std::string text = random_model(seed);
    const answer ref = solve_with(text, 0);
    if (ref.status != STATUS_OPTIMAL && ref.status != STATUS_INFEASIBLE && ref.status != STATUS_UNBOUNDED) continue;
    for (int pre : {PRE_LP, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_LP}) {
      if (pre & 0x7F) {
        // Held against the classic reductions alone: this is about what the
        // LP pass adds to them (they have faults of their own on a few draws).
        const answer classic = solve_with(text, pre & 0x7F);
        if (classic.status != ref.status ||
            std::fabs(classic.objective - ref.objective) > 1e-7 * (1 + std::fabs(ref.objective)))
          continue;
      }
      std::string bad;
      const answer a = solve_with(text, pre, &bad);
      ASSERT_EQ(a.status, ref.status) << "seed " << seed << " presolve " << pre << "\n" << text;
      if (ref.status != STATUS_OPTIMAL) continue;
      EXPECT_NEAR(a.objective, ref.objective, 1e-7 * (1 + std::fabs(ref.objective)))
          << "seed " << seed << " presolve " << pre << "\n" << text;
      EXPECT_EQ(bad, "") << "seed " << seed << " presolve " << pre << "\n" << text;
      if (pre == PRE_LP && a.rows + a.columns < ref.rows + ref.columns) reduced++;
    }
    optimal += ref.status == STATUS_OPTIMAL;
  }
  // The draw must exercise the reductions, not only pass through them.
  EXPECT_GT(optimal, 100);
  EXPECT_GT(reduced, optimal / 2);
}

// Every other row a singleton and columns fixed all over the model: the
// removals are scattered, deleted in one pass, and the answer stays.
TEST(LpReduce, ScatteredRemovalsKeepTheAnswer) {
  const int n = 3000;
  std::ostringstream t;
  t << "min: ";
  for (int j = 0; j < n; ++j) t << (j ? " + " : "") << 1 + (j * 7) % 9 << " x" << j;
  t << ";\n";
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) t << "c" << i << ": 2 x" << i << " >= " << i % 4 << ";\n";
    else t << "c" << i << ": x" << i << " + x" << (i * 7 + 1) % n << " + x" << (i * 13 + 5) % n << " >= 1;\n";
  }
  for (int j = 0; j < n; j += 5) t << "x" << j << " <= " << 3 + j % 4 << ";\n";
  const std::string text = t.str();
  const answer ref = solve_with(text, 0);
  ASSERT_EQ(ref.status, STATUS_OPTIMAL);
  for (int pre : {PRE_ROWS | PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS, PRE_LP}) {
    std::string bad;
    const answer a = solve_with(text, pre, &bad);
    ASSERT_EQ(a.status, STATUS_OPTIMAL) << pre;
    EXPECT_NEAR(a.objective, ref.objective, 1e-9 * (1 + std::fabs(ref.objective))) << pre;
    EXPECT_LT(a.rows, n * 3 / 4) << pre;
    EXPECT_EQ(bad, "") << pre;
  }
}

// A presolved model is the model from then on: its basis is read back and
// given again, and the second solve starts where the first ended.
TEST(LpReduce, BasisOfThePresolvedModelWarmStarts) {
  model_rec* lp = from_text(kCases[1].text);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  set_presolve(lp, PRE_LP);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  const double first = get_objective(lp);
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  ASSERT_LT(rows, get_Norig_rows(lp));
  std::vector<int> basis((size_t)(1 + rows + cols));
  ASSERT_TRUE(get_basis(lp, basis.data(), 1));
  ASSERT_TRUE(set_basis(lp, basis.data(), 1));
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_EQ(get_total_iter(lp), 0);
  EXPECT_NEAR(get_objective(lp), first, 1e-9);
  delete_lp(lp);
}

using test_support::bench_dir;

// Netlib models: the reductions with and without the classic ones reach the
// known optimum, and the postsolved point and duals pass the check.
TEST(LpReduce, NetlibModelsReachExpectedWithPostsolvedDuals) {
  const auto table = test_support::expected_optima();
  for (const char* name : {"afiro", "sc50a", "adlittle", "blend", "share2b", "boeing2", "lotfi", "brandy", "sctap1",
                           "israel", "scsd1", "stocfor1"}) {
    auto it = table.find(name);
    if (it == table.end()) continue;
    const std::string path = bench_dir() + "/netlib/" + name + ".mps";
    for (int pre : {PRE_LP, PRE_ROWS | PRE_COLUMNS | PRE_LP}) {
      model_rec* lp = read_MPS(path.c_str(), 1);
      ASSERT_NE(lp, nullptr) << path;
      set_verbose(lp, 1);
      set_presolve(lp, pre);
      auto before = test_support::snapshot(lp);
      ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << name << " presolve " << pre;
      EXPECT_NEAR(get_objective(lp), it->second, 1e-6 * std::max(1.0, std::fabs(it->second))) << name;
      test_support::check_options opt;
      opt.duals = (pre & 0x7F) == 0;
      opt.duals_by_index = true;
      EXPECT_EQ(test_support::check_solution(before, lp, opt), "") << name << " presolve " << pre;
      delete_lp(lp);
    }
  }
}

}  // namespace
