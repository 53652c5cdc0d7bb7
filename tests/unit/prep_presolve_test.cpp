// Presolve through the public interface: each reduction on a small model,
// the result reported in the caller's numbering, and the infeasibilities
// that presolve proves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/presolve_models.hpp"
#include "vexlin.h"

namespace {

using namespace prep_test;

TEST(Presolve, ObjectiveOnlyColumnFixedAtItsBetterBound) {
  // min x1 + 3 x2 + x3, x2 only in the objective with lower bound 2.
  lp_ptr lp = build({1, 3, 1}, {{{1, 0, 1}, ROW_GE, 2}});
  set_bounds(lp.get(), 2, 2, 10);
  set_presolve(lp.get(), PRE_COLUMNS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 2 + 6, 1e-9);
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
  EXPECT_EQ(get_Norig_columns(lp.get()), 3);
  EXPECT_NEAR(column_value(lp.get(), 2), 2, 1e-12);
  EXPECT_NEAR(column_value(lp.get(), 1) + column_value(lp.get(), 3), 2, 1e-9);
  // Current column 2 is the caller's column 3.
  EXPECT_EQ(get_orig_index(lp.get(), get_Nrows(lp.get()) + 2), 3);
  EXPECT_EQ(get_lp_index(lp.get(), get_Norig_rows(lp.get()) + 2), 0);
  EXPECT_EQ(get_lp_index(lp.get(), get_Norig_rows(lp.get()) + 3), 2);
}

TEST(Presolve, SingletonEqualityFixesItsColumn) {
  // 2 x1 = 6 fixes x1 at 3; min x1 + x2 with x1 + x2 >= 5 then gives x2 = 2.
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_EQ, 6}, {{1, 1}, ROW_GE, 5}});
  set_row_name(lp.get(), 1, "fix");
  set_row_name(lp.get(), 2, "cover");
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 5, 1e-9);
  EXPECT_EQ(get_Norig_rows(lp.get()), 2);
  EXPECT_NEAR(column_value(lp.get(), 1), 3, 1e-12);
  EXPECT_NEAR(column_value(lp.get(), 2), 2, 1e-9);
  // Row activities in the caller's numbering, removed rows included.
  EXPECT_NEAR(get_var_primalresult(lp.get(), 1), 6, 1e-9);
  EXPECT_NEAR(get_var_primalresult(lp.get(), 2), 5, 1e-9);
  EXPECT_STREQ(get_origrow_name(lp.get(), 2), "cover");
  if (get_Nrows(lp.get()) == 1) {
    EXPECT_STREQ(get_row_name(lp.get(), 1), "cover");
  }
}

TEST(Presolve, IntegerSingletonBoundIsRounded) {
  // max x + y, 2 x <= 7 with x integer gives x <= 3; x + 2 y <= 8.
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_LE, 7}, {{1, 2}, ROW_LE, 8}}, true);
  set_int(lp.get(), 1, VX_TRUE);
  set_presolve(lp.get(), PRE_ROWS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 3 + 2.5, 1e-9);
  EXPECT_NEAR(get_upbo(lp.get(), 1), 3, 1e-12);
}

TEST(Presolve, DuplicateRowsMerge) {
  // x + y <= 4 and 2x + 2y <= 6 are parallel; the tighter (x + y <= 3) stays.
  lp_ptr lp = build({1, 1}, {{{1, 1}, ROW_LE, 4}, {{2, 2}, ROW_LE, 6}, {{1, -1}, ROW_LE, 1}}, true);
  set_presolve(lp.get(), PRE_DUPLICATE_ROWS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 3, 1e-9);
  EXPECT_EQ(get_Nrows(lp.get()), 2);
}

TEST(Presolve, ProvenInfeasibilities) {
  struct infeasible_case {
    const char* what;
    std::vector<row_def> rows;
    int mode;
  };
  const std::vector<infeasible_case> cases = {
      {"parallel equalities with different rhs", {{{1, 1}, ROW_EQ, 2}, {{1, 1}, ROW_EQ, 3}}, PRE_DUPLICATE_ROWS},
      {"empty row that zero violates", {{{0, 0}, ROW_GE, 1}, {{1, 1}, ROW_LE, 3}}, PRE_ROWS},
      {"row activity out of reach", {{{1, 1}, ROW_GE, 30}}, PRE_ROWS},
      {"singleton against bound", {{{1, 0}, ROW_GE, 20}, {{1, 1}, ROW_LE, 40}}, PRE_ROWS},
  };
  for (const auto& c : cases) {
    lp_ptr lp = build({1, 1}, c.rows);
    set_upbo(lp.get(), 1, 10);
    set_upbo(lp.get(), 2, 10);
    set_presolve(lp.get(), c.mode);
    EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE) << c.what;
  }
}

TEST(Presolve, EmptyRowThatZeroSatisfiesIsRemoved) {
  lp_ptr lp = build({1, 1}, {{{0, 0}, ROW_LE, 5}, {{1, 1}, ROW_GE, 2}});
  set_presolve(lp.get(), PRE_ROWS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 2, 1e-9);
  EXPECT_EQ(get_Norig_rows(lp.get()), 2);
  EXPECT_EQ(get_Nrows(lp.get()), 1);
}

TEST(Presolve, SetPackingRowBecomesSOS1) {
  // max 3a + 2b + 4c with a + b + c <= 1 over binaries, plus a knapsack row.
  lp_ptr lp = build({3, 2, 4, 1}, {{{1, 1, 1, 0}, ROW_LE, 1}, {{1, 1, 1, 1}, ROW_LE, 5}}, true);
  for (int j = 1; j <= 3; ++j) set_binary(lp.get(), j, VX_TRUE);
  set_upbo(lp.get(), 4, 2);
  set_presolve(lp.get(), PRE_SOS_CONVERT);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 4 + 2, 1e-9);
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_TRUE(is_SOS_var(lp.get(), 1));
  EXPECT_NEAR(column_value(lp.get(), 3), 1, 1e-9);
}

TEST(Presolve, SecondSolveDoesNotReduceAgain) {
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_EQ, 6}, {{1, 1}, ROW_GE, 5}, {{1, 1}, ROW_LE, 100}});
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  int rows = get_Nrows(lp.get()), cols = get_Ncolumns(lp.get());
  EXPECT_LT(rows + cols, 5);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_EQ(get_Nrows(lp.get()), rows);
  EXPECT_EQ(get_Ncolumns(lp.get()), cols);
  EXPECT_NEAR(get_objective(lp.get()), 5, 1e-9);
}

TEST(Presolve, ObjectiveRangeBoundDoesNotOutliveTheSolve) {
  // A MIP whose objective range is [-10, 0]: presolve may cut the search off
  // at 0 for this solve only. After a change that moves every solution above
  // 0 the re-solve must still find the new optimum.
  lp_ptr lp = build({-1, -1}, {{{1, 2}, ROW_LE, 8}});
  set_int(lp.get(), 1, VX_TRUE);
  set_upbo(lp.get(), 1, 5);
  set_upbo(lp.get(), 2, 5);
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), -6.5, 1e-9);
  EXPECT_EQ(get_obj_bound(lp.get()), get_infinite(lp.get()));
  set_mat(lp.get(), 0, 1, 4);
  set_mat(lp.get(), 0, 2, 0);
  set_lowbo(lp.get(), 1, 3);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 12, 1e-9);
}

TEST(Presolve, AbortIsPolled) {
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_EQ, 6}, {{1, 1}, ROW_GE, 5}});
  int calls = 0;
  put_abortfunc(lp.get(), count_and_abort, &calls);
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  EXPECT_EQ(solve(lp.get()), STATUS_USER_ABORT);
  EXPECT_GE(calls, 1);
}

}  // namespace

namespace {

// Columns that presolve fixes stay in a model with Lagrangean rows (those
// rows live apart from the matrix and still refer to every column): the
// relaxation must give the same result with and without presolve.
TEST(Presolve, LagrangeanModelKeepsFixedColumns) {
  auto make = [](int presolve_mode) {
    lp_ptr lp = build({-1, -2, -1}, {{{2, 0, 0}, ROW_EQ, 2}, {{1, 1, 1}, ROW_LE, 6}});
    for (int j = 1; j <= 3; ++j) set_upbo(lp.get(), j, 4);
    double lag[] = {0, 1, 1, 0};
    add_lag_con(lp.get(), lag, ROW_LE, 3);
    set_presolve(lp.get(), presolve_mode);
    return lp;
  };
  lp_ptr plain = make(0), reduced = make(PRE_ROWS | PRE_COLUMNS);
  int s1 = solve(plain.get()), s2 = solve(reduced.get());
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(get_Ncolumns(reduced.get()), 3);
  EXPECT_NEAR(get_objective(plain.get()), get_objective(reduced.get()), 1e-6);
}

}  // namespace

// A free column is solved as two parts; the negative part's name must not
// land on a column presolve removed (its slot is that column's own): every
// column keeps its name through the solve and a repeat solve.
TEST(Presolve, SplitColumnLeavesTheNamesOfRemovedColumns) {
  // min x1 + ... + x5, x1 fixed at 2 (presolve removes it), x3 free.
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (bool mip : {false, true}) {
    lp_ptr lp = build({1, 1, 1, 1, 1},
                      {{{1, 1, 1, 0, 0}, ROW_GE, 3}, {{0, 1, -1, 0, 0}, ROW_GE, -4}, {{0, 0, 0, 1, 1}, ROW_GE, 1}});
    for (int j = 1; j <= 5; ++j) ASSERT_TRUE(set_col_name(lp.get(), j, names[j - 1]));
    set_bounds(lp.get(), 1, 2, 2);
    set_bounds(lp.get(), 3, -1e30, 1e30);
    set_upbo(lp.get(), 2, 10);
    if (mip) set_int(lp.get(), 4, true);
    set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << "mip " << mip << " pass " << pass;
      EXPECT_NEAR(get_objective(lp.get()), 4, 1e-9) << "x1 = 2, x2 + x3 = 1, x4 + x5 = 1";
      for (int j = 1; j <= 5; ++j)
        EXPECT_STREQ(get_origcol_name(lp.get(), j), names[j - 1]) << "mip " << mip << " pass " << pass << " column " << j;
      for (int j = 1; j <= get_Ncolumns(lp.get()); ++j)
        EXPECT_NE(std::string(get_col_name(lp.get(), j)).rfind("__", 0), 0u) << "mip " << mip << " column " << j;
    }
  }
}
