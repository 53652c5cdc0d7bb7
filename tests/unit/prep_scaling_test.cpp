// Scaling on hand-made models: every scale type and mode keeps data and
// factors in agreement, improves a badly scaled matrix, and unscaling gives
// the caller's data back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/prep.hpp"
#include "prep_fixture.hpp"

using vx_test::raw_model;

namespace {

// Row 0 is the objective and columns count from 1 in the checks, so the 2e6 here is read as at(1,
// 2). The nonzero magnitudes run from 3e-5 to 2e6.
const std::vector<std::vector<double>> kBad = {
    {1, 1e4, 1e-3},      // objective
    {1e3, 2e6, 0},       // row 1
    {1e-2, 0, 3e-5},     // row 2
    {5, 4e3, 1e-3},      // row 3
};

// Bounds share one index range: 1 to 3 are the rows, 3 + j is column j. Both the model to scale
// and its untouched twin need this call before expect_consistent compares them.
void fill_bad_data(raw_model& t) {
  t.rhs = {0, 1e4, 1e-2, 7};
  // Assigning to the vector may move its storage, so the model's pointer is set again afterwards.
  t.m.orig_rhs = t.rhs.data();
  t.upbo[2] = 3e-3;  // range of row 2
  t.upbo[3 + 1] = 10;
  t.lowbo[3 + 2] = 0.5;
  t.lowbo[3 + 3] = -1e30;
}

double log_spread(const raw_model& t) {
  double s = 0;
  for (double v : t.vals) s += std::log(std::fabs(v)) * std::log(std::fabs(v));
  return s;
}

// frexp returns a mantissa in [0.5, 1) for positive input, and exactly 0.5 only for powers of two:
// 8 is 0.5 * 2^4, while 6 is 0.75 * 2^3.
bool is_pow2(double f) {
  int e;
  return std::frexp(f, &e) == 0.5;
}

// The stored data equal the original data times the factors.
void expect_consistent(const raw_model& t, const raw_model& orig) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i) {
      double a = orig.at(i, j);
      // The tolerance is relative, so it is 0 for a zero coefficient, which must therefore stay
      // exactly zero.
      EXPECT_NEAR(t.at(i, j), a * t.r(i) * t.c(j), 1e-12 * std::fabs(a * t.r(i) * t.c(j))) << i << "," << j;
    }
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(t.rhs[(size_t)i], orig.rhs[(size_t)i] * t.r(i), 1e-12 * std::fabs(orig.rhs[(size_t)i] * t.r(i)));
  // A row range is measured in row activity, so like the right-hand side it is multiplied by the
  // row factor.
  EXPECT_NEAR(t.upbo[2], orig.upbo[2] * t.r(2), 1e-15);
  // Column bounds are divided by the factor: the coefficient carries c, so the stored variable is
  // x / c and their product keeps its value.
  EXPECT_DOUBLE_EQ(t.upbo[3 + 1], 10 / t.c(1));
  EXPECT_DOUBLE_EQ(t.lowbo[3 + 2], 0.5 / t.c(2));
  EXPECT_EQ(t.lowbo[3 + 3], -1e30);  // infinite bounds stay as they are
  EXPECT_EQ(t.upbo[3 + 3], 1e30);
}

struct mode_case {
  int mode;
  double limit;
};

class ScalingModes : public ::testing::TestWithParam<mode_case> {};

TEST_P(ScalingModes, ScalesConsistentlyAndUnscalesBack) {
  raw_model t(3, 3, kBad), orig(3, 3, kBad);
  fill_bad_data(t);
  fill_bad_data(orig);
  t.m.scale_mode = GetParam().mode;
  t.m.scale_limit = GetParam().limit;
  double before = log_spread(t);
  vx::run_scaling(&t.m);
  ASSERT_TRUE(vx::is_scaled(&t.m));
  expect_consistent(t, orig);
  // Scaling by the largest entry pushes everything below 1 and is checked
  // on its own below; the others bring the entries towards 1.
  if ((GetParam().mode & 7) != SCL_TYPE_MAX) {
    EXPECT_LT(log_spread(t), 0.5 * before);
  }
  // Index 0 is the objective, 1 to 3 the rows and 4 to 6 the columns.
  for (int i = 0; i <= 6; ++i) {
    EXPECT_GE(t.m.scalars[i], 1e-10);
    EXPECT_LE(t.m.scalars[i], 1e10);
    if (GetParam().mode & SCL_ROUND_POW2) {
      EXPECT_TRUE(is_pow2(t.m.scalars[i])) << t.m.scalars[i];
    }
  }
  EXPECT_EQ(t.m.refactor_request, 1);

  vx::unscale_model(&t.m);
  EXPECT_FALSE(vx::is_scaled(&t.m));
  EXPECT_EQ(t.m.scalars, nullptr);
  // Multiplying or dividing by a power of two changes only the exponent, so those modes must give
  // back identical bits; other factors may leave rounding error.
  const bool exact = GetParam().mode & SCL_ROUND_POW2;
  for (size_t k = 0; k < t.vals.size(); ++k) {
    if (exact) {
      EXPECT_EQ(t.vals[k], orig.vals[k]);
    } else {
      EXPECT_NEAR(t.vals[k], orig.vals[k], 1e-12 * std::fabs(orig.vals[k]));
    }
  }
  for (size_t k = 0; k < t.upbo.size(); ++k) {
    if (exact) {
      EXPECT_EQ(t.upbo[k], orig.upbo[k]);
      EXPECT_EQ(t.lowbo[k], orig.lowbo[k]);
    } else {
      EXPECT_NEAR(t.upbo[k], orig.upbo[k], 1e-12 * std::fabs(orig.upbo[k]));
      EXPECT_NEAR(t.lowbo[k], orig.lowbo[k], 1e-12 * std::fabs(orig.lowbo[k]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, ScalingModes,
    ::testing::Values(mode_case{SCL_TYPE_MAX, 5}, mode_case{SCL_TYPE_MIDRANGE, 5}, mode_case{SCL_TYPE_AVERAGE, 5},
                      mode_case{SCL_TYPE_GEOMETRIC, 5}, mode_case{SCL_TYPE_GEOMETRIC + SCL_IN_LOGS, 5},
                      mode_case{SCL_TYPE_AVERAGE + SCL_IN_LOGS, 5}, mode_case{SCL_TYPE_GEOMETRIC + SCL_SQUARED, 5},
                      mode_case{SCL_TYPE_MAX + SCL_SQUARED, 0},
                      mode_case{SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2 + SCL_FINAL_MAX_PASS, 5},
                      mode_case{SCL_TYPE_GEOMETRIC + SCL_IN_LOGS + SCL_ROUND_POW2, 4.5},
                      mode_case{SCL_TYPE_ITERATIVE, 5}, mode_case{SCL_TYPE_ITERATIVE + SCL_ROUND_POW2, 5.3}),
    [](const ::testing::TestParamInfo<mode_case>& info) {
      // Test names must be unique and may not contain a decimal point, so the limit is written
      // times ten: 4.5 becomes limit45.
      return "mode" + std::to_string(info.param.mode) + "_limit" + std::to_string((int)(info.param.limit * 10));
    });

TEST(Scaling, ModeZeroDoesNothing) {
  raw_model t(3, 3, kBad);
  t.m.scale_mode = 0;
  EXPECT_EQ(vx::run_scaling(&t.m), 0);
  EXPECT_EQ(t.m.scalars, nullptr);
  EXPECT_FALSE(t.m.scaling_active);
}

TEST(Scaling, UnitMatrixIsDropped) {
  // With every magnitude at 1, the logarithms are 0 and the maxima are 1, so no type has anything
  // to improve and no factors may be kept.
  for (int mode : {SCL_TYPE_GEOMETRIC, SCL_TYPE_MAX + SCL_IN_LOGS, SCL_TYPE_ITERATIVE}) {
    raw_model t(2, 2, {{1, -1}, {1, 1}, {-1, 1}});
    t.m.scale_mode = mode;
    EXPECT_EQ(vx::run_scaling(&t.m), 0) << mode;
    EXPECT_EQ(t.m.scalars, nullptr);
    EXPECT_FALSE(t.m.scaling_active);
  }
}

TEST(Scaling, MaxTypeBringsColumnMaximaToOne) {
  raw_model t(3, 3, kBad);
  t.m.scale_mode = SCL_TYPE_MAX;
  t.m.scale_limit = 0;  // one pass
  vx::run_scaling(&t.m);
  for (int j = 1; j <= 3; ++j) {
    double mx = 0;
    // The objective row counts towards the maximum too. Row maxima are not checked: with every
    // column at 1 they may still end below 1.
    for (int i = 0; i <= 3; ++i) mx = std::max(mx, std::fabs(t.at(i, j)));
    EXPECT_NEAR(mx, 1.0, 1e-12);
  }
}

TEST(Scaling, IntegerColumnsKeepFactorOneUnlessAsked) {
  raw_model t(3, 3, kBad);
  t.flags[2] = 1;  // column 2 integer
  t.m.scale_mode = SCL_TYPE_GEOMETRIC;
  vx::run_scaling(&t.m);
  ASSERT_TRUE(vx::is_scaled(&t.m));
  // Exactly 1, so that whole values of the column are still whole in stored units.
  EXPECT_EQ(t.c(2), 1.0);
  // Guards against passing merely because no column was scaled at all.
  EXPECT_NE(t.c(1), 1.0);

  raw_model u(3, 3, kBad);
  u.flags[2] = 1;
  u.m.scale_mode = SCL_TYPE_GEOMETRIC + SCL_INTEGER_COLUMNS;
  vx::run_scaling(&u.m);
  EXPECT_NE(u.c(2), 1.0);
}

TEST(Scaling, RemoveColumnScalingKeepsRowFactors) {
  raw_model t(3, 3, kBad), orig(3, 3, kBad);
  fill_bad_data(t);
  fill_bad_data(orig);
  t.m.scale_mode = SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2;
  vx::run_scaling(&t.m);
  // Copies the objective and row factors (0 to 3) before the call, which works on the model's own
  // factors.
  std::vector<double> rows(t.m.scalars, t.m.scalars + 4);
  vx::remove_column_scaling(&t.m);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(t.c(j), 1.0);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(t.r(i), rows[(size_t)i]);
  // With the column factors at 1, this also demands that the matrix keeps only its row factor and
  // that the column bounds are back at 10 and 0.5.
  expect_consistent(t, orig);
}

TEST(Scaling, Conversions) {
  raw_model t(3, 3, kBad);
  t.m.scale_mode = SCL_TYPE_GEOMETRIC;
  vx::run_scaling(&t.m);
  ASSERT_TRUE(vx::is_scaled(&t.m));
  // Bounds round-trip; infinities are never scaled.
  for (int idx = 1; idx <= 6; ++idx) {
    double v = 12.5;
    EXPECT_NEAR(vx::to_user_value(&t.m, vx::to_stored_value(&t.m, v, idx), idx), v, 1e-12);
    // Values beyond 1e30 are cut to 1e30, whatever the factor of the index.
    EXPECT_EQ(vx::to_stored_value(&t.m, 1e31, idx), 1e30);
    EXPECT_EQ(vx::to_user_value(&t.m, -1e30, idx), -1e30);
  }
  // Index 2 is a row and multiplies by its factor; index 3 + 2 is column 2 and divides.
  EXPECT_DOUBLE_EQ(vx::to_stored_value(&t.m, 3, 2), 3 * t.r(2));
  EXPECT_DOUBLE_EQ(vx::to_stored_value(&t.m, 3, 3 + 2), 3 / t.c(2));
  EXPECT_DOUBLE_EQ(vx::to_user_coef(&t.m, t.at(1, 2), 1, 2), 2e6);
  EXPECT_DOUBLE_EQ(vx::to_stored_coef(&t.m, 2e6, 1, 2), 2e6 * t.r(1) * t.c(2));
}

TEST(Scaling, EachSolveRescalesOnTopOfCurrentFactors) {
  raw_model t(3, 3, kBad), orig(3, 3, kBad);
  fill_bad_data(t);
  fill_bad_data(orig);
  t.m.scale_mode = SCL_TYPE_MAX + SCL_EACH_SOLVE;
  t.m.scale_limit = 0;
  vx::run_scaling(&t.m);
  ASSERT_TRUE(vx::is_scaled(&t.m));
  // A second run changes the factors again (one max pass is not a fixed
  // point of this matrix); data and factors must still agree.
  t.m.scale_mode = SCL_TYPE_GEOMETRIC + SCL_EACH_SOLVE;
  vx::run_scaling(&t.m);
  ASSERT_TRUE(vx::is_scaled(&t.m));
  // The comparison is with the unscaled original, so the factors must be the product of both runs;
  // keeping just the second run's would fail here.
  expect_consistent(t, orig);
  // Without SCL_EACH_SOLVE a scaled model is left alone.
  std::vector<double> before(t.m.scalars, t.m.scalars + 7);
  t.m.scale_mode = SCL_TYPE_MAX;
  vx::run_scaling(&t.m);
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(t.m.scalars[i], before[(size_t)i]);
}

TEST(Scaling, DroppingAnAppliedScalingRestoresTheData) {
  // Stored data all +-1 under factors 2 (rows) and 4 (columns): the caller's
  // coefficients are 1/8. A re-scale finds nothing to do and drops the
  // scaling; the data must come back in the caller's units.
  raw_model t(2, 2, {{1, -1}, {1, 1}, {-1, 1}});
  // Five factors: the objective, two rows and two columns.
  t.m.scalars = static_cast<double*>(std::malloc(sizeof(double) * 5));
  for (int i = 0; i <= 2; ++i) t.m.scalars[i] = 2;
  for (int j = 1; j <= 2; ++j) t.m.scalars[2 + j] = 4;
  // The scaled state is set up by hand, since no earlier run has produced it.
  t.m.scaling_active = 1;
  vx::prep_state(&t.m)->columns_scaled = 1;
  t.rhs[1] = 2;      // caller's rhs 1
  t.upbo[2 + 1] = 1; // caller's bound 4
  t.m.scale_mode = SCL_TYPE_GEOMETRIC + SCL_EACH_SOLVE;
  vx::run_scaling(&t.m);
  EXPECT_FALSE(vx::is_scaled(&t.m));
  EXPECT_EQ(t.m.scalars, nullptr);
  // 1 / (2 * 4) = 0.125. Below, the right-hand side is divided by its row factor, 2 / 2 = 1, and
  // the column bound multiplied by its factor, 1 * 4 = 4.
  EXPECT_DOUBLE_EQ(t.at(1, 1), 0.125);
  EXPECT_DOUBLE_EQ(t.at(2, 1), -0.125);
  EXPECT_DOUBLE_EQ(t.rhs[1], 1);
  EXPECT_DOUBLE_EQ(t.upbo[2 + 1], 4);
}

}  // namespace
