// The mixed-integer search end to end: benchmark models under several
// branching rules and directions, the stop rules (gaps, break at first or at
// a value, depth limit, abort), the message events, pseudo-costs, special
// ordered sets, semi-continuous columns, Lagrangean rows and the automatic
// branching order.
#include "support/bench_table.hpp"
#include "support/solution_check.hpp"
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bfp/bfp.hpp"
#include "bfp/mdo.hpp"
#include "frame/model.hpp"
#include "mip/bb_node.hpp"
#include "support/small_models.hpp"
#include "support/mip_models.hpp"
#include "vexlin.h"

namespace {

using test_support::model_ptr;
std::string bench(const std::string& name) { return test_support::miplib_path(name); }
bool have(const std::string& path) { return test_support::have_file(path); }
model_ptr read_model(const std::string& name) { return test_support::read_miplib(name); }

using test_support::expected_optimum;

bool near_optimum(double value, double expected) {
  return std::fabs(value - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// ---- benchmark models, several rules ----

struct bench_case {
  const char* model;
  int rule;
  int direction;
};

class MipBench : public testing::TestWithParam<bench_case> {};

TEST_P(MipBench, ReachesKnownOptimum) {
  const bench_case& c = GetParam();
  if (!have(bench(c.model))) GTEST_SKIP() << "benchmark models not present";
  model_ptr lp = read_model(c.model);
  ASSERT_TRUE(lp);
  set_bb_rule(lp.get(), c.rule);
  set_bb_floorfirst(lp.get(), c.direction);
  const test_support::model_snapshot before = test_support::snapshot(lp.get());
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_TRUE(near_optimum(get_objective(lp.get()), expected_optimum(c.model)))
      << get_objective(lp.get()) << " vs " << expected_optimum(c.model);
  EXPECT_EQ(test_support::check_solution(before, lp.get()), "") << c.model;
  EXPECT_GT(get_total_nodes(lp.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Models, MipBench,
    testing::Values(bench_case{"p0033", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                    bench_case{"p0033", BB_SELECT_FIRST, DIR_FLOOR_FIRST},
                    bench_case{"p0033", BB_SELECT_PSEUDOCOST, DIR_AUTOMATIC},
                    bench_case{"p0033", BB_SELECT_FRACTION + BB_WEIGHT_OBJECTIVE, DIR_FLOOR_FIRST},
                    bench_case{"p0033", BB_SELECT_GAP + BB_AUTO_PRIORITY, DIR_CEILING_FIRST},
                    bench_case{"flugpl", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                    bench_case{"flugpl", BB_SELECT_RANGE + BB_SELECT_REVERSED, DIR_AUTOMATIC},
                    bench_case{"stein27", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                    // more than 100 integer columns: deep searches on one working copy of the bounds
                    bench_case{"p0201", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                    bench_case{"misc03", BB_SELECT_FIRST, DIR_CEILING_FIRST},
                    bench_case{"mod008", BB_SELECT_FIRST, DIR_CEILING_FIRST}),
    [](const testing::TestParamInfo<bench_case>& info) {
      return std::string(info.param.model) + "_rule" + std::to_string(info.param.rule) + "_dir" +
             std::to_string(info.param.direction);
    });

// A node LP starts from the basis and the factorization its parent left:
// only restoring a different saved basis (the second branch of a node) or the
// package's update limit factorizes again, so there is well under one
// refactorization per node.
TEST(MipNodeLP, NodesReuseTheParentsFactorization) {
  if (!have(bench("p0033"))) GTEST_SKIP() << "benchmark models not present";
  model_ptr lp = read_model("p0033");
  ASSERT_TRUE(lp);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_TRUE(near_optimum(get_objective(lp.get()), expected_optimum("p0033")));
  const long long nodes = get_total_nodes(lp.get());
  ASSERT_GT(nodes, 100);
  const int refactorizations = lp->bfp->bfp_refactcount(lp.get(), 0);
  EXPECT_LT(refactorizations, nodes) << refactorizations << " refactorizations for " << nodes << " nodes";
  // and the iterations of a node are a handful of dual steps
  EXPECT_LT(static_cast<double>(get_total_iter(lp.get())) / nodes, 5.0);
}

// ---- a small model of our own ----

// The knapsack of the support header (optimum 13).
model_ptr knapsack() { return model_ptr(test_support::small_knapsack()); }

TEST(MipStop, PlainSearchFindsOptimum) {
  model_ptr lp = knapsack();
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 13, 1e-9);
  double x[3];
  ASSERT_TRUE(get_variables(lp.get(), x));
  EXPECT_NEAR(x[0], 2, 1e-9);
  EXPECT_NEAR(x[2], 1, 1e-9);
}

// An integral objective lets the search drop nodes within one step of the
// incumbent, also when scaling has made the stored coefficients fractional.
// Without the step (a solution limit above 1) the answer must be the same.
TEST(MipStop, IntegralObjectiveStepKeepsTheOptimum) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  for (int scaling : {0, 196}) {
    long long nodes[2] = {0, 0};
    for (int limit : {1, 2}) {
      model_ptr lp = read_model("p0033");
      ASSERT_TRUE(lp);
      set_scaling(lp.get(), scaling);
      set_solutionlimit(lp.get(), limit);
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << "scaling " << scaling << " limit " << limit;
      EXPECT_NEAR(get_objective(lp.get()), 3089, 1e-6);
      nodes[limit - 1] = get_total_nodes(lp.get());
    }
    EXPECT_LT(nodes[0], nodes[1]) << "scaling " << scaling;
  }
  // The knapsack's optimum 13 has a neighbour 12 a step away: it is found.
  model_ptr lp = knapsack();
  set_scaling(lp.get(), 196);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 13, 1e-9);
}

// Reduced-cost fixing tightens nonbasic integer columns below a node once an
// incumbent is known: the optimum stays, the search gets smaller, with and
// without scaling and in both senses of the objective.
TEST(MipStop, ReducedCostFixingKeepsTheOptimum) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  for (int scaling : {0, 196}) {
    for (bool maxim : {false, true}) {
      long long nodes[2] = {0, 0};
      for (bool fixing : {false, true}) {
        model_ptr lp = read_model("p0033");
        ASSERT_TRUE(lp);
        set_scaling(lp.get(), scaling);
        if (maxim) {
          // max -c x is min c x: the same optimum, negated.
          const int n = get_Ncolumns(lp.get());
          std::vector<double> row(n + 1, 0.0);
          get_row(lp.get(), 0, row.data());
          for (double& v : row) v = -v;
          set_obj_fn(lp.get(), row.data());
          set_maxim(lp.get());
        }
        vx::mip_of(lp.get())->reduced_cost_fixing = fixing;
        ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << "scaling " << scaling << " fixing " << fixing;
        EXPECT_NEAR(get_objective(lp.get()), maxim ? -3089 : 3089, 1e-6);
        nodes[fixing] = get_total_nodes(lp.get());
        if (fixing) {
          EXPECT_GT(vx::mip_of(lp.get())->reduced_cost_fixings, 0);
        }
      }
      EXPECT_LT(nodes[1], nodes[0]) << "scaling " << scaling << " max " << maxim;
    }
  }
}

// Depth limit 1 takes the relaxation without branching. A relaxation that
// breaks integrality is no solution: its values stay readable, the status
// says nothing was found (it once said SUB-OPTIMAL).
TEST(MipStop, DepthLimitOneKeepsTheRelaxationButFindsNothing) {
  // max x + y, 2x + 2y <= 3, integers: the relaxation gives 1.5, the search 1.
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double obj[3] = {0, 1, 1}, r[3] = {0, 2, 2};
  set_obj_fn(lp.get(), obj);
  set_maxim(lp.get());
  add_constraint(lp.get(), r, ROW_LE, 3);
  set_int(lp.get(), 1, 1);
  set_int(lp.get(), 2, 1);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 1, 1e-9);
  set_bb_depthlimit(lp.get(), 1);
  EXPECT_EQ(solve(lp.get()), STATUS_BB_NO_FEASIBLE);
  EXPECT_NEAR(get_objective(lp.get()), 1.5, 1e-9);  // the LP bound, not an integer point
  EXPECT_EQ(get_solutioncount(lp.get()), 0);
  EXPECT_EQ(get_total_nodes(lp.get()), 0);
  // Limit 2: the one node it stops from branching (x <= 1, y >= 1, LP 1.5)
  // cannot beat the incumbent 1 by the objective's step of 1, so it is
  // pruned and the proof stands (a limit that cut it first said SUB-OPTIMAL).
  set_bb_depthlimit(lp.get(), 2);
  EXPECT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 1, 1e-9);
  // An integral relaxation is the optimum, proven at the root.
  set_bb_depthlimit(lp.get(), 1);
  set_rh(lp.get(), 1, 2);
  EXPECT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 1, 1e-9);
}

// A stop at the first solution leaves the tree unexplored: the solution is
// sub-optimal unless it is the optimum proven by the root bound.
TEST(MipStop, BreakAtFirstStopsEarly) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr full = read_model("p0033");
  ASSERT_EQ(solve(full.get()), STATUS_OPTIMAL);
  model_ptr lp = read_model("p0033");
  set_break_at_first(lp.get(), 1);
  EXPECT_EQ(solve(lp.get()), STATUS_SUBOPTIMAL);
  EXPECT_GT(get_objective(lp.get()), 3089 + 1e-6);
  EXPECT_LT(get_total_nodes(lp.get()), get_total_nodes(full.get()));
}

TEST(MipStop, BreakAtValue) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr lp = read_model("p0033");
  set_break_at_value(lp.get(), 3400);
  EXPECT_EQ(solve(lp.get()), STATUS_SUBOPTIMAL);
  EXPECT_LE(get_objective(lp.get()), 3400 + 1e-6);
  EXPECT_GT(get_objective(lp.get()), 3089 + 1e-6);
}

// Bin packing (x_ib item i in bin b, y_b bin b used, min sum y) into six
// bins of capacity 7.
model_ptr bin_packing(const std::vector<double>& size, double capacity) {
  const int items = static_cast<int>(size.size()), bins = 6, n = items * bins + bins;
  model_ptr lp(make_lp(0, n));
  set_verbose(lp.get(), 1);
  auto x = [&](int i, int b) { return 1 + i * bins + b; };
  auto y = [&](int b) { return 1 + items * bins + b; };
  std::vector<double> row(n + 1, 0.0);
  for (int b = 0; b < bins; ++b) row[y(b)] = 1;
  set_obj_fn(lp.get(), row.data());
  for (int i = 0; i < items; ++i) {
    std::fill(row.begin(), row.end(), 0.0);
    for (int b = 0; b < bins; ++b) row[x(i, b)] = 1;
    add_constraint(lp.get(), row.data(), ROW_EQ, 1);
  }
  for (int b = 0; b < bins; ++b) {
    std::fill(row.begin(), row.end(), 0.0);
    for (int i = 0; i < items; ++i) row[x(i, b)] = size[i];
    row[y(b)] = -capacity;
    add_constraint(lp.get(), row.data(), ROW_LE, 0);
  }
  for (int j = 1; j <= n; ++j) set_binary(lp.get(), j, 1);
  return lp;
}

// Break at first and break at a value leave the tree unexplored: their
// solution is SUBOPTIMAL unless it meets the root bound within the gaps.
// Sizes 6,6,6,5,5,5 in bins of 10 need 5 bins, the relaxation proves only
// 4: no early stop is a proof. Sizes 4,4,3,3,3,3 in bins of 7 need 3 bins
// and the relaxation proves 3: the first solution is the optimum, proven.
TEST(MipStop, EarlyStopsAreSubOptimalUnlessProven) {
  struct stop_case {
    const char* name;
    std::vector<double> size;
    double capacity, optimum;
    bool first;
    double value;
    int status;
  };
  const stop_case cases[] = {
      {"first, open", {6, 6, 6, 5, 5, 5}, 10, 5, true, -1e30, STATUS_SUBOPTIMAL},
      {"value, open", {6, 6, 6, 5, 5, 5}, 10, 5, false, 100, STATUS_SUBOPTIMAL},
      {"first, proven", {4, 4, 3, 3, 3, 3}, 7, 3, true, -1e30, STATUS_OPTIMAL},
      {"value, proven", {4, 4, 3, 3, 3, 3}, 7, 3, false, 100, STATUS_OPTIMAL},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ptr full = bin_packing(c.size, c.capacity);
    ASSERT_EQ(solve(full.get()), STATUS_OPTIMAL);
    ASSERT_NEAR(get_objective(full.get()), c.optimum, 1e-9);
    model_ptr lp = bin_packing(c.size, c.capacity);
    if (c.first) set_break_at_first(lp.get(), 1);
    set_break_at_value(lp.get(), c.value);
    EXPECT_EQ(solve(lp.get()), c.status);
    EXPECT_GE(get_objective(lp.get()), c.optimum - 1e-9);
    EXPECT_LE(get_total_nodes(lp.get()), get_total_nodes(full.get()));
  }
}

TEST(MipStop, LargeGapsAcceptAnEarlyIncumbent) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr exact = read_model("p0033");
  solve(exact.get());
  model_ptr lp = read_model("p0033");
  set_mip_gap(lp.get(), 1, 500);   // absolute
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_LE(get_objective(lp.get()), 3089 + 500 + 1e-6);
  EXPECT_LE(get_total_nodes(lp.get()), get_total_nodes(exact.get()));
  EXPECT_DOUBLE_EQ(get_mip_gap(lp.get(), 1), 500);
}

int VX_CALL abort_after(model_rec*, void* handle) {
  int* calls = static_cast<int*>(handle);
  return ++*calls > 200 ? 1 : 0;
}

TEST(MipStop, AbortIsNeverReportedOptimal) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr lp = read_model("p0033");
  int calls = 0;
  put_abortfunc(lp.get(), abort_after, &calls);
  const int status = solve(lp.get());
  EXPECT_TRUE(status == STATUS_SUBOPTIMAL || status == STATUS_USER_ABORT) << status;
}

TEST(MipStop, TimeOutIsNeverReportedOptimal) {
  if (!have(bench("p0282"))) GTEST_SKIP();
  model_ptr lp = read_model("p0282");  // takes minutes to prove
  set_timeout(lp.get(), 1);
  const int status = solve(lp.get());
  EXPECT_TRUE(status == STATUS_SUBOPTIMAL || status == STATUS_TIMEOUT) << status;
  if (status == STATUS_SUBOPTIMAL) {
    EXPECT_GE(get_objective(lp.get()), 258411 - 1e-6);
  }
}

TEST(MipStop, InfeasibleModel) {
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double r[3] = {0, 2, 2};
  add_constraint(lp.get(), r, ROW_EQ, 3);  // 2x + 2y = 3 has no integer point
  set_int(lp.get(), 1, 1);
  set_int(lp.get(), 2, 1);
  set_upbo(lp.get(), 1, 5);
  set_upbo(lp.get(), 2, 5);
  EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE);
}

TEST(MipStop, BoundRelaxationKeepsTheAnswers) {
  // Relaxed bounds only help the simplex through: the verdicts stay.
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double r[3] = {0, 2, 2};
  add_constraint(lp.get(), r, ROW_EQ, 3);
  set_int(lp.get(), 1, 1);
  set_int(lp.get(), 2, 1);
  set_upbo(lp.get(), 1, 5);
  set_upbo(lp.get(), 2, 5);
  set_anti_degen(lp.get(), DEGEN_IN_SEARCH | DEGEN_RETRY_INFEASIBLE | DEGEN_RETRY_NUMERIC);
  EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE);
  model_ptr k = knapsack();
  set_anti_degen(k.get(), DEGEN_IN_SEARCH | DEGEN_RETRY_INFEASIBLE | DEGEN_RETRY_NUMERIC);
  ASSERT_EQ(solve(k.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(k.get()), 13, 1e-9);
}

TEST(MipStop, IntegerColumnFixedAtFractionIsInfeasible) {
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double obj[3] = {0, 1, 1};
  set_obj_fn(lp.get(), obj);
  double r[3] = {0, 1, 1};
  add_constraint(lp.get(), r, ROW_GE, 1);
  set_bounds(lp.get(), 1, 0.5, 0.5);
  set_int(lp.get(), 1, 1);
  set_upbo(lp.get(), 2, 4);
  set_int(lp.get(), 2, 1);
  EXPECT_EQ(solve(lp.get()), STATUS_INFEASIBLE);
}

// ---- message events and pseudo-costs ----

struct event_log {
  int root = 0, first = 0, better = 0, pseudocost_setup = 0;
  bool pseudocosts_readable = false;
  std::vector<double> floor_costs, ceiling_costs;
};

void VX_CALL on_event(model_rec* lp, void* handle, int code) {
  auto* log = static_cast<event_log*>(handle);
  if (code == EVT_ROOT_RELAXATION) ++log->root;
  if (code == EVT_FIRST_INTEGER) ++log->first;
  if (code == EVT_BETTER_INTEGER) ++log->better;
  if (code == EVT_PSEUDOCOST_SETUP) {
    ++log->pseudocost_setup;
    const int n = get_Ncolumns(lp);
    log->floor_costs.assign(n + 1, 0);
    log->ceiling_costs.assign(n + 1, 0);
    int limit = 0;
    log->pseudocosts_readable =
        get_PseudoCosts(lp, log->floor_costs.data(), log->ceiling_costs.data(), &limit) && limit == 7;
  }
}

TEST(MipEvents, SearchReportsItsMilestones) {
  model_ptr lp = knapsack();
  event_log log;
  put_msgfunc(lp.get(), on_event, &log,
              EVT_ROOT_RELAXATION | EVT_FIRST_INTEGER | EVT_BETTER_INTEGER | EVT_PSEUDOCOST_SETUP);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_EQ(log.root, 1);
  EXPECT_EQ(log.first, 1);
  EXPECT_EQ(log.pseudocost_setup, 1);
  EXPECT_TRUE(log.pseudocosts_readable);
  // Initial pseudo-costs: the minimised objective coefficient up, its negation down.
  EXPECT_DOUBLE_EQ(log.ceiling_costs[1], -5);
  EXPECT_DOUBLE_EQ(log.floor_costs[1], 5);
}

// A host that listens only for better solutions hears of the first one
// too: the first improvement is one.
TEST(MipEvents, BetterSolutionEventWithoutFirstSolutionEvent) {
  event_log both, better_only;
  for (event_log* log : {&both, &better_only}) {
    model_ptr lp = knapsack();
    put_msgfunc(lp.get(), on_event, log,
                log == &both ? EVT_FIRST_INTEGER | EVT_BETTER_INTEGER : EVT_BETTER_INTEGER);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  }
  EXPECT_EQ(both.first, 1);
  EXPECT_EQ(better_only.first, 0);
  EXPECT_EQ(better_only.better, both.better + 1);
}

TEST(MipEvents, PseudoCostsOnlyDuringASearch) {
  model_ptr lp = knapsack();
  std::vector<double> f(4), c(4);
  EXPECT_FALSE(get_PseudoCosts(lp.get(), f.data(), c.data(), nullptr));
  EXPECT_FALSE(set_PseudoCosts(lp.get(), f.data(), c.data(), nullptr));
  solve(lp.get());
  EXPECT_FALSE(get_PseudoCosts(lp.get(), f.data(), c.data(), nullptr));
}

TEST(MipEvents, PseudoCostRestartsStillFindOptimum) {
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr lp = read_model("p0033");
  set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST + BB_RESTART_PSEUDOCOSTS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_TRUE(near_optimum(get_objective(lp.get()), 3089));
}

// ---- special ordered sets ----

TEST(MipSos, StoreRefusesBadSets) {
  model_ptr lp(make_lp(0, 4));
  set_verbose(lp.get(), 0);
  int cols[3] = {1, 2, 3};
  EXPECT_EQ(add_SOS(lp.get(), "t3", 3, 1, 3, cols, nullptr), 0);
  EXPECT_EQ(add_SOS(lp.get(), "t0", 0, 1, 3, cols, nullptr), 0);
  int bad[2] = {2, 9};
  EXPECT_EQ(add_SOS(lp.get(), "bad", 1, 1, 2, bad, nullptr), 0);
  EXPECT_FALSE(is_SOS_var(lp.get(), 2));
  EXPECT_EQ(add_SOS(lp.get(), "late", 1, 5, 3, cols, nullptr), 1);
  EXPECT_EQ(add_SOS(lp.get(), "early", 2, 2, 3, cols, nullptr), 1);  // lower priority goes first
  EXPECT_TRUE(is_SOS_var(lp.get(), 3));
  EXPECT_FALSE(is_SOS_var(lp.get(), 4));
}

// max x1 + 2x2 + 3x3 + x4, x1 + x2 + x3 + x4 <= 40, all in [0, 10]:
// SOS1 allows one non-zero (x3 = 10: 30), SOS2 two neighbours (x2, x3: 50).
model_ptr sos_model() {
  model_ptr lp(make_lp(0, 4));
  set_verbose(lp.get(), 1);
  double obj[5] = {0, 1, 2, 3, 1};
  set_obj_fn(lp.get(), obj);
  set_maxim(lp.get());
  double r[5] = {0, 1, 1, 1, 1};
  add_constraint(lp.get(), r, ROW_LE, 40);
  for (int j = 1; j <= 4; ++j) set_upbo(lp.get(), j, 10);
  return lp;
}

TEST(MipSos, SetsAreEnforced) {
  int cols[4] = {1, 2, 3, 4};
  {
    model_ptr lp = sos_model();
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 70, 1e-9);
    // A set added after a solve takes part in the next one.
    ASSERT_EQ(add_SOS(lp.get(), "s1", 1, 1, 4, cols, nullptr), 1);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 30, 1e-9);
  }
  {
    model_ptr lp = sos_model();
    ASSERT_EQ(add_SOS(lp.get(), "s2", 2, 1, 4, cols, nullptr), 1);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 50, 1e-9);
    double x[4];
    get_variables(lp.get(), x);
    EXPECT_NEAR(x[1], 10, 1e-9);
    EXPECT_NEAR(x[2], 10, 1e-9);
  }
}

// ---- semi-continuous columns ----

// Small models where the search once went wrong, each solved under the
// branching directions that showed it, with the answer it must give.
TEST(MipSearch, SetsAndSemicontinuousEdgeCases) {
  struct edge_case {
    const char* name;
    const char* lp;
    int status;
    double objective;
    int presolve = 0;
  };
  const edge_case cases[] = {
      // A set member with a positive lower bound cannot take the set's
      // zero branch: only its window is left (was SUBOPTIMAL).
      {"member with lower bound",
       "max: -1.5 C1 -1.5 C2 +2.5 C3 -3 C4 -3 C5 -C6 +0.5 C7 -0.5 C8;\n"
       "+1.5 C1 -2.25 C2 +3 C3 -0.75 C5 -0.5 C7 +C8 <= 2.7;\n"
       "+1.5 C1 +1.5 C4 +1.5 C5 -C7 <= 4.1;\n+0.75 C2 +1.5 C7 <= 2.7;\n"
       "-1 <= C1 <= 3; -1 <= C2 <= 3; C3 <= 4; 1 <= C4 <= 2; C5 <= 4; 1 <= C6 <= 2; C7 <= 3; C8 <= 2;\n"
       "int C1,C2,C4,C5;\nsec C4;\nsos1\ns: C6:1,C7:2,C8:3;\n",
       STATUS_OPTIMAL, 5.125},
      // A semi-continuous column first branched as an integer can still sit
      // between 0 and its lower bound below (was SUBOPTIMAL).
      {"semi-continuous branched as integer",
       "max: -2.5 C1 -1.5 C2 +3 C3 +2.5 C4 +1.5 C5 +C6;\n"
       "-0.75 C2 -3 C6 >= -4;\n-0.75 C1 +3 C2 +0.75 C3 -2.25 C4 >= 0;\n"
       "C1 <= 1; C2 <= 4; -2 <= C3 <= -1; 2 <= C4 <= 3; C5 <= 4; 1 <= C6 <= 3;\n"
       "int C2,C3,C4,C6;\nsec C4,C6;\n",
       STATUS_OPTIMAL, 6},
      // Two members of an SOS1 that must both be non-zero (was NUMFAILURE).
      {"set forcing two members",
       "min: x + y + z;\nc1: x + y + z <= 10;\n1 <= x <= 5; 1 <= y <= 5; z <= 5;\nsos1\ns: x:1,y:2,z:3;\n",
       STATUS_INFEASIBLE, 0},
      {"set forcing two members apart",
       "min: x + y + z;\nc1: x + y + z <= 10;\n1 <= x <= 5; y <= 5; 1 <= z <= 5;\nsos2\ns: x:1,y:2,z:3;\n",
       STATUS_INFEASIBLE, 0},
      // Presolve proves the optimum 0 and makes it the starting bound (with
      // a little room); the objective's step of 3 must not be asked of the
      // first solution against that bound (was INFEASIBLE, or OPTIMAL
      // without a solution).
      {"objective step against the starting bound",
       "min: -3 C1;\nR1: -C1 >= 0;\nR2: +3 C1 <= 5;\nC1 <= 5;\nint C1;\nsec C1;\n", STATUS_OPTIMAL, 0,
       PRE_ROWS | PRE_COLUMNS},
  };
  const std::string path = testing::TempDir() + "mip_edge_case_" + std::to_string(getpid()) + ".lp";
  for (const edge_case& c : cases) {
    for (int floor : {DIR_CEILING_FIRST, DIR_FLOOR_FIRST, DIR_AUTOMATIC}) {
      SCOPED_TRACE(testing::Message() << c.name << ", direction " << floor);
      std::ofstream(path) << c.lp;
      model_ptr lp(read_LP(path.c_str(), 1, nullptr));
      ASSERT_TRUE(lp);
      set_bb_floorfirst(lp.get(), floor);
      set_presolve(lp.get(), c.presolve);
      ASSERT_EQ(solve(lp.get()), c.status);
      if (c.status == STATUS_OPTIMAL) {
        EXPECT_NEAR(get_objective(lp.get()), c.objective, 1e-9);
      }
    }
  }
}

TEST(MipSemicontinuous, ZeroOrWithinBounds) {
  // min 3y - x, y semi-continuous in {0} or [2, 5], x <= y, x <= 1.5:
  // taking y = 0 gives 0, y = 2 with x = 1.5 gives 4.5, so the optimum is 0.
  // With x <= y and x >= 1 the zero option goes: y = 2, objective 6 - 1.5.
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double obj[3] = {0, -1, 3};
  set_obj_fn(lp.get(), obj);
  double r[3] = {0, 1, -1};
  add_constraint(lp.get(), r, ROW_LE, 0);
  set_upbo(lp.get(), 1, 1.5);
  set_bounds(lp.get(), 2, 2, 5);
  set_semicont(lp.get(), 2, 1);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 0, 1e-9);
  set_lowbo(lp.get(), 1, 1);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 4.5, 1e-9);
  double x[2];
  get_variables(lp.get(), x);
  EXPECT_NEAR(x[1], 2, 1e-9);
  // The caller's bounds are as they were.
  EXPECT_DOUBLE_EQ(get_lowbo(lp.get(), 2), 2);
  EXPECT_TRUE(is_semicont(lp.get(), 2));
}

// ---- Lagrangean rows ----

// min -3x - 2y, x + y <= 4, x <= 3, with x + 3y <= rhs relaxed.
model_ptr lagrangean(double rhs) {
  model_ptr lp(make_lp(0, 2));
  set_verbose(lp.get(), 1);
  double obj[3] = {0, -3, -2};
  set_obj_fn(lp.get(), obj);
  double r[3] = {0, 1, 1};
  add_constraint(lp.get(), r, ROW_LE, 4);
  set_upbo(lp.get(), 1, 3);
  double l[3] = {0, 1, 3};
  add_lag_con(lp.get(), l, ROW_LE, rhs);
  return lp;
}

TEST(MipLagrangean, SatisfiedRowsConvergeAtOnce) {
  model_ptr lp = lagrangean(6);
  EXPECT_EQ(get_Lrows(lp.get()), 1);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), -11, 1e-9);
  double lambda[1] = {99};
  ASSERT_TRUE(get_lambda(lp.get(), lambda));
  EXPECT_EQ(lambda[0], 0);
}

TEST(MipLagrangean, ViolatedRowGetsAMultiplier) {
  model_ptr lp = lagrangean(4.5);
  set_obj_bound(lp.get(), -9);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  double x[2];
  get_variables(lp.get(), x);
  EXPECT_LE(x[0] + 3 * x[1], 4.5 + 1e-7);  // the relaxed row holds at the answer
  EXPECT_NEAR(get_objective(lp.get()), -3 * x[0] - 2 * x[1], 1e-7);
  double* lambda = nullptr;
  ASSERT_TRUE(get_ptr_lambda(lp.get(), &lambda));
  EXPECT_GT(lambda[0], 0);
  // The caller's objective is back in place.
  EXPECT_DOUBLE_EQ(get_mat(lp.get(), 0, 1), -3);
}

TEST(MipLagrangean, NoFeasiblePointWithinTheIterations) {
  model_ptr lp = lagrangean(4.5);
  set_obj_bound(lp.get(), -20);  // out of reach: the steps never settle on a feasible point
  const int status = solve(lp.get());
  EXPECT_TRUE(status == STATUS_BB_NO_FEASIBLE || status == STATUS_BB_FEASIBLE || status == STATUS_OPTIMAL) << status;
}

// min x + 2y, x >= 1, x, y <= 10, with x + y >= 3 as a Lagrangean row: the
// optimum 3 at (3, 0) with multiplier 1, whatever the target bound (was
// UNBOUNDED with lambda -9.9e29, and 30 with status 12 under a bound of 10).
TEST(MipLagrangean, AnswerIsTheModelWithItsRows) {
  for (double target : {1e30, 10.0, -5.0}) {
    SCOPED_TRACE(target);
    model_ptr lp(make_lp(0, 2));
    set_verbose(lp.get(), 1);
    double obj[3] = {0, 1, 2}, r[3] = {0, 1, 0}, l[3] = {0, 1, 1};
    set_obj_fn(lp.get(), obj);
    add_constraint(lp.get(), r, ROW_GE, 1);
    set_upbo(lp.get(), 1, 10);
    set_upbo(lp.get(), 2, 10);
    add_lag_con(lp.get(), l, ROW_GE, 3);
    if (target < 1e30) set_obj_bound(lp.get(), target);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 3, 1e-9);
    double x[2], lambda[1];
    ASSERT_TRUE(get_variables(lp.get(), x));
    EXPECT_NEAR(x[0], 3, 1e-9);
    EXPECT_NEAR(x[1], 0, 1e-9);
    ASSERT_TRUE(get_lambda(lp.get(), lambda));
    EXPECT_NEAR(lambda[0], 1, 1e-9);
    EXPECT_EQ(get_Nrows(lp.get()), 1);
    EXPECT_DOUBLE_EQ(get_mat(lp.get(), 0, 2), 2);
  }
}

// Random small models, LPs and MIPs in both senses: with some rows moved to
// the Lagrangean part the status and optimum are those of the model with
// every row ordinary.
TEST(MipLagrangean, RandomModelsMatchTheOrdinaryRows) {
  std::mt19937 rng(31);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 2 + static_cast<int>(rng() % 3), core = 1 + static_cast<int>(rng() % 2),
              lag = 1 + static_cast<int>(rng() % 2);
    const bool maxim = rng() % 2, integer = rng() % 3 == 0;
    std::vector<double> obj(n + 1, 0);
    for (int j = 1; j <= n; ++j) obj[j] = double(int(rng() % 9) - 4);
    struct row {
      std::vector<double> a;
      int type;
      double rhs;
    };
    std::vector<row> rows;
    for (int i = 0; i < core + lag; ++i) {
      row r{std::vector<double>(n + 1, 0), static_cast<int>(1 + rng() % 3), double(int(rng() % 9))};
      for (int j = 1; j <= n; ++j) r.a[j] = double(int(rng() % 7) - 2);
      if (std::all_of(r.a.begin(), r.a.end(), [](double v) { return v == 0; })) r.a[1] = 1;  // no empty rows
      rows.push_back(r);
    }
    double value[2] = {0, 0};
    int status[2];
    for (int relaxed = 0; relaxed < 2; ++relaxed) {
      model_ptr lp(make_lp(0, n));
      set_verbose(lp.get(), 0);
      set_obj_fn(lp.get(), obj.data());
      if (maxim) set_maxim(lp.get());
      for (int j = 1; j <= n; ++j) {
        set_upbo(lp.get(), j, 6);
        set_int(lp.get(), j, integer);
      }
      for (int i = 0; i < core + lag; ++i) {
        if (relaxed && i >= core)
          add_lag_con(lp.get(), rows[i].a.data(), rows[i].type, rows[i].rhs);
        else
          add_constraint(lp.get(), rows[i].a.data(), rows[i].type, rows[i].rhs);
      }
      status[relaxed] = solve(lp.get());
      if (status[relaxed] == STATUS_OPTIMAL) value[relaxed] = get_objective(lp.get());
    }
    // A core model that cannot be solved is refused before the rows count.
    if (status[1] == -1) continue;
    EXPECT_EQ(status[1], status[0]);
    if (status[0] == STATUS_OPTIMAL && status[1] == STATUS_OPTIMAL) {
      EXPECT_NEAR(value[1], value[0], 1e-7 * (1 + std::fabs(value[0])));
      ++optimal;
    }
  }
  EXPECT_GT(optimal, 50);
}

// ---- minimum-degree ordering ----

TEST(MipOrdering, MinimumDegreeOrderIsAPermutation) {
  if (!vx::mdo_available()) GTEST_SKIP() << "built without COLAMD";
  if (!have(bench("p0033"))) GTEST_SKIP();
  model_ptr lp = read_model("p0033");
  const int rows = get_Nrows(lp.get()), n = get_Ncolumns(lp.get());
  std::vector<int> list(n + 1);
  list[0] = n;
  for (int j = 1; j <= n; ++j) list[j] = rows + j;
  int count = 0;
  ASSERT_EQ(vx::get_mdo_order(lp.get(), nullptr, list.data(), &count, false), 0);
  EXPECT_EQ(count, n);
  std::vector<int> seen(n + 1, 0);
  for (int p = 1; p <= n; ++p) {
    ASSERT_GT(list[p], rows);
    ASSERT_LE(list[p], rows + n);
    ++seen[list[p] - rows];
  }
  for (int j = 1; j <= n; ++j) EXPECT_EQ(seen[j], 1);
  // A list made from used flags holds exactly the flagged columns.
  std::vector<unsigned char> used(rows + n + 1, 0);
  used[rows + 2] = used[rows + 5] = 1;
  int* made = vx::create_mdo_list(lp.get(), used.data(), 2, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made[0], 2);
  std::free(made);
}

TEST(MipOrdering, AutomaticPriorityOrdersEveryColumn) {
  if (!vx::mdo_available()) GTEST_SKIP() << "built without COLAMD";
  model_ptr lp = knapsack();
  set_bb_rule(lp.get(), BB_AUTO_PRIORITY);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 13, 1e-9);
  std::vector<int> seen(4, 0);
  for (int i = 1; i <= 3; ++i) ++seen[get_var_priority(lp.get(), i)];
  EXPECT_EQ(seen[1] + seen[2] + seen[3], 3);
  EXPECT_EQ(seen[1], 1);
}

}  // namespace
