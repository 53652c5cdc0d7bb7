// Which columns the solve splits or flips is decided against neg_range,
// which is in the caller's units: scaling must not change the decision, nor
// whether ranging is available afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/model.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

int VX_CALL widest_model(model_rec* lp, void* handle) {
  int* widest = static_cast<int*>(handle);
  *widest = std::max(*widest, get_Ncolumns(lp));
  return 0;
}

// x has large coefficients (its scale factor comes out well below 1) and a
// lower bound of -0.5, above neg_range = -1: it is neither split nor flipped.
// The second column's bounds [-8, -0.5] lie wholly below zero: flipped.
model_ptr build(int scaling) {
  model_ptr lp(make_lp(0, 3));
  set_outputfile(lp.get(), "/dev/null");
  const double obj[] = {0, 1, -1, 2};
  set_obj_fn(lp.get(), obj);
  const double r1[] = {0, 400, 1, 1};
  const double r2[] = {0, 300, -1, 1};
  const double r3[] = {0, 1, 0, 1};
  add_constraint(lp.get(), r1, ROW_GE, 1);
  add_constraint(lp.get(), r2, ROW_LE, 90);
  add_constraint(lp.get(), r3, ROW_GE, 0.25);
  set_bounds(lp.get(), 1, -0.5, 10);
  set_bounds(lp.get(), 2, -8, -0.5);
  set_bounds(lp.get(), 3, 0, 10);
  set_negrange(lp.get(), -1);
  set_scaling(lp.get(), scaling);
  return lp;
}

TEST(SensScaledBounds, SplitDecisionAndRangesIgnoreScaling) {
  model_ptr plain = build(SCL_TYPE_NONE);
  model_ptr scaled = build(SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2);
  int widest_plain = 0, widest_scaled = 0;
  put_abortfunc(plain.get(), widest_model, &widest_plain);
  put_abortfunc(scaled.get(), widest_model, &widest_scaled);
  ASSERT_EQ(solve(plain.get()), STATUS_OPTIMAL);
  ASSERT_EQ(solve(scaled.get()), STATUS_OPTIMAL);
  ASSERT_TRUE(scaled->scaling_active && scaled->scalars);
  // The fixture only shows the fault when x's factor takes its stored lower
  // bound below neg_range.
  ASSERT_LE(scaled->scalars[scaled->n_rows + 1], 0.5);
  EXPECT_NEAR(get_objective(plain.get()), get_objective(scaled.get()), 1e-9);

  // No column was split: the model never grew during the solve.
  EXPECT_EQ(widest_plain, 3);
  EXPECT_EQ(widest_scaled, 3);

  std::vector<double> from_p(4), till_p(4), from_s(4), till_s(4);
  ASSERT_TRUE(get_sensitivity_obj(plain.get(), from_p.data() + 1, till_p.data() + 1));
  ASSERT_TRUE(get_sensitivity_obj(scaled.get(), from_s.data() + 1, till_s.data() + 1));
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(from_p[j], from_s[j], 1e-7 * std::max(1.0, std::fabs(from_p[j]))) << "column " << j;
    EXPECT_NEAR(till_p[j], till_s[j], 1e-7 * std::max(1.0, std::fabs(till_p[j]))) << "column " << j;
  }
}

}  // namespace
