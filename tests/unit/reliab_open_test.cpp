// Faults found by the fuzz harnesses, pinned as small cases: fixed ones
// (ReliabFixed) and ones not fixed yet, kept disabled (ReliabOpen). The
// fuzz inputs themselves live in tests/regress/ (fixed) and
// tests/regress/open/ (not fixed; run them under AddressSanitizer).
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vexlin.h"

// Sensitivity arrays computed for a solve are sized for the model as it was;
// adding a column afterwards leaves the basis valid, and the getters and
// print_duals read n_rows + n_columns entries past the old arrays unless
// they notice the change (heap overflow under ASan when they do not).
TEST(ReliabFixed, SensitivityAfterAddColumnStaysInBounds) {
  model_rec* lp = make_lp(0, 2);
  set_verbose(lp, 0);
  const double row[] = {0, 1, 1};
  add_constraint(lp, row, ROW_LE, 4);
  const double obj[] = {0, 1, 2};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  std::vector<double> duals(8);
  ASSERT_TRUE(get_dual_solution(lp, duals.data()));
  const double col[] = {1, 1};
  ASSERT_TRUE(add_column(lp, col));
  std::vector<double> after(16), from(16), till(16);
  // Either refused or answered for the model as it is now; never a read past
  // the arrays of the earlier solve.
  (void)get_dual_solution(lp, after.data());
  (void)get_sensitivity_obj(lp, from.data(), till.data());
  (void)get_sensitivity_rhs(lp, after.data(), from.data(), till.data());
  FILE* null = std::fopen("/dev/null", "w");
  set_outputstream(lp, null);
  print_duals(lp);
  set_outputstream(lp, nullptr);
  std::fclose(null);
  delete_lp(lp);
}

// A NaN coefficient given through the building calls. The writer prints NaN
// as 0, which the reader drops, so it must declare such a column like one
// without coefficients: the round trip keeps every column.
TEST(ReliabFixed, LpRoundTripKeepsColumnsWithNaNCoefficients) {
  model_rec* lp = make_lp(0, 3);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 0);
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  set_col_name(lp, 3, "z");
  double obj[] = {0, 1, 0, 0};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  double c1[] = {0, 1, std::nan(""), 0};
  double c2[] = {0, 1, 0, 1};
  add_constraint(lp, c1, ROW_GE, 1);
  add_constraint(lp, c2, ROW_LE, 4);
  ASSERT_EQ(get_Ncolumns(lp), 3);
  char* out = nullptr;
  size_t length = 0;
  FILE* w = open_memstream(&out, &length);
  ASSERT_TRUE(write_LP(lp, w));
  std::fclose(w);
  FILE* r = fmemopen(out, length, "r");
  model_rec* back = read_lp(r, 0, nullptr);
  std::fclose(r);
  ASSERT_NE(back, nullptr) << out;
  EXPECT_EQ(get_Ncolumns(back), 3) << out;
  EXPECT_STREQ(get_col_name(back, 2), "y") << out;
  EXPECT_STREQ(get_col_name(back, 3), "z") << out;
  delete_lp(back);
  std::free(out);
  delete_lp(lp);
}

// An overflowing coefficient minus itself has no value: the reader refuses
// the file instead of storing NaN in the matrix.
TEST(ReliabOpen, LpReaderStoresNoNaNCoefficient) {
  const char text[] = "max: x;\nc1: x + 1e400 y - 1e400 y >= 1;\n";
  FILE* f = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
  model_rec* lp = read_lp(f, 0, nullptr);
  std::fclose(f);
  if (lp != nullptr) {
    const double a = get_mat(lp, 1, 2);
    EXPECT_TRUE(a == a) << "NaN stored in the matrix";
    delete_lp(lp);
  }
}
