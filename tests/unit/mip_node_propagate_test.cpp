// Bound propagation at the search's nodes: it closes nodes that the LP alone
// would branch on, without changing any answer; benchmark models reach their
// known optimum with it, and random mixed models keep the optimum they have
// without it.
#include "support/bench_table.hpp"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "mip/bb_node.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

struct outcome {
  int status = -1;
  double value = 0;
  long long nodes = 0, closed = 0, bounds = 0;
};

// min y  s.t.  2 (x1 + ... + x8) + y = 9,  x binary, y integer in [0, 9].
// The LP takes y = 0 with half a column until the branches fix the x; the
// optimum is y = 1. Once it is known the cutoff y <= 0 leaves 2 sum x = 9,
// which rounding shows impossible at every node the LP still finds open.
outcome solve_parity(int presolve) {
  const int n = 9;
  model_ptr lp(make_lp(0, n));
  set_verbose(lp.get(), 0);
  std::vector<double> obj(n + 1, 0), row(n + 1, 2);
  obj[n] = 1;
  row[n] = 1;
  set_obj_fn(lp.get(), obj.data());
  add_constraint(lp.get(), row.data(), ROW_EQ, 9);
  for (int j = 1; j <= n; ++j) {
    set_int(lp.get(), j, 1);
    set_upbo(lp.get(), j, j < n ? 1 : 9);
  }
  set_bb_rule(lp.get(), BB_SELECT_FIRST);
  set_bb_floorfirst(lp.get(), DIR_CEILING_FIRST);
  set_presolve(lp.get(), presolve);
  outcome o;
  o.status = solve(lp.get());
  o.value = get_objective(lp.get());
  o.nodes = get_total_nodes(lp.get());
  o.closed = lp->mip->prop_pruned;
  o.bounds = lp->mip->prop_bounds;
  return o;
}

TEST(NodePropagation, ClosesNodesTheLpWouldBranchOn) {
  const outcome off = solve_parity(0), on = solve_parity(PRE_NODE_PROPAGATE);
  ASSERT_EQ(off.status, STATUS_OPTIMAL);
  ASSERT_EQ(on.status, STATUS_OPTIMAL);
  EXPECT_EQ(off.value, 1);
  EXPECT_EQ(on.value, 1);
  EXPECT_EQ(off.closed, 0);
  EXPECT_GT(on.closed, 0);
  EXPECT_GT(on.bounds, 0);
  EXPECT_LT(on.nodes, off.nodes);
}

// ---- end to end ----

std::string bench(const std::string& name) { return std::string(VEXLIN_BENCH_DIR) + "/miplib/" + name + ".mps"; }

struct bench_case {
  const char* model;
  int rule;
  int floor;
  int presolve;  // besides PRE_NODE_PROPAGATE
  int scaling;
};

class NodePropagationBench : public ::testing::TestWithParam<bench_case> {};

TEST_P(NodePropagationBench, ReachesTheKnownOptimum) {
  const bench_case c = GetParam();
  const std::string path = bench(c.model);
  const double want = test_support::expected_optimum(c.model);
  if (!std::ifstream(path).good() || std::isnan(want)) GTEST_SKIP() << "no benchmark data for " << c.model;
  model_ptr lp(read_MPS(path.c_str(), 1));
  ASSERT_TRUE(lp);
  set_verbose(lp.get(), 1);
  set_scaling(lp.get(), c.scaling);
  set_presolve(lp.get(), PRE_NODE_PROPAGATE | c.presolve);
  set_bb_rule(lp.get(), c.rule);
  set_bb_floorfirst(lp.get(), c.floor);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), want, 1e-6 * std::max(1.0, std::fabs(want)));
  EXPECT_GT(lp->mip->prop_nodes, 0);
}

constexpr int kCli = PRE_PROBE | PRE_CUTS | PRE_MIP_BOUNDS | PRE_MIP_COEFS | PRE_HEURISTICS;

INSTANTIATE_TEST_SUITE_P(Models, NodePropagationBench,
                         ::testing::Values(bench_case{"p0033", BB_SELECT_FIRST, DIR_CEILING_FIRST, 0, 4},
                                           bench_case{"lseu", BB_SELECT_PSEUDOCOST_C, DIR_AUTOMATIC, kCli, 196},
                                           bench_case{"p0282", BB_SELECT_PSEUDOCOST_C, DIR_AUTOMATIC, kCli, 196},
                                           bench_case{"misc03", BB_SELECT_FRACTION, DIR_FLOOR_FIRST, kCli, 0},
                                           bench_case{"bell3a", BB_SELECT_PSEUDOCOST_C, DIR_AUTOMATIC, kCli, 196}),
                         [](const ::testing::TestParamInfo<bench_case>& i) {
                           return std::string(i.param.model) + "_rule" + std::to_string(i.param.rule) + "_dir" +
                                  std::to_string(i.param.floor) + "_scale" + std::to_string(i.param.scaling);
                         });

// Random mixed models (general integers with negative bounds, continuous
// columns, equalities and ranges, both senses, scaled or not): the status
// and optimum with propagation at the nodes are those without it.
TEST(NodePropagation, RandomMixedModelsKeepTheirOptimum) {
  std::mt19937 rng(2026);
  int compared = 0, closed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 4 + static_cast<int>(rng() % 6), m = 2 + static_cast<int>(rng() % 4);
    std::vector<std::vector<double>> a(m, std::vector<double>(n + 1, 0));
    std::vector<int> type(m);
    std::vector<double> rhs(m), range(m, 0), obj(n + 1, 0), lo(n + 1), up(n + 1);
    std::vector<char> integer(n + 1);
    for (int j = 1; j <= n; ++j) {
      obj[j] = double(int(rng() % 13) - 6);
      integer[j] = rng() % 4 != 0;
      lo[j] = rng() % 3 == 0 ? -double(rng() % 4) : 0;
      up[j] = integer[j] && rng() % 2 ? lo[j] + 1 : lo[j] + double(1 + rng() % 6);
    }
    for (int i = 0; i < m; ++i) {
      double sum = 0;
      for (int j = 1; j <= n; ++j)
        if (rng() % 3) {
          a[i][j] = double(int(rng() % 19) - 9) + (rng() % 4 == 0 ? 0.5 : 0);
          sum += std::fabs(a[i][j]) * (up[j] - lo[j]);
        }
      const int r = static_cast<int>(rng() % 8);
      type[i] = r < 2 ? ROW_GE : r < 4 ? ROW_EQ : ROW_LE;
      rhs[i] = std::floor(sum * (0.1 + 0.3 * (rng() % 10) / 10.0)) * (type[i] == ROW_GE ? -0.3 : 1);
      if (r == 7) range[i] = 1 + double(rng() % 4);
    }
    const bool maxim = trial % 2, scaled = trial % 3 == 0;
    outcome o[2];
    for (int with = 0; with < 2; ++with) {
      model_ptr lp(make_lp(0, n));
      set_verbose(lp.get(), 0);
      set_obj_fn(lp.get(), obj.data());
      for (int j = 1; j <= n; ++j) {
        set_bounds(lp.get(), j, lo[j], up[j]);
        set_int(lp.get(), j, integer[j]);
      }
      for (int i = 0; i < m; ++i) {
        add_constraint(lp.get(), a[i].data(), type[i], rhs[i]);
        if (range[i] > 0) set_rh_range(lp.get(), i + 1, range[i]);
      }
      if (maxim) set_maxim(lp.get());
      set_scaling(lp.get(), scaled ? 196 : 0);
      set_bb_rule(lp.get(), trial % 4 == 0 ? BB_SELECT_PSEUDOCOST_C : BB_SELECT_FRACTION);
      if (with) set_presolve(lp.get(), PRE_NODE_PROPAGATE | (trial % 5 == 0 ? PRE_PROBE | PRE_CUTS : 0));
      else if (trial % 5 == 0) set_presolve(lp.get(), PRE_PROBE | PRE_CUTS);
      o[with].status = solve(lp.get());
      o[with].value = get_objective(lp.get());
      if (lp->mip) o[with].closed = lp->mip->prop_pruned;
    }
    // Without propagation a node LP may hand back a point that breaks a row
    // (the search then calls its answer SUBOPTIMAL): the answers must agree
    // and propagation may not make a proven optimum unproven.
    auto found = [](int st) { return st == STATUS_OPTIMAL || st == STATUS_SUBOPTIMAL; };
    ASSERT_EQ(found(o[0].status), found(o[1].status));
    if (!found(o[0].status)) {
      EXPECT_EQ(o[0].status, o[1].status);
    }
    if (o[0].status == STATUS_OPTIMAL) {
      EXPECT_EQ(o[1].status, STATUS_OPTIMAL);
    }
    if (found(o[0].status)) {
      EXPECT_NEAR(o[0].value, o[1].value, 1e-6 * (1 + std::fabs(o[0].value)));
      ++compared;
    }
    closed += o[1].closed > 0;
  }
  EXPECT_GT(compared, 60);
  EXPECT_GT(closed, 5);  // the propagation had something to do
}

}  // namespace
