// Columns and variable attributes: bounds, markers and their counts,
// priorities, column search, and the argument checks of the family.
#include <gtest/gtest.h>

#include <functional>

#include "store_fixture.hpp"

using namespace store_test;

TEST(StoreColumns, Bounds) {
  model_ptr lp = quiet_model(0, 1);
  // Values beyond the library's infinity are stored as 1e30.
  ASSERT_TRUE(set_upbo(lp.get(), 1, 1e31));
  EXPECT_EQ(get_upbo(lp.get(), 1), 1e30);
  ASSERT_TRUE(set_bounds(lp.get(), 1, 0, 10));
  set_bounds_tighter(lp.get(), 1);
  // The steps run in order, each from the bounds the last one left, with tightening switched on.
  // An upper bound of 8 over 5 is accepted but changes nothing, and so is a lower bound of 1 under
  // 2. A lower bound of zero still gives way to -3. The last two steps would cross the other bound
  // (7 above 5, 1 below 2), so they fail and leave both bounds alone.
  struct {
    bool upper;
    double value;
    bool ok;
    double lo, up;
  } steps[] = {{true, 5, true, 0, 5},   {true, 8, true, 0, 5},    {false, -3, true, -3, 5}, {false, -1, true, -1, 5},
               {false, 2, true, 2, 5},  {false, 1, true, 2, 5},   {false, 7, false, 2, 5},  {true, 1, false, 2, 5}};
  for (auto& s : steps) {
    vbool r = s.upper ? set_upbo(lp.get(), 1, s.value) : set_lowbo(lp.get(), 1, s.value);
    EXPECT_EQ(r != 0, s.ok) << (s.upper ? "upbo " : "lowbo ") << s.value;
    EXPECT_EQ(get_lowbo(lp.get(), 1), s.lo);
    EXPECT_EQ(get_upbo(lp.get(), 1), s.up);
  }
  // Tightening is switched off again so that the calls below replace the bounds outright.
  set_bounds_tighter(lp.get(), 0);
  EXPECT_FALSE(set_bounds(lp.get(), 1, 3, 1));
  ASSERT_TRUE(set_free(lp.get(), 1));
  EXPECT_TRUE(is_free(lp.get(), 1));
  ASSERT_TRUE(set_bounds(lp.get(), 1, -4, -1));
  EXPECT_TRUE(is_negative(lp.get(), 1));
  EXPECT_FALSE(is_free(lp.get(), 1));
}

TEST(StoreColumns, MarkersKeepTheirCounts) {
  model_ptr lp = quiet_model(0, 3);
  // One call marks the column as integer and also sets its upper bound to 1, so it already counts
  // towards int_count below.
  ASSERT_TRUE(set_binary(lp.get(), 1, 1));
  EXPECT_TRUE(is_int(lp.get(), 1));
  EXPECT_TRUE(is_binary(lp.get(), 1));
  EXPECT_EQ(get_upbo(lp.get(), 1), 1);
  // An integer semi-continuous column: each setter changes only its own bit.
  ASSERT_TRUE(set_semicont(lp.get(), 2, 1));
  ASSERT_TRUE(set_int(lp.get(), 2, 1));
  ASSERT_TRUE(set_int(lp.get(), 2, 1));  // again: no double count
  EXPECT_TRUE(is_semicont(lp.get(), 2));
  // Column 1 was counted through set_binary and column 2 through set_int.
  EXPECT_EQ(lp->int_count, 2);
  EXPECT_EQ(lp->sc_count, 1);
  ASSERT_TRUE(set_semicont(lp.get(), 2, 0));
  EXPECT_TRUE(is_int(lp.get(), 2));
  EXPECT_EQ(lp->sc_count, 0);
  EXPECT_EQ(lp->sc_bounds[2], 0);
  ASSERT_TRUE(set_int(lp.get(), 1, 0));
  EXPECT_EQ(lp->int_count, 1);
  // Deleting a marked column keeps the counts equal to the flags.
  ASSERT_TRUE(set_semicont(lp.get(), 3, 1));
  // Column 2 was the last integer column, so int_count falls to 0. Column 3 moves down to index 2
  // and must bring its semi-continuous flag with it.
  ASSERT_TRUE(del_column(lp.get(), 2));
  EXPECT_EQ(lp->int_count, 0);
  EXPECT_EQ(lp->sc_count, 1);
  EXPECT_TRUE(is_semicont(lp.get(), 2));
}

TEST(StoreColumns, VarWeightsGiveTheBranchingOrder) {
  model_ptr lp = quiet_model(0, 3);
  double w[] = {3, 1, 2};
  ASSERT_TRUE(set_var_weights(lp.get(), w));
  // The call sorts the caller's array in place, so afterwards w no longer lines up with the
  // columns.
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[1], 2);
  EXPECT_EQ(w[2], 3);
  // The argument is a place in the order and the result is the column at that place. Weights 3, 1,
  // 2 put column 2 first, then 3, then 1; a rank for each column would read 3, 1, 2 instead.
  EXPECT_EQ(get_var_priority(lp.get(), 1), 2);
  EXPECT_EQ(get_var_priority(lp.get(), 2), 3);
  EXPECT_EQ(get_var_priority(lp.get(), 3), 1);
  // A null array restores the plain column order.
  ASSERT_TRUE(set_var_weights(lp.get(), nullptr));
  EXPECT_EQ(get_var_priority(lp.get(), 1), 1);
}

TEST(StoreColumns, SparseColumnsAreSortedAndChecked) {
  // Declared before the model that receives its address, so it is destroyed after it.
  log_capture log;
  model_ptr lp = quiet_model(3, 0, &log);
  const int rows[] = {3, 1};
  const double vals[] = {7, 5};
  // Set before the column is added, so that the entry in row 3 goes through the sign change for
  // ROW_GE rows: 7 is stored as -7, and get_mat turns it back.
  ASSERT_TRUE(set_constr_type(lp.get(), 3, ROW_GE));
  ASSERT_TRUE(add_columnex(lp.get(), 2, vals, rows));
  EXPECT_EQ(get_mat(lp.get(), 1, 1), 5);
  EXPECT_EQ(get_mat(lp.get(), 3, 1), 7);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 3, 1), -7);  // the sign rule applies row by row
  const int dup[] = {2, 2};
  EXPECT_FALSE(add_columnex(lp.get(), 2, vals, dup));
  EXPECT_TRUE(log.saw("add_columnex: Data column 2 supplied in non-ascending row index order.\n"));
  // A refused column is not left behind half made.
  EXPECT_EQ(get_Ncolumns(lp.get()), 1);
  // A count of zero with null arrays is valid and adds an empty column, which the search for zero
  // finds later.
  ASSERT_TRUE(add_columnex(lp.get(), 0, nullptr, nullptr));
  EXPECT_EQ(vx::mat_col_count(lp->matrix, 2), 0);
  // The string holds one value for the objective and one for each of the three rows. Two values
  // are too few, so the shorter string below is refused and adds no column.
  ASSERT_TRUE(str_add_column(lp.get(), "1 0 0 4"));
  EXPECT_EQ(get_mat(lp.get(), 0, 3), 1);
  EXPECT_EQ(get_mat(lp.get(), 3, 3), 4);
  EXPECT_FALSE(str_add_column(lp.get(), "1 0"));
  EXPECT_EQ(get_Ncolumns(lp.get()), 3);
  // The first column equal to a dense one.
  double c1[] = {0, 5, 0, 7};
  double zero[] = {0, 0, 0, 0};
  double none[] = {0, 5, 0, 8};
  // The search compares in the caller's signs: 7 matches although -7 is stored. A result of 0
  // means no column is equal; the last array differs from column 1 only in row 3.
  EXPECT_EQ(column_in_lp(lp.get(), c1), 1);
  EXPECT_EQ(column_in_lp(lp.get(), zero), 2);
  EXPECT_EQ(column_in_lp(lp.get(), none), 0);
  // Replacing a column keeps the sign rule.
  const int r2[] = {3};
  const double v2[] = {2};
  ASSERT_TRUE(set_columnex(lp.get(), 2, 1, v2, r2));
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 3, 2), -2);
  EXPECT_EQ(get_mat(lp.get(), 3, 2), 2);
  double full[] = {1, 2, 3, 4};
  ASSERT_TRUE(set_column(lp.get(), 2, full));
  double back[4];
  ASSERT_TRUE(get_column(lp.get(), 2, back));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], full[i]);
  // Runs last, so it covers the matrix after the additions, the refusals and both replacements.
  expect_matrix_invariants(lp.get());
}

TEST(StoreColumns, BadArgumentsReportAndFail) {
  log_capture log;
  model_ptr lp = quiet_model(1, 2, &log);
  double buf[4];
  double w[2] = {1, 2};
  (void)w;
  // Each call returns true when the library function gave its failure value, which is 0 for the
  // getters. The model has two columns, so 3 lies just past the end and 0 just before the start.
  struct {
    std::function<bool()> call;
    const char* message;
  } cases[] = {
      {[&] { return !set_upbo(lp.get(), 3, 1); }, "set_upbo: Column 3 out of range\n"},
      {[&] { return get_upbo(lp.get(), 0) == 0; }, "get_upbo: Column 0 out of range\n"},
      {[&] { return !set_lowbo(lp.get(), 3, 1); }, "set_lowbo: Column 3 out of range\n"},
      {[&] { return get_lowbo(lp.get(), 3) == 0; }, "get_lowbo: Column 3 out of range\n"},
      {[&] { return !set_bounds(lp.get(), 3, 0, 1); }, "set_bounds: Column 3 out of range\n"},
      {[&] { return !set_bounds(lp.get(), 1, 2, 1); }, "set_bounds: Column 1 upper bound must be >= lower bound\n"},
      {[&] { return !set_int(lp.get(), 3, 1); }, "set_int: Column 3 out of range\n"},
      {[&] { return !is_int(lp.get(), 3); }, "is_int: Column 3 out of range\n"},
      {[&] { return !is_SOS_var(lp.get(), 0); }, "is_SOS_var: Column 0 out of range\n"},
      {[&] { return !set_binary(lp.get(), 3, 1); }, "set_binary: Column 3 out of range\n"},
      {[&] { return !is_binary(lp.get(), 3); }, "is_binary: Column 3 out of range\n"},
      {[&] { return !set_free(lp.get(), 3); }, "set_free: Column 3 out of range\n"},
      {[&] { return !is_free(lp.get(), 3); }, "is_free: Column 3 out of range\n"},
      {[&] { return !is_negative(lp.get(), 3); }, "is_negative: Column 3 out of range\n"},
      {[&] { return get_var_priority(lp.get(), 3) == 0; }, "get_var_priority: Column 3 out of range\n"},
      {[&] { return !set_semicont(lp.get(), 3, 1); }, "set_semicont: Column 3 out of range\n"},
      {[&] { return !is_semicont(lp.get(), 3); }, "is_semicont: Column 3 out of range\n"},
      {[&] { return !del_column(lp.get(), 3); }, "del_column: Column 3 out of range\n"},
      {[&] { return !get_column(lp.get(), 3, buf); }, "get_column: Column 3 out of range\n"},
  };
  for (auto& c : cases) {
    // Cleared for each case because the text is compared whole: a leftover or second message would
    // fail the case.
    log.text.clear();
    EXPECT_TRUE(c.call()) << c.message;
    EXPECT_EQ(log.text, c.message);
  }
  // The refused calls, del_column among them, must leave both columns in place.
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
}
