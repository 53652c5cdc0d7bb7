/*
 * Exercises creating, resizing, shifting, solving and deleting a model, mostly by calling an entry
 * point and then reading the model_rec fields it should have changed. Rows and columns share one
 * index range in the bound and basis arrays: index 0 is the objective, rows follow from 1, and
 * column j sits at n_rows + j. Adding or removing a row therefore moves the column entries too,
 * which the shift tests check. Models from make are deleted at scope end; tests that call make_lp
 * directly release the model themselves, because the release or the failed creation is what they
 * check.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "frame/lifecycle.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "frame_fixture.hpp"
#include "simplex/basis.hpp"

using frame_test::log_capture;
using frame_test::make;

TEST(FrameLifecycle, EmptyModel) {
  auto lp = make(0, 0);
  ASSERT_TRUE(lp);
  EXPECT_EQ(get_Nrows(lp.get()), 0);
  EXPECT_EQ(get_Ncolumns(lp.get()), 0);
  EXPECT_EQ(get_Norig_rows(lp.get()), 0);
  EXPECT_EQ(get_Lrows(lp.get()), 0);
  EXPECT_EQ(get_nonzeros(lp.get()), 0);
  EXPECT_EQ(get_status(lp.get()), -1);
  EXPECT_STREQ(get_statustext(lp.get(), -1), "Model has not been optimized");
}

// Raw pointers suffice here: a refused size gives no model, so there is nothing to release.
TEST(FrameLifecycle, NegativeSizesGiveNull) {
  EXPECT_EQ(make_lp(-1, 0), nullptr);
  EXPECT_EQ(make_lp(0, -1), nullptr);
}

TEST(FrameLifecycle, FreshModelShape) {
  auto lp = make(3, 2);
  ASSERT_TRUE(lp);
  model_rec* m = lp.get();
  EXPECT_EQ(get_Nrows(m), 3);
  EXPECT_EQ(get_Ncolumns(m), 2);
  EXPECT_EQ(m->n_total, 5);
  EXPECT_GE(m->row_capacity, 3);
  EXPECT_GE(m->column_capacity, 2);
  EXPECT_GE(m->sum_capacity, m->row_capacity + m->column_capacity);
  // The bounds run over rows and columns together, 0 to 5 here, so column 1 is at index 4 and
  // column 2 at index 5.
  for (int i = 0; i <= m->n_total; i++) EXPECT_EQ(m->orig_upbo[i], 1e30) << i;
  for (int j = 1; j <= 2; j++) EXPECT_EQ(m->orig_lowbo[3 + j], 0.0);
  EXPECT_EQ(m->basis_heading[0], 2);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(m->basis_heading[i], i);
  EXPECT_EQ(m->row_type[0] & ROW_OBJECTIVE, ROW_OBJECTIVE);
  EXPECT_FALSE(m->basis_is_valid);
  EXPECT_EQ(m->phase_mode, 16);
  EXPECT_NE(m->pricing_counters, nullptr);
  EXPECT_NE(m->work_vectors, nullptr);
  // The plug-in head is wired: api slots and all eight internal slots.
  EXPECT_EQ(m->api.make_lp, &make_lp);
  EXPECT_EQ(m->api.reserved_155, nullptr);
  EXPECT_NE(m->internal.poll_abort, nullptr);
  EXPECT_NE(m->internal.invert, nullptr);
  EXPECT_EQ(m->internal.format_text, &vx::format_text);
}

TEST(FrameLifecycle, StatusTexts) {
  const struct {
    int code;
    const char* text;
  } table[] = {
      {-4, "Invalid input data provided"}, {-3, "No basis factorization package"},
      {-2, "Not enough memory available"}, {-1, "Model has not been optimized"},
      {0, "OPTIMAL solution"},             {1, "SUB-OPTIMAL solution"},
      {2, "Model is primal INFEASIBLE"},   {3, "Model is primal UNBOUNDED"},
      {4, "DEGENERATE situation"},         {5, "NUMERIC FAILURE encountered"},
      {6, "User-requested termination"},   {7, "Termination due to timeout"},
      {8, "vexlin is currently running"},  {9, "(Future)"},
      {10, "B&B routine failed"},          {11, "B&B routine terminated"},
      {12, "Feasible B&B solution found"}, {13, "No feasible B&B solution found"},
      {14, "Undefined internal error"},    {-5, "Undefined internal error"},
  };
  // The lookup gets no model, so the text must follow from the code alone. The codes 14 and -5 lie
  // just outside the named range -4 to 13 and share the fallback text.
  for (const auto& t : table) EXPECT_STREQ(get_statustext(nullptr, t.code), t.text) << t.code;
}

TEST(FrameLifecycle, VersionFillsOnlyGivenPointers) {
  // The start value -7 differs from the expected numbers, so a call that left a given pointer
  // unwritten would show. The two calls pass null in complementary places.
  int major = -7, build = -7;
  vexlin_version(&major, nullptr, nullptr, &build);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(build, 3);
  int minor = 0, release = 0;
  vexlin_version(nullptr, &minor, &release, nullptr);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(release, 1);
}

TEST(FrameLifecycle, FreeLpNullsHandle) {
  model_rec* none = nullptr;
  // A handle that is already null and a null pointer to a handle are both accepted, as is a null
  // model in delete_lp.
  free_lp(&none);
  EXPECT_EQ(none, nullptr);
  free_lp(nullptr);
  model_rec* lp = make_lp(2, 2);
  free_lp(&lp);
  EXPECT_EQ(lp, nullptr);
  delete_lp(nullptr);
}

TEST(FrameLifecycle, ResizeGrowsCapacityOnly) {
  auto lp = make(3, 2);
  // Growing reserves room without adding rows or columns: the counts stay at 3 and 2, while the
  // combined capacity must hold 300 + 400 entries.
  ASSERT_TRUE(resize_lp(lp.get(), 300, 400));
  EXPECT_EQ(get_Nrows(lp.get()), 3);
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
  EXPECT_GE(lp->row_capacity, 300);
  EXPECT_GE(lp->column_capacity, 400);
  EXPECT_GE(lp->sum_capacity, 700);
}

TEST(FrameLifecycle, ResizeShrinksFromTheEnd) {
  auto lp = make(3, 2);
  // Sizes below the current counts do remove rows and columns, leaving one of each and n_total at
  // 1 + 1 = 2.
  ASSERT_TRUE(resize_lp(lp.get(), 1, 1));
  EXPECT_EQ(get_Nrows(lp.get()), 1);
  EXPECT_EQ(get_Ncolumns(lp.get()), 1);
  EXPECT_EQ(lp->n_total, 2);
}

TEST(FrameLifecycle, SolveWithoutFactorizationEngine) {
  auto lp = make(1, 1);
  auto* saved = lp->bfp;
  lp->bfp = nullptr;  // what has_BFP sees when no engine is installed
  EXPECT_EQ(solve(lp.get()), STATUS_NO_BFP);
  // The missing engine is noticed before the call is counted.
  EXPECT_EQ(lp->solve_calls, 0);
  // Puts the engine back before the model is deleted at scope end.
  lp->bfp = saved;
}

TEST(FrameLifecycle, TimeElapsed) {
  auto lp = make(0, 0);
  lp->time_started = vx::timer_now() - 5;
  lp->time_finished = 0;  // still running: measured up to now
  double running = time_elapsed(lp.get());
  // The start was set 5 seconds back, so the result is 5 plus the time spent since; the upper
  // limit leaves a slow machine nearly a second.
  EXPECT_GE(running, 5.0);
  EXPECT_LT(running, 6.0);
  lp->time_finished = lp->time_started + 2;
  EXPECT_DOUBLE_EQ(time_elapsed(lp.get()), 2.0);
}

// Breaking make_lp at every checked allocation must give null without a leak
// (the sanitizer build checks the leak part).
TEST(FrameLifecycle, MakeLpFailingHalfWayFreesEverything) {
  int failures = 0;
  // Round k lets the k-th checked allocation inside make_lp fail. The first k beyond the number of
  // such allocations yields a model and ends the loop; the countdown is switched off before that
  // so that it cannot reach into later code.
  for (int k = 1; k < 500; k++) {
    vx::set_alloc_failure_countdown(k);
    model_rec* lp = make_lp(4, 6);
    vx::set_alloc_failure_countdown(0);
    if (lp) {
      delete_lp(lp);
      break;
    }
    failures++;
  }
  // Guards against a loop that proves nothing: if the countdown had no effect, the first round
  // would succeed and failures would stay 0.
  EXPECT_GT(failures, 5);
}

TEST(FrameLifecycle, AllocationHelpers) {
  auto lp = make(0, 0);
  log_capture log;
  log.attach(lp.get());
  set_outputfile(lp.get(), "/dev/null");

  double* d = nullptr;
  EXPECT_TRUE(vx::alloc_reals(lp.get(), &d, 0, vx::ALLOC_NEW));  // fewer than one element succeeds
  EXPECT_NE(d, nullptr);
  EXPECT_TRUE(vx::alloc_reals(lp.get(), &d, 4, vx::ALLOC_RESIZE));
  d[3] = 7;
  EXPECT_TRUE(vx::alloc_reals(lp.get(), &d, 8, vx::ALLOC_RESIZE));
  EXPECT_EQ(d[3], 7);
  // The clearing mode zeroes the old contents as well, including the 7 that the plain resize above
  // had to keep.
  EXPECT_TRUE(vx::alloc_reals(lp.get(), &d, 8, vx::ALLOC_RESIZE_CLEAR));
  for (int i = 0; i < 8; i++) EXPECT_EQ(d[i], 0.0);

  // A countdown of 1 makes the very next checked allocation fail. The request is for 16 doubles of
  // 8 bytes, hence the 128 bytes in the report.
  vx::set_alloc_failure_countdown(1);
  double* keep = d;
  EXPECT_FALSE(vx::alloc_reals(lp.get(), &d, 16, vx::ALLOC_RESIZE));
  EXPECT_EQ(d, keep);  // the old block stays
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "alloc of 128 bytes failed\n");

  EXPECT_TRUE(vx::free_array(lp.get(), &d));
  EXPECT_EQ(d, nullptr);
  // The first call set d to null, so the second finds nothing to free, returns false and adds a
  // report.
  EXPECT_FALSE(vx::free_array(lp.get(), &d));
  EXPECT_EQ(log.lines.back(), "free failed on line 137 of file ../lp_utils.cpp\n");

  int src[] = {4, 5, 6};
  // The last argument is the highest index to copy, not a count: 2 copies elements 0, 1 and 2. The
  // copy belongs to the caller, who releases it with std::free.
  int* c = vx::copy_ints(lp.get(), src, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(c[2], 6);
  std::free(c);
  char* t = vx::copy_text(lp.get(), "abc");
  EXPECT_STREQ(t, "abc");
  std::free(t);
}

// ---- shifts ----

TEST(FrameLifecycle, ShiftRowsOpensAndClosesGap) {
  auto lp = make(3, 2);
  model_rec* m = lp.get();
  for (int i = 1; i <= 3; i++) {
    m->orig_rhs[i] = 10.0 * i;
    m->row_type[i] = ROW_LE;
    m->orig_upbo[i] = 100.0 + i;
  }
  m->orig_upbo[4] = 41;  // column 1
  m->orig_upbo[5] = 51;  // column 2

  // Opens one row at position 2. Old rows 2 and 3 become 3 and 4, and with n_rows now 4 the
  // columns move from indexes 4 and 5 to 5 and 6.
  ASSERT_TRUE(vx::shift_rows(m, 2, 1));
  EXPECT_EQ(m->n_rows, 4);
  EXPECT_EQ(m->n_total, 6);
  const double rhs_after[] = {0, 10, 0, 20, 30};
  for (int i = 0; i <= 4; i++) EXPECT_EQ(m->orig_rhs[i], rhs_after[i]) << i;
  // The opened row holds no leftovers of the row that was there: its type is 0, its right-hand
  // side 0 and its limits are infinite both ways.
  EXPECT_EQ(m->row_type[2], 0);
  EXPECT_EQ(m->orig_upbo[2], m->infinity_value);
  EXPECT_EQ(m->orig_lowbo[2], -m->infinity_value);
  EXPECT_EQ(m->orig_upbo[3], 102);
  EXPECT_EQ(m->orig_upbo[5], 41);  // columns moved up with the rows
  EXPECT_EQ(m->orig_upbo[6], 51);

  ASSERT_TRUE(vx::shift_rows(m, 2, -1));
  EXPECT_EQ(m->n_rows, 3);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(m->orig_rhs[i], 10.0 * i);
  EXPECT_EQ(m->orig_upbo[4], 41);
  EXPECT_EQ(m->orig_upbo[5], 51);

  // A gap that would pass the end is clipped.
  ASSERT_TRUE(vx::shift_rows(m, 3, -5));
  // Only row 3 lies at or after the start position, so asking for five removes one. Column 1
  // follows down to index 2 + 1 = 3.
  EXPECT_EQ(m->n_rows, 2);
  EXPECT_EQ(m->orig_upbo[3], 41);
}

TEST(FrameLifecycle, ShiftColumnsKeepsCountsAndPerColumnData) {
  auto lp = make(1, 3);
  model_rec* m = lp.get();
  m->column_flags[1] = 1;  // integer
  m->column_flags[2] = 2;  // semi-continuous
  m->column_flags[3] = 1;
  // The flags above are written directly, so the two counts have to be set by hand to agree with
  // them: two integer columns, one semi-continuous.
  m->int_count = 2;
  m->sc_count = 1;
  m->sc_bounds[3] = 9;
  ASSERT_TRUE(set_var_branch(m, 3, DIR_CEILING_FIRST));
  m->orig_upbo[1 + 3] = 33;

  // Removes the semi-continuous column, so its count falls to 0 while both integer columns remain.
  // Old column 3 becomes column 2 and must bring its flag, bounds and branching mode along.
  ASSERT_TRUE(vx::shift_columns(m, 2, -1));
  EXPECT_EQ(m->n_columns, 2);
  EXPECT_EQ(m->sc_count, 0);
  EXPECT_EQ(m->int_count, 2);
  EXPECT_EQ(m->column_flags[2], 1);
  EXPECT_EQ(m->sc_bounds[2], 9);
  EXPECT_EQ(get_var_branch(m, 2), DIR_CEILING_FIRST);  // the mode moved with its column
  EXPECT_EQ(m->orig_upbo[1 + 2], 33);

  // Two columns open at the front, so the remaining columns 1 and 2 become 3 and 4. The new ones
  // carry no flags and report the model's default branching direction.
  ASSERT_TRUE(vx::shift_columns(m, 1, 2));
  EXPECT_EQ(m->n_columns, 4);
  EXPECT_EQ(m->column_flags[1], 0);
  EXPECT_EQ(m->column_flags[3], 1);
  EXPECT_EQ(get_var_branch(m, 1), get_bb_floorfirst(m));
  EXPECT_EQ(get_var_branch(m, 4), DIR_CEILING_FIRST);
  EXPECT_EQ(m->orig_lowbo[1 + 1], 0.0);  // new columns get 0..infinity
}

namespace {

// Makes every row's own slack basic. The basis is held twice, as the variable in each position
// (basis_heading) and as a mark per variable (is_basic), and the two must agree before the basis
// is declared valid.
void install_slack_basis(model_rec* m) {
  for (int i = 1; i <= m->n_rows; i++) m->basis_heading[i] = i;
  for (int v = 0; v <= m->n_total; v++) m->is_basic[v] = v >= 1 && v <= m->n_rows;
  m->basis_heading[0] = 1;
  m->basis_is_valid = 1;
}

// Sums the marks over rows and columns, leaving out index 0. A complete basis gives exactly
// n_rows.
int basic_count(const model_rec* m) {
  int n = 0;
  for (int v = 1; v <= m->n_total; v++) n += m->is_basic[v];
  return n;
}

}  // namespace

TEST(FrameLifecycle, ShiftKeepsValidBasisValid) {
  auto lp = make(3, 3);
  model_rec* m = lp.get();
  install_slack_basis(m);
  // Column 2 (variable 5) replaces the slack of row 2.
  m->basis_heading[2] = 5;
  // Both views of the basis change together: slack 2 loses its mark and variable 5, which is 3 +
  // 2, gains one.
  m->is_basic[2] = 0;
  m->is_basic[5] = 1;

  // Deleting column 1 renumbers column 2 to variable 4.
  ASSERT_TRUE(vx::shift_columns(m, 1, -1));
  EXPECT_EQ(m->basis_heading[2], 4);
  EXPECT_TRUE(m->is_basic[4]);
  EXPECT_EQ(basic_count(m), 3);

  // Deleting that column drops it from the basis; a slack fills the position.
  ASSERT_TRUE(vx::shift_columns(m, 1, -1));
  EXPECT_TRUE(m->basis_is_valid);
  EXPECT_EQ(basic_count(m), 3);
  // Which slack fills the gap is left open; each position only has to name an existing variable
  // that is marked basic.
  for (int i = 1; i <= 3; i++) {
    int v = m->basis_heading[i];
    EXPECT_TRUE(v >= 1 && v <= m->n_total && m->is_basic[v]) << i;
  }

  // A new first row enters as its own slack; the others move up.
  ASSERT_TRUE(vx::shift_rows(m, 1, 1));
  EXPECT_EQ(m->n_rows, 4);
  // The basis grows with the rows: four rows need four basic variables, and the new slack supplies
  // the fourth.
  EXPECT_EQ(basic_count(m), 4);
  EXPECT_TRUE(m->is_basic[1]);
}

TEST(FrameLifecycle, GrowthInitialisesNewSlots) {
  auto lp = make(2, 2);
  model_rec* m = lp.get();
  m->orig_rhs[2] = 5;
  int old_rows = m->row_capacity;
  ASSERT_TRUE(vx::grow_row_space(m, old_rows + 50));
  // The argument counts rows to make room for beyond the 2 in use, not a total, so the capacity
  // must reach 2 + old_rows + 50.
  EXPECT_GE(m->row_capacity, 2 + old_rows + 50);
  EXPECT_EQ(m->orig_rhs[2], 5);
  // The last slot of each array is checked because it lies in the newly added part. It must hold
  // the defaults of an unused entry, with the basis position naming its own index.
  EXPECT_EQ(m->basis_heading[m->row_capacity], m->row_capacity);
  EXPECT_EQ(m->row_type[m->row_capacity], 0);
  EXPECT_EQ(m->orig_upbo[m->sum_capacity], m->infinity_value);
  EXPECT_TRUE(m->at_lower[m->sum_capacity]);
  EXPECT_EQ(get_Nrows(m), 2);
}

// State the engine should have cleared is reported and still released.
TEST(FrameLifecycle, DeleteReportsLeftoverSavedBases) {
  // The model is raw because the report appears during delete_lp; the log is a separate local
  // object and can still be read afterwards.
  model_rec* lp = make_lp(2, 2);
  ASSERT_NE(lp, nullptr);
  set_outputfile(lp, "/dev/null");
  log_capture log;
  log.attach(lp);
  ASSERT_NE(vx::save_basis(lp), nullptr);
  ASSERT_NE(vx::save_basis(lp), nullptr);
  delete_lp(lp);
  // Two bases were left on the stack but one report is expected, for the stack as a whole.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "delete_lp: The stack of saved bases was not empty on delete\n");
}

// solve counts the call, leaves row-entry mode and hands over to the engine.
TEST(FrameLifecycle, SolveLeavesRowEntryModeAndCounts) {
  auto lp = make(0, 2);
  model_rec* m = lp.get();
  set_outputfile(m, "/dev/null");
  ASSERT_TRUE(set_add_rowmode(m, 1));  // only possible while the matrix is empty
  const double obj[] = {0, -1, -1};     // minimise -x - y
  ASSERT_TRUE(set_obj_fn(m, obj));
  // Columns are numbered from 1, and a and b run parallel to cols: the rows are x + 2y <= 4 and 3x
  // + y <= 6.
  const int cols[] = {1, 2};
  const double a[] = {1, 2}, b[] = {3, 1};
  ASSERT_TRUE(add_constraintex(m, 2, a, cols, ROW_LE, 4));
  ASSERT_TRUE(add_constraintex(m, 2, b, cols, ROW_LE, 6));
  EXPECT_TRUE(is_add_rowmode(m));
  EXPECT_EQ(solve(m), STATUS_OPTIMAL);
  EXPECT_FALSE(is_add_rowmode(m));
  EXPECT_EQ(m->solve_calls, 1);
  // Both rows are tight at the optimum: y = 6 - 3x put into x + 2y = 4 gives 5x = 8, so x = 1.6, y
  // = 1.2 and -x - y = -2.8.
  EXPECT_NEAR(get_objective(m), -2.8, 1e-9);  // x = 1.6, y = 1.2
  EXPECT_EQ(solve(m), STATUS_OPTIMAL);
  EXPECT_EQ(m->solve_calls, 2);
}
