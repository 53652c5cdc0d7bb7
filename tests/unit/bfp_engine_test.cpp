// Contract tests run against every factorization engine: the built-in one,
// the same engine loaded as a package, and the dense LU package. Random
// sparse bases are factorized through the library's column callbacks and the
// solves are checked against the basis columns themselves.
#include <gtest/gtest.h>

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

struct dense_model {
  int rows = 0;
  // columns[j] over rows 0..rows (row 0 = objective), j = 1..n
  std::vector<std::vector<double>> columns;
};

class EngineContract : public ::testing::TestWithParam<const char*> {
 protected:
  model_rec* lp = nullptr;
  dense_model ref;
  std::mt19937 rng{12345};

  void TearDown() override { delete_lp(lp); }

  // rows x (rows + extra) model; column j has a strong diagonal entry at row
  // ((j-1) mod rows)+1 and a few random entries, so any rows of the first
  // `rows` columns form a nonsingular basis.
  void build(int rows, int extra, double density) {
    lp = make_lp(rows, 0);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    lp->internal.adjust_objective_value = plain_cost;
    if (GetParam()[0] != '\0') {
      ASSERT_TRUE(set_BFP(lp, plugin_path(GetParam()).c_str())) << GetParam();
    }
    ref.rows = rows;
    ref.columns.assign(1, std::vector<double>(rows + 1, 0));
    std::uniform_real_distribution<double> value(-1, 1);
    std::uniform_real_distribution<double> coin(0, 1);
    for (int j = 1; j <= rows + extra; j++) {
      std::vector<double> col(rows + 1, 0);
      col[0] = std::round(value(rng) * 10);
      for (int i = 1; i <= rows; i++)
        if (coin(rng) < density) col[i] = value(rng);
      col[(j - 1) % rows + 1] = 4 + coin(rng);
      ASSERT_TRUE(add_dense_column(col));
    }
  }

  // Appends a column given over rows 0..rows to the model and the reference.
  bool add_dense_column(const std::vector<double>& col) {
    std::vector<double> vals;
    std::vector<int> idx;
    for (int i = 0; i <= ref.rows; i++)
      if (col[i] != 0) {
        vals.push_back(col[i]);
        idx.push_back(i);
      }
    if (!add_columnex(lp, static_cast<int>(vals.size()), vals.data(), idx.data())) return false;
    ref.columns.push_back(col);
    return true;
  }

  // Column of variable v in [I A] as the reference sees it (basic variables
  // sit at their lower bounds, so no sign change).
  std::vector<double> ref_column(int v) const {
    std::vector<double> col(ref.rows + 1, 0);
    if (v <= ref.rows)
      col[v] = 1;
    else
      col = ref.columns[v - ref.rows];
    return col;
  }

  void install(const std::vector<int>& heading) {
    std::vector<int> bas(heading.size());
    for (size_t i = 1; i < heading.size(); i++) bas[i] = -heading[i];
    ASSERT_TRUE(set_basis(lp, bas.data(), VX_FALSE));
  }

  // B x = b and y B = c for random b, c, checked column by column.
  void check_solves(double tol = 1e-9) {
    int m = ref.rows;
    std::uniform_real_distribution<double> value(-5, 5);
    std::vector<double> b(m + 1), x(m + 1);
    for (int i = 1; i <= m; i++) b[i] = value(rng);
    b[0] = 0;
    x = b;
    lp->bfp->bfp_ftran_normal(lp, x.data(), nullptr);
    std::vector<double> back(m + 1, 0);
    back[0] = x[0];
    for (int p = 1; p <= m; p++) {
      std::vector<double> col = ref_column(lp->basis_heading[p]);
      for (int i = 0; i <= m; i++) back[i] += col[i] * x[p];
    }
    for (int i = 0; i <= m; i++) EXPECT_NEAR(back[i], b[i], tol) << "ftran row " << i;

    std::vector<double> c(m + 1), y(m + 1);
    for (int p = 1; p <= m; p++) c[p] = value(rng);
    c[0] = 1;
    y = c;
    lp->bfp->bfp_btran_normal(lp, y.data(), nullptr);
    EXPECT_NEAR(y[0], c[0], tol);
    for (int p = 1; p <= m; p++) {
      std::vector<double> col = ref_column(lp->basis_heading[p]);
      double s = 0;
      for (int i = 0; i <= m; i++) s += y[i] * col[i];
      EXPECT_NEAR(s, c[p], tol) << "btran position " << p;
    }
  }

  // Replaces the basic variable at the position of the largest entry of the
  // transformed column of `entering`.
  void update_with(int entering) {
    int m = ref.rows;
    std::vector<double> col(m + 1, 0);
    vx::ftran_column(lp, entering, col.data(), nullptr, 0, 1, true);
    int r = 1;
    for (int p = 2; p <= m; p++)
      if (std::fabs(col[p]) > std::fabs(col[r])) r = p;
    double pivot = lp->bfp->bfp_prepareupdate(lp, r, entering, col.data());
    EXPECT_NEAR(pivot, col[r], 1e-12);
    vx::assign_basis_var(lp, r, entering);
    ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, VX_FALSE));
  }
};

TEST_P(EngineContract, SlackBasisNeedsNoWork) {
  build(6, 2, 0.3);
  default_basis(lp);
  EXPECT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_EQ(lp->bfp->bfp_pivotcount(lp), 0);
  check_solves();
}

TEST_P(EngineContract, RandomSparseBasesSolveExactly) {
  for (int size : {5, 40, 120}) {
    SCOPED_TRACE(size);
    delete_lp(lp);
    lp = nullptr;
    build(size, size / 2 + 1, 3.0 / size);
    // Mix of slacks and columns, in scrambled positions.
    std::vector<int> vars;
    for (int i = 1; i <= size; i++) vars.push_back(i % 3 == 0 ? i : size + i);
    std::shuffle(vars.begin(), vars.end(), rng);
    std::vector<int> heading(size + 1, 0);
    for (int p = 1; p <= size; p++) heading[p] = vars[p - 1];
    install(heading);
    ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
    EXPECT_TRUE(vx::check_basis_invariants(lp));
    check_solves();
  }
}

TEST_P(EngineContract, UpdatesAfterColumnReplacement) {
  int m = 30;
  build(m, 12, 0.1);
  std::vector<int> heading(m + 1, 0);
  for (int p = 1; p <= m; p++) heading[p] = p % 2 ? m + p : p;
  install(heading);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  for (int k = 0; k < 10; k++) {
    int entering = 0;
    for (int v = m + 1; v <= 2 * m + 12 && entering == 0; v++)
      if (!lp->is_basic[v] && v % 3 != k % 3) entering = v;
    ASSERT_NE(entering, 0);
    update_with(entering);
    EXPECT_EQ(lp->bfp->bfp_pivotcount(lp), k + 1);
    check_solves(1e-8);
  }
  // A refactorization of the updated basis gives the same solves.
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_EQ(lp->bfp->bfp_pivotcount(lp), 0);
  check_solves();
}

TEST_P(EngineContract, DependentColumnIsReplacedBySlack) {
  int m = 8;
  build(m, 0, 0.2);
  // Column 9 is twice column 2: appended as a new column.
  std::vector<double> col = ref.columns[2];
  for (double& v : col) v *= 2;
  ASSERT_TRUE(add_dense_column(col));
  std::vector<int> heading(m + 1, 0);
  for (int p = 1; p <= m; p++) heading[p] = m + p;
  heading[5] = m + 9;  // replaces column 5 by the copy of column 2
  install(heading);
  EXPECT_FALSE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  // One of the two twins left; a slack took its place and the basis is usable.
  EXPECT_TRUE(vx::check_basis_invariants(lp));
  EXPECT_NE(lp->is_basic[m + 2], lp->is_basic[m + 9]);
  int slacks = 0;
  for (int p = 1; p <= m; p++)
    if (lp->basis_heading[p] <= m) slacks++;
  EXPECT_EQ(slacks, 1);
  check_solves();
}

TEST_P(EngineContract, BasicSolutionMatchesRightHandSide) {
  int m = 10;
  build(m, 3, 0.2);
  std::vector<double> rhs(m + 1, 0);
  for (int i = 1; i <= m; i++) rhs[i] = i;
  for (int i = 1; i <= m; i++) set_rh(lp, i, rhs[i]);
  std::vector<int> heading(m + 1, 0);
  for (int p = 1; p <= m; p++) heading[p] = m + p;
  install(heading);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  // rhs now holds x_B: B x_B = b.
  std::vector<double> back(m + 1, 0);
  for (int p = 1; p <= m; p++) {
    std::vector<double> col = ref_column(lp->basis_heading[p]);
    for (int i = 1; i <= m; i++) back[i] += col[i] * lp->rhs[p];
  }
  for (int i = 1; i <= m; i++) EXPECT_NEAR(back[i], rhs[i], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineContract, ::testing::Values("", "bfp_etaPFI", "bfp_denseLU", "bfp_sparseLU"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return test_support::engine_label(info.param);
                         });

}  // namespace
