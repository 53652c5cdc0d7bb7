// Products x . [I A] taken by the rows of the matrix image during a run must
// equal the column-by-column ones, whatever the list, sign filter, density
// of x or columns appended after the image was taken; and a new solve must
// see coefficients changed since the last one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "frame/model.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::plain_cost;

class RowwiseProduct : public ::testing::Test {
 protected:
  model_rec* lp = nullptr;
  static constexpr int rows = 40, cols = 70;

  void SetUp() override {
    lp = make_lp(rows, 0);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    lp->internal.adjust_objective_value = plain_cost;
    unsigned seed = 7;
    auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) & 0xFFFF;
    };
    std::vector<double> col(rows + 1);
    for (int j = 1; j <= cols; j++) {
      for (int i = 0; i <= rows; i++) col[i] = next() % 9 == 0 ? (static_cast<int>(next() % 200) - 100) / 8.0 : 0;
      ASSERT_TRUE(add_column(lp, col.data()));
    }
    for (int j = 1; j <= cols; j += 9) set_upbo(lp, j, 0);  // fixed columns
    // Some columns basic in place of slacks, some nonbasic at upper.
    for (int i = 1; i <= rows; i += 3) {
      const int v = rows + 2 * i;
      lp->is_basic[lp->basis_heading[i]] = 0;
      lp->basis_heading[i] = v;
      lp->is_basic[v] = 1;
    }
    for (int v = rows + 5; v <= rows + cols; v += 7) lp->at_lower[v] = 0;
    vx::spx_state(lp);
  }
  void TearDown() override { delete_lp(lp); }

  int sum() const { return lp->n_rows + lp->n_columns; }

  // One product, by rows (inside a run) or by columns.
  void product(bool by_rows, const int* list, const std::vector<double>& x, int sign, double round_zero,
               std::vector<double>& out, std::vector<int>* nz) {
    lp->spx->in_run = by_rows;
    std::vector<double> xx = x;
    out.assign(sum() + 1, by_rows ? 12345.0 : -777.0);  // garbage the product must not leave
    vx::row_times_columns(lp, list, xx.data(), nullptr, sign, round_zero, 1.0, out.data(),
                          nz ? nz->data() : nullptr);
    lp->spx->in_run = false;
  }

  void expect_same(const int* list, const std::vector<double>& x, int sign, double round_zero) {
    std::vector<int> nz_r(sum() + 2, 0), nz_c(sum() + 2, 0);
    std::vector<double> by_r, by_c;
    // Listed results.
    product(true, list, x, sign, round_zero, by_r, &nz_r);
    product(false, list, x, sign, round_zero, by_c, &nz_c);
    ASSERT_EQ(nz_r[0], nz_c[0]);
    for (int k = 1; k <= nz_c[0]; k++) {
      ASSERT_EQ(nz_r[k], nz_c[k]) << "entry " << k;
      EXPECT_NEAR(by_r[nz_r[k]], by_c[nz_c[k]], 1e-12) << "variable " << nz_c[k];
    }
    // Dense results: every entry.
    product(true, list, x, sign, round_zero, by_r, nullptr);
    product(false, list, x, sign, round_zero, by_c, nullptr);
    for (int v = 0; v <= sum(); v++) EXPECT_NEAR(by_r[v], by_c[v], 1e-12) << "variable " << v;
  }
};

TEST_F(RowwiseProduct, AgreesWithColumnProducts) {
  std::vector<int> nonbasic(sum() + 2, 0);
  ASSERT_TRUE(vx::build_var_list(lp, vx::SCAN_USER_VARS | vx::SCAN_SLACK_VARS | vx::USE_NONBASIC_VARS,
                                 nonbasic.data(), false));
  struct x_case {
    std::vector<int> rows_set;  // nonzero rows of x (all rows when empty)
    int sign;
    double round_zero;
  };
  const x_case cases[] = {
      {{3}, 0, 0.0},           // one row: the pivot row of a unit rho
      {{1, 17, 40}, 0, 0.0},   // a few rows, the first and the last among them
      {{2, 5, 9, 30}, 1, 0.0}, // only positive results
      {{4, 6, 8}, -1, 1e-3},   // only negative ones, relatively small ones dropped
      {{}, 0, 0.0},            // dense x: the column products do it
  };
  for (const x_case& c : cases) {
    std::vector<double> x(rows + 1, 0.0);
    if (c.rows_set.empty()) {
      for (int i = 1; i <= rows; i++) x[i] = 0.5 + i % 4;
    } else {
      for (int i : c.rows_set) x[i] = (i % 2 ? 1.5 : -2.25);
    }
    SCOPED_TRACE(testing::Message() << "rows " << c.rows_set.size() << " sign " << c.sign);
    lp->spx->by_row.valid = false;
    expect_same(nullptr, x, c.sign, c.round_zero);
    if (!c.rows_set.empty()) {
      EXPECT_TRUE(lp->spx->by_row.valid);  // the image was used
    }
    expect_same(nonbasic.data(), x, c.sign, c.round_zero);
  }
}

TEST_F(RowwiseProduct, ColumnsAppendedDuringTheRunCount) {
  std::vector<double> x(rows + 1, 0.0);
  x[2] = 1;
  x[11] = -3;
  // The image is taken by the first product of the run...
  std::vector<double> out;
  lp->spx->by_row.valid = false;
  lp->spx->by_row.failed = false;
  product(true, nullptr, x, 0, 0, out, nullptr);
  ASSERT_TRUE(lp->spx->by_row.valid);
  // ...and a column appended afterwards (as an artificial is) is priced too.
  std::vector<double> col(rows + 1, 0.0);
  col[2] = 4;
  col[11] = 1;
  ASSERT_TRUE(add_column(lp, col.data()));
  expect_same(nullptr, x, 0, 0.0);
  std::vector<double> by_r;
  product(true, nullptr, x, 0, 0, by_r, nullptr);
  EXPECT_DOUBLE_EQ(by_r[sum()], 4 * 1 + 1 * -3);
}

// Solving, changing coefficients in place and solving again gives the
// optimum of the changed model.
TEST(RowwiseImage, ResolveSeesChangedCoefficients) {
  auto build = [](double a11) {
    model_rec* lp = make_lp(0, 3);
    set_verbose(lp, 1);
    set_maxim(lp);
    double obj[] = {0, 3, 2, 4};
    set_obj_fn(lp, obj);
    double r1[] = {0, a11, 1, 2};
    double r2[] = {0, 2, 1, 3};
    double r3[] = {0, 1, 3, 1};
    add_constraint(lp, r1, ROW_LE, 4);
    add_constraint(lp, r2, ROW_LE, 5);
    add_constraint(lp, r3, ROW_LE, 6);
    return lp;
  };
  model_rec* lp = build(1);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  const double first = get_objective(lp);
  ASSERT_TRUE(set_mat(lp, 1, 1, 0.25));
  ASSERT_TRUE(set_mat(lp, 2, 3, 1));
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  model_rec* fresh = build(0.25);
  ASSERT_TRUE(set_mat(fresh, 2, 3, 1));
  ASSERT_EQ(solve(fresh), STATUS_OPTIMAL);
  EXPECT_NE(first, get_objective(fresh));
  EXPECT_NEAR(get_objective(lp), get_objective(fresh), 1e-9);
  delete_lp(lp);
  delete_lp(fresh);
}

}  // namespace
