// Presolve reductions on small models built through the interface: the
// reduced model, the kept numbering and the proven infeasibilities, checked
// right after presolve (before any simplex work).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "prep/prep.hpp"
#include "support/presolve_models.hpp"
#include "vexlin.h"

namespace {

using namespace prep_test;

TEST(PresolveReduce, ObjectiveOnlyColumnFixedAtItsBetterBound) {
  lp_ptr lp = build({1, 3, 1}, {{{1, 0, 1}, ROW_GE, 2}});
  set_bounds(lp.get(), 2, 2, 10);
  set_presolve(lp.get(), PRE_COLUMNS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
  EXPECT_EQ(get_Norig_columns(lp.get()), 3);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 0), 6);  // 3 x 2 moved into the objective constant
  EXPECT_DOUBLE_EQ(column_value(lp.get(), 2), 2);
  EXPECT_EQ(get_orig_index(lp.get(), get_Nrows(lp.get()) + 2), 3);
  EXPECT_EQ(get_lp_index(lp.get(), get_Norig_rows(lp.get()) + 2), 0);
  EXPECT_EQ(get_lp_index(lp.get(), get_Norig_rows(lp.get()) + 3), 2);
  EXPECT_EQ(get_mat(lp.get(), 1, 2), 1);  // the caller's column 3
}

TEST(PresolveReduce, MaximisedObjectiveOnlyColumnGoesToUpperBound) {
  lp_ptr lp = build({2, 1}, {{{1, 0}, ROW_LE, 4}}, true);
  set_upbo(lp.get(), 2, 7);
  set_presolve(lp.get(), PRE_COLUMNS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_DOUBLE_EQ(column_value(lp.get(), 2), 7);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 0), 7);
}

TEST(PresolveReduce, SingletonRowsBecomeBoundsAndFixings) {
  // 2 x1 = 6 fixes x1 at 3; then x1 + x2 >= 5 is a singleton x2 >= 2, and x2
  // (objective only) goes to 2.
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_EQ, 6}, {{1, 1}, ROW_GE, 5}, {{0, 1}, ROW_LE, 50}});
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Nrows(lp.get()), 0);
  EXPECT_EQ(get_Ncolumns(lp.get()), 0);
  EXPECT_DOUBLE_EQ(column_value(lp.get(), 1), 3);
  EXPECT_DOUBLE_EQ(column_value(lp.get(), 2), 2);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 0), 5);
  // Removed rows report their activity over the fixed columns.
  EXPECT_DOUBLE_EQ(get_var_primalresult(lp.get(), 1), 6);
  EXPECT_DOUBLE_EQ(get_var_primalresult(lp.get(), 2), 5);
  EXPECT_DOUBLE_EQ(get_var_primalresult(lp.get(), 3), 2);
}

TEST(PresolveReduce, IntegerSingletonBoundIsRounded) {
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_LE, 7}, {{1, 2}, ROW_LE, 8}, {{3, 0}, ROW_GE, 2.9999999999}}, true);
  set_int(lp.get(), 1, VX_TRUE);
  set_presolve(lp.get(), PRE_ROWS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_DOUBLE_EQ(get_upbo(lp.get(), 1), 3);
  EXPECT_DOUBLE_EQ(get_lowbo(lp.get(), 1), 1);  // 0.99999999997 rounds up to 1, not 2
}

TEST(PresolveReduce, DuplicateRowsMerge) {
  lp_ptr lp = build({1, 1}, {{{1, 1}, ROW_LE, 4}, {{2, 2}, ROW_LE, 6}, {{1, -1}, ROW_LE, 1}, {{-1, -1}, ROW_GE, -10}},
                    true);
  set_row_name(lp.get(), 3, "diff");
  set_presolve(lp.get(), PRE_DUPLICATE_ROWS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  // Row 2 went into row 1 (x + y <= 3); rows 3 and 4 are not parallel neighbours.
  EXPECT_EQ(get_Nrows(lp.get()), 3);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 3);
  EXPECT_STREQ(get_row_name(lp.get(), 2), "diff");
  EXPECT_STREQ(get_row_name(lp.get(), 1), "R1");
  EXPECT_STREQ(get_origrow_name(lp.get(), 3), "diff");
  EXPECT_EQ(get_orig_index(lp.get(), 3), 4);
}

TEST(PresolveReduce, OppositeSignDuplicatesTightenToAnEquality) {
  // x + y <= 4 and -x - y <= -4 (stored as a >= row) make x + y = 4.
  lp_ptr lp = build({1, 1}, {{{1, 1}, ROW_LE, 4}, {{1, 1}, ROW_GE, 4}});
  set_presolve(lp.get(), PRE_DUPLICATE_ROWS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  ASSERT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_TRUE(is_constr_type(lp.get(), 1, ROW_EQ));
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 4);
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 1), 1);
}

TEST(PresolveReduce, ProvenInfeasibilities) {
  struct infeasible_case {
    const char* what;
    std::vector<row_def> rows;
    int mode;
  };
  const std::vector<infeasible_case> cases = {
      {"parallel equalities with different rhs", {{{1, 1}, ROW_EQ, 2}, {{2, 2}, ROW_EQ, 5}}, PRE_DUPLICATE_ROWS},
      {"empty row that zero violates", {{{0, 0}, ROW_GE, 1}, {{1, 1}, ROW_LE, 3}}, PRE_ROWS},
      {"empty equality row", {{{0, 0}, ROW_EQ, -2}}, PRE_ROWS},
      {"row activity out of reach", {{{1, 1}, ROW_GE, 30}}, PRE_ROWS},
      {"row activity below", {{{1, 1}, ROW_LE, -1}}, PRE_ROWS},
      {"singleton against a bound", {{{1, 0}, ROW_GE, 20}, {{1, 1}, ROW_LE, 40}}, PRE_ROWS},
      {"zero equality over positive columns", {{{1, 1}, ROW_EQ, 0}}, PRE_ROWS},
  };
  for (const auto& c : cases) {
    lp_ptr lp = build({1, 1}, c.rows);
    set_bounds(lp.get(), 1, 0, 10);
    set_bounds(lp.get(), 2, c.what[0] == 'z' ? 1 : 0, 10);
    set_presolve(lp.get(), c.mode);
    EXPECT_EQ(vx::presolve(lp.get()), STATUS_INFEASIBLE) << c.what;
  }
}

TEST(PresolveReduce, EmptyRowThatZeroSatisfiesIsRemoved) {
  lp_ptr lp = build({1, 1}, {{{0, 0}, ROW_LE, 5}, {{1, 1}, ROW_GE, 2}, {{0, 0}, ROW_EQ, 0}});
  set_presolve(lp.get(), PRE_ROWS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Norig_rows(lp.get()), 3);
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_EQ(get_orig_index(lp.get(), 1), 2);
}

TEST(PresolveReduce, ZeroEqualityFixesOnlyWhenSignsForceIt) {
  // x + y = 0 with x in [0, 10] and y in [-5, -1] holds at x = -y: nothing
  // may be fixed at 0. With y in [0, 5] both are 0.
  lp_ptr mixed = build({1, 1}, {{{1, 1}, ROW_EQ, 0}, {{1, -1}, ROW_LE, 8}});
  set_bounds(mixed.get(), 1, 0, 10);
  set_bounds(mixed.get(), 2, -5, -1);
  set_presolve(mixed.get(), PRE_ROWS);
  ASSERT_EQ(vx::presolve(mixed.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Ncolumns(mixed.get()), 2);

  lp_ptr forced = build({1, 1, 1}, {{{1, 1, 0}, ROW_EQ, 0}, {{1, -1, 1}, ROW_LE, 8}});
  set_presolve(forced.get(), PRE_ROWS);
  ASSERT_EQ(vx::presolve(forced.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Ncolumns(forced.get()), 1);
  EXPECT_DOUBLE_EQ(column_value(forced.get(), 1), 0);
  EXPECT_DOUBLE_EQ(column_value(forced.get(), 2), 0);
}

TEST(PresolveReduce, DualZeroColumnGoesToItsCheapEnd) {
  // min x + y with x in [1, 4] only in x + y <= 10 (a <= row, positive):
  // x can only lose by growing, so it is fixed at 1.
  lp_ptr lp = build({1, -1}, {{{1, 1}, ROW_LE, 10}, {{0, 1}, ROW_GE, 1}});
  set_bounds(lp.get(), 1, 1, 4);
  set_presolve(lp.get(), PRE_COLUMNS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Ncolumns(lp.get()), 1);
  EXPECT_DOUBLE_EQ(column_value(lp.get(), 1), 1);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 9);
}

TEST(PresolveReduce, SetPackingRowBecomesSOS1) {
  lp_ptr lp = build({3, 2, 4, 1}, {{{1, 1, 1, 0}, ROW_LE, 1}, {{1, 1, 1, 1}, ROW_LE, 5}}, true);
  for (int j = 1; j <= 3; ++j) set_binary(lp.get(), j, VX_TRUE);
  set_upbo(lp.get(), 4, 2);
  set_presolve(lp.get(), PRE_SOS_CONVERT);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_EQ(lp->sos_count, 1);
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(is_SOS_var(lp.get(), j));
  EXPECT_FALSE(is_SOS_var(lp.get(), 4));
}

TEST(PresolveReduce, ObjectiveRangeBoundLastsOneSolve) {
  lp_ptr lp = build({-1, -1}, {{{1, 2}, ROW_LE, 8}});
  set_int(lp.get(), 1, VX_TRUE);
  set_upbo(lp.get(), 1, 5);
  set_upbo(lp.get(), 2, 5);
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  const double tightened = get_obj_bound(lp.get());
  EXPECT_LT(tightened, 1e-3);   // the worst objective is 0
  EXPECT_GE(tightened, 0);
  vx::presolve_finish(lp.get());
  EXPECT_EQ(get_obj_bound(lp.get()), 1e30);
  // A caller's own bound is never taken back.
  lp_ptr lp2 = build({-1, -1}, {{{1, 2}, ROW_LE, 8}});
  set_int(lp2.get(), 1, VX_TRUE);
  set_upbo(lp2.get(), 1, 5);
  set_upbo(lp2.get(), 2, 5);
  set_presolve(lp2.get(), PRE_ROWS);
  ASSERT_EQ(vx::presolve(lp2.get()), STATUS_RUNNING);
  set_obj_bound(lp2.get(), -3);
  ASSERT_EQ(vx::presolve(lp2.get()), STATUS_RUNNING);  // a later solve
  EXPECT_EQ(get_obj_bound(lp2.get()), -3);
}

TEST(PresolveReduce, RunsOnceAndThenScalesAndCrashes) {
  lp_ptr lp =
      build({1, 1000, 1}, {{{2, 0, 0}, ROW_EQ, 6}, {{0, 1000, 0.001}, ROW_GE, 5}, {{0, 0.01, 300}, ROW_LE, 600}});
  set_presolve(lp.get(), PRE_ROWS);
  set_scaling(lp.get(), SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  const int rows = get_Nrows(lp.get());
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(lp->basis_is_valid);
  EXPECT_TRUE(vx::is_scaled(lp.get()));
  // Values read back in the caller's units.
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 2, 2), 300);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 2), 600);
  set_upbo(lp.get(), 2, 17);
  EXPECT_DOUBLE_EQ(get_upbo(lp.get(), 2), 17);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Nrows(lp.get()), rows);
}

TEST(PresolveReduce, AbortEndsTheLoop) {
  lp_ptr lp = build({1, 1}, {{{2, 0}, ROW_EQ, 6}, {{1, 1}, ROW_GE, 5}});
  int calls = 0;
  put_abortfunc(lp.get(), count_and_abort, &calls);
  set_presolve(lp.get(), PRE_ROWS | PRE_COLUMNS);
  EXPECT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(get_Nrows(lp.get()), 2);
}

}  // namespace

namespace {

// A scaled model stays the caller's model: declaring an integer column drops
// the column factors, unscale drops the rest, and the values never change.
TEST(ScalingThroughInterface, IntegerDeclarationAndUnscaleKeepValues) {
  lp_ptr lp = build({1, 1000}, {{{1000, 0.001}, ROW_GE, 5}, {{0.01, 300}, ROW_LE, 600}});
  set_bounds(lp.get(), 1, 0, 40);
  set_scaling(lp.get(), SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  ASSERT_TRUE(vx::is_scaled(lp.get()));
  auto expect_model = [&](const char* when) {
    EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 1), 1000) << when;
    EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 2), 0.001) << when;
    EXPECT_DOUBLE_EQ(get_mat(lp.get(), 2, 2), 300) << when;
    EXPECT_DOUBLE_EQ(get_mat(lp.get(), 0, 2), 1000) << when;
    EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 5) << when;
    EXPECT_DOUBLE_EQ(get_rh(lp.get(), 2), 600) << when;
    EXPECT_DOUBLE_EQ(get_upbo(lp.get(), 1), 40) << when;
  };
  expect_model("scaled");
  EXPECT_TRUE(vx::col_scale(lp.get(), 1) != 1.0 || vx::col_scale(lp.get(), 2) != 1.0);
  const double r0 = vx::row_scale(lp.get(), 0), r1 = vx::row_scale(lp.get(), 1), r2 = vx::row_scale(lp.get(), 2);
  set_int(lp.get(), 1, VX_TRUE);
  EXPECT_EQ(vx::col_scale(lp.get(), 1), 1.0);
  EXPECT_EQ(vx::col_scale(lp.get(), 2), 1.0);
  EXPECT_EQ(vx::row_scale(lp.get(), 0), r0);
  EXPECT_EQ(vx::row_scale(lp.get(), 1), r1);
  EXPECT_EQ(vx::row_scale(lp.get(), 2), r2);
  expect_model("row scaled");
  unscale(lp.get());
  EXPECT_FALSE(vx::is_scaled(lp.get()));
  expect_model("unscaled");
}

}  // namespace

namespace {

TEST(PresolveReduce, ObjectiveOnlyColumnWithoutBoundIsUnbounded) {
  // x2 improves the objective without limit, but only a feasible model is
  // unbounded: with the row x1 >= 1 still unexamined presolve leaves the
  // verdict to the simplex and keeps the column.
  lp_ptr lp = build({1, -1}, {{{1, 0}, ROW_GE, 1}});
  set_presolve(lp.get(), PRE_COLUMNS);
  EXPECT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
  EXPECT_EQ(solve(lp.get()), STATUS_UNBOUNDED);
  // Once every row is gone the box of the columns is the model: presolve
  // decides, and applies nothing.
  lp_ptr all = build({1, -1}, {{{1, 0}, ROW_GE, 1}});
  set_presolve(all.get(), PRE_ROWS | PRE_COLUMNS);
  EXPECT_EQ(vx::presolve(all.get()), STATUS_UNBOUNDED);
  EXPECT_EQ(get_Ncolumns(all.get()), 2);
}

}  // namespace
