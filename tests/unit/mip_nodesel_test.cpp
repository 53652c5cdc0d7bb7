// Best-first node selection (BB_NODE_BEST_BOUND, BB_NODE_BEST_ESTIMATE):
// bench models at their known optimum, small models whose answer hangs on
// how a node far from the last one starts its LP, the open bound while the
// search runs, and what stops and limits leave behind.
#include "support/bench_table.hpp"
#include "support/sanitizer.hpp"
#include "support/solution_check.hpp"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/small_models.hpp"
#include "support/mip_models.hpp"
#include "vexlin.h"

namespace {

using test_support::model_ptr;
std::string bench(const std::string& name) { return test_support::miplib_path(name); }
bool have(const std::string& path) { return test_support::have_file(path); }
model_ptr read_model(const std::string& name) { return test_support::read_miplib(name); }

model_ptr from_text(const std::string& text) { return test_support::read_lp_text(text); }

bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

constexpr int kCliRule = BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY;
constexpr int kRootWork = PRE_HEURISTICS | PRE_PROBE | PRE_CUTS;

// The command line's settings with one of the node selections.
void cli_like(model_rec* lp, int node_bits) {
  set_scaling(lp, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS);
  set_bb_rule(lp, kCliRule | node_bits);
  set_bb_floorfirst(lp, DIR_AUTOMATIC);
  set_presolve(lp, kRootWork);
}

struct bench_case {
  const char* model;
  int node_bits;
  int rule;      // 0: the command line's
  int presolve;  // -1: the command line's root work
};

// Right optimum, a solution that holds, and the open bound closed on it.
TEST(MipNodeSelection, BenchModelsAtTheirOptimum) {
  const bench_case cases[] = {
      {"p0033", BB_NODE_BEST_ESTIMATE, 0, -1},
      {"p0033", BB_NODE_BEST_BOUND, BB_SELECT_FIRST, 0},
      {"flugpl", BB_NODE_BEST_BOUND, 0, -1},
      {"flugpl", BB_NODE_BEST_ESTIMATE, BB_SELECT_FRACTION, 0},
      {"lseu", BB_NODE_BEST_ESTIMATE, 0, -1},
      {"lseu", BB_NODE_BEST_BOUND, BB_SELECT_PSEUDOCOST, 0},
      {"mod008", BB_NODE_BEST_ESTIMATE, 0, -1},
      {"p0201", BB_NODE_BEST_BOUND, 0, -1},
      {"stein27", BB_NODE_BEST_ESTIMATE, BB_SELECT_FRACTION, PRE_HEURISTICS},
      {"egout", BB_NODE_BEST_BOUND, BB_SELECT_GAP, PRE_CUTS},
      {"bell3a", BB_NODE_BEST_ESTIMATE, 0, -1},
      {"misc03", BB_NODE_BEST_BOUND | BB_NODE_BEST_ESTIMATE, 0, -1},
      {"mod010", BB_NODE_BEST_ESTIMATE, 0, -1},
      {"pp08a", BB_NODE_BEST_ESTIMATE, 0, -1},
  };
  for (const bench_case& c : cases) {
    if (!have(bench(c.model))) GTEST_SKIP() << "benchmark models not present";
    if (VX_UNDER_SANITIZER && std::string(c.model) != "p0033" && std::string(c.model) != "flugpl") continue;
    model_ptr lp = read_model(c.model);
    ASSERT_TRUE(lp);
    cli_like(lp.get(), c.node_bits);
    if (c.rule) set_bb_rule(lp.get(), c.rule | c.node_bits);
    if (c.presolve >= 0) set_presolve(lp.get(), c.presolve);
    set_timeout(lp.get(), 120);  // a guard: the slowest takes a few seconds
    const test_support::model_snapshot before = test_support::snapshot(lp.get());
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << c.model << " bits " << c.node_bits;
    const double z = get_objective(lp.get());
    EXPECT_TRUE(near(z, test_support::expected_optimum(c.model))) << c.model << " bits " << c.node_bits << ": " << z;
    EXPECT_EQ(test_support::check_solution(before, lp.get()), "") << c.model;
    EXPECT_TRUE(near(vx_get_bb_bound(lp.get()), z)) << c.model;
  }
}

struct small_case {
  const char* name;
  const char* text;
  int scaling, pricing, floor, node_bits;
  int status;
  double value;
};

// The first ones: a node taken from the queue once started from the basis of
// the node solved before it, where a column sat nonbasic at an upper bound
// that this node does not have; its LP came back infeasible and the search
// closed at -14.25. A free integer column (C7, split in two parts) once had
// only the part bounded, so a branch did not leave its point out and the
// search ran into its time limit. The last but one has no integer point
// below a fractional root.
TEST(MipNodeSelection, SmallModels) {
  const small_case cases[] = {
      {"queue start", R"(min: +4 C1 +9 C2 +7 C3;
R1: +4 C1 +C2 +4 C3 -6 C4 >= 13;
R2: -2 C1 +8 C2 +5 C3 -4 C4 >= -35;
C1 <= 1; -1e30 <= C2 <= -2; C3 >= 4; 2 <= C4 <= 8;
int C1,C2,C4;)",
       SCL_TYPE_GEOMETRIC, PRICE_RULE_STEEPEST, DIR_FLOOR_FIRST, BB_NODE_BEST_BOUND, STATUS_OPTIMAL, -18},
      {"queue start, estimate", R"(min: +4 C1 +9 C2 +7 C3;
R1: +4 C1 +C2 +4 C3 -6 C4 >= 13;
R2: -2 C1 +8 C2 +5 C3 -4 C4 >= -35;
C1 <= 1; -1e30 <= C2 <= -2; C3 >= 4; 2 <= C4 <= 8;
int C1,C2,C4;)",
       SCL_TYPE_GEOMETRIC, PRICE_RULE_STEEPEST, DIR_FLOOR_FIRST, BB_NODE_BEST_ESTIMATE, STATUS_OPTIMAL, -18},
      {"split free column", R"(max: +6 C1 +3 C3 +2 C4 +4 C5 +8 C6 +3 C7;
R1: +C6 <= 7;
R3: +6 C2 +7 C3 +2 C6 <= 61.5;
R5: -3 C1 -9 C2 +3 C3 -3 C7 = 74.25;
R6: -10.25 <= -2 C1 +5 C2 +2 C5 -2 C6 +7 C7 <= -9.25;
-7 <= C1 <= 7; C2 >= -1e30; 2 <= C3 <= 10; C4 = 5; -12 <= C5 <= -4; -1 <= C6 <= 3; C7 >= -1e30;
int C1,C3,C5,C7;)",
       SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS, PRICE_RULE_STEEPEST, DIR_CEILING_FIRST,
       BB_SELECT_RANGE | BB_NODE_BEST_BOUND, STATUS_OPTIMAL, 117.333333333},
      {"no integer point", R"(max: x + y;
c1: 2 x + 2 y = 3;
c2: x - y <= 0.5;
x <= 5; y <= 5;
int x, y;)",
       SCL_TYPE_GEOMETRIC, PRICE_RULE_DEVEX, DIR_AUTOMATIC, BB_NODE_BEST_BOUND, STATUS_INFEASIBLE, 0},
      {"knapsack", nullptr, SCL_TYPE_GEOMETRIC, PRICE_RULE_DEVEX, DIR_CEILING_FIRST, BB_NODE_BEST_ESTIMATE,
       STATUS_OPTIMAL, 13},
  };
  for (const small_case& c : cases) {
    model_ptr lp = c.text ? from_text(c.text) : model_ptr(test_support::small_knapsack());
    ASSERT_TRUE(lp) << c.name;
    set_verbose(lp.get(), 1);
    set_scaling(lp.get(), c.scaling);
    set_pivoting(lp.get(), (get_pivoting(lp.get()) & ~3) | c.pricing);
    set_bb_floorfirst(lp.get(), c.floor);
    set_bb_rule(lp.get(), c.node_bits);
    set_timeout(lp.get(), 5);  // a guard: each takes milliseconds
    ASSERT_EQ(solve(lp.get()), c.status) << c.name;
    if (c.status == STATUS_OPTIMAL) {
      EXPECT_TRUE(near(get_objective(lp.get()), c.value)) << c.name;
    }
  }
}

struct seen {
  std::vector<double> bounds;
  double incumbent = 1e30;
  bool beyond_incumbent = false;
};

void VX_CALL on_event(model_rec* lp, void* handle, int code) {
  auto* s = static_cast<seen*>(handle);
  if (code == EVT_BETTER_INTEGER || code == EVT_FIRST_INTEGER) s->incumbent = get_working_objective(lp);
  if (code != EVT_NEW_BRANCH) return;
  const double b = vx_get_bb_bound(lp);
  s->bounds.push_back(b);
  if (std::fabs(b) < 1e30 && s->incumbent < 1e30 && b > s->incumbent + 1e-6) s->beyond_incumbent = true;
}

// The best open bound only rises, stays within the root relaxation and the
// optimum, and ends on the optimum.
TEST(MipNodeSelection, OpenBoundRisesToTheOptimum) {
  if (!have(bench("p0201"))) GTEST_SKIP() << "benchmark models not present";
  for (int bits : {BB_NODE_BEST_BOUND, BB_NODE_BEST_ESTIMATE}) {
    model_ptr lp = read_model("p0201");
    set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST | bits);
    seen s;
    put_msgfunc(lp.get(), on_event, &s, EVT_NEW_BRANCH | EVT_BETTER_INTEGER | EVT_FIRST_INTEGER);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    const double opt = get_objective(lp.get());
    EXPECT_TRUE(near(opt, 7615));
    double last = -1e30;
    int finite = 0;
    for (double b : s.bounds) {
      if (std::fabs(b) >= 1e30) continue;
      ++finite;
      EXPECT_LE(b, opt + 1e-6);
      EXPECT_GE(b, 6875 - 1e-3);  // p0201's relaxation
      EXPECT_GE(b, last - 1e-6) << "bits " << bits;
      last = b;
    }
    EXPECT_GT(finite, 10);
    EXPECT_FALSE(s.beyond_incumbent);
    EXPECT_TRUE(near(vx_get_bb_bound(lp.get()), opt));
  }
}

// A time limit and a break at the first solution end the search with what
// it found (never OPTIMAL without proof) and an open bound that the
// optimum respects.
TEST(MipNodeSelection, StopsKeepTheirState) {
  if (!have(bench("mas76"))) GTEST_SKIP() << "benchmark models not present";
  for (int bits : {BB_NODE_BEST_BOUND, BB_NODE_BEST_ESTIMATE}) {
    model_ptr lp = read_model("mas76");  // a minute's search: optimum 40005.054141
    set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST_C | bits);
    set_bb_floorfirst(lp.get(), DIR_AUTOMATIC);
    set_timeout(lp.get(), 1);
    const int st = solve(lp.get());
    ASSERT_TRUE(st == STATUS_SUBOPTIMAL || st == STATUS_TIMEOUT) << st;
    const double b = vx_get_bb_bound(lp.get());
    EXPECT_LT(std::fabs(b), 1e30);
    EXPECT_LE(b, 40005.054141 + 1e-4);
    EXPECT_GE(b, 38893.9 - 1);  // mas76's relaxation
    if (st == STATUS_SUBOPTIMAL) {
      EXPECT_GE(get_objective(lp.get()), 40005.054141 - 1e-4);
      EXPECT_GE(get_objective(lp.get()), b - 1e-6);
    }
  }
  for (int bits : {BB_NODE_BEST_BOUND, BB_NODE_BEST_ESTIMATE}) {
    model_ptr lp = read_model("mas76");
    set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST_C | bits);
    set_break_at_first(lp.get(), 1);
    const test_support::model_snapshot before = test_support::snapshot(lp.get());
    ASSERT_EQ(solve(lp.get()), STATUS_SUBOPTIMAL);
    EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
    const double b = vx_get_bb_bound(lp.get());
    EXPECT_LE(b, get_objective(lp.get()) + 1e-6);
    EXPECT_LE(b, 40005.054141 + 1e-4);
  }
}

}  // namespace
