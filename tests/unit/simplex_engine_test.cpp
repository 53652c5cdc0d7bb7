// The simplex engine end to end on small models built through the API:
// optimum, status, variable values in the caller's signs (flipped and split
// columns), every simplex type, infeasible and unbounded models, and the
// result getters' refusal without a valid basis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vexlin.h"

namespace {

struct model_ptr {
  model_rec* lp;
  explicit model_ptr(model_rec* m) : lp(m) {}
  ~model_ptr() {
    if (lp) delete_lp(lp);
  }
  model_ptr(const model_ptr&) = delete;
  model_ptr& operator=(const model_ptr&) = delete;
};

void add_row(model_rec* lp, std::vector<double> coefs, int type, double rhs) {
  std::vector<int> cols;
  for (size_t j = 0; j < coefs.size(); ++j) cols.push_back(static_cast<int>(j) + 1);
  ASSERT_TRUE(add_constraintex(lp, static_cast<int>(coefs.size()), coefs.data(), cols.data(), type, rhs));
}

void set_objective(model_rec* lp, std::vector<double> coefs) {
  std::vector<int> cols;
  for (size_t j = 0; j < coefs.size(); ++j) cols.push_back(static_cast<int>(j) + 1);
  ASSERT_TRUE(set_obj_fnex(lp, static_cast<int>(coefs.size()), coefs.data(), cols.data()));
}

// max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 6,  x <= 3  ->  x = 3, y = 1, obj 11.
model_rec* small_max() {
  model_rec* lp = make_lp(0, 2);
  set_verbose(lp, 0);
  set_objective(lp, {3, 2});
  set_maxim(lp);
  add_row(lp, {1, 1}, ROW_LE, 4);
  add_row(lp, {1, 3}, ROW_LE, 6);
  set_upbo(lp, 1, 3);
  return lp;
}

TEST(SimplexEngine, SolvesSmallMaximisationWithEverySimplexType) {
  for (int type : {SPX_PP, SPX_DP, SPX_PD, SPX_DD}) {
    model_ptr m(small_max());
    set_simplextype(m.lp, type);
    ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL) << "simplex type " << type;
    EXPECT_NEAR(get_objective(m.lp), 11.0, 1e-9);
    double v[2];
    ASSERT_TRUE(get_variables(m.lp, v));
    EXPECT_NEAR(v[0], 3.0, 1e-9);
    EXPECT_NEAR(v[1], 1.0, 1e-9);
    double c[2];
    ASSERT_TRUE(get_constraints(m.lp, c));
    EXPECT_NEAR(c[0], 4.0, 1e-9);
    EXPECT_NEAR(c[1], 6.0, 1e-9);
    EXPECT_EQ(get_simplextype(m.lp), type) << "the caller's simplex type is left alone";
  }
}

// Greater-or-equal and equality rows, and an infeasible slack start:
// min x + y  s.t.  x + 2y >= 4,  3x + y >= 6,  x - y = 0; with x = y the rows
// give y >= 4/3 and y >= 1.5, so x = y = 1.5 and the objective is 3.
TEST(SimplexEngine, GreaterOrEqualAndEqualityRows) {
  for (int type : {SPX_PP, SPX_DP}) {
    model_ptr m(make_lp(0, 2));
    set_verbose(m.lp, 0);
    set_simplextype(m.lp, type);
    set_objective(m.lp, {1, 1});
    add_row(m.lp, {1, 2}, ROW_GE, 4);
    add_row(m.lp, {3, 1}, ROW_GE, 6);
    add_row(m.lp, {1, -1}, ROW_EQ, 0);
    ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(m.lp), 3.0, 1e-9);
    double* v = nullptr;
    ASSERT_TRUE(get_ptr_variables(m.lp, &v));
    EXPECT_NEAR(v[0], 1.5, 1e-9);
    EXPECT_NEAR(v[1], 1.5, 1e-9);
  }
}

// A free column is solved as two columns and reported as one; a column with
// bounds [-5, -1] is solved flipped and reported with the caller's sign.
TEST(SimplexEngine, FreeAndNegativeColumnsComeBackInCallerTerms) {
  model_ptr m(make_lp(0, 3));
  set_verbose(m.lp, 0);
  // min x1 - x2 + x3  s.t. x1 + x2 >= -2, x1 - x2 <= 10, x1 + x3 >= -20;
  // x1 free, x2 in [-5, -1], x3 in [-4, 4].
  set_objective(m.lp, {1, -1, 1});
  add_row(m.lp, {1, 1, 0}, ROW_GE, -2);
  add_row(m.lp, {1, -1, 0}, ROW_LE, 10);
  add_row(m.lp, {1, 0, 1}, ROW_GE, -20);
  set_free(m.lp, 1);
  set_bounds(m.lp, 2, -5, -1);
  set_bounds(m.lp, 3, -4, 4);
  const int columns = get_Ncolumns(m.lp);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_EQ(get_Ncolumns(m.lp), columns) << "split columns are removed again";
  // x2 = -1 (max), x1 + x2 >= -2 -> x1 >= -1; x1 - x2 <= 10 -> x1 <= 9;
  // min x1 - x2 + x3: x1 = -1, x2 = -1, x3 = -4 -> obj -1 + 1 - 4 = -4.
  EXPECT_NEAR(get_objective(m.lp), -4.0, 1e-9);
  double v[3];
  ASSERT_TRUE(get_variables(m.lp, v));
  EXPECT_NEAR(v[0], -1.0, 1e-9);
  EXPECT_NEAR(v[1], -1.0, 1e-9);
  EXPECT_NEAR(v[2], -4.0, 1e-9);
  EXPECT_NEAR(get_lowbo(m.lp, 2), -5.0, 0);
  EXPECT_NEAR(get_upbo(m.lp, 2), -1.0, 0);
  EXPECT_TRUE(is_negative(m.lp, 2));
  // A second solve gives the same answer (the flips were undone).
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(m.lp), -4.0, 1e-9);
  ASSERT_TRUE(get_variables(m.lp, v));
  EXPECT_NEAR(v[1], -1.0, 1e-9);
}

TEST(SimplexEngine, RangedRowsAndBoundFlips) {
  // max x + y + z, x + y + z in [2, 5] (range), each in [0, 3], z <= 1.
  model_ptr m(make_lp(0, 3));
  set_verbose(m.lp, 0);
  set_objective(m.lp, {1, 1, 1});
  set_maxim(m.lp);
  add_row(m.lp, {1, 1, 1}, ROW_LE, 5);
  ASSERT_TRUE(set_rh_range(m.lp, 1, 3));
  for (int j = 1; j <= 3; ++j) set_upbo(m.lp, j, 3);
  set_upbo(m.lp, 3, 1);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(m.lp), 5.0, 1e-9);
  set_minim(m.lp);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(m.lp), 2.0, 1e-9);
}

TEST(SimplexEngine, InfeasibleAndUnboundedModels) {
  for (int type : {SPX_PP, SPX_DP, SPX_DD}) {
    model_ptr inf(make_lp(0, 2));
    set_verbose(inf.lp, 0);
    set_simplextype(inf.lp, type);
    set_objective(inf.lp, {1, 1});
    add_row(inf.lp, {1, 1}, ROW_LE, 1);
    add_row(inf.lp, {1, 1}, ROW_GE, 2);
    EXPECT_EQ(solve(inf.lp), STATUS_INFEASIBLE) << "type " << type;

    model_ptr unb(make_lp(0, 2));
    set_verbose(unb.lp, 0);
    set_simplextype(unb.lp, type);
    set_objective(unb.lp, {1, 1});
    set_maxim(unb.lp);
    add_row(unb.lp, {1, -1}, ROW_LE, 1);
    EXPECT_EQ(solve(unb.lp), STATUS_UNBOUNDED) << "type " << type;
  }
}

TEST(SimplexEngine, DegenerateModelTerminates) {
  // A classic cycling example for the textbook rule (Beale): the fallback and
  // the perturbations must bring it to the optimum -1/20.
  model_ptr m(make_lp(0, 4));
  set_verbose(m.lp, 0);
  set_objective(m.lp, {-0.75, 150, -0.02, 6});
  add_row(m.lp, {0.25, -60, -0.04, 9}, ROW_LE, 0);
  add_row(m.lp, {0.5, -90, -0.02, 3}, ROW_LE, 0);
  add_row(m.lp, {0, 0, 1, 0}, ROW_LE, 1);
  for (int type : {SPX_PP, SPX_DP}) {
    set_simplextype(m.lp, type);
    reset_basis(m.lp);
    ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(m.lp), -0.05, 1e-9);
  }
}

TEST(SimplexEngine, GettersRefuseWithoutValidBasis) {
  model_ptr m(small_max());
  std::string log;
  put_logfunc(
      m.lp, [](model_rec*, void* h, const char* text) { *static_cast<std::string*>(h) += text; }, &log);
  set_verbose(m.lp, 1);
  double v[2];
  double* p = nullptr;
  EXPECT_FALSE(get_variables(m.lp, v));
  EXPECT_FALSE(get_ptr_primal_solution(m.lp, &p));
  EXPECT_NE(log.find("get_variables: Not a valid basis"), std::string::npos);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  double all[1 + 2 + 2];
  ASSERT_TRUE(get_primal_solution(m.lp, all));
  EXPECT_NEAR(all[0], 11.0, 1e-9);
  EXPECT_NEAR(all[3], 3.0, 1e-9);
  EXPECT_EQ(get_solutioncount(m.lp), 1);
  EXPECT_GT(get_total_iter(m.lp), 0);
}

TEST(SimplexEngine, ReportsAccuracyAndMemo) {
  model_ptr m(small_max());
  std::string log;
  put_logfunc(
      m.lp, [](model_rec*, void* h, const char* text) { *static_cast<std::string*>(h) += text; }, &log);
  set_verbose(m.lp, 4);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NE(log.find("Excellent numeric accuracy"), std::string::npos) << log;
  EXPECT_NE(log.find("Memo: Largest ["), std::string::npos) << log;
  EXPECT_NE(log.find("Using DUAL simplex for phase 1 and PRIMAL simplex for phase 2."), std::string::npos);
}

TEST(SimplexEngine, TimeoutAndAbortStopTheRun) {
  model_ptr m(small_max());
  put_abortfunc(
      m.lp, [](model_rec*, void*) { return 1; }, nullptr);
  EXPECT_EQ(solve(m.lp), STATUS_USER_ABORT);
  put_abortfunc(m.lp, nullptr, nullptr);
  EXPECT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(m.lp), 11.0, 1e-9);
}

// A model without matrix entries is solved like any other: its rows are
// satisfied at activity 0 and its columns sit at their lower bounds.
TEST(SimplexEngine, EmptyModelIsSolved) {
  model_ptr m(make_lp(2, 2));
  set_verbose(m.lp, 0);
  EXPECT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_EQ(get_status(m.lp), STATUS_OPTIMAL);
  EXPECT_EQ(get_objective(m.lp), 0);
}

TEST(SimplexEngine, SmallIntegerModelBranches) {
  // max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6, integers -> x = 4, y = 0 (20)
  // while the relaxation gives 21.
  model_ptr m(make_lp(0, 2));
  set_verbose(m.lp, 0);
  set_objective(m.lp, {5, 4});
  set_maxim(m.lp);
  add_row(m.lp, {6, 4}, ROW_LE, 24);
  add_row(m.lp, {1, 2}, ROW_LE, 6);
  set_int(m.lp, 1, 1);
  set_int(m.lp, 2, 1);
  ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(m.lp), 20.0, 1e-9);
  double v[2];
  ASSERT_TRUE(get_variables(m.lp, v));
  EXPECT_NEAR(v[0], 4.0, 1e-9);
  EXPECT_NEAR(v[1], 0.0, 1e-9);
}

}  // namespace
