// Presolve on models with integer and semi-continuous columns: each case is
// solved with and without reductions under the listed scalings, and both
// must give the known optimum (or the known infeasibility), with the point
// checked against the caller's model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "prep/prep.hpp"
#include "support/presolve_models.hpp"
#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

struct mip_case {
  const char* name;
  const char* text;  // LP format
  int status;
  double optimum;
};

model_rec* read_text(const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return nullptr;
  model_rec* lp = read_lp(f, 1, nullptr);
  std::fclose(f);
  return lp;
}

const mip_case kCases[] = {
    // A row forces a semi-continuous column to zero: it was given the upper
    // bound 0, which for such a column means no bound, and the model came
    // back infeasible.
    {"semicont_forced_zero", "min: -9 C1 +3;\nR4: +4 C1 = 0;\nR1: -9 C1 >= 0;\nC1 <= 3;\nint C1;\nsec C1;\n",
     STATUS_OPTIMAL, 3},
    {"semicont_lower_forced_zero", "min: -x + y;\nc1: 2 x = 0;\nc2: x + y >= 1;\nx <= 5;\nx >= 2;\nsec x;\n", STATUS_OPTIMAL,
     1},
    // A fixed column moves 128 x -1 into the objective constant; the bound
    // rounded from an integral objective read that constant in scaled units
    // and rose above the optimum, and the search called the model infeasible.
    {"constant_from_fixed_column",
     "min: +192 C2 +128 C3;\nR1: -1024 C1 <= 3075;\nR2: -2816 C1 +0.5 C2 +0.09375 C3 = 8449.40625;\n"
     "R3: -2.75 C2 +C3 >= -11.875;\n-4 <= C1 <= 0;\nC3 = -1;\nint C1,C2;\n",
     STATUS_OPTIMAL, 448},
    // A fractional constant: the integral part rounds, the constant not.
    {"fractional_constant", "min: x + 2 y + 0.25;\nc1: x + y >= 1.5;\nc2: x - y <= 0.5;\nint x, y;\n", STATUS_OPTIMAL,
     3.25},
    {"fractional_constant_max", "max: -x - 2 y + 0.75 + 3 z;\nc1: x + y >= 1.5;\nc2: z + x <= 2.5;\nint x, y, z;\n",
     STATUS_OPTIMAL, 2.75},
    // A singleton row on a set member became a positive lower bound on it,
    // which the set branching took for a conflict: kept as a row now.
    {"singleton_on_set_member",
     "max: 0.025390625 C1 -512 C2;\nR1: -C2 = -288;\nC1 <= 2;\nint C2;\nsos1\ns1: C2:1,C1:4;\n", STATUS_OPTIMAL,
     -147456},
    // Rewritten rows (coefficient tightening), one of them removed later as
    // redundant: their activities are reported for the rows as built.
    {"rewritten_row_then_removed", "max: x - 3 b;\nc1: x - 100 b <= 0;\nc2: b >= 1;\nx <= 10;\nb <= 1;\nint b;\n",
     STATUS_OPTIMAL, 7},
    {"fixed_charge", "min: 3 x1 + 2 x2 + 10 y1 + 8 y2;\nd: x1 + x2 >= 7;\nl1: x1 - 50 y1 <= 0;\nl2: x2 - 50 y2 <= 0;\n"
     "x1 <= 5;\nx2 <= 6;\ny1 <= 1;\ny2 <= 1;\nint y1, y2;\n", STATUS_OPTIMAL, 33},
    {"integer_bounds_infeasible", "min: x + y;\nc1: 2.2 <= 2 x + 2 y <= 3.8;\nc2: x - y = 0;\nint x;\n",
     STATUS_INFEASIBLE, 0},
};

class PresolveMip : public ::testing::TestWithParam<mip_case> {};

TEST_P(PresolveMip, SameAnswerWithAndWithoutReductions) {
  const mip_case& c = GetParam();
  const int presolves[] = {0, PRE_ROWS | PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_PROBE,
                           PRE_ROWS | PRE_COLUMNS | PRE_CUTS, PRE_MIP_BOUNDS | PRE_MIP_COEFS,
                           PRE_ROWS | PRE_COLUMNS | PRE_MIP_BOUNDS | PRE_MIP_COEFS | PRE_PROBE | PRE_CUTS};
  const int scalings[] = {0, SCL_TYPE_GEOMETRIC, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS};
  for (int pre : presolves)
    for (int scale : scalings) {
      model_rec* lp = read_text(c.text);
      ASSERT_NE(lp, nullptr) << c.name;
      set_verbose(lp, 0);
      set_presolve(lp, pre);
      set_scaling(lp, scale);
      const auto before = test_support::snapshot(lp);
      const int st = solve(lp);
      EXPECT_EQ(st, c.status) << c.name << " pre=" << pre << " scale=" << scale;
      if (st == STATUS_OPTIMAL && c.status == STATUS_OPTIMAL) {
        EXPECT_NEAR(get_objective(lp), c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)))
            << c.name << " pre=" << pre << " scale=" << scale;
        EXPECT_EQ(test_support::check_solution(before, lp), "") << c.name << " pre=" << pre << " scale=" << scale;
      }
      delete_lp(lp);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PresolveMip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<mip_case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

using prep_test::build;
using prep_test::lp_ptr;

// The integer reductions right after presolve, then the solve: the
// rewritten model, the caller's activities and the optimum.
TEST(PresolveMipReductions, BigMCoefficientShrinksToTheColumnRange) {
  // x - 100 b <= 0 with x <= 10: the row is slack at b = 1 beyond x's range,
  // so b's coefficient becomes -10. max x - 3 b: x = 10, b = 1, value 7.
  lp_ptr lp = build({1, -3}, {{{1, -100}, ROW_LE, 0}}, true);
  set_upbo(lp.get(), 1, 10);
  set_binary(lp.get(), 2, 1);
  set_presolve(lp.get(), PRE_MIP_COEFS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 2), -10);
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 1), 1);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 0);

  lp_ptr lp2 = build({1, -3}, {{{1, -100}, ROW_LE, 0}, {{1, 0}, ROW_LE, 4}}, true);
  set_upbo(lp2.get(), 1, 10);
  set_binary(lp2.get(), 2, 1);
  set_presolve(lp2.get(), PRE_MIP_COEFS);
  ASSERT_EQ(solve(lp2.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp2.get()), 1, 1e-9);  // x = 4, b = 1
  // The row as the caller built it: 4 - 100.
  EXPECT_NEAR(get_var_primalresult(lp2.get(), 1), -96, 1e-9);
  double* rows = nullptr;
  ASSERT_TRUE(get_ptr_constraints(lp2.get(), &rows));
  EXPECT_NEAR(rows[0], -96, 1e-9);
}

TEST(PresolveMipReductions, GreaterOrEqualRowWithPositiveBinary) {
  // 20 b + x >= 5 with x in [0, 8]: stored negated, -20 b - x <= -5; the row
  // is slack at b = 1 once its coefficient exceeds 5: it becomes 5.
  lp_ptr lp = build({1, 3}, {{{1, 20}, ROW_GE, 5}});
  set_upbo(lp.get(), 1, 8);
  set_binary(lp.get(), 2, 1);
  set_presolve(lp.get(), PRE_MIP_COEFS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 1, 2), 5);
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 1), 5);
}

TEST(PresolveMipReductions, IntegerBoundsFromRowsToAFixedPoint) {
  // 3x + 2y <= 7.5 gives x <= 2, y <= 3; then y - x >= 2 gives y >= 2 and
  // x <= 1; x + z <= 1.5 then z <= 1 (z continuous keeps its bound).
  lp_ptr lp = build({-1, -1, -1}, {{{3, 2, 0}, ROW_LE, 7.5}, {{-1, 1, 0}, ROW_GE, 2}, {{1, 0, 1}, ROW_LE, 1.5}});
  set_int(lp.get(), 1, 1);
  set_int(lp.get(), 2, 1);
  set_presolve(lp.get(), PRE_MIP_BOUNDS);
  ASSERT_EQ(vx::presolve(lp.get()), STATUS_RUNNING);
  EXPECT_EQ(get_upbo(lp.get(), 1), 1);
  EXPECT_EQ(get_upbo(lp.get(), 2), 3);
  EXPECT_EQ(get_lowbo(lp.get(), 2), 2);
  EXPECT_GE(get_upbo(lp.get(), 3), 1e30);
}

TEST(PresolveMipReductions, RowsLeavingAnIntegerNoValueAreInfeasible) {
  // 2.2 <= 2x + y <= 3.8 with y fixed at 0: x in [1.1, 1.9] holds no integer.
  lp_ptr lp = build({1, 1}, {{{2, 1}, ROW_LE, 3.8}});
  set_rh_range(lp.get(), 1, 3.8 - 2.2);
  set_int(lp.get(), 1, 1);
  set_upbo(lp.get(), 2, 0);
  set_presolve(lp.get(), PRE_MIP_BOUNDS);
  EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE);
}

}  // namespace
