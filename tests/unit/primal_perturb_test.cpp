// The primal simplex widens the bounds of its basic variables against
// degenerate stalls and must hand the model back exactly as it was: after an
// optimal run, after a run stopped half way, and when the widened bounds
// leave a final basis that the true bounds reject (the dual then repairs it).
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "support/sanitizer.hpp"
#include "vexlin.h"

namespace {

const std::filesystem::path kBench = VEXLIN_BENCH_DIR;

std::string lp_text(model_rec* lp, const std::string& tag) {
  const std::string path = ::testing::TempDir() + "primal_perturb_" + std::to_string(getpid()) + "_" + tag + ".lp";
  EXPECT_TRUE(write_lp(lp, path.c_str()));
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path.c_str());
  return ss.str();
}

model_rec* read_bench(const char* name) {
  const auto path = kBench / "netlib" / (std::string(name) + ".mps");
  if (!std::filesystem::exists(path)) return nullptr;
  model_rec* lp = read_MPS(path.c_str(), VERB_SILENT);
  if (lp) set_verbose(lp, VERB_SILENT);
  return lp;
}

double rel_err(double got, double want) { return std::fabs(got - want) / std::max(1.0, std::fabs(want)); }

// Largest violation of a row or column bound by the returned point, each
// relative to 1 + |bound|; rows are recomputed from the columns.
double max_violation(model_rec* lp) {
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  const double inf = get_infinite(lp);
  std::vector<double> x(cols), act(rows + 1, 0.0), col(rows + 1);
  if (!get_variables(lp, x.data())) return inf;
  double worst = 0;
  auto check = [&](double v, double lo, double up) {
    if (lo > -inf) worst = std::max(worst, (lo - v) / (1 + std::fabs(lo)));
    if (up < inf) worst = std::max(worst, (v - up) / (1 + std::fabs(up)));
  };
  for (int j = 1; j <= cols; ++j) {
    check(x[j - 1], get_lowbo(lp, j), get_upbo(lp, j));
    if (!get_column(lp, j, col.data())) return inf;
    for (int i = 1; i <= rows; ++i) act[i] += col[i] * x[j - 1];
  }
  for (int i = 1; i <= rows; ++i) {
    const double rh = get_rh(lp, i), range = get_rh_range(lp, i);
    const int type = get_constr_type(lp, i) & 3;
    double lo = -inf, up = inf;
    if (type == ROW_EQ) lo = up = rh;
    else if (type == ROW_GE) lo = rh, up = range < inf ? rh + range : inf;
    else up = rh, lo = range < inf ? rh - range : -inf;
    check(act[i], lo, up);
  }
  return worst;
}

int VX_CALL stop_after(model_rec*, void* handle) {
  int* left = static_cast<int*>(handle);
  return --*left < 0 ? 1 : 0;
}

// degen2 stalls in the primal phase 1 and is perturbed after a few hundred
// iterations; a stop well after that leaves with the perturbation active.
TEST(PrimalPerturbation, StoppedAndFinishedRunsLeaveTheModelAsItWas) {
  const auto expected = test_support::expected_optima();
  model_rec* lp = read_bench("degen2");
  if (!lp || !expected.count("degen2")) GTEST_SKIP() << "benchmark model not present";
  set_simplextype(lp, SPX_PP);
  const std::string before = lp_text(lp, "before");
  int left = 600;
  put_abortfunc(lp, stop_after, &left);
  EXPECT_EQ(solve(lp), STATUS_USER_ABORT);
  EXPECT_EQ(lp_text(lp, "stopped"), before);

  put_abortfunc(lp, nullptr, nullptr);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_LE(rel_err(get_objective(lp), expected.at("degen2")), 1e-6) << get_objective(lp);
  EXPECT_EQ(lp_text(lp, "solved"), before);
  delete_lp(lp);
}

// Perturbing from the first iteration (DEGEN_PRIMAL_LOOP) with shifts of
// about 1e-2: on these models the final basis violates the true bounds and
// the dual simplex has to restore them. The answer and the model must not
// notice.
TEST(PrimalPerturbation, LargeShiftsStillEndAtTheTrueOptimum) {
  const auto expected = test_support::expected_optima();
  if (expected.empty()) GTEST_SKIP() << "no benchmark models";
  for (const char* name : {"boeing2", "vtpbase", "e226", "afiro"}) {
    for (int type : {SPX_PP, SPX_DP, SPX_PD}) {
      SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
      model_rec* lp = read_bench(name);
      if (!lp || !expected.count(name)) continue;
      set_simplextype(lp, type);
      set_anti_degen(lp, DEGEN_PRIMAL_LOOP);
      set_epsperturb(lp, 0.1);
      const std::string before = lp_text(lp, "large");
      ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
      EXPECT_LE(rel_err(get_objective(lp), expected.at(name)), 1e-6) << get_objective(lp);
      EXPECT_LE(max_violation(lp), 1e-6);
      EXPECT_EQ(lp_text(lp, "large_after"), before);
      delete_lp(lp);
    }
  }
}

}  // namespace
