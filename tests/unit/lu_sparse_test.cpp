// The sparse LU package beyond the common engine contract: long runs of
// Forrest-Tomlin updates (the pivot order is squeezed as it fills with moved
// rows), sign-changed updates, and netlib models solved to their known
// optimum with the package installed the way the CLI installs it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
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

const std::string package = test_support::plugin_path("bfp_sparseLU");

// Residuals of B x = b and y B = c through the model's own columns.
double solve_residual(model_rec* lp, std::mt19937& rng) {
  int m = lp->n_rows;
  std::uniform_real_distribution<double> value(-1, 1);
  std::vector<double> b(m + 1, 0), x, col(m + 1);
  std::vector<int> idx(m + 1);
  for (int i = 1; i <= m; i++) b[i] = value(rng);
  x = b;
  lp->bfp->bfp_ftran_normal(lp, x.data(), nullptr);
  std::vector<double> back(m + 1, 0);
  for (int p = 1; p <= m; p++) {
    int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
    for (int e = 0; e < n; e++) back[idx[e]] += col[e] * x[p];
  }
  double worst = 0;
  for (int i = 1; i <= m; i++) worst = std::max(worst, std::fabs(back[i] - b[i]));
  std::vector<double> c(m + 1, 0), y;
  for (int p = 1; p <= m; p++) c[p] = value(rng);
  y = c;
  lp->bfp->bfp_btran_normal(lp, y.data(), nullptr);
  for (int p = 1; p <= m; p++) {
    int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
    double s = 0;
    for (int e = 0; e < n; e++) s += y[idx[e]] * col[e];
    worst = std::max(worst, std::fabs(s - c[p]));
  }
  return worst;
}

// Residuals of B x = e_k and y B = e_k^T for unit vectors: single nonzeros
// take the depth-first solves through U and the row copy of L.
double unit_residual(model_rec* lp) {
  int m = lp->n_rows;
  std::vector<double> v(m + 1), col(m + 1);
  std::vector<int> idx(m + 1);
  double worst = 0;
  for (int k = 1; k <= m; k++) {
    std::fill(v.begin(), v.end(), 0.0);
    v[k] = 1;
    lp->bfp->bfp_btran_normal(lp, v.data(), nullptr);
    for (int p = 1; p <= m; p++) {
      int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
      double s = 0;
      for (int e = 0; e < n; e++) s += v[idx[e]] * col[e];
      worst = std::max(worst, std::fabs(s - (p == k ? 1 : 0)));
    }
    std::fill(v.begin(), v.end(), 0.0);
    v[k] = 1;
    lp->bfp->bfp_ftran_normal(lp, v.data(), nullptr);
    std::vector<double> back(m + 1, 0);
    for (int p = 1; p <= m; p++) {
      int n = vx::fetch_var_column(lp, lp->basis_heading[p], col.data(), idx.data(), nullptr);
      for (int e = 0; e < n; e++) back[idx[e]] += col[e] * v[p];
    }
    for (int i = 1; i <= m; i++) worst = std::max(worst, std::fabs(back[i] - (i == k ? 1 : 0)));
  }
  return worst;
}

TEST(SparseLU, LongUpdateRunsStayExact) {
  struct stat st;
  if (stat(package.c_str(), &st) != 0) GTEST_SKIP() << package << " not built";
  // Small dense-ish model, so that every update touches most of U and the
  // order runs through several compactions (one moved row per update).
  const int m = 7, n = 14;
  model_rec* lp = make_lp(m, 0);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  lp->internal.adjust_objective_value = plain_cost;
  ASSERT_TRUE(set_BFP(lp, package.c_str()));
  EXPECT_STREQ(lp->bfp->bfp_name(), "sparseLU v1.0");
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int j = 1; j <= n; j++) {
    std::vector<double> col(m + 1, 0);
    col[0] = j % 3;
    for (int i = 1; i <= m; i++)
      if (value(rng) > 0) col[i] = value(rng);
    col[(j - 1) % m + 1] = 3 + value(rng);
    ASSERT_TRUE(add_column(lp, col.data()));
  }
  set_maxpivot(lp, 1000);
  default_basis(lp);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  std::vector<double> col(m + 1);
  int done = 0;
  for (int k = 0; k < 400 && done < 60; k++) {
    int e = m + 1 + static_cast<int>(rng() % (m + n));
    if (e > m + n) e -= m + n;
    if (lp->is_basic[e]) continue;
    vx::ftran_column(lp, e, col.data(), nullptr, 0, 1, true);
    int r = 0;
    for (int p = 1; p <= m; p++)
      if (std::fabs(col[p]) > 0.1 && (r == 0 || std::fabs(col[p]) > std::fabs(col[r]))) r = p;
    if (r == 0) continue;
    double pivot = lp->bfp->bfp_prepareupdate(lp, r, e, col.data());
    EXPECT_DOUBLE_EQ(pivot, col[r]);
    // Every third update enters the column with its sign changed.
    bool flip = done % 3 == 2;
    vx::assign_basis_var(lp, r, e);
    ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, flip ? VX_TRUE : VX_FALSE));
    done++;
    if (flip) {
      // B now holds minus the column: B^-1 a = -e_r.
      vx::ftran_column(lp, e, col.data(), nullptr, 0, 1, false);
      for (int p = 1; p <= m; p++) EXPECT_NEAR(col[p], p == r ? -1 : 0, 1e-9) << "update " << done;
      // Refactorize so that the reference columns (by variable) are the basis again.
      ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
    }
    ASSERT_LT(solve_residual(lp, rng), 1e-9) << "update " << done;
  }
  EXPECT_EQ(done, 60);
  delete_lp(lp);
}

// Sparse bases of 20-60 rows (the size where the update's row elimination
// switches from its heap of ranks to the scan of the order) through long
// runs of updates from a slack basis, every solve checked by its residual,
// the hypersparse unit solves included.
TEST(SparseLU, SparseUpdateRunsStayExact) {
  struct stat st;
  if (stat(package.c_str(), &st) != 0) GTEST_SKIP() << package << " not built";
  for (const int m : {20, 33, 60}) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      const int n = 2 * m;
      model_rec* lp = make_lp(m, 0);
      ASSERT_NE(lp, nullptr);
      set_verbose(lp, 1);
      lp->internal.adjust_objective_value = plain_cost;
      ASSERT_TRUE(set_BFP(lp, package.c_str()));
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(m));
      std::uniform_real_distribution<double> value(-1, 1);
      for (int j = 1; j <= n; j++) {
        std::vector<double> col(m + 1, 0);
        col[0] = 1;
        for (int i = 1; i <= m; i++)
          if (value(rng) > 0.8) col[i] = value(rng) * 4;
        col[static_cast<size_t>(rng() % m) + 1] = 2 + value(rng);
        ASSERT_TRUE(add_column(lp, col.data()));
      }
      set_maxpivot(lp, 1000);
      default_basis(lp);
      ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
      std::vector<double> col(m + 1);
      int done = 0;
      for (int k = 0; k < 4000 && done < 3 * m; k++) {
        const int e = 1 + static_cast<int>(rng() % (m + n));
        if (lp->is_basic[e]) continue;
        vx::ftran_column(lp, e, col.data(), nullptr, 0, 1, true);
        int r = 0;
        for (int p = 1; p <= m; p++)
          if (std::fabs(col[p]) > 0.05 && (r == 0 || rng() % 3 == 0)) r = p;
        if (r == 0) continue;
        lp->bfp->bfp_prepareupdate(lp, r, e, col.data());
        vx::assign_basis_var(lp, r, e);
        if (!lp->bfp->bfp_finishupdate(lp, VX_FALSE) || lp->bfp->bfp_mustrefactorize(lp)) {
          ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
        }
        done++;
        ASSERT_LT(solve_residual(lp, rng), 1e-6) << "m " << m << " seed " << seed << " update " << done;
        ASSERT_LT(unit_residual(lp), 1e-6) << "m " << m << " seed " << seed << " update " << done;
      }
      delete_lp(lp);
    }
  }
}

TEST(SparseLU, DenseColumnsJoinAfterTheSparsePart) {
  struct stat st;
  if (stat(package.c_str(), &st) != 0) GTEST_SKIP() << package << " not built";
  // 150 rows; a few columns touch most rows (the factorization holds them
  // back until the sparse columns are pivoted), the rest form a cyclic band
  // without singletons, so the sparse part needs real elimination first.
  const int m = 150, n = 160;
  model_rec* lp = make_lp(m, 0);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  lp->internal.adjust_objective_value = plain_cost;
  ASSERT_TRUE(set_BFP(lp, package.c_str()));
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int j = 1; j <= n; j++) {
    std::vector<double> col(m + 1, 0);
    col[0] = 1;
    bool dense = j % 40 == 7 || j == 155;
    for (int i = 1; i <= m; i++)
      if (dense ? value(rng) > -0.2 : value(rng) > 0.97) col[i] = value(rng);
    col[j % m + 1] = value(rng);
    col[(j + 1) % m + 1] = value(rng);
    col[(j - 1) % m + 1] = 3 + value(rng);
    ASSERT_TRUE(add_column(lp, col.data()));
  }
  std::vector<int> basis(m + 1, 0);
  for (int p = 1; p <= m; p++) basis[p] = -(m + p);
  ASSERT_TRUE(set_basis(lp, basis.data(), VX_FALSE));
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_TRUE(vx::check_basis_invariants(lp));
  EXPECT_LT(solve_residual(lp, rng), 1e-9);
  EXPECT_LT(unit_residual(lp), 1e-9);
  // A dense column entering keeps the updates exact as well.
  std::vector<double> col(m + 1);
  int e = m + 155;  // dense, nonbasic
  ASSERT_FALSE(lp->is_basic[e]);
  vx::ftran_column(lp, e, col.data(), nullptr, 0, 1, true);
  int r = 1;
  for (int p = 2; p <= m; p++)
    if (std::fabs(col[p]) > std::fabs(col[r])) r = p;
  lp->bfp->bfp_prepareupdate(lp, r, e, col.data());
  vx::assign_basis_var(lp, r, e);
  ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, VX_FALSE));
  EXPECT_LT(solve_residual(lp, rng), 1e-9);
  EXPECT_LT(unit_residual(lp), 1e-9);
  delete_lp(lp);
}

double expected_optimum(const std::string& model) {
  std::ifstream in(std::string(VEXLIN_BENCH_DIR) + "/optimal.tsv");
  std::string line;
  if (!std::getline(in, line)) return NAN;
  std::vector<std::string> header;
  std::stringstream hs(line);
  for (std::string f; std::getline(hs, f, '\t');) header.push_back(f);
  size_t col = 0;
  while (col < header.size() && header[col] != "expected") col++;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
    if (!fields.empty() && fields[0] == model && col < fields.size() && !fields[col].empty())
      return std::strtod(fields[col].c_str(), nullptr);
  }
  return NAN;
}

class SparseLUNetlib : public ::testing::TestWithParam<const char*> {};

// Solved with the CLI's default scaling, so that the models see the package
// the way the command-line solver uses it.
TEST_P(SparseLUNetlib, ReachesTheKnownOptimum) {
  std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/" + GetParam() + ".mps";
  struct stat st;
  if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " not available";
  if (stat(package.c_str(), &st) != 0) GTEST_SKIP() << package << " not built";
  double expected = expected_optimum(GetParam());
  ASSERT_FALSE(std::isnan(expected));
  model_rec* lp = read_MPS(path.c_str(), 1);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  ASSERT_TRUE(set_BFP(lp, package.c_str()));
  set_scaling(lp, 4 + 64 + 128);
  EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp), expected, 1e-6 * std::max(1.0, std::fabs(expected)));
  // The package did the work: it refactorized and updated.
  EXPECT_GT(lp->bfp->bfp_refactcount(lp, 0), 0);
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Models, SparseLUNetlib,
                         ::testing::Values("afiro", "sc205", "scfxm2", "pilot4", "ship08s", "grow15", "fit1d",
                                           "scrs8", "degen2", "pilot"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
