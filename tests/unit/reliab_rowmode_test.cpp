// Scale factors removed while the matrix is in row-entry mode: the scaling
// code walks the matrix by columns, so it must turn the matrix back first
// (found by the interface fuzz harness as heap overflows in apply_factors).
#include <gtest/gtest.h>

#include "vexlin.h"

namespace {

model_rec* scaled_model() {
  model_rec* lp = make_lp(0, 3);
  set_verbose(lp, 0);
  const double r1[] = {0, 3, 200, 1}, r2[] = {0, 0.01, 1, 40};
  add_constraint(lp, r1, ROW_LE, 400);
  add_constraint(lp, r2, ROW_GE, 2);
  const double obj[] = {0, 1, 50, 2};
  set_obj_fn(lp, obj);
  set_scaling(lp, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS);
  EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
  return lp;
}

// Row-entry mode needs an empty matrix: the solved model's rows and
// objective are removed, while its scale factors stay.
void empty_matrix(model_rec* lp) {
  ASSERT_TRUE(del_constraint(lp, 1));
  ASSERT_TRUE(del_constraint(lp, 1));
  const double zero[] = {0, 0, 0, 0};
  ASSERT_TRUE(set_obj_fn(lp, zero));
  ASSERT_EQ(get_nonzeros(lp), 0);
}

}  // namespace

TEST(ReliabRowMode, UnscaleAndSetIntInRowEntryMode) {
  for (int how = 0; how < 2; how++) {
    model_rec* lp = scaled_model();
    empty_matrix(lp);
    ASSERT_TRUE(set_add_rowmode(lp, 1));
    const double r1[] = {0, 1, 300, 7}, r2[] = {0, 2, 0, 0.5};
    ASSERT_TRUE(add_constraint(lp, r1, ROW_LE, 9));
    ASSERT_TRUE(add_constraint(lp, r2, ROW_GE, 1));
    if (how == 0) unscale(lp);
    else ASSERT_TRUE(set_int(lp, 2, 1));
    set_add_rowmode(lp, 0);
    EXPECT_EQ(get_Nrows(lp), 2);
    EXPECT_NEAR(get_mat(lp, 1, 2), 300, 1e-9) << how;
    EXPECT_NEAR(get_mat(lp, 1, 3), 7, 1e-9) << how;
    EXPECT_NEAR(get_mat(lp, 2, 1), 2, 1e-9) << how;
    EXPECT_NEAR(get_mat(lp, 2, 3), 0.5, 1e-9) << how;
    EXPECT_EQ(get_mat(lp, 2, 2), 0) << how;
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << how;
    delete_lp(lp);
  }
}
