// The status a mixed-integer search ends with: a relaxation without bound
// is an unbounded MIP only when an integer point exists, and a search cut
// short by its depth limit never claims a proof it did not make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "support/bench_table.hpp"
#include "support/mip_models.hpp"
#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

using test_support::model_ptr;

model_ptr from_text(const std::string& text) { return test_support::read_lp_text(text); }

struct search_setting {
  const char* name;
  int presolve, scaling, simplex, crash = CRASH_OFF;
};

const search_setting kSettings[] = {
    {"defaults", 0, 0, SPX_DP},
    {"presolve", PRE_ROWS | PRE_COLUMNS, 0, SPX_DP},
    {"scaled, probing", PRE_PROBE, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS, SPX_PP},
    {"cuts, dual", PRE_CUTS, SCL_TYPE_GEOMETRIC, SPX_DD},
    {"crash basis", 0, SCL_TYPE_GEOMETRIC, SPX_DP, CRASH_BUILD},
};

// An unbounded relaxation settles nothing by itself: with an integer point
// the MIP is unbounded, without one it is infeasible. The settling search
// must start clean (the unbounded run's bound of -1e30 once pruned every
// node of it) and must hand back the caller's objective and stop rules.
TEST(MipStatus, UnboundedRelaxationNeedsAnIntegerPoint) {
  struct relaxation_case {
    const char* name;
    const char* lp;
    int status;
  };
  const relaxation_case cases[] = {
      {"equality without an integer point (was UNBOUNDED)",
       "max: C1;\nR1: -5 C2 = -3;\nC1 >= 0;\nC2 >= 0;\nint C2;\n", STATUS_INFEASIBLE},
      {"parity row, ray in a continuous column (was UNBOUNDED)",
       "max: z + x;\nR1: 2 x - 2 y = 1;\nx <= 10;\ny <= 10;\nint x, y;\n", STATUS_INFEASIBLE},
      {"integer point and a continuous ray", "max: C1;\nR1: -C1 - 5 C2 <= -3;\nC2 <= 4;\nint C2;\n",
       STATUS_UNBOUNDED},
      {"ray along integer columns", "max: x + y;\nR1: x - 2 y = 0;\nR2: x + y >= 3;\nint x, y;\n",
       STATUS_UNBOUNDED},
      {"minimised, free columns", "min: -a - b;\nR1: a - 3 b <= 1.5;\na >= -1e30;\nb >= -1e30;\nint b;\n",
       STATUS_UNBOUNDED},
      {"bounded relaxation stays as it was", "max: x + y;\nR1: 2 x + 2 y <= 3;\nint x, y;\n", STATUS_OPTIMAL},
  };
  for (const relaxation_case& c : cases)
    for (const search_setting& s : kSettings)
      for (const bool stop_rules : {false, true}) {
        if (c.status == STATUS_OPTIMAL && stop_rules) continue;  // the bound would cut off its optimum
        SCOPED_TRACE(testing::Message() << c.name << ", " << s.name << (stop_rules ? ", caller's stop rules" : ""));
        model_ptr lp = from_text(c.lp);
        ASSERT_TRUE(lp);
        set_presolve(lp.get(), s.presolve);
        set_scaling(lp.get(), s.scaling);
        set_simplextype(lp.get(), s.simplex);
        set_basiscrash(lp.get(), s.crash);
        const bool maxim = is_maxim(lp.get());
        const double bound = maxim ? 2 : -2, brk = maxim ? 1 : -1;
        if (stop_rules) {
          // A bound and a break value that the settling search, whose
          // objective is 0, must not see.
          set_obj_bound(lp.get(), bound);
          set_break_at_value(lp.get(), brk);
        }
        const double c1 = get_mat(lp.get(), 0, 1);
        const int first = solve(lp.get());
        // The answer does not change on a second solve of the same model.
        EXPECT_EQ(solve(lp.get()), first);
        EXPECT_EQ(first, c.status);
        EXPECT_EQ(get_mat(lp.get(), 0, 1), c1);
        if (stop_rules) {
          EXPECT_EQ(get_obj_bound(lp.get()), bound);
          EXPECT_EQ(get_break_at_value(lp.get()), brk);
        }
        EXPECT_FALSE(is_break_at_first(lp.get()));
        if (first == STATUS_UNBOUNDED) {
          EXPECT_EQ(get_objective(lp.get()), maxim ? 1e30 : -1e30);
        }
      }
}

// A depth limit that cuts the search short: OPTIMAL only with the optimum,
// a SUB-OPTIMAL point that is a solution and no better than the optimum,
// or no solution found; never INFEASIBLE for a feasible model. Limits 2
// and 3 count levels beyond the sets and semi-continuous columns, -1 is
// twice the number of integer columns.
TEST(MipStatus, DepthLimitNeverClaimsAProofItDidNotMake) {
  const std::string dir = std::string(VEXLIN_BENCH_DIR) + "/miplib/";
  int cut_short = 0, runs = 0;
  for (const char* name : {"p0033", "flugpl", "lseu"}) {
    const std::string path = dir + name + ".mps";
    if (!std::ifstream(path).good()) continue;
    const double optimum = test_support::expected_optimum(name);
    for (const int limit : {1, 2, 3, 5, -1})
      for (const int floor : {DIR_CEILING_FIRST, DIR_FLOOR_FIRST, DIR_AUTOMATIC}) {
        SCOPED_TRACE(testing::Message() << name << ", limit " << limit << ", direction " << floor);
        model_ptr lp(read_MPS(path.c_str(), 1));
        ASSERT_TRUE(lp);
        set_bb_depthlimit(lp.get(), limit);
        set_bb_floorfirst(lp.get(), floor);
        set_timeout(lp.get(), 20);
        const test_support::model_snapshot before = test_support::snapshot(lp.get());
        const int status = solve(lp.get());
        ++runs;
        if (status == STATUS_TIMEOUT) continue;
        const double z = get_objective(lp.get());
        const double tol = 1e-6 * std::max(1.0, std::fabs(optimum));
        switch (status) {
          case STATUS_OPTIMAL:
            EXPECT_NEAR(z, optimum, tol);
            EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
            break;
          case STATUS_SUBOPTIMAL:
            ++cut_short;
            EXPECT_GE(z, optimum - tol);  // all three minimise
            EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
            break;
          case STATUS_BB_NO_FEASIBLE:
            ++cut_short;
            EXPECT_EQ(get_solutioncount(lp.get()), 0);
            break;
          default:
            ADD_FAILURE() << "status " << status;
        }
      }
  }
  if (runs == 0) GTEST_SKIP() << "benchmark models not present";
  EXPECT_GT(cut_short, 0);  // the limits do bite
}

// Coefficients from 0.004 to 3840 and equalities: unscaled, or with factors
// that are no powers of 2, every simplex type broke down on the relaxation
// (NUMFAILURE); like an LP, the MIP gets a second solve with power-of-2
// scaling, and its answer is checked against the caller's model.
TEST(MipStatus, BrokenDownRelaxationGetsAScaledSecondTry) {
  const char* text =
      "min: -11 C2 -4 C3 -1.25 C6 -8 C7 +480 C8 -768 C9;\n"
      "-27521.98046875 <= -3840 C3 -640 C5 +0.015625 C7 <= -27516.98046875;\n"
      "+320 C1 -0.00390625 C6 = 1599.9765625;\n"
      "+1.875 C1 +14 C2 +0.109375 C3 -640 C6 -96 C9 <= -4732.859375;\n"
      "-4 C1 +20 C2 +224 C3 -0.875 C5 +0.140625 C6 +512 C7 >= 2127.96875;\n"
      "-192 C1 +6 C7 >= -957.5;\n"
      "R8: -56 >= -8 C3 >= -57;\n"
      "-8 C4 -56 C9 >= -548;\n"
      "-0.5 C2 -36 C3 -24 C7 <= -280.5;\n"
      "1 <= C1 <= 5;\nC2 >= -1e30;\nC2 <= -2;\nC3 >= -1e30;\nC3 <= 7;\n-2 <= C4 <= 5;\n-3 <= C5 <= 5;\n"
      "5 <= C6 <= 7;\n-1 <= C8 <= 1;\n6 <= C9 <= 10;\n"
      "int C1,C2,C4,C6,C8;\n";
  for (const int simplex : {SPX_PP, SPX_DP, SPX_PD, SPX_DD})
    for (const int scaling : {0, SCL_TYPE_GEOMETRIC}) {
      SCOPED_TRACE(testing::Message() << "simplex " << simplex << ", scaling " << scaling);
      model_ptr lp = from_text(text);
      ASSERT_TRUE(lp);
      set_simplextype(lp.get(), simplex);
      set_scaling(lp.get(), scaling);
      const test_support::model_snapshot before = test_support::snapshot(lp.get());
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
      EXPECT_NEAR(get_objective(lp.get()), -1320439.5, 1e-6 * 1320439.5);
      EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
      EXPECT_EQ(get_scaling(lp.get()), scaling);  // the caller's mode comes back
    }
}

// From a crash basis, with the integer columns left unscaled, the simplex
// met a ray in a bounded relaxation and the MIP came back UNBOUNDED (its
// optimum is -28); a ray from a crash basis is looked for once more from
// the slack basis.
TEST(MipStatus, RayFromACrashBasisIsCheckedFromTheSlackBasis) {
  const char* text =
      "min: +6 D1 -9 C2 +3.5 C3 -9 C4 +3 C5 -8;\n"
      "+3.5 D1 +8.5 C2 <= 5.75;\n"
      "-7 >= +2 D1 +5.5 C2 -8.5 C4 -0.5 C5 >= -13;\n"
      "+6.5 D1 +7.5 C2 +6 C5 <= 53.25;\n"
      "D1 >= -1;\n-1 <= C2 <= 1;\n-4 <= C3 <= 8;\nC4 >= 1;\n6 <= C5 <= 7;\n"
      "int C2,C4,C5;\n";
  for (const int simplex : {SPX_DP, SPX_DD}) {
    SCOPED_TRACE(testing::Message() << "simplex " << simplex);
    model_ptr lp = from_text(text);
    ASSERT_TRUE(lp);
    set_simplextype(lp.get(), simplex);
    set_scaling(lp.get(), SCL_TYPE_GEOMETRIC);
    set_pivoting(lp.get(), PRICE_RULE_LARGEST);
    set_basiscrash(lp.get(), CRASH_BUILD);
    const test_support::model_snapshot before = test_support::snapshot(lp.get());
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), -28, 1e-9);
    EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
    EXPECT_EQ(get_basiscrash(lp.get()), CRASH_BUILD);
  }
}

// A free integer column is solved as x+ - x-, and an LP point may hold both
// parts positive and fractional (here 39023.4 - 39054.6). Branching on a part
// alone let the LP slide both parts down by one per level, and the search
// reached its depth limit 800 levels down: SUB-OPTIMAL at the optimum. The
// branches bound x itself now.
TEST(MipStatus, SplitFreeIntegerColumnIsBranchedOnItsValue) {
  const char* text =
      "max: -1.375 C3;\n"
      "R1: -15331.671875 <= -2560 C2 + C3 <= -15326.671875;\n"
      "R2: C1 + C2 = 13.125;\n"
      "C3 >= -1e30;\n"
      "int C1, C3;\n";
  for (const int simplex : {SPX_PD, SPX_DP, SPX_DD})
    for (const int floor : {DIR_CEILING_FIRST, DIR_FLOOR_FIRST, DIR_AUTOMATIC})
      for (const int presolve : {0, PRE_ROWS | PRE_COLUMNS}) {
        SCOPED_TRACE(testing::Message() << "simplex " << simplex << ", direction " << floor << ", presolve "
                                        << presolve);
        model_ptr lp = from_text(text);
        ASSERT_TRUE(lp);
        set_simplextype(lp.get(), simplex);
        set_bb_floorfirst(lp.get(), floor);
        set_bb_rule(lp.get(), BB_SELECT_FRACTION);
        set_presolve(lp.get(), presolve);
        set_basiscrash(lp.get(), CRASH_BUILD);
        const test_support::model_snapshot before = test_support::snapshot(lp.get());
        ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
        EXPECT_NEAR(get_objective(lp.get()), 20640.125, 1e-9 * 20640.125);
        EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
        EXPECT_LT(get_max_level(lp.get()), 40);
      }
}

}  // namespace
