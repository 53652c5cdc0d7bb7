// Acceptance of integer solutions: a node LP point whose integer columns lie
// within the integrality tolerance of integers is a solution only if it
// still meets the rows with those columns at their integers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

// max y  s.t.  x + z <= 6.0000001,  x - z <= 0,  y - 1e6 x <= -2999999,
// x integer in [0, 10], z free, y <= 10. The relaxation sits at
// x = z = 3.00000005 (x within eps_int of 3) with y = 1.05; at x = 3 the
// last row allows only y = 1, and the search must not keep the 1.05 that
// only the fractional part pays for. No single row bounds x below 3.0000001,
// so bound propagation does not round the trap away.
model_ptr tolerance_trap() {
  model_ptr lp(make_lp(0, 3));
  set_verbose(lp.get(), 1);
  set_add_rowmode(lp.get(), 1);
  const int cxz[] = {1, 3}, cxy[] = {1, 2};
  const double r1[] = {1, 1}, r2[] = {1, -1}, r3[] = {-1e6, 1}, obj[] = {0, 1};
  add_constraintex(lp.get(), 2, r1, cxz, ROW_LE, 6.0000001);
  add_constraintex(lp.get(), 2, r2, cxz, ROW_LE, 0);
  add_constraintex(lp.get(), 2, r3, cxy, ROW_LE, -2999999);
  set_obj_fnex(lp.get(), 2, obj, cxy);
  set_add_rowmode(lp.get(), 0);
  set_maxim(lp.get());
  set_int(lp.get(), 1, 1);
  set_upbo(lp.get(), 1, 10);
  set_upbo(lp.get(), 2, 10);
  set_free(lp.get(), 3);
  return lp;
}

struct trap_setting {
  const char* name;
  int presolve;
  int scaling;
};

class MipIncumbentTrap : public testing::TestWithParam<trap_setting> {};

TEST_P(MipIncumbentTrap, FractionalPartBuysNothing) {
  const trap_setting& s = GetParam();
  model_ptr lp = tolerance_trap();
  set_presolve(lp.get(), s.presolve);
  if (s.scaling >= 0) set_scaling(lp.get(), s.scaling);
  const auto before = test_support::snapshot(lp.get());
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_working_objective(lp.get()), 1.0, 1e-6);
  const std::vector<double> x = test_support::reported_columns(before, lp.get());  // caller's numbering, from 1
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(x[1], 3.0);
  EXPECT_NEAR(x[2], 1.0, 1e-6);
  EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
}

// With y >= 1.02 the trap has no integer point at all (x = 3 allows y = 1
// at most, x = 4 breaks the first two rows): the candidate is turned down,
// the search branches on x and proves the model infeasible.
TEST_P(MipIncumbentTrap, NoIntegerPointIsInfeasible) {
  const trap_setting& s = GetParam();
  model_ptr lp = tolerance_trap();
  set_lowbo(lp.get(), 2, 1.02);
  set_presolve(lp.get(), s.presolve);
  if (s.scaling >= 0) set_scaling(lp.get(), s.scaling);
  EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE);
}

// The trap with a binary b that gives y another way: y - 1e6 x + 1e6 b <=
// -1999999 and y - 0.02 b <= 1.03. The relaxation takes b = 1 and the
// fractional x for y = 1.05; at x = 3 those integers allow only y = 1, but
// b = 0 gives y = 1.03. The settled point of the relaxation's integers is a
// solution, not the node's best: the node must still be branched.
TEST_P(MipIncumbentTrap, SettledPointDoesNotCloseTheNode) {
  const trap_setting& s = GetParam();
  model_ptr lp = tolerance_trap();
  const double col[] = {0, 0, 0, 0};  // dense: objective and the three rows
  ASSERT_TRUE(add_columnex(lp.get(), 0, col, nullptr));  // b, column 4
  set_binary(lp.get(), 4, 1);
  const int c3[] = {2, 1, 4}, c4[] = {2, 4};
  const double r3[] = {1, -1e6, 1e6}, r4[] = {1, -0.02};
  // The first trap row on y is replaced by the one with b.
  ASSERT_TRUE(del_constraint(lp.get(), 3));
  ASSERT_TRUE(add_constraintex(lp.get(), 3, r3, c3, ROW_LE, -1999999));
  ASSERT_TRUE(add_constraintex(lp.get(), 2, r4, c4, ROW_LE, 1.03));
  set_presolve(lp.get(), s.presolve);
  if (s.scaling >= 0) set_scaling(lp.get(), s.scaling);
  const auto before = test_support::snapshot(lp.get());
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_working_objective(lp.get()), 1.03, 1e-6);
  EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MipIncumbentTrap,
    testing::Values(trap_setting{"defaults", 0, -1}, trap_setting{"heuristics", PRE_HEURISTICS, -1},
                    trap_setting{"cuts_heuristics", PRE_CUTS | PRE_PROBE | PRE_HEURISTICS, -1}, trap_setting{"geometric", 0, 4},
                    trap_setting{"rows_columns", PRE_ROWS | PRE_COLUMNS, -1}),
    [](const testing::TestParamInfo<trap_setting>& info) { return std::string(info.param.name); });

}  // namespace
