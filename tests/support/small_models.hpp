// Small models shared by several test files.
#pragma once

#include "vexlin.h"

namespace test_support {

// max 5a + 4b + 3c, 2a + 3b + c <= 5, 4a + b + 2c <= 11, 3a + 4b + 2c <= 8,
// a, b, c integer in [0, 10]: optimum 13 at (2, 0, 1). The caller owns it.
inline model_rec* small_knapsack() {
  model_rec* lp = make_lp(0, 3);
  set_verbose(lp, 1);
  double obj[4] = {0, 5, 4, 3};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  double r1[4] = {0, 2, 3, 1}, r2[4] = {0, 4, 1, 2}, r3[4] = {0, 3, 4, 2};
  add_constraint(lp, r1, ROW_LE, 5);
  add_constraint(lp, r2, ROW_LE, 11);
  add_constraint(lp, r3, ROW_LE, 8);
  for (int j = 1; j <= 3; ++j) {
    set_upbo(lp, j, 10);
    set_int(lp, j, 1);
  }
  return lp;
}

}  // namespace test_support
