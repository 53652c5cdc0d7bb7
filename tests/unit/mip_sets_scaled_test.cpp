// Small models with special ordered sets and semi-continuous columns where
// the search once gave wrong answers, each solved without scaling, with
// geometric scaling and with the CLI's scaling (integer columns scaled too),
// under every branching direction; every optimum's point is checked against
// the model.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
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

struct set_case {
  const char* name;
  const char* lp;
  int status;
  double objective;
};

const set_case kCases[] = {
    // x2 = 0 or 3 <= x2 <= 9: the on branch must keep the bound 3 in the
    // working units of a scaled column (was INFEASIBLE when scaled).
    {"semi-continuous lower bound, scaled",
     "max: ;\nR1: C1 - 8.5 C2 = -17;\nR2: C1 + C3 <= 5.25;\nC2 >= 3; C2 <= 9;\nC3 >= -4;\nsec C2;\n",
     STATUS_OPTIMAL, 0},
    {"semi-continuous lower bound, scaled, with objective",
     "min: C2 + C3;\nR1: C1 - 8.5 C2 = -17;\nR2: C1 + C3 <= 5.25;\nC2 >= 3; C2 <= 9;\nC3 >= -4;\nsec C2;\n",
     STATUS_OPTIMAL, 3 - 4},
    // Bounds that hold 0 leave nothing for the search to enforce: the
    // column ranges over [-3, 9] (was no solution found, or the negative
    // part lost).
    {"semi-continuous over a range holding 0",
     "min: -x;\nc1: x <= 0.5;\nx >= -3; x <= 9;\nsec x;\n", STATUS_OPTIMAL, -0.5},
    {"semi-continuous over a range holding 0, negative part",
     "min: x + y;\nc1: x - y >= -2.5;\nx >= -3; x <= 9;\ny <= 1;\nsec x;\n", STATUS_OPTIMAL, -2.5},
    // Deep negative lower bounds: solved as -x, or split into two parts.
    {"semi-continuous over a deep range holding 0",
     "min: -x;\nc1: x <= 0.5;\nx >= -2e6; x <= 9;\nsec x;\n", STATUS_OPTIMAL, -0.5},
    {"semi-continuous over a deep range holding 0, negative part",
     "min: x;\nc1: x >= -5;\nx >= -2e6; x <= 9;\nsec x;\n", STATUS_OPTIMAL, -5},
    {"semi-continuous over a wide range holding 0",
     "min: x;\nc1: x >= -5;\nx >= -2e6; x <= 2e6;\nsec x;\n", STATUS_OPTIMAL, -5},
    // x = 0 or -9 <= x <= -3 (solved as -x): both parts reachable.
    {"semi-continuous over a negative range, off",
     "max: x;\nc1: x >= -5;\nx >= -9; x <= -3;\nsec x;\n", STATUS_OPTIMAL, 0},
    {"semi-continuous over a negative range, on",
     "min: x;\nc1: x >= -5;\nx >= -9; x <= -3;\nsec x;\n", STATUS_OPTIMAL, -5},
    // A semi-continuous member that its set's branch has made non-zero may
    // still sit in the gap below its lower bound (was SUBOPTIMAL).
    {"semi-continuous member in its gap",
     "min: -1.5 C1 -0.5 C2 -2.5 C3 -0.5 C4;\n+2.25 C1 +1.5 C4 <= 7.9;\n+1.5 C1 -3 C2 -2.25 C3 -3 C4 <= 3;\n"
     "-2.25 C2 +0.75 C3 >= -4;\n1 <= C1 <= 4;\n2 <= C2 <= 4.5;\nC3 <= 1;\nC4 <= 1;\nint C1;\nsec C2;\n"
     "sos1\ns1: C2:1, C4:2;\ns2: C4:1, C1:2, C3:3;\n",
     STATUS_OPTIMAL, -3},
    // A feasible LP of a set's branch came back infeasible from its warm
    // start, which dropped the optimum's subtree (was -0.78).
    {"set branch called infeasible",
     "min: +0 C1 -3 C2 -0.5 C3 -3 C4 -2.5 C5;\n+3 C1 -3 C2 +2.25 C3 <= 6.5;\n+2.25 C2 -2.25 C3 <= 7.9;\n"
     "-2.25 C2 +2.25 C4 >= -4;\n1 <= C1 <= 2;\n2 <= C2 <= 4;\nC3 <= 3;\nC4 <= 4;\nC5 <= 3;\nint C1,C2;\nsec C2;\n"
     "sos1\ns1: C3:1, C4:2, C2:3;\nsos2\ns2: C5:1, C2:2, C1:3, C3:4;\n",
     STATUS_OPTIMAL, -12},
    // The warm-started LP of an integer branch below the sets ended with a
    // stale point, -6.53 where its optimum -7 is integral (was -6.53).
    {"stale optimum below a set's branch",
     "min: +0 C1 -0.5 C2 +2.5 C3 -2 C4 -0.5 C5;\nR1: -0.75 C1 <= 6.5;\n-3 C1 -0.75 C2 +0.75 C3 +1.5 C4 -0.75 C5 <= 3.7;\n"
     "+3 C2 -0.75 C4 -2.25 C5 >= -4;\nC1 <= 2;\nC2 <= 2;\nC3 <= 4;\n2 <= C4 <= 4;\nC5 <= 2;\nint C1,C4;\nsec C4;\n"
     "sos1\ns1: C1:1, C3:2, C2:3;\ns2: C5:1, C3:2, C1:3, C4:4;\n",
     STATUS_OPTIMAL, -7},
    // (Columns named only in a set are made by the objective's zeros.)
    // The sets overlap: b comes first in the branching order (set s1), and
    // sits in the middle of s2, whose best window {a, b} lies before it
    // (was 20 from the window {b, c}).
    {"overlapping sets",
     "max: 3a + 2b + 2c;\nc1: a + b + c <= 12;\na <= 5; b <= 5; c <= 5; d <= 5;\n"
     "sos1\ns1: b:1, d:2;\nsos2\ns2: a:1, b:2, c:3;\n",
     STATUS_OPTIMAL, 25},
    // An integer branch above gives C4 a lower bound; a set's window then
    // fixes C4 at 0 (was a point off the sets, reported SUBOPTIMAL).
    {"window over a member with a branched lower bound",
     "min: +0 C1 -7 C2 +0 C6;\nR1: -C4 + 6.5 C5 = 44;\nR2: 8.5 C2 - C3 + C5 = 49.5;\n"
     "C2 >= 3; C2 <= 5;\nC5 >= 4; C5 <= 10;\nint C4;\nsec C5;\nsos2\ns: C3:1, C6:2, C4:3, C1:4;\n",
     STATUS_OPTIMAL, -34.9366515837104},
    // An integer member with a positive lower bound: the set's branches
    // round that bound in the caller's units (was no solution found).
    {"integer member with a lower bound, scaled",
     "min: +0 C1 +0 C3 +0 C4 +0 C5 +0 C6 -5 C7;\nR1: -C2 - 4 C7 >= -9;\nC2 >= 1; C2 <= 5;\nint C2;\n"
     "sos2\ns1: C2:3, C5:6, C6:7, C7:8, C3:10;\nsos1\ns2: C4:1, C1:2;\n",
     STATUS_OPTIMAL, 0},
};

TEST(MipSetsScaled, AnswersUnderEveryScalingAndDirection) {
  const std::string path = testing::TempDir() + "mip_sets_scaled_" + std::to_string(getpid()) + ".lp";
  for (const set_case& c : kCases) {
    for (int scaling : {0, 4, 196}) {
      for (int floor : {DIR_CEILING_FIRST, DIR_FLOOR_FIRST, DIR_AUTOMATIC}) {
        SCOPED_TRACE(testing::Message() << c.name << ", scaling " << scaling << ", direction " << floor);
        std::ofstream(path) << c.lp;
        model_ptr lp(read_LP(path.c_str(), 1, nullptr));
        ASSERT_TRUE(lp);
        set_scaling(lp.get(), scaling);
        set_bb_floorfirst(lp.get(), floor);
        const test_support::model_snapshot before = test_support::snapshot(lp.get());
        std::vector<double> lower, upper;
        for (int j = 1; j <= get_Ncolumns(lp.get()); ++j) {
          lower.push_back(get_lowbo(lp.get(), j));
          upper.push_back(get_upbo(lp.get(), j));
        }
        const int status = solve(lp.get());
        EXPECT_EQ(status, c.status);
        // The caller's bounds are as they were (up to the scaling's rounding).
        for (int j = 1; j <= get_Ncolumns(lp.get()); ++j) {
          const double lo = lower[static_cast<size_t>(j - 1)], up = upper[static_cast<size_t>(j - 1)];
          EXPECT_NEAR(get_lowbo(lp.get(), j), lo, 1e-12 * (1 + std::fabs(lo))) << "column " << j;
          EXPECT_NEAR(get_upbo(lp.get(), j), up, 1e-12 * (1 + std::fabs(up))) << "column " << j;
        }
        if (status != STATUS_OPTIMAL || c.status != STATUS_OPTIMAL) continue;
        EXPECT_NEAR(get_objective(lp.get()), c.objective, 1e-7);
        EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
      }
    }
  }
}

// A node LP a hair (1.8e-9 relative) better than the root's, from round-off
// on coefficients over five decades, was taken for numerical trouble and
// the node pruned as infeasible: the search ended with no solution.
TEST(MipSetsScaled, NodeLPAtRoundOffFromTheRootIsKept) {
  static const char* text =
      "min: +0 C1 -192 C2 -2.5 C3 +2816 C4;\n"
      "-156 <= -6 C2 -52 C3 +0.009765625 C4 -1.875 C5 <= -155;\n"
      "+C1 -0.0078125 C4 +0.0859375 C5 >= -3;\n"
      "+63.4375 >= +32 C1 -0.1875 C3 -14 C5 >= 61.4375;\n"
      "-512 C1 +0.875 C2 +26 C3 +0.05078125 C5 >= -949;\n"
      "R5: 0 C1 >= -1;\n"
      "+0.0234375 C2 -48 C3 +384 C4 >= -147;\n"
      "+28 C3 +0.001953125 C4 >= 84;\n"
      "1 <= C1 <= 7; 2 <= C2 <= 7; C3 <= 4; C4 <= 8; C5 <= 2;\n"
      "int C1,C3;\nsec C1,C2;\nSOS\ns: C5:2,C3:5,C4:6 <= 1:2;\n";
  const std::string path = testing::TempDir() + "mip_roundoff_" + std::to_string(getpid()) + ".lp";
  std::ofstream(path) << text;
  for (int type : {SPX_PP, SPX_DP, SPX_PD, SPX_DD})
    for (int rule : {PRICE_RULE_LARGEST, PRICE_RULE_DEVEX, PRICE_RULE_STEEPEST}) {
      model_ptr lp(read_LP(path.c_str(), 1, nullptr));
      ASSERT_TRUE(lp);
      set_scaling(lp.get(), SCL_TYPE_GEOMETRIC);
      set_simplextype(lp.get(), type);
      set_pivoting(lp.get(), rule);
      set_bb_floorfirst(lp.get(), DIR_FLOOR_FIRST);
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << "type " << type << " rule " << rule;
      EXPECT_NEAR(get_objective(lp.get()), -7.5, 1e-6) << "type " << type << " rule " << rule;
    }
}

}  // namespace
