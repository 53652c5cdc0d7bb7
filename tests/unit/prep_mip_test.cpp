// Presolve on models with integer and semi-continuous columns: each case is
// solved with and without reductions under the listed scalings, and both
// must give the known optimum (or the known infeasibility), with the point
// checked against the caller's model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
};

class PresolveMip : public ::testing::TestWithParam<mip_case> {};

TEST_P(PresolveMip, SameAnswerWithAndWithoutReductions) {
  const mip_case& c = GetParam();
  const int presolves[] = {0, PRE_ROWS | PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_PROBE,
                           PRE_ROWS | PRE_COLUMNS | PRE_CUTS};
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
