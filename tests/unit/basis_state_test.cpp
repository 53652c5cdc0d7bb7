// Basis interface, the saved-basis stack and the basic-solution setup.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/model.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::plain_cost;

// 3 rows, 4 columns: a small dense block with an objective.
class Basis : public ::testing::Test {
 protected:
  // Variables 1 to 3 are the row slacks and 4 to 7 the columns, so column j is variable rows + j
  // in all index lists below.
  model_rec* lp = nullptr;
  static constexpr int rows = 3, cols = 4, sum = rows + cols;

  void SetUp() override {
    lp = make_lp(rows, 0);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    // Basis code asks this hook for costs; the plain version stands in because these tests drive
    // the basis without a solve.
    lp->internal.adjust_objective_value = plain_cost;
    // Each entry lists the objective coefficient first, then the coefficients of rows 1 to 3.
    const double columns[cols][rows + 1] = {{1, 2, 1, 0}, {2, 0, 3, 1}, {-1, 1, 0, 2}, {3, 1, 1, 1}};
    for (const auto& c : columns) ASSERT_TRUE(add_column(lp, c));
  }
  // The saved bases go first, while the model they hang on still exists; false leaves the live
  // basis alone.
  void TearDown() override {
    vx::drop_all_saved_bases(lp, false);
    delete_lp(lp);
  }
  // Returns the basis in the interface's signed form, where a negative index means at the lower
  // bound and a positive one at the upper. The filler 99 is no valid index, so an entry get_basis
  // failed to write shows up in the comparison.
  std::vector<int> basis(bool nonbasic) {
    std::vector<int> b(sum + 1, 99);
    EXPECT_TRUE(get_basis(lp, b.data(), nonbasic));
    if (!nonbasic) b.resize(rows + 1);
    return b;
  }
};

TEST_F(Basis, DefaultBasisIsAllSlacksAtLowerBounds) {
  EXPECT_FALSE(lp->basis_is_valid);
  // Without a valid basis get_basis must refuse and write nothing, which the sevens prove.
  std::vector<int> untouched(sum + 1, 7);
  EXPECT_FALSE(get_basis(lp, untouched.data(), VX_TRUE));
  EXPECT_EQ(untouched, std::vector<int>(sum + 1, 7));

  default_basis(lp);
  // Entry 0 of the heading is a flag, not a variable: 1 for the slack basis here, 0 in the next
  // test where columns are basic.
  EXPECT_EQ(lp->basis_heading[0], 1);
  EXPECT_EQ(lp->refactor_request, 1);
  EXPECT_TRUE(lp->bounds_unshifted);
  EXPECT_EQ(basis(false), (std::vector<int>{0, -1, -2, -3}));
  EXPECT_EQ(basis(true), (std::vector<int>{0, -1, -2, -3, -4, -5, -6, -7}));
  reset_basis(lp);
  EXPECT_FALSE(lp->basis_is_valid);
}

// The first three entries after 0 are the basic variables in heading order, the remaining four the
// nonbasic ones with their bound in the sign.
TEST_F(Basis, SetBasisRoundTrips) {
  // Columns 1 and 3 basic with slack 2; column 2 at its upper bound.
  int given[sum + 1] = {0, 4, -2, 6, -1, 5, -3, -7};
  ASSERT_TRUE(set_basis(lp, given, VX_TRUE));
  EXPECT_EQ(lp->basis_heading[0], 0);
  EXPECT_TRUE(lp->is_basic[4] && lp->is_basic[2] && lp->is_basic[6]);
  EXPECT_FALSE(lp->at_lower[5]);
  EXPECT_TRUE(vx::check_basis_invariants(lp));
  // Basic variables come back at their lower bounds (negative), nonbasic in
  // index order.
  EXPECT_EQ(basis(true), (std::vector<int>{0, -4, -2, -6, -1, -3, 5, -7}));

  // Without the nonbasic part every nonbasic variable goes to its lower bound.
  int heading_only[rows + 1] = {0, 5, 1, 7};
  ASSERT_TRUE(set_basis(lp, heading_only, VX_FALSE));
  for (int v = 0; v <= sum; v++) EXPECT_TRUE(lp->at_lower[v]) << v;
}

TEST_F(Basis, SetBasisRejectsBadHeadings) {
  int given[sum + 1] = {0, 4, -2, 6, -1, 5, -3, -7};
  ASSERT_TRUE(set_basis(lp, given, VX_TRUE));
  // Cleared so that a refused call which still asked for a refactorization would be noticed at the
  // end.
  lp->refactor_request = 0;
  const std::vector<int> before = basis(true);
  struct bad {
    std::vector<int> entries;
    vbool nonbasic;
  };
  // With seven variables, 8 is the first index out of range. In the last case the basic part 4, 2,
  // 1 is valid and only the final nonbasic entry is wrong, so code that stored entries while still
  // checking would be caught.
  const bad cases[] = {
      {{0, 4, 4, 1}, VX_FALSE},                  // duplicate basic variable
      {{0, 4, 8, 1}, VX_FALSE},                  // beyond sum
      {{0, 4, 0, 1}, VX_FALSE},                  // variable 0
      {{0, 4, 2, 1, 3, 5, 6, 0}, VX_TRUE},       // nonbasic entry 0
  };
  for (const bad& c : cases) {
    std::vector<int> e = c.entries;
    // Pads the short lists to full length, so even a call that reads the nonbasic part stays
    // inside the buffer.
    e.resize(sum + 1, 1);
    EXPECT_FALSE(set_basis(lp, e.data(), c.nonbasic));
  }
  // A refused basis leaves the previous one whole and untouched.
  EXPECT_TRUE(lp->basis_is_valid);
  EXPECT_TRUE(vx::check_basis_invariants(lp));
  EXPECT_EQ(basis(true), before);
  EXPECT_FALSE(lp->at_lower[5]);
  EXPECT_EQ(lp->refactor_request, 0);
}

// The setter does no range check: 77 is kept as it is.
TEST_F(Basis, CrashModeIsStoredAsGiven) {
  EXPECT_EQ(get_basiscrash(lp), CRASH_OFF);
  set_basiscrash(lp, CRASH_BUILD);
  EXPECT_EQ(get_basiscrash(lp), CRASH_BUILD);
  set_basiscrash(lp, 77);
  EXPECT_EQ(get_basiscrash(lp), 77);
}

TEST_F(Basis, SavedBasisStack) {
  // On an empty stack, dropping, restoring and comparing all report failure, and dropping
  // everything counts 0.
  EXPECT_FALSE(vx::drop_saved_basis(lp, false));
  EXPECT_EQ(vx::drop_all_saved_bases(lp, false), 0);
  EXPECT_FALSE(vx::restore_saved_basis(lp));
  EXPECT_FALSE(vx::same_as_saved_basis(lp));

  default_basis(lp);
  vx::basis_snapshot* bottom = vx::save_basis(lp);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->level, 0);
  EXPECT_TRUE(vx::same_as_saved_basis(lp));

  // Basic are 4, 5 and 3; of the nonbasic variables only 6 is at its upper bound, which gives the
  // restore below a flag to bring back.
  int second[sum + 1] = {0, 4, 5, 3, -1, -2, 6, -7};
  ASSERT_TRUE(set_basis(lp, second, VX_TRUE));
  EXPECT_FALSE(vx::same_as_saved_basis(lp));
  vx::basis_snapshot* top = vx::save_basis(lp);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->level, 1);
  EXPECT_EQ(top->previous, bottom);

  // Change the live basis, then restore the top.
  default_basis(lp);
  // default_basis has set the request too, so it is cleared to show that the restore sets it by
  // itself.
  lp->refactor_request = 0;
  ASSERT_TRUE(vx::restore_saved_basis(lp));
  EXPECT_EQ(lp->refactor_request, 1);
  EXPECT_EQ(lp->basis_heading[1], 4);
  EXPECT_FALSE(lp->at_lower[6]);

  // Dropping with restore brings back the slack basis below.
  ASSERT_TRUE(vx::drop_saved_basis(lp, true));
  EXPECT_EQ(lp->saved_bases, bottom);
  for (int i = 1; i <= rows; i++) EXPECT_EQ(lp->basis_heading[i], i);
  EXPECT_TRUE(lp->at_lower[6]);

  // Two saves on top of the remaining one give levels 0, 1 and 2, hence three entries dropped.
  ASSERT_NE(vx::save_basis(lp), nullptr);
  ASSERT_NE(vx::save_basis(lp), nullptr);
  EXPECT_EQ(lp->saved_bases->level, 2);
  EXPECT_EQ(vx::drop_all_saved_bases(lp, false), 3);
  EXPECT_EQ(lp->saved_bases, nullptr);
}

// Only the top of a deep stack is kept in full; every basis below must come
// back exactly as it was pushed, at_lower flags of nonbasic columns included.
TEST_F(Basis, DeepSavedBasisStackComesBackExactly) {
  // The steps range from no change, through one exchanged variable, to a wholly different heading
  // and bounds that flip while the heading returns to the slacks.
  const int bases[][sum + 1] = {
      {0, 1, 2, 3, -4, -5, -6, -7}, {0, 4, 2, 3, -1, 5, -6, -7}, {0, 4, 5, 3, -1, -2, 6, 7},
      {0, 4, 5, 3, -1, -2, 6, 7},  // same as the one below it
      {0, 7, 5, 6, 1, -2, -3, 4},  {0, 1, 2, 3, 4, 5, 6, 7}};
  const int n = sizeof(bases) / sizeof(bases[0]);
  std::vector<std::vector<int>> pushed;
  for (const auto& b : bases) {
    ASSERT_TRUE(set_basis(lp, b, VX_TRUE));
    // Records what get_basis returns instead of the table row, because signs of basic variables
    // and the order of nonbasic ones are normalised.
    pushed.push_back(basis(true));
    ASSERT_NE(vx::save_basis(lp), nullptr);
  }
  EXPECT_EQ(lp->saved_bases->level, n - 1);
  // Overwrites the live basis, so the first restore cannot pass just because the last pushed basis
  // is still loaded.
  default_basis(lp);
  for (int q = n - 1; q >= 0; q--) {
    ASSERT_TRUE(vx::restore_saved_basis(lp));
    EXPECT_EQ(basis(true), pushed[q]) << "basis " << q;
    EXPECT_TRUE(vx::check_basis_invariants(lp));
    // Pops without restoring; the next round must load the uncovered entry itself.
    ASSERT_TRUE(vx::drop_saved_basis(lp, false));
  }
  EXPECT_EQ(lp->saved_bases, nullptr);
}

// With no rows the heading is empty and both columns are nonbasic, yet every basis call, the
// inversion included, must still succeed.
TEST_F(Basis, ModelWithoutRows) {
  model_rec* empty = make_lp(0, 2);
  ASSERT_NE(empty, nullptr);
  default_basis(empty);
  EXPECT_TRUE(empty->basis_is_valid);
  EXPECT_TRUE(vx::check_basis_invariants(empty));
  std::vector<int> b(3, 5);
  EXPECT_TRUE(get_basis(empty, b.data(), VX_TRUE));
  EXPECT_EQ(b, (std::vector<int>{0, -1, -2}));
  EXPECT_TRUE(vx::invert(empty, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  delete_lp(empty);
}

TEST_F(Basis, InitializeSolutionShiftsAndRestoresBounds) {
  set_bounds(lp, 1, 1, 4);   // finite: becomes a range of 3
  set_lowbo(lp, 2, 2);       // infinite upper bound: stays absolute
  set_bounds(lp, 3, -1, 1);
  default_basis(lp);
  lp->at_lower[rows + 3] = VX_FALSE;  // column 3 at its upper bound
  // initialize_solution works on the working bounds, so they are first filled from the original
  // ones.
  for (int i = 1; i <= sum; i++) {
    lp->upbo[i] = lp->orig_upbo[i];
    lp->lowbo[i] = lp->orig_lowbo[i];
  }
  vx::initialize_solution(lp, vx::INIT_SHIFT_BOUNDS);
  EXPECT_FALSE(lp->bounds_unshifted);
  // Shifting moves the lower bound to zero: column 1 goes from [1, 4] to a range of 3 and column 3
  // from [-1, 1] to 2.
  EXPECT_DOUBLE_EQ(lp->upbo[rows + 1], 3);
  EXPECT_GE(lp->upbo[rows + 2], lp->infinity_value);
  EXPECT_DOUBLE_EQ(lp->upbo[rows + 3], 2);
  // rhs = b - N x_N with x1 = 1, x2 = 2, x3 = 1 (upper), x4 = 0; b = 0.
  const double expect[rows + 1] = {-(1 * 1 + 2 * 2 + -1 * 1), -(2 * 1 + 0 + 1 * 1), -(1 * 1 + 3 * 2 + 0),
                                   -(0 + 1 * 2 + 2 * 1)};
  // The expected values come to -4, -3, -7 and -4, entry 0 being the objective row.
  for (int i = 0; i <= rows; i++) EXPECT_DOUBLE_EQ(lp->rhs[i], expect[i]) << i;

  // Shifted bounds give the same right-hand side; a second shift does not
  // subtract the lower bounds again.
  vx::initialize_solution(lp, vx::INIT_BOUNDS_SHIFTED);
  for (int i = 0; i <= rows; i++) EXPECT_DOUBLE_EQ(lp->rhs[i], expect[i]) << i;
  vx::initialize_solution(lp, vx::INIT_SHIFT_BOUNDS);
  EXPECT_DOUBLE_EQ(lp->upbo[rows + 1], 3);

  // Unshifting adds the lower bounds back: 3 + 1 = 4 for column 1 and 2 - 1 = 1 for column 3.
  vx::initialize_solution(lp, vx::INIT_UNSHIFT_BOUNDS);
  EXPECT_DOUBLE_EQ(lp->upbo[rows + 1], 4);
  EXPECT_DOUBLE_EQ(lp->upbo[rows + 3], 1);
  EXPECT_GE(lp->upbo[rows + 2], lp->infinity_value);
}

TEST_F(Basis, VariableLists) {
  int given[rows + 1] = {0, 4, 2, 6};
  ASSERT_TRUE(set_basis(lp, given, VX_FALSE));
  // A range of 10 makes every variable non-fixed, so variable 5 is the only fixed one after the
  // next line.
  for (int i = 1; i <= sum; i++) lp->upbo[i] = 10;
  lp->upbo[5] = 0;  // fixed
  // Entry 0 of a list holds its count; the size leaves room for a second scan to append.
  std::vector<int> list(2 * (sum + 1), -1);
  // Omitting both fixed and non-fixed variables leaves no candidates, and the call reports that as
  // failure.
  EXPECT_FALSE(vx::build_var_list(lp, vx::OMIT_FIXED | vx::OMIT_NON_FIXED | vx::SCAN_USER_VARS, list.data(), false));
  // Nonbasic are 1, 3, 5 and 7; the fixed 5 drops out, which leaves three.
  ASSERT_TRUE(vx::build_var_list(lp, vx::SCAN_PRICING, list.data(), false));
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 4), (std::vector<int>{3, 1, 3, 7}));
  // The final true appends instead of starting over: the basic columns 4 and 6 follow the earlier
  // entries and the count rises to 5. Slack 2 is basic too but is not a user variable.
  ASSERT_TRUE(vx::build_var_list(lp, vx::SCAN_USER_VARS | vx::USE_BASIC_VARS, list.data(), true));
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 6), (std::vector<int>{5, 1, 3, 7, 4, 6}));
}

TEST_F(Basis, RowTimesColumnsAndRefinedSolves) {
  int given[rows + 1] = {0, 4, 5, 7};
  ASSERT_TRUE(set_basis(lp, given, VX_FALSE));
  ASSERT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
  for (int i = 1; i <= sum; i++) lp->upbo[i] = 10;
  // Reduced costs of the slack basis' nonbasic part: d = c - c_B B^-1 A.
  std::vector<double> drow(sum + 1, 0);
  std::vector<int> nz(sum + 2, 0);
  ASSERT_TRUE(vx::price_reduced_costs(lp, false, 0, nullptr, nullptr, drow.data(), nz.data()));
  // Basic columns price to zero against themselves.
  std::vector<double> y(rows + 1, 0);
  ASSERT_TRUE(vx::btran_row(lp, 0, y.data(), nullptr, 0, 1));
  for (int v : {4, 5, 7}) {
    // A hand-made list in the same format as above: count 1, then the one variable.
    int one[] = {1, v};
    std::vector<double> out(sum + 1, 0);
    vx::row_times_columns(lp, one, y.data(), nullptr, 0, 0, 1, out.data(), nullptr);
    EXPECT_NEAR(out[v], 0, 1e-12) << v;
  }
  for (int k = 1; k <= nz[0]; k++) EXPECT_FALSE(lp->is_basic[nz[k]]);

  // One update, then the refined FTRAN agrees with the plain one.
  std::vector<double> col(rows + 1, 0);
  vx::ftran_column(lp, 6, col.data(), nullptr, 0, 1, true);
  // Picks the largest entry as pivot, since a tiny one would make the update unstable. Solving by
  // hand gives magnitudes 0.8, 0.6 and 2.6 for heading 4, 5, 7, so r is 3 and variable 6 replaces
  // 7.
  int r = 1;
  for (int p = 2; p <= rows; p++)
    if (std::fabs(col[p]) > std::fabs(col[r])) r = p;
  // The order matters: the engine prepares with the entering column, the heading then takes the
  // new variable, and only after that is the update finished.
  lp->bfp->bfp_prepareupdate(lp, r, 6, col.data());
  vx::assign_basis_var(lp, r, 6);
  ASSERT_TRUE(lp->bfp->bfp_finishupdate(lp, VX_FALSE));
  std::vector<double> plain(rows + 1, 0), refined(rows + 1, 0);
  vx::ftran_column(lp, 3, plain.data(), nullptr, 0, 1, false);
  set_improve(lp, IMPROVE_FSOLVE | IMPROVE_BSOLVE);
  vx::ftran_column(lp, 3, refined.data(), nullptr, 0, 1, false);
  for (int i = 0; i <= rows; i++) EXPECT_NEAR(refined[i], plain[i], 1e-12);
  std::vector<double> yb(rows + 1, 0), yr(rows + 1, 0);
  // Refinement is still switched on from the FTRAN comparison and must be cleared, or both BTRAN
  // results would be refined ones.
  set_improve(lp, 0);
  vx::btran_row(lp, 2, yb.data(), nullptr, 0, 1);
  set_improve(lp, IMPROVE_BSOLVE);
  vx::btran_row(lp, 2, yr.data(), nullptr, 0, 1);
  for (int i = 0; i <= rows; i++) EXPECT_NEAR(yr[i], yb[i], 1e-12);
}

TEST_F(Basis, PackedConversions) {
  const double dense[] = {0, 1e-9, 3, 0, -2};
  double packed[6];
  int index[6];
  // A range whose start lies beyond its end is refused.
  EXPECT_FALSE(vx::dense_to_packed(dense, 3, 2, 0, packed, index));
  // The 1e-9 falls under the threshold 1e-6 and is dropped along with the exact zeros, leaving 3
  // and -2 at positions 2 and 4.
  ASSERT_TRUE(vx::dense_to_packed(dense, 0, 4, 1e-6, packed, index));
  ASSERT_EQ(index[0], 2);
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[2], 4);
  // Filled with nines so that the zero expected at position 1 proves the unpacking clears the
  // gaps.
  double back[5] = {9, 9, 9, 9, 9};
  ASSERT_TRUE(vx::packed_to_dense(packed, index, back, 0, 4));
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(back[4], -2);
}

}  // namespace
