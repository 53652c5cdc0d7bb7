// The built-in engine's own rules (refactorization limit, sign change,
// statistics) and what the refactorization hands to the package.
#include <gtest/gtest.h>

#include <cmath>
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

// 3 rows, 5 columns with a dense nonsingular block.
class Builtin : public ::testing::Test {
 protected:
  // Slacks are variables 1 to 3 and the columns added in SetUp are 4 to 8, so column j is variable
  // rows + j in these tests.
  model_rec* lp = nullptr;
  static constexpr int rows = 3;

  void SetUp() override {
    lp = make_lp(rows, 0);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    lp->internal.adjust_objective_value = plain_cost;
    // Index 0 of each array is the objective coefficient and 1 to 3 are the rows: {2, 1, 5, 1}
    // costs 2 and has 5 in row 2.
    const double columns[5][rows + 1] = {
        {1, 4, 1, 0}, {2, 1, 5, 1}, {0, 0, 1, 6}, {1, 1, 1, 1}, {3, 2, 0, 1}};
    for (const auto& c : columns) ASSERT_TRUE(add_column(lp, c));
  }
  void TearDown() override { delete_lp(lp); }

  // Brings `entering` into the basis: transform its column, announce position and variable to the
  // engine, change the heading, then finish. The leaving position has the largest entry in
  // magnitude, which keeps the pivot away from zero; on a tie the lower position wins because the
  // comparison is strict.
  void update(int entering, bool change_sign) {
    std::vector<double> col(rows + 1, 0);
    vx::ftran_column(lp, entering, col.data(), nullptr, 0, 1, true);
    int r = 1;
    for (int p = 2; p <= rows; p++)
      if (std::fabs(col[p]) > std::fabs(col[r])) r = p;
    lp->bfp->bfp_prepareupdate(lp, r, entering, col.data());
    vx::assign_basis_var(lp, r, entering);
    ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, change_sign));
  }
};

// A limit of 0 leaves the engine's own limit of 42 in force. The updates are made one by one, and
// the engine may ask for a refactorization only once the last of them is in.
TEST_F(Builtin, RefactorizesAfterThePivotLimit) {
  set_maxpivot(lp, 0);
  default_basis(lp);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_EQ(lp->bfp->bfp_pivotmax(lp), 42);
  EXPECT_TRUE(lp->just_refactorized);
  EXPECT_EQ(lp->refactor_request, 0);
  for (int k = 0; k < 42; k++) {
    EXPECT_EQ(lp->bfp->bfp_mustrefactorize(lp), 0) << k;
    int entering = 0;
    // Prefers a nonbasic column by the parity of k, so the choice varies: k = 0 takes variable 4,
    // k = 1 takes 5. If none fits, the next loop takes the lowest nonbasic variable, slacks
    // included. With 8 variables and 3 of them basic, a candidate always exists.
    for (int v = rows + 1; v <= rows + 5 && entering == 0; v++)
      if (!lp->is_basic[v] && (v + k) % 2 == 0) entering = v;
    for (int v = 1; v <= rows + 5 && entering == 0; v++)
      if (!lp->is_basic[v]) entering = v;
    update(entering, false);
  }
  EXPECT_FALSE(lp->just_refactorized);
  EXPECT_EQ(lp->bfp->bfp_pivotcount(lp), 42);
  EXPECT_EQ(lp->bfp->bfp_mustrefactorize(lp), 1);
  // Asking has a side effect: the answer 1 is also recorded in refactor_request, which the invert
  // below clears again.
  EXPECT_EQ(lp->refactor_request, 1);
  // The request stands until a refactorization finishes.
  EXPECT_EQ(lp->bfp->bfp_mustrefactorize(lp), 1);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_EQ(lp->refactor_request, 0);
  EXPECT_EQ(lp->bfp->bfp_mustrefactorize(lp), 0);

  set_maxpivot(lp, 5);
  EXPECT_EQ(lp->bfp->bfp_pivotmax(lp), 5);
}

TEST_F(Builtin, ChangeSignNegatesTheUpdate) {
  default_basis(lp);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  update(rows + 2, true);
  int r = 0;
  for (int p = 1; p <= rows; p++)
    if (lp->basis_heading[p] == rows + 2) r = p;
  ASSERT_NE(r, 0);
  // The basis now holds minus the column: B^-1 a = -e_r.
  std::vector<double> col(rows + 1, 0);
  vx::ftran_column(lp, rows + 2, col.data(), nullptr, 0, 1, false);
  for (int p = 1; p <= rows; p++) EXPECT_NEAR(col[p], p == r ? -1 : 0, 1e-12) << p;
  // Without an open update there is nothing to finish.
  EXPECT_FALSE(lp->bfp->bfp_finishupdate(lp, VX_FALSE));
}

TEST_F(Builtin, CountersAndStatistics) {
  EXPECT_EQ(lp->bfp_data, nullptr);
  EXPECT_EQ(lp->bfp->bfp_refactcount(lp, 0), 0);
  EXPECT_EQ(lp->bfp->bfp_refactcount(lp, 7), -1);
  int bas[] = {0, -4, -5, -6};
  ASSERT_TRUE(set_basis(lp, bas, VX_FALSE));
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  ASSERT_NE(lp->bfp_data, nullptr);
  EXPECT_EQ(lp->bfp->bfp_refactcount(lp, 0), 0);  // the first one comes with the setup
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  // Three inverts have run, and the first is not counted.
  EXPECT_EQ(lp->bfp->bfp_refactcount(lp, 0), 2);
  EXPECT_EQ(lp->bfp->bfp_refactcount(lp, 1), 0);
  // Basis nonzeros: 3 columns with 9 entries, objective included... plus the
  // slack part rows - uservars + 1.
  EXPECT_EQ(lp->bfp->bfp_nonzeros(lp, 2), 9 + rows - 3 + 1);
  // No update has happened since the last invert, so kinds 0 and 1 agree. Efficiency is kind 1
  // divided by kind 2, which is 9 + 3 - 3 + 1 = 10 here.
  EXPECT_GT(lp->bfp->bfp_nonzeros(lp, 0), 0);
  EXPECT_EQ(lp->bfp->bfp_nonzeros(lp, 1), lp->bfp->bfp_nonzeros(lp, 0));
  EXPECT_DOUBLE_EQ(lp->bfp->bfp_efficiency(lp),
                   static_cast<double>(lp->bfp->bfp_nonzeros(lp, 1)) / lp->bfp->bfp_nonzeros(lp, 2));
  EXPECT_GE(lp->bfp->bfp_memallocated(lp), 30000);
  EXPECT_FALSE(lp->bfp->bfp_isSetI(lp));
  EXPECT_TRUE(lp->bfp->bfp_canresetbasis(lp));
}

// Puts a table of the test's own on the model; the model gets its native one
// back before deletion.
struct table_swap {
  model_rec* lp;
  vx::bfp_table* saved;
  // The old pointer is saved in the initializer list, before the body overwrites it. The new table
  // is not owned and must outlive this object.
  table_swap(model_rec* model, vx::bfp_table* table) : lp(model), saved(model->bfp) { lp->bfp = table; }
  ~table_swap() { lp->bfp = saved; }
  table_swap(const table_swap&) = delete;
  table_swap& operator=(const table_swap&) = delete;
};

// A package that records what the refactorization gives it and forwards to
// the built-in engine.
struct spy_record {
  // The -1 values tell a factorize call that never came apart from one that passed 0.
  int calls = 0, uservars = -1, bsize = -1;
  std::vector<int> heading_at_call;
  std::vector<unsigned char> used;
} spy;
vx_bfp_factorize_fn real_factorize;
// Copies the heading and the marks before forwarding, because the real engine changes the heading
// while it brings the columns in. The marks cover index 0, the rows and the columns, hence the +
// 1.
int VX_CALL spy_factorize(model_rec* lp, int uservars, int bsize, vbool* usedpos, vbool final) {
  spy.calls++;
  spy.uservars = uservars;
  spy.bsize = bsize;
  spy.heading_at_call.assign(lp->basis_heading, lp->basis_heading + lp->n_rows + 1);
  spy.used.assign(usedpos, usedpos + lp->n_rows + lp->n_columns + 1);
  return real_factorize(lp, uservars, bsize, usedpos, final);
}

TEST_F(Builtin, RefactorizationHandsOverTheBasis) {
  vx::bfp_table table = vx::native_bfp_table();
  real_factorize = table.bfp_factorize;
  table.bfp_factorize = spy_factorize;
  // Declared after table, so it is destroyed first: the model has its old pointer back before
  // table goes away and TearDown deletes the model.
  table_swap swap(lp, &table);
  spy = {};

  default_basis(lp);
  EXPECT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE)) << lp->solve_status;
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(spy.uservars, 0);
  EXPECT_EQ(spy.bsize, 0);

  int bas[] = {0, 5, 2, 6};
  ASSERT_TRUE(set_basis(lp, bas, VX_FALSE));
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_EQ(spy.uservars, 2);
  EXPECT_EQ(spy.bsize, 4 + 2);  // columns 2 and 3
  // The heading was reset to the slacks before the package was called.
  EXPECT_EQ(spy.heading_at_call, (std::vector<int>{spy.heading_at_call[0], 1, 2, 3}));
  std::vector<unsigned char> used(rows + 5 + 1, 0);
  used[0] = used[5] = used[2] = used[6] = 1;
  EXPECT_EQ(spy.used, used);
  // And the package brought the columns back.
  EXPECT_TRUE(lp->is_basic[5] && lp->is_basic[2] && lp->is_basic[6]);
  EXPECT_TRUE(vx::check_basis_invariants(lp));
}

// These two replace table entries: the first shifts row numbers by one, the second makes the
// number passed to fetch_basis_column a variable instead of a position.
int VX_CALL base_one(model_rec*) { return 1; }
vbool VX_CALL by_variable(model_rec*) { return 1; }

TEST_F(Builtin, BasisColumnsAsThePackageAsksForThem) {
  int bas[] = {0, 5, 2, 7};
  ASSERT_TRUE(set_basis(lp, bas, VX_FALSE));
  int rowno[rows + 1];
  double values[rows + 1];
  // Position 1 holds column 2: (2, 1, 5, 1).
  ASSERT_EQ(vx::fetch_basis_column(lp, 1, rowno, values), 4);
  EXPECT_EQ(rowno[0], 0);
  EXPECT_EQ(values[2], 5);
  // Position 2 holds slack 2.
  ASSERT_EQ(vx::fetch_basis_column(lp, 2, rowno, values), 1);
  EXPECT_EQ(rowno[0], 2);
  EXPECT_EQ(values[0], 1.0);

  vx::bfp_table table = vx::native_bfp_table();
  table.bfp_indexbase = base_one;
  table.bfp_isSetI = by_variable;
  table_swap swap(lp, &table);
  // Now the number is a variable and rows come one-based.
  ASSERT_EQ(vx::fetch_basis_column(lp, 7, rowno, values), 4);
  EXPECT_EQ(rowno[0], 1);
  EXPECT_EQ(rowno[3], 4);
  EXPECT_EQ(values[3], 1);
  // As a variable, 3 is the slack of row 3, a single entry reported as row 4. Read as a position
  // it would be column 4 with four entries.
  ASSERT_EQ(vx::fetch_basis_column(lp, 3, rowno, values), 1);
  EXPECT_EQ(rowno[0], 4);
}

TEST(Artificials, CoverAnInfeasibleRowAndGoAway) {
  model_rec* lp = make_lp(0, 2);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  lp->internal.adjust_objective_value = plain_cost;
  double row1[] = {0, 1, 1};
  double row2[] = {0, 1, -1};
  ASSERT_TRUE(add_constraint(lp, row1, ROW_GE, 2));  // slack basis value -2: infeasible
  ASSERT_TRUE(add_constraint(lp, row2, ROW_LE, 1));
  default_basis(lp);
  // invert is called without a solve, so the working bounds of slacks 1 and 2 and columns 3 and 4
  // are filled in here by hand.
  for (int i = 1; i <= 4; i++) {
    lp->upbo[i] = lp->orig_upbo[i];
    lp->lowbo[i] = lp->orig_lowbo[i];
  }
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_FALSE(vx::basic_value_feasible(lp, lp->eps_pivot, 1));
  EXPECT_FALSE(vx::add_artificial(lp, 2));  // feasible: nothing added

  // The artificial becomes column 3, variable 2 + 3 = 5, and replaces slack 1 in position 1. After
  // the next invert it carries the 2 that x + y >= 2 lacks at x = y = 0, which makes the basis
  // feasible.
  ASSERT_TRUE(vx::add_artificial(lp, 1));
  EXPECT_EQ(lp->artificial_count, 1);
  EXPECT_EQ(lp->n_columns, 3);
  EXPECT_EQ(lp->basis_heading[1], 5);
  EXPECT_TRUE(vx::phase1_active(lp));
  EXPECT_EQ(vx::artificial_row(lp, 5), 1);
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_TRUE(vx::basis_feasible(lp, lp->eps_primal));
  EXPECT_NEAR(lp->rhs[1], 2, 1e-12);

  // Element 0 of the list is the count; the variables follow from element 1.
  std::vector<int> list(8, 0);
  ASSERT_TRUE(vx::build_var_list(lp, vx::SCAN_ARTIFICIAL_VARS | vx::USE_BASIC_VARS, list.data(), false));
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 5);

  EXPECT_EQ(vx::remove_artificials(lp), 1);
  EXPECT_EQ(lp->artificial_count, 0);
  EXPECT_EQ(lp->n_columns, 2);
  EXPECT_EQ(lp->basis_heading[1], 1);
  EXPECT_TRUE(vx::check_basis_invariants(lp));
  EXPECT_FALSE(vx::phase1_active(lp));
  delete_lp(lp);
}

}  // namespace

namespace {

void VX_CALL collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

TEST_F(Builtin, SingularColumnIsTracedAndCounted) {
  // Column 6 is twice column 2.
  const double twin[rows + 1] = {4, 2, 10, 2};
  // The new column is variable 9. The basis below asks for it together with variable 5, and two
  // proportional columns cannot both stay.
  ASSERT_TRUE(add_column(lp, twin));
  std::string log;
  put_logfunc(lp, collect, &log);
  set_outputfile(lp, "/dev/null");
  set_verbose(lp, 5);
  set_trace(lp, VX_TRUE);
  int bas[] = {0, 5, 9, 6};
  ASSERT_TRUE(set_basis(lp, bas, VX_FALSE));
  // invert returns false even though the basis is consistent afterwards: one twin stays and the
  // other gives way.
  EXPECT_FALSE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  EXPECT_NE(log.find("bfp_factorize: Skipped singular column "), std::string::npos) << log;
  EXPECT_NE(lp->is_basic[5], lp->is_basic[9]);
  EXPECT_TRUE(vx::check_basis_invariants(lp));
}

}  // namespace
