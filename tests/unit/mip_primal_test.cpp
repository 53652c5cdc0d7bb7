// The search's primal side: the objective bound as a starting cutoff, the
// improved-solution events and what a callback reads then, the bound over
// the open nodes, and the primal heuristics.
#include "support/bench_table.hpp"
#include "support/sanitizer.hpp"
#include "support/solution_check.hpp"
#include <gtest/gtest.h>

#include <cmath>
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

bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// The knapsack of the support header (optimum 13).
model_ptr knapsack() { return model_ptr(test_support::small_knapsack()); }

// ---- the objective bound cuts the tree before the first solution ----

struct bound_case {
  double bound;  // set_obj_bound
  int status;
  double value;  // the optimum when status is OPTIMAL
};

// lseu (optimum 1120): a bound the optimum beats or meets must cost no more
// nodes than no bound at all (about 130000 with these settings; the whole
// tree is millions), and one below the optimum proves the model infeasible
// under it, with no long search either.
TEST(MipObjectiveBound, PrunesLikeAnIncumbent) {
  if (!have(bench("lseu"))) GTEST_SKIP() << "benchmark models not present";
  const long long node_cap = 200000;
  std::vector<bound_case> cases = {{1121, STATUS_OPTIMAL, 1120}};
  if (!VX_UNDER_SANITIZER) cases.insert(cases.end(), {{1120, STATUS_OPTIMAL, 1120}, {1119.5, STATUS_INFEASIBLE, 0}});
  for (const bound_case& c : cases) {
    model_ptr lp = read_model("lseu");
    set_obj_bound(lp.get(), c.bound);
    set_timeout(lp.get(), 120);
    EXPECT_EQ(solve(lp.get()), c.status) << c.bound;
    if (c.status == STATUS_OPTIMAL) {
      EXPECT_TRUE(near(get_objective(lp.get()), c.value)) << c.bound;
    }
    EXPECT_LE(get_total_nodes(lp.get()), node_cap) << c.bound;
  }
}

// The same when maximising: the bound is one the optimum must beat upwards.
TEST(MipObjectiveBound, MaximisingModel) {
  for (const bound_case& c : {bound_case{12.5, STATUS_OPTIMAL, 13}, bound_case{13, STATUS_OPTIMAL, 13},
                              bound_case{13.5, STATUS_INFEASIBLE, 0}}) {
    model_ptr lp = knapsack();
    set_obj_bound(lp.get(), c.bound);
    EXPECT_EQ(solve(lp.get()), c.status) << c.bound;
    if (c.status == STATUS_OPTIMAL) {
      EXPECT_TRUE(near(get_objective(lp.get()), c.value)) << c.bound;
    }
  }
}

// ---- improved-solution events see the solution they announce ----

struct seen {
  std::vector<double> values;      // get_objective at each event
  std::vector<double> recomputed;  // c'x from get_variables at each event
  std::vector<double> bounds;      // vx_get_bb_bound at each branch event
};

void VX_CALL on_event(model_rec* lp, void* handle, int code) {
  auto* s = static_cast<seen*>(handle);
  if (code == EVT_NEW_BRANCH) {
    s->bounds.push_back(vx_get_bb_bound(lp));
    return;
  }
  if (code != EVT_FIRST_INTEGER && code != EVT_BETTER_INTEGER) return;
  s->values.push_back(get_objective(lp));
  std::vector<double> x(get_Ncolumns(lp));
  double c = 0;
  if (get_variables(lp, x.data()))
    for (int j = 1; j <= get_Ncolumns(lp); ++j) c += get_mat(lp, 0, j) * x[j - 1];
  s->recomputed.push_back(c + get_rh(lp, 0));
}

// Also for the solutions the heuristics hand over.
TEST(MipEventsSolution, CallbackReadsTheNewIncumbent) {
  std::vector<const char*> names = {"p0033", "knapsack", "p0033+heur"};
  if (!VX_UNDER_SANITIZER) names.insert(names.end(), {"lseu", "lseu+heur", "p0548+heur"});
  for (const char* name : names) {
    std::string base(name);
    const bool heur = base.size() > 5 && base.substr(base.size() - 5) == "+heur";
    if (heur) base.resize(base.size() - 5);
    model_ptr lp = base == "knapsack" ? knapsack() : read_model(base);
    if (!lp) continue;
    if (heur) set_presolve(lp.get(), PRE_PROBE | PRE_CUTS | PRE_HEURISTICS);
    if (base == "p0548") set_break_at_first(lp.get(), 1);  // its optimum is long to prove
    seen s;
    put_msgfunc(lp.get(), on_event, &s, EVT_FIRST_INTEGER | EVT_BETTER_INTEGER);
    const int st = solve(lp.get());
    ASSERT_TRUE(st == STATUS_OPTIMAL || (base == "p0548" && st == STATUS_SUBOPTIMAL)) << name << " " << st;
    ASSERT_FALSE(s.values.empty()) << name;
    const bool maxim = is_maxim(lp.get());
    for (size_t k = 0; k < s.values.size(); ++k) {
      EXPECT_LT(std::fabs(s.values[k]), 1e29) << name << " event " << k;
      EXPECT_TRUE(near(s.recomputed[k], s.values[k])) << name << " event " << k;
      if (k > 0) {
        EXPECT_TRUE(maxim ? s.values[k] > s.values[k - 1] : s.values[k] < s.values[k - 1]) << name;
      }
    }
    EXPECT_TRUE(near(s.values.back(), get_objective(lp.get()))) << name;
  }
}

// ---- the open nodes' bound ----

// Never worse than the optimum, never better than the root relaxation,
// never moving backwards; the optimum once the search is over.
TEST(MipOpenBound, MovesFromTheRootToTheOptimum) {
  if (!have(bench("p0033"))) GTEST_SKIP() << "benchmark models not present";
  model_ptr lp = read_model("p0033");
  EXPECT_GE(vx_get_bb_bound(lp.get()), get_infinite(lp.get()));  // no search yet
  seen s;
  put_msgfunc(lp.get(), on_event, &s, EVT_NEW_BRANCH);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  const double opt = get_objective(lp.get());
  ASSERT_FALSE(s.bounds.empty());
  double last = -1e30;
  int finite = 0;
  for (double b : s.bounds) {
    if (std::fabs(b) >= 1e30) continue;
    ++finite;
    EXPECT_LE(b, opt + 1e-6);
    EXPECT_GE(b, 2520.57 - 1e-3);  // p0033's relaxation
    EXPECT_GE(b, last - 1e-9);
    last = b;
  }
  EXPECT_GT(finite, 0);
  EXPECT_NEAR(vx_get_bb_bound(lp.get()), opt, 1e-9);

  // A maximisation ends at its optimum too; with no search the infinite
  // value is negated.
  model_ptr k = knapsack();
  EXPECT_LE(vx_get_bb_bound(k.get()), -get_infinite(k.get()));
  ASSERT_EQ(solve(k.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(vx_get_bb_bound(k.get()), 13, 1e-9);
}

// A stopped search leaves its open nodes' bound: between the relaxation and
// the incumbent.
TEST(MipOpenBound, StoppedSearchKeepsItsBound) {
  if (!have(bench("p0201"))) GTEST_SKIP() << "benchmark models not present";
  model_ptr lp = read_model("p0201");
  set_bb_rule(lp.get(), BB_SELECT_FIRST);
  set_solutionlimit(lp.get(), 3);
  set_break_at_first(lp.get(), 1);
  const int st = solve(lp.get());
  ASSERT_TRUE(st == STATUS_SUBOPTIMAL || st == STATUS_OPTIMAL) << st;
  const double b = vx_get_bb_bound(lp.get());
  EXPECT_LT(std::fabs(b), 1e30);
  EXPECT_LE(b, get_objective(lp.get()) + 1e-9);
  EXPECT_GE(b, 6875 - 1e-6);  // p0201's relaxation
}

// ---- primal heuristics ----

struct heur_case {
  const char* model;
  int rule;
  int presolve;  // with PRE_HEURISTICS
};

// They change no answer: bench models at their known optimum under several
// rules, with and without root cuts, and the solution holds.
TEST(MipHeuristics, KnownOptimaStay) {
  const heur_case cases[] = {
      {"p0033", BB_SELECT_FIRST, PRE_HEURISTICS},
      {"p0033", BB_SELECT_PSEUDOCOST_C, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"lseu", BB_SELECT_FIRST, PRE_HEURISTICS},
      {"lseu", BB_SELECT_PSEUDOCOST_C, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"mod008", BB_SELECT_PSEUDOCOST_C, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"stein27", BB_SELECT_FRACTION, PRE_HEURISTICS},
      {"flugpl", BB_SELECT_PSEUDOCOST_C, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"egout", BB_SELECT_GAP, PRE_HEURISTICS | PRE_CUTS},
      {"bell3a", BB_SELECT_PSEUDOCOST_C, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"lseu", BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"p0201", BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"fiber", BB_SELECT_PSEUDOCOST | BB_RELIABILITY, PRE_HEURISTICS | PRE_PROBE | PRE_CUTS},
      {"flugpl", BB_SELECT_PSEUDOCOST | BB_RELIABILITY, 0},
      {"stein27", BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY | BB_DIRECTION_REVERSED, PRE_HEURISTICS},
  };
  for (const heur_case& c : cases) {
    if (!have(bench(c.model))) GTEST_SKIP() << "benchmark models not present";
    // The larger ones only where the build is fast.
    if (VX_UNDER_SANITIZER && std::string(c.model) != "p0033" && std::string(c.model) != "flugpl") continue;
    model_ptr lp = read_model(c.model);
    ASSERT_TRUE(lp);
    set_presolve(lp.get(), c.presolve);
    set_bb_rule(lp.get(), c.rule);
    set_bb_floorfirst(lp.get(), DIR_AUTOMATIC);
    const test_support::model_snapshot before = test_support::snapshot(lp.get());
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << c.model << " rule " << c.rule;
    EXPECT_TRUE(near(get_objective(lp.get()), test_support::expected_optimum(c.model)))
        << c.model << " rule " << c.rule << ": " << get_objective(lp.get());
    EXPECT_EQ(test_support::check_solution(before, lp.get()), "") << c.model;
  }
}

// p0548, which the plain search leaves without any incumbent for a minute:
// the heuristics find one before the first branch, and it holds.
TEST(MipHeuristics, IncumbentBeforeTheFirstBranch) {
  if (!have(bench("p0548"))) GTEST_SKIP() << "benchmark models not present";
  // The dives run on a time budget: in a sanitizer build they get too few
  // steps to find the point, and the search to the first solution is long.
  if (VX_UNDER_SANITIZER) GTEST_SKIP() << "the heuristics' time budget is too short under the sanitizers";
  model_ptr lp = read_model("p0548");
  set_presolve(lp.get(), PRE_PROBE | PRE_CUTS | PRE_HEURISTICS);
  set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST_C);
  set_break_at_first(lp.get(), 1);
  set_timeout(lp.get(), 120);  // a guard, not a measure
  const test_support::model_snapshot before = test_support::snapshot(lp.get());
  const int st = solve(lp.get());
  ASSERT_TRUE(st == STATUS_SUBOPTIMAL || st == STATUS_OPTIMAL) << st;
  EXPECT_LE(get_total_nodes(lp.get()), 1);
  EXPECT_GE(get_objective(lp.get()), 8691 - 1e-6);  // its optimum
  EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
}

// ---- reliability branching ----

// Strong branching that starts the pseudo-costs, and the product score:
// on p0201, whose first branches decide the tree, they must save nodes over
// the pseudo-cost rule alone (a score of the wrong sign took four times as
// many). Not a promise for every model: fiber under these settings takes
// more.
TEST(MipReliability, FewerNodesThanPseudoCostsAlone) {
  for (const char* name : {"p0201"}) {
    if (!have(bench(name))) GTEST_SKIP() << "benchmark models not present";
    long long nodes[2] = {0, 0};
    for (int with = 0; with < 2; ++with) {
      model_ptr lp = read_model(name);
      set_presolve(lp.get(), PRE_PROBE | PRE_CUTS | PRE_HEURISTICS);
      set_bb_rule(lp.get(), BB_SELECT_PSEUDOCOST_C | (with ? BB_RELIABILITY : 0));
      set_bb_floorfirst(lp.get(), DIR_AUTOMATIC);
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << name;
      EXPECT_TRUE(near(get_objective(lp.get()), test_support::expected_optimum(name))) << name;
      nodes[with] = get_total_nodes(lp.get());
    }
    EXPECT_LT(nodes[1], nodes[0]) << name;
  }
}

}  // namespace
