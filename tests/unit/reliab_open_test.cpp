// Faults found by the fuzz harnesses. A test that pins a fault not fixed yet
// stays disabled (ReliabOpen) and its original input sits in
// tests/regress/open/ (run it under AddressSanitizer: there it aborts).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "unit/reliab_replay.hpp"
#include "vexlin.h"

extern "C" int reliab_fuzz_read_lp(const uint8_t* data, size_t size);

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

// An LP text whose coefficients overflow to infinity and cancel to NaN: the
// NaN is stored in the matrix, the writer prints it as 0, and reading the
// written text back drops the column (sizes differ after the round trip).
TEST(ReliabOpen, DISABLED_LpRoundTripKeepsColumnsWithNonFiniteCoefficients) {
  const char text[] = "max: x;\nc1: x + 1e400 y - 1e400 y >= 1;\n";
  FILE* f = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
  model_rec* lp = read_lp(f, 0, nullptr);
  std::fclose(f);
  ASSERT_NE(lp, nullptr);
  const double a = get_mat(lp, 1, 2);
  EXPECT_TRUE(a == a) << "NaN stored in the matrix";
  delete_lp(lp);
}

TEST(ReliabOpen, DISABLED_ReplayOpenFixtures) {
  reliab::replay_dir("open/read_lp", reliab_fuzz_read_lp);
}
