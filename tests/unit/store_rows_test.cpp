// Rows, objective, right-hand sides, ranges and types: the internal sign
// form, its translation back, and the argument checks of the family.
#include <gtest/gtest.h>

#include <functional>

#include "frame/lifecycle.hpp"
#include "store_fixture.hpp"

using namespace store_test;

namespace {

// Installs scale factors by hand (index 0..rows rows, then columns).
bool vx_test_scale(model_rec* lp, std::vector<double> f) {
  // Sized by capacity rather than by the current rows and columns, so entries past those in f
  // exist and hold 1.0, which scales nothing. The objective row comes first in f: with one row,
  // {1, 2, 4, 0.5} scales row 1 by 2 and columns 1 and 2 by 4 and 0.5.
  if (!vx::alloc_reals(lp, &lp->scalars, lp->sum_capacity + 1, vx::ALLOC_CLEAR)) return false;
  for (int k = 0; k <= lp->sum_capacity; ++k) lp->scalars[k] = k < static_cast<int>(f.size()) ? f[k] : 1.0;
  lp->scaling_active = 1;
  return true;
}

}  // namespace

// A row r*x >= b is kept as -r*x <= -b: 3x >= 4 is stored as -3 and -4, and the getters turn the
// signs back.
TEST(StoreRows, GreaterOrEqualRowsAreStoredNegated) {
  model_ptr lp = quiet_model(0, 2);
  const double r[] = {0, 3, 0};
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_GE, 4));
  EXPECT_EQ(lp->orig_rhs[1], -4);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 1, 1), -3);
  EXPECT_EQ(get_rh(lp.get(), 1), 4);
  EXPECT_EQ(get_mat(lp.get(), 1, 1), 3);
  ASSERT_TRUE(set_constr_type(lp.get(), 1, ROW_LE));
  EXPECT_EQ(lp->orig_rhs[1], 4);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 1, 1), 3);
  EXPECT_EQ(get_mat(lp.get(), 1, 1), 3);
  // A zero right-hand side stays +0 when negated.
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_GE, 0));
  // -0.0 compares equal to 0, so only the sign bit can tell them apart.
  EXPECT_FALSE(std::signbit(lp->orig_rhs[2]));
}

TEST(StoreRows, MaximisationNegatesTheStoredObjectiveOnly) {
  model_ptr lp = quiet_model(0, 2);
  const double obj[] = {0, 3, 2};
  ASSERT_TRUE(set_obj_fn(lp.get(), obj));
  ASSERT_TRUE(set_maxim(lp.get()));
  EXPECT_TRUE(is_maxim(lp.get()));
  // Row 0 reports its sense in its type, as ROW_OBJECTIVE with ROW_GE added while maximising.
  EXPECT_EQ(get_constr_type(lp.get(), 0), ROW_OBJECTIVE + ROW_GE);
  double v[3];
  ASSERT_TRUE(get_row(lp.get(), 0, v));
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 0, 1), -3);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 0, 2), -2);
  // Values set while maximising are negated as they are stored.
  ASSERT_TRUE(set_obj(lp.get(), 1, 5));
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 0, 1), -5);
  ASSERT_TRUE(set_minim(lp.get()));
  ASSERT_TRUE(get_row(lp.get(), 0, v));
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 0, 1), 5);
  ASSERT_TRUE(set_sense(lp.get(), 2));  // only 1 selects maximisation
  EXPECT_FALSE(is_maxim(lp.get()));
}

TEST(StoreRows, ObjectiveConstantInBothSenses) {
  model_ptr lp = quiet_model(0, 1);
  ASSERT_TRUE(set_rh(lp.get(), 0, 10));
  // The constant has the opposite sign to the coefficients: negated while minimising, plain while
  // maximising. So 10 is stored as -10 and becomes 10 when the sense changes, without the caller's
  // value moving.
  EXPECT_EQ(lp->orig_rhs[0], -10);
  EXPECT_EQ(get_rh(lp.get(), 0), 10);
  ASSERT_TRUE(set_maxim(lp.get()));
  EXPECT_EQ(lp->orig_rhs[0], 10);
  EXPECT_EQ(get_rh(lp.get(), 0), 10);
  ASSERT_TRUE(set_obj(lp.get(), 0, 7));  // column 0 sets the constant
  EXPECT_EQ(lp->orig_rhs[0], 7);
  EXPECT_EQ(get_rh(lp.get(), 0), 7);
}

TEST(StoreRows, Ranges) {
  model_ptr lp = quiet_model(0, 1);
  const double r[] = {0, 1};
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_LE, 5));
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_EQ, 5));
  EXPECT_EQ(lp->n_equalities, 1);
  // 1e30 stands for infinity: a plain inequality has no second side.
  EXPECT_EQ(get_rh_range(lp.get(), 1), 1e30);
  // A range this small closes the row to an equality, and the count of equalities goes from 1 to
  // 2.
  ASSERT_TRUE(set_rh_range(lp.get(), 1, 1e-12));
  EXPECT_EQ(get_constr_type(lp.get(), 1), ROW_EQ);
  EXPECT_EQ(get_rh_range(lp.get(), 1), 0);
  EXPECT_EQ(lp->n_equalities, 2);
  // On an equality the sign of the range picks the side. With 5 as the right-hand side, 5 opens
  // the row upwards to [5, 10] as ROW_GE, and -2 below opens row 1 downwards to [3, 5] as ROW_LE.
  ASSERT_TRUE(set_rh_range(lp.get(), 2, 5));
  EXPECT_EQ(get_constr_type(lp.get(), 2), ROW_GE);
  EXPECT_EQ(get_rh_range(lp.get(), 2), 5);
  EXPECT_EQ(get_rh(lp.get(), 2), 5);
  EXPECT_EQ(lp->n_equalities, 1);
  ASSERT_TRUE(set_rh_range(lp.get(), 1, -2));
  EXPECT_EQ(get_constr_type(lp.get(), 1), ROW_LE);
  EXPECT_EQ(get_rh_range(lp.get(), 1), 2);
}

TEST(StoreRows, ConstraintTypeChecksComeFirst) {
  log_capture log;
  model_ptr lp = quiet_model(1, 1, &log);
  ASSERT_TRUE(set_constr_type(lp.get(), 1, ROW_EQ));
  EXPECT_EQ(lp->n_equalities, 1);
  // The type is checked before the row is touched; otherwise the equality of row 1 could already
  // be counted out when the call fails.
  EXPECT_FALSE(set_constr_type(lp.get(), 1, 4));
  EXPECT_TRUE(log.saw("set_constr_type: Constraint type 4 not implemented (row 1)\n"));
  EXPECT_EQ(lp->n_equalities, 1);
  EXPECT_EQ(get_constr_type(lp.get(), 1), ROW_EQ);
  // A bad type for the row past the end appends nothing.
  EXPECT_FALSE(set_constr_type(lp.get(), 2, 7));
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  ASSERT_TRUE(set_constr_type(lp.get(), 2, ROW_EQ));
  EXPECT_EQ(get_Nrows(lp.get()), 2);
  EXPECT_EQ(lp->n_equalities, 2);
  // A free row becomes a ROW_LE row with an infinite right-hand side, which also takes it out of
  // the equality count.
  ASSERT_TRUE(set_constr_type(lp.get(), 2, ROW_FREE));
  EXPECT_EQ(get_constr_type(lp.get(), 2), ROW_LE);
  EXPECT_EQ(get_rh(lp.get(), 2), 1e30);
  EXPECT_EQ(lp->n_equalities, 1);
}

TEST(StoreRows, TextForms) {
  log_capture log;
  model_ptr lp = quiet_model(0, 3, &log);
  // Two numbers for three columns are too few and no row is added; below, a surplus number such as
  // 99 is ignored.
  EXPECT_FALSE(str_add_constraint(lp.get(), "1 2", ROW_LE, 3));
  EXPECT_TRUE(log.saw("str_add_constraint: Bad string"));
  EXPECT_EQ(get_status(lp.get()), STATUS_INVALID_INPUT);
  EXPECT_EQ(get_Nrows(lp.get()), 0);
  ASSERT_TRUE(str_add_constraint(lp.get(), "1 2 3 99", ROW_GE, 3));
  EXPECT_EQ(get_mat(lp.get(), 1, 3), 3);
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 1, 3), -3);
  ASSERT_TRUE(str_set_obj_fn(lp.get(), " 4 0 -1"));
  EXPECT_EQ(get_mat(lp.get(), 0, 1), 4);
  EXPECT_EQ(get_mat(lp.get(), 0, 3), -1);
  EXPECT_FALSE(str_set_obj_fn(lp.get(), "4 x"));
  EXPECT_TRUE(log.saw("str_set_obj_fn: Bad string x\n"));
  EXPECT_EQ(get_mat(lp.get(), 0, 1), 4);  // unchanged
  ASSERT_TRUE(str_set_rh_vec(lp.get(), "8"));
  EXPECT_EQ(get_rh(lp.get(), 1), 8);
  EXPECT_EQ(lp->orig_rhs[1], -8);
}

TEST(StoreRows, DeleteRenumbersRowsAndNames) {
  model_ptr lp = quiet_model(0, 1);
  for (int k = 1; k <= 3; ++k) {
    const double r[] = {0, double(k)};
    ASSERT_TRUE(add_constraint(lp.get(), r, k == 2 ? ROW_EQ : ROW_LE, k));
    ASSERT_TRUE(set_row_name(lp.get(), k, ("row" + std::to_string(k)).c_str()));
  }
  EXPECT_FALSE(del_constraint(lp.get(), 0));
  ASSERT_TRUE(del_constraint(lp.get(), 2));
  // Row 2 was the only equality, so deletion has to lower the count as well.
  EXPECT_EQ(lp->n_equalities, 0);
  EXPECT_EQ(get_Nrows(lp.get()), 2);
  EXPECT_EQ(get_mat(lp.get(), 2, 1), 3);
  EXPECT_EQ(get_rh(lp.get(), 2), 3);
  EXPECT_STREQ(get_row_name(lp.get(), 2), "row3");
  EXPECT_EQ(get_nameindex(lp.get(), "row3", 1), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "row2", 1), -1);
}

TEST(StoreRows, Feasibility) {
  model_ptr lp = quiet_model(0, 2);
  const double r[] = {0, 1, 1};
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_LE, 4));   // x + y <= 4, range 2: 2 <= x + y
  ASSERT_TRUE(set_rh_range(lp.get(), 1, 2));
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_GE, 1));   // x + y >= 1
  ASSERT_TRUE(set_upbo(lp.get(), 2, 3));
  // The sums in order are 3, 5, 1, 0, 4 and 3.5 against an allowed [2, 4]. The third meets x + y
  // >= 1 and fails only the range; the last has a valid sum but y is above its bound of 3.
  struct {
    double x, y;
    bool ok;
  } cases[] = {{1, 2, true}, {3, 2, false}, {0.5, 0.5, false} /* far side of the range */,
               {0, 0, false}, {4, 0, true}, {0, 3.5, false} /* bound */};
  for (auto& c : cases) {
    double v[] = {0, c.x, c.y};
    EXPECT_EQ(is_feasible(lp.get(), v, 1e-9) != 0, c.ok) << c.x << "," << c.y;
  }
  ASSERT_TRUE(set_semicont(lp.get(), 1, 1));
  ASSERT_TRUE(set_lowbo(lp.get(), 1, 2));
  // x is 0, under its lower bound of 2, while the sum 2.5 still fits both rows, so only the
  // semi-continuous rule decides the result.
  double v[] = {0, 0, 2.5};
  EXPECT_TRUE(is_feasible(lp.get(), v, 1e-9));  // a semi-continuous column may sit at 0
}

TEST(StoreRows, BadArgumentsReportAndFail) {
  log_capture log;
  model_ptr lp = quiet_model(2, 2, &log);
  double buf[8] = {0};
  const double row[] = {0, 1, 1};
  // Each call returns true when the function gave its failure value, so one loop can check getters
  // and setters alike. The model has 2 rows; where row 3 would be appended, as in set_constr_type,
  // the entry uses 4.
  struct {
    std::function<bool()> call;
    const char* message;
  } cases[] = {
      {[&] { return !add_constraintex(lp.get(), 0, nullptr, nullptr, 4, 0); },
       "add_constraintex: Invalid 4 constraint type\n"},
      {[&] { return !set_mat(lp.get(), 3, 1, 1); }, "set_mat: Row 3 out of range\n"},
      {[&] { return !set_mat(lp.get(), 1, 0, 1); }, "set_mat: Column 0 out of range\n"},
      {[&] { return get_mat(lp.get(), -1, 1) == 0; }, "get_mat: Row -1 out of range"},
      {[&] { return get_mat(lp.get(), 1, 3) == 0; }, "get_mat: Column 3 out of range"},
      {[&] { return !set_rh(lp.get(), 3, 1); }, "set_rh: Row 3 out of range\n"},
      {[&] { return get_rh(lp.get(), 3) == 0; }, "get_rh: Row 3 out of range"},
      {[&] { return !set_rh_range(lp.get(), 0, 1); }, "set_rh_range: Row 0 out of range"},
      {[&] { return get_rh_range(lp.get(), 3) == 0; }, "get_rh_range: row 3 out of range\n"},
      {[&] { return !set_constr_type(lp.get(), 4, ROW_LE); }, "set_constr_type: Row 4 out of range\n"},
      {[&] { return !is_constr_type(lp.get(), 3, ROW_LE); }, "is_constr_type: Row 3 out of range\n"},
      {[&] { return get_constr_type(lp.get(), 3) == -1; }, "get_constr_type: Row 3 out of range\n"},
      {[&] { return !get_row(lp.get(), 3, buf); }, "get_row: Row 3 out of range\n"},
      {[&] { return !set_row(lp.get(), 3, row); }, "set_row: Row 3 out of range\n"},
      {[&] { return !del_constraint(lp.get(), 3); }, "del_constraint: Attempt to delete non-existing constraint 3\n"},
      {[&] { return get_mat_byindex(lp.get(), 0, 0, 1) == 0; }, "get_mat_byindex: Index 0 out of range\n"},
      {[&] { return get_mat_byindex(lp.get(), -5, 1, 1) == 0; }, "get_mat_byindex: Index -5 out of range\n"},
      {[&] { return !add_lag_con(lp.get(), row, 0, 1); }, "add_lag_con: Constraint type 0 not implemented\n"},
  };
  for (auto& c : cases) {
    log.text.clear();
    EXPECT_TRUE(c.call()) << c.message;
    // Compares the whole log, so an extra message or a different line end fails too; that is why
    // the text is cleared before each call.
    EXPECT_EQ(log.text, c.message);
  }
  EXPECT_EQ(get_Nrows(lp.get()), 2);
}

TEST(StoreRows, RowEntryModeRefusals) {
  log_capture log;
  model_ptr lp = quiet_model(0, 2, &log);
  ASSERT_TRUE(set_add_rowmode(lp.get(), 1));
  const double r[] = {0, 1, 2};
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_GE, 1));
  double v[3];
  // Refused calls return false, or 0 from get_mat, with a message, and the row stays intact for
  // the checks at the end.
  EXPECT_FALSE(get_row(lp.get(), 1, v));
  EXPECT_TRUE(log.saw("get_row: Cannot return a matrix row while in row entry mode.\n"));
  EXPECT_FALSE(del_constraint(lp.get(), 1));
  EXPECT_TRUE(log.saw("del_constraint: Cannot delete constraint while in row entry mode.\n"));
  EXPECT_FALSE(set_mat(lp.get(), 1, 1, 3));
  EXPECT_TRUE(log.saw("set_mat: Cannot set a single matrix value while in row entry mode\n"));
  EXPECT_EQ(get_mat(lp.get(), 1, 1), 0);
  EXPECT_TRUE(log.saw("get_mat: Cannot read a matrix value while in row entry mode.\n"));
  // Type changes work on the transposed storage too.
  ASSERT_TRUE(set_constr_type(lp.get(), 1, ROW_LE));
  ASSERT_TRUE(set_add_rowmode(lp.get(), 0));
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 1, 2), 2);
  EXPECT_EQ(get_mat(lp.get(), 1, 2), 2);
}

TEST(StoreRows, LagrangeanRows) {
  model_ptr lp = quiet_model(0, 2);
  const double r[] = {0, 1, 2};
  ASSERT_TRUE(add_lag_con(lp.get(), r, ROW_GE, 3));
  ASSERT_TRUE(str_add_lag_con(lp.get(), "4 5", ROW_LE, 6));
  EXPECT_EQ(get_Lrows(lp.get()), 2);
  // Lagrangean rows live in lag_matrix and lag_rhs, with the same sign rule: 3 under ROW_GE
  // becomes -3 and the coefficient 2 becomes -2.
  EXPECT_EQ(lp->lag_rhs[1], -3);
  EXPECT_EQ(lp->lag_rhs[2], 6);
  EXPECT_EQ(vx::mat_get_value(lp->lag_matrix, 1, 2), -2);
  EXPECT_EQ(vx::mat_get_value(lp->lag_matrix, 2, 1), 4);
}

// After a solve has scaled the model, every setter stores scaled values and
// every getter gives the caller's values back.
TEST(StoreRows, ScaledModelTranslatesBothWays) {
  model_ptr lp = quiet_model(0, 2);
  const double r[] = {0, 1, 1};
  ASSERT_TRUE(add_constraint(lp.get(), r, ROW_GE, 2));
  ASSERT_TRUE(vx_test_scale(lp.get(), {1.0, 2.0, 4.0, 0.5}));  // rows 0..1, columns 1..2
  // A coefficient is multiplied by its row and column factors, 2 and 4 here. It is set again
  // because the 1 stored before the factors would read back as 1/8.
  ASSERT_TRUE(set_mat(lp.get(), 1, 1, 3));
  EXPECT_EQ(vx::mat_get_value(lp->matrix, 1, 1), -3 * 2 * 4);
  EXPECT_EQ(get_mat(lp.get(), 1, 1), 3);
  // A right-hand side and a range take the row factor only: 5 becomes -10, 2 becomes 4.
  ASSERT_TRUE(set_rh(lp.get(), 1, 5));
  EXPECT_EQ(lp->orig_rhs[1], -10);
  EXPECT_EQ(get_rh(lp.get(), 1), 5);
  ASSERT_TRUE(set_rh_range(lp.get(), 1, 2));
  EXPECT_EQ(lp->orig_upbo[1], 4);
  EXPECT_EQ(get_rh_range(lp.get(), 1), 2);
  // A column bound is divided by the column factor, 8 / 4 = 2, and sits after the rows in
  // orig_upbo.
  ASSERT_TRUE(set_upbo(lp.get(), 1, 8));
  EXPECT_EQ(lp->orig_upbo[lp->n_rows + 1], 2);
  EXPECT_EQ(get_upbo(lp.get(), 1), 8);
  double row[3];
  ASSERT_TRUE(get_row(lp.get(), 1, row));
  EXPECT_EQ(row[1], 3);
  // Still the value stored before the factors, which reads back unchanged because 2 * 0.5 is 1.
  EXPECT_EQ(row[2], 1);
  double x[] = {0, 1.5, 0.5};  // 3*1.5 + 0.5 = 5, inside [5, 7]
  EXPECT_TRUE(is_feasible(lp.get(), x, 1e-9));
  x[1] = 1;  // 3.5: below
  EXPECT_FALSE(is_feasible(lp.get(), x, 1e-9));
}
