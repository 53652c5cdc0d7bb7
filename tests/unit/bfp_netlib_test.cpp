// The engines on real bases: netlib matrices with a basis of structural
// columns picked without regard to singularity (the engines must repair it),
// then a run of simplex-like updates with a ratio-tested leaving position.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/model.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::plain_cost;
using test_support::plugin_path;

std::string bench_file(const std::string& name) { return std::string(VEXLIN_BENCH_DIR) + "/netlib/" + name + ".mps"; }

struct netlib_case {
  const char* model;
  const char* engine;  // "" = built-in
};

class NetlibBases : public ::testing::TestWithParam<netlib_case> {
 protected:
  model_rec* lp = nullptr;
  // The fixed seed repeats the same right-hand sides and entering picks on each run.
  std::mt19937 rng{7};

  void TearDown() override { delete_lp(lp); }

  // Largest |B x - b| relative to the size of the terms, over all rows.
  double ftran_residual() {
    // Solves B x = b for a random b, then rebuilds B x from the model's own columns, so the check
    // does not depend on the engine's stored factors.
    int m = lp->n_rows;
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> b(m + 1, 0), x;
    for (int i = 1; i <= m; i++) b[i] = value(rng);
    x = b;
    lp->bfp->bfp_ftran_normal(lp, x.data(), nullptr);
    // scale starts at 1 and grows with the magnitude of the terms summed in each row. The start
    // value prevents division by zero and makes the test nearly absolute for rows with small
    // terms.
    std::vector<double> back(m + 1, 0), scale(m + 1, 1);
    back[0] = x[0];
    std::vector<double> col(m + 1);
    std::vector<int> idx(m + 1);
    for (int p = 1; p <= m; p++) {
      int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
      for (int e = 0; e < n; e++) {
        back[idx[e]] += col[e] * x[p];
        scale[idx[e]] += std::fabs(col[e] * x[p]);
      }
    }
    double worst = 0;
    for (int i = 1; i <= m; i++) worst = std::max(worst, std::fabs(back[i] - b[i]) / scale[i]);
    return worst;
  }

  // Solves y B = c and multiplies y with each basic column, which must give back c[p] for the
  // variable in position p. The scale here belongs to a column, not a row.
  double btran_residual() {
    int m = lp->n_rows;
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> c(m + 1, 0), y;
    for (int p = 1; p <= m; p++) c[p] = value(rng);
    y = c;
    lp->bfp->bfp_btran_normal(lp, y.data(), nullptr);
    std::vector<double> col(m + 1);
    std::vector<int> idx(m + 1);
    double worst = 0;
    for (int p = 1; p <= m; p++) {
      int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
      double s = 0, scale = 1;
      for (int e = 0; e < n; e++) {
        s += y[idx[e]] * col[e];
        scale += std::fabs(y[idx[e]] * col[e]);
      }
      worst = std::max(worst, std::fabs(s - c[p]) / scale);
    }
    return worst;
  }
};

TEST_P(NetlibBases, RepairedBasesSolveAccurately) {
  const netlib_case& c = GetParam();
  std::string path = bench_file(c.model);
  // A missing model file skips the case instead of failing it.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " not available";
  lp = read_MPS(path.c_str(), 1);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  lp->internal.adjust_objective_value = plain_cost;
  if (c.engine[0] != '\0') {
    ASSERT_TRUE(set_BFP(lp, plugin_path(c.engine).c_str()));
  }
  int m = lp->n_rows, n = lp->n_columns;
  // Every other structural column, slacks where the columns run out.
  std::vector<int> heading(m + 1, 0);
  // Position p gets column 2p - 1 while that exists, otherwise slack p. With n = 6, positions 1 to
  // 3 take columns 1, 3 and 5, and position 4 takes slack 4 because 7 is past the end.
  for (int p = 1; p <= m; p++) heading[p] = 2 * p - 1 <= n ? -(m + 2 * p - 1) : -p;
  ASSERT_TRUE(set_basis(lp, heading.data(), VX_FALSE));

  auto start = std::chrono::steady_clock::now();
  // The return value is not checked: it is false when dependent columns had to be replaced, which
  // is allowed here. What counts is that the basis is consistent and, below, that over a quarter
  // of the positions still hold columns.
  vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(vx::check_basis_invariants(lp));
  int columns_in = 0;
  for (int p = 1; p <= m; p++)
    if (lp->basis_heading[p] > m) columns_in++;
  RecordProperty("factorize_seconds", std::to_string(seconds));
  EXPECT_GT(columns_in, m / 4);
  EXPECT_LT(ftran_residual(), 1e-9);
  EXPECT_LT(btran_residual(), 1e-9);

  // Updates: random nonbasic columns enter where their transformed column is
  // largest relative to the row's current size (a well-conditioned choice).
  std::vector<double> col(m + 1);
  std::uniform_int_distribution<int> pick(m + 1, m + n);
  int updates = 0;
  // Basic picks and columns without a usable pivot cost an attempt but no update, so the attempt
  // limit ends the loop even if 60 updates are never reached.
  for (int attempt = 0; attempt < 400 && updates < 60; attempt++) {
    int e = pick(rng);
    if (lp->is_basic[e]) continue;
    vx::ftran_column(lp, e, col.data(), nullptr, 0, 1, true);
    // 0 means no position has passed the 1e-3 threshold yet. Among those that do, the largest
    // magnitude wins, since tiny pivots would spoil the accuracy measured below.
    int r = 0;
    for (int p = 1; p <= m; p++)
      if (std::fabs(col[p]) > 1e-3 && (r == 0 || std::fabs(col[p]) > std::fabs(col[r]))) r = p;
    if (r == 0) continue;
    lp->bfp->bfp_prepareupdate(lp, r, e, col.data());
    vx::assign_basis_var(lp, r, e);
    ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, VX_FALSE));
    updates++;
  }
  EXPECT_GT(updates, 20);
  // Updates add rounding error, so the limit is ten times looser here; a fresh factorization of
  // the same basis has to meet 1e-9 again.
  EXPECT_LT(ftran_residual(), 1e-8);
  EXPECT_LT(btran_residual(), 1e-8);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_LT(ftran_residual(), 1e-9);
  EXPECT_LT(btran_residual(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Models, NetlibBases,
                         ::testing::Values(netlib_case{"afiro", ""}, netlib_case{"25fv47", ""},
                                           netlib_case{"degen2", ""}, netlib_case{"80bau3b", ""},
                                           netlib_case{"ship12l", ""}, netlib_case{"25fv47", "bfp_denseLU"},
                                           netlib_case{"degen2", "bfp_etaPFI"},
                                           netlib_case{"25fv47", "bfp_sparseLU"},
                                           netlib_case{"80bau3b", "bfp_sparseLU"},
                                           netlib_case{"ship12l", "bfp_sparseLU"},
                                           netlib_case{"fit2p", "bfp_sparseLU"}),
                         test_support::model_engine_name<netlib_case>);

}  // namespace
