// The barrier with its crossover: bench LPs reach their known optimum with a
// point and duals that pass the independent check and a basis the simplex
// takes as optimal; infeasible and unbounded LPs get the simplex's verdict;
// random small LPs of every bound and row kind are checked against GLPK by
// the differential suite (its settings matrix draws the barrier).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

std::string bench_lp(const std::string& name) { return std::string(VEXLIN_BENCH_DIR) + "/netlib/" + name + ".mps"; }

bool close(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

// Solves a bench LP by barrier and crossover (scaling 0: the library's
// default) and checks the optimum, the point and the basis left; with
// `bounded`, also that the crossover's simplex iterations (all its runs)
// stay below twice the number of rows, as from a vertex near the optimum
// (a re-solve from a guessed basis took 4 to 400 times the rows here).
void solve_to_optimal_basis(const std::string& name, int scaling, bool bounded) {
  const double expected = test_support::expected_optimum(name);
  if (std::isnan(expected)) GTEST_SKIP() << "no bench models";
  model_rec* lp = read_MPS(bench_lp(name).c_str(), 1);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  if (scaling) set_scaling(lp, scaling);
  // A crossover that drifts off (as one re-solving from a guessed basis did
  // with the CLI's scaling) runs out of time instead of hanging the suite.
  set_timeout(lp, 30);
  ASSERT_TRUE(vx_set_lp_method(lp, VX_LP_BARRIER));
  const auto before = test_support::snapshot(lp);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_TRUE(close(get_objective(lp), expected)) << get_objective(lp) << " vs " << expected;
  EXPECT_EQ(test_support::check_solution(before, lp), "");
  if (bounded) {
    EXPECT_LE(get_total_iter(lp), 2 * get_Nrows(lp));
  }
  // The basis left is optimal for the simplex: a re-solve from it pivots little.
  std::vector<int> basis(get_Nrows(lp) + get_Ncolumns(lp) + 1);
  ASSERT_TRUE(get_basis(lp, basis.data(), VX_TRUE));
  ASSERT_TRUE(vx_set_lp_method(lp, VX_LP_SIMPLEX));
  ASSERT_TRUE(set_basis(lp, basis.data(), VX_TRUE));
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_LE(get_total_iter(lp), 5);
  EXPECT_TRUE(close(get_objective(lp), expected));
  delete_lp(lp);
}

class BarrierBench : public ::testing::TestWithParam<const char*> {};

TEST_P(BarrierBench, ReachesTheOptimumWithAnOptimalBasis) { solve_to_optimal_basis(GetParam(), 0, false); }

INSTANTIATE_TEST_SUITE_P(Netlib, BarrierBench,
                         ::testing::Values("afiro", "adlittle", "sc50a", "sc105", "sc205", "blend", "share2b", "scagr7",
                                           "scagr25", "boeing2", "sctap1", "vtpbase", "ship04s", "e226", "lotfi",
                                           "brandy", "standata", "scsd1", "agg"),
                         [](const auto& info) { return std::string(info.param); });

// Degenerate models with the CLI's scaling (196), where a crossover that
// re-solves from a guessed basis takes thousands of simplex iterations.
class BarrierDegenerate : public ::testing::TestWithParam<const char*> {};

TEST_P(BarrierDegenerate, CrossesOverWithTheCliScaling) { solve_to_optimal_basis(GetParam(), 196, true); }

INSTANTIATE_TEST_SUITE_P(Netlib, BarrierDegenerate, ::testing::Values("25fv47", "d6cube", "pilotnov", "pilot.ja"),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (c == '.') c = '_';
                           return s;
                         });

TEST(BarrierStatus, InfeasibleAndUnboundedAsTheSimplexSays) {
  // x + y >= 4, x + y <= 2: infeasible.
  model_rec* lp = make_lp(0, 2);
  set_verbose(lp, 1);
  double r[] = {0, 1, 1};
  add_constraint(lp, r, ROW_GE, 4);
  add_constraint(lp, r, ROW_LE, 2);
  vx_set_lp_method(lp, VX_LP_BARRIER);
  EXPECT_EQ(solve(lp), STATUS_INFEASIBLE);
  delete_lp(lp);
  // max x + y with x - y <= 1: unbounded.
  lp = make_lp(0, 2);
  set_verbose(lp, 1);
  double s[] = {0, 1, -1};
  add_constraint(lp, s, ROW_LE, 1);
  set_obj_fn(lp, r);
  set_maxim(lp);
  vx_set_lp_method(lp, VX_LP_BARRIER);
  EXPECT_EQ(solve(lp), STATUS_UNBOUNDED);
  delete_lp(lp);
}

// Whether a shared library whose file name contains `part` is mapped.
bool mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// CHOLMOD, and with it the system BLAS and its thread pool, comes in with the
// first barrier solve only. The probe runs in a fresh process (the test
// binary itself), writing what it saw mapped after a simplex solve and after
// a barrier solve.
TEST(BarrierLoading, Probe) {
  const char* out = std::getenv("VEXLIN_CHOLMOD_PROBE");
  if (out == nullptr) GTEST_SKIP() << "run by CholmodOnlyWithTheFirstBarrierSolve";
  std::ofstream report(out);
  report << mapped("libcholmod") << mapped("libopenblas");
  model_rec* lp = make_lp(0, 2);
  set_verbose(lp, 1);
  double r[] = {0, 1, 1};
  add_constraint(lp, r, ROW_GE, 2);
  set_obj_fn(lp, r);
  const int simplex = solve(lp);
  report << mapped("libcholmod") << mapped("libopenblas");
  vx_set_lp_method(lp, VX_LP_BARRIER);
  const int barrier = solve(lp);
  report << mapped("libcholmod") << " " << simplex << " " << barrier << " " << get_objective(lp);
  delete_lp(lp);
}

TEST(BarrierLoading, CholmodOnlyWithTheFirstBarrierSolve) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  self[len] = '\0';
  const std::string result = ::testing::TempDir() + "cholmod_probe_" + std::to_string(getpid());
  const std::string cmd = "VEXLIN_CHOLMOD_PROBE='" + result + "' '" + std::string(self) +
                          "' --gtest_filter=BarrierLoading.Probe > /dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
  std::ifstream in(result);
  std::string seen, simplex, barrier, objective;
  in >> seen >> simplex >> barrier >> objective;
  std::remove(result.c_str());
  // Nothing at the start nor after the simplex; CHOLMOD after the barrier.
  EXPECT_EQ(seen, "00001");
  EXPECT_EQ(simplex, std::to_string(STATUS_OPTIMAL));
  EXPECT_EQ(barrier, std::to_string(STATUS_OPTIMAL));
  EXPECT_EQ(objective, "2");
}

// Without the crossover the interior point is the result: on a model with a
// unique, non-degenerate optimum (rows of each kind, a free column, an
// objective constant) its values and duals are the simplex's, in either
// sense; ranges are unknown (infinite) and the infeasibilities measured.
TEST(BarrierNoCrossover, InteriorPointAsTheSimplexHasIt) {
  for (const bool maximise : {false, true}) {
    SCOPED_TRACE(maximise ? "max" : "min");
    auto build = [&] {
      // min 2x + 3y - z + 1 (max: the negation); x + y >= 4, x - y <= 1,
      // -2 <= z + x <= 8 (ranged), z <= 5, x >= 0, y free.
      model_rec* lp = make_lp(0, 3);
      set_verbose(lp, 1);
      const double f = maximise ? -1 : 1;
      double c[] = {0, 2 * f, 3 * f, -f};
      set_obj_fn(lp, c);
      set_rh(lp, 0, f);
      double r1[] = {0, 1, 1, 0}, r2[] = {0, 1, -1, 0}, r3[] = {0, 1, 0, 1};
      add_constraint(lp, r1, ROW_GE, 4);
      add_constraint(lp, r2, ROW_LE, 1);
      add_constraint(lp, r3, ROW_LE, 8);
      set_rh_range(lp, 3, 10);
      const double inf = get_infinite(lp);
      set_bounds(lp, 2, -inf, inf);
      set_bounds(lp, 3, -inf, 5);
      if (maximise) set_maxim(lp);
      return lp;
    };
    model_rec* ref = build();
    ASSERT_EQ(solve(ref), STATUS_OPTIMAL);
    model_rec* lp = build();
    ASSERT_TRUE(vx_get_barrier_crossover(lp));
    ASSERT_TRUE(vx_set_lp_method(lp, VX_LP_BARRIER));
    ASSERT_TRUE(vx_set_barrier_crossover(lp, VX_FALSE));
    EXPECT_FALSE(vx_get_barrier_crossover(lp));
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp), get_objective(ref), 1e-6);
    double *x = nullptr, *xr = nullptr, *d = nullptr, *dr = nullptr, *from = nullptr, *till = nullptr;
    ASSERT_TRUE(get_ptr_primal_solution(lp, &x));
    ASSERT_TRUE(get_ptr_primal_solution(ref, &xr));
    ASSERT_TRUE(get_ptr_sensitivity_rhs(lp, &d, &from, &till));
    ASSERT_TRUE(get_ptr_sensitivity_rhs(ref, &dr, nullptr, nullptr));
    for (int k = 1; k <= 6; k++) {
      EXPECT_NEAR(x[k], xr[k], 1e-6) << "value " << k;
      EXPECT_NEAR(d[k - 1], dr[k - 1], 1e-6) << "dual " << k;
      EXPECT_LE(from[k - 1], -1e29);
      EXPECT_GE(till[k - 1], 1e29);
    }
    double primal = -1, dual = -1, gap = -1;
    ASSERT_TRUE(vx_get_barrier_residuals(lp, &primal, &dual, &gap));
    EXPECT_GE(primal, 0);
    EXPECT_LE(primal, 1e-7);
    EXPECT_GE(dual, 0);
    EXPECT_LE(dual, 1e-7);
    EXPECT_LE(gap, 1e-7);
    // The basis left warm-starts the simplex.
    ASSERT_TRUE(vx_set_lp_method(lp, VX_LP_SIMPLEX));
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp), get_objective(ref), 1e-9);
    EXPECT_FALSE(vx_get_barrier_residuals(lp, &primal, nullptr, nullptr));  // that solve took none
    delete_lp(ref);
    delete_lp(lp);
  }
}

TEST(BarrierNoCrossover, BenchModelsAtTheirOptimum) {
  for (const char* name : {"afiro", "sc105", "scagr7", "share2b"}) {
    SCOPED_TRACE(name);
    const double expected = test_support::expected_optimum(name);
    if (std::isnan(expected)) GTEST_SKIP() << "no bench models";
    model_rec* lp = read_MPS(bench_lp(name).c_str(), 1);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    vx_set_lp_method(lp, VX_LP_BARRIER);
    vx_set_barrier_crossover(lp, VX_FALSE);
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    EXPECT_TRUE(close(get_objective(lp), expected, 1e-7)) << get_objective(lp) << " vs " << expected;
    double primal = 1, dual = 1;
    ASSERT_TRUE(vx_get_barrier_residuals(lp, &primal, &dual, nullptr));
    EXPECT_LE(primal, 1e-6);
    EXPECT_LE(dual, 1e-6);
    delete_lp(lp);
  }
}

// Infeasible and unbounded LPs of several shapes: the barrier's verdict (with
// and without crossover) is the simplex's.
TEST(BarrierStatus, TableOfInfeasibleAndUnboundedShapes) {
  struct shape {
    const char* name;
    int expected;
    void (*build)(model_rec*);
  };
  const shape shapes[] = {
      {"inconsistent equalities", STATUS_INFEASIBLE,
       [](model_rec* lp) {
         double r[] = {0, 1, 1, 1};
         add_constraint(lp, r, ROW_EQ, 1);
         add_constraint(lp, r, ROW_EQ, 3);
       }},
      {"bounds against a row", STATUS_INFEASIBLE,
       [](model_rec* lp) {
         double r[] = {0, 1, 2, 0};
         add_constraint(lp, r, ROW_LE, 3);
         set_lowbo(lp, 1, 2);
         set_lowbo(lp, 2, 1);
       }},
      {"empty row that cannot hold", STATUS_INFEASIBLE,
       [](model_rec* lp) {
         double r[] = {0, 1, 1, 1}, e[] = {0, 0, 0, 0};
         add_constraint(lp, r, ROW_LE, 10);
         add_constraint(lp, e, ROW_GE, 1);
       }},
      {"free column down a ray", STATUS_UNBOUNDED,
       [](model_rec* lp) {
         double c[] = {0, 1, 1, 0}, r[] = {0, 1, -1, 0};
         set_obj_fn(lp, c);
         add_constraint(lp, r, ROW_LE, 2);
         set_bounds(lp, 1, -get_infinite(lp), get_infinite(lp));
       }},
      {"column outside every row", STATUS_UNBOUNDED,
       [](model_rec* lp) {
         double c[] = {0, 1, 1, -1}, r[] = {0, 1, 1, 0};
         set_obj_fn(lp, c);
         add_constraint(lp, r, ROW_GE, 1);
       }},
      {"maximised ray in a ranged row", STATUS_UNBOUNDED,
       [](model_rec* lp) {
         double c[] = {0, 1, 1, 1}, r[] = {0, 1, -1, 0}, q[] = {0, 0, 1, -1};
         set_obj_fn(lp, c);
         add_constraint(lp, r, ROW_LE, 4);
         set_rh_range(lp, 1, 6);
         add_constraint(lp, q, ROW_EQ, 0);
         set_maxim(lp);
       }},
  };
  for (const shape& sh : shapes) {
    for (const bool crossover : {true, false}) {
      SCOPED_TRACE(std::string(sh.name) + (crossover ? "" : ", no crossover"));
      model_rec* ref = make_lp(0, 3);
      model_rec* lp = make_lp(0, 3);
      set_verbose(ref, 1);
      set_verbose(lp, 1);
      sh.build(ref);
      sh.build(lp);
      ASSERT_EQ(solve(ref), sh.expected);
      vx_set_lp_method(lp, VX_LP_BARRIER);
      vx_set_barrier_crossover(lp, crossover);
      EXPECT_EQ(solve(lp), sh.expected);
      EXPECT_TRUE(vx_get_barrier_residuals(lp, nullptr, nullptr, nullptr));  // the barrier ran first
      delete_lp(ref);
      delete_lp(lp);
    }
  }
}

TEST(BarrierSettings, MethodValuesAndMips) {
  model_rec* lp = make_lp(0, 2);
  set_verbose(lp, 1);
  EXPECT_EQ(vx_get_lp_method(lp), VX_LP_SIMPLEX);
  EXPECT_FALSE(vx_set_lp_method(lp, 7));
  EXPECT_EQ(vx_get_lp_method(lp), VX_LP_SIMPLEX);
  EXPECT_TRUE(vx_set_lp_method(lp, VX_LP_AUTO));
  EXPECT_EQ(vx_get_lp_method(lp), VX_LP_AUTO);
  // A MIP goes to the search as before.
  double r[] = {0, 2, 3};
  add_constraint(lp, r, ROW_LE, 7.5);
  set_obj_fn(lp, r);
  set_maxim(lp);
  set_int(lp, 1, VX_TRUE);
  set_int(lp, 2, VX_TRUE);
  vx_set_lp_method(lp, VX_LP_BARRIER);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_DOUBLE_EQ(get_objective(lp), 7);
  delete_lp(lp);
}

}  // namespace
