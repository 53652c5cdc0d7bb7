// Re-solves from the optimal basis of a netlib model after changes that make
// it primal infeasible (a bound cut below a basic column's value) and also
// dual infeasible (costs lowered on columns at zero): the answer is that of
// a cold solve of the changed model, and the warm start costs a small part
// of the cold solve's iterations. The dual phase 1 that lowered every cost
// by one offset threw the warm basis away (25fv47: 71,796 iterations warm
// against 4,183 cold).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "vexlin.h"

#include "support/sanitizer.hpp"

namespace {

struct warm_case {
  const char* model;
  bool lower_costs;  // also make columns at zero attractive
};

void PrintTo(const warm_case& c, std::ostream* os) { *os << c.model << (c.lower_costs ? " (costs)" : " (bound)"); }

model_rec* read_model(const std::string& path) {
  model_rec* lp = read_MPS(path.c_str(), 1);
  if (lp) set_verbose(lp, 1);
  return lp;
}

// The column cut: the basic one with the largest value whose lower bound
// stays below half of it. The cost changes: the first five columns at zero
// without an upper bound, each cost lowered by 1.
struct change {
  int cut = 0;
  double bound = 0;
  std::vector<int> cheaper;
};

change choose(model_rec* lp, bool lower_costs) {
  change c;
  const int cols = get_Ncolumns(lp);
  std::vector<double> x(cols);
  get_variables(lp, x.data());
  for (int j = 1; j <= cols; j++) {
    const double v = x[j - 1];
    if (get_lowbo(lp, j) < 0.5 * v && v < get_upbo(lp, j) && (c.cut == 0 || v > x[c.cut - 1])) c.cut = j;
  }
  if (c.cut) c.bound = 0.5 * x[c.cut - 1];
  for (int j = 1; lower_costs && j <= cols && c.cheaper.size() < 5; j++)
    if (x[j - 1] == 0 && get_upbo(lp, j) >= get_infinite(lp)) c.cheaper.push_back(j);
  return c;
}

void apply(model_rec* lp, const change& c) {
  ASSERT_TRUE(set_upbo(lp, c.cut, c.bound));
  for (int j : c.cheaper) ASSERT_TRUE(set_obj(lp, j, get_mat(lp, 0, j) - 1.0));
}

class WarmResolve : public ::testing::TestWithParam<warm_case> {};

TEST_P(WarmResolve, MatchesColdSolveInFewIterations) {
  const warm_case& wc = GetParam();
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/" + wc.model + ".mps";
  if (!std::ifstream(path)) GTEST_SKIP() << "benchmark model not present: " << path;
  if (VX_UNDER_SANITIZER && std::string(wc.model) == "80bau3b") GTEST_SKIP() << "too slow under the sanitizers";

  model_rec* warm = read_model(path);
  ASSERT_NE(warm, nullptr);
  ASSERT_EQ(solve(warm), STATUS_OPTIMAL);
  const change c = choose(warm, wc.lower_costs);
  ASSERT_GT(c.cut, 0);
  apply(warm, c);
  set_simplextype(warm, SPX_DP);
  const int warm_status = solve(warm);
  const long long warm_iter = get_total_iter(warm);

  model_rec* cold = read_model(path);
  ASSERT_NE(cold, nullptr);
  apply(cold, c);
  const int cold_status = solve(cold);
  const long long cold_iter = get_total_iter(cold);

  EXPECT_EQ(warm_status, cold_status);
  if (cold_status == STATUS_OPTIMAL) {
    const double a = get_objective(warm), b = get_objective(cold);
    EXPECT_LE(std::fabs(a - b), 1e-6 * std::max(1.0, std::fabs(b))) << "warm " << a << " cold " << b;
  }
  EXPECT_LE(warm_iter * 4, cold_iter) << "warm " << warm_iter << " iterations, cold " << cold_iter;
  delete_lp(warm);
  delete_lp(cold);
}

INSTANTIATE_TEST_SUITE_P(Netlib, WarmResolve,
                         ::testing::Values(warm_case{"25fv47", false}, warm_case{"25fv47", true},
                                           warm_case{"pilot4", false}, warm_case{"pilot4", true},
                                           warm_case{"80bau3b", false}));

// The dual from the slack basis, as phase 1 with the primal after it and as
// both phases: bound flips and cost shifts start its phase 2 at once, and its
// entering variable always enters (a bound flip made in its place let pilot
// circle between two rows for 120,000 iterations). Both reach the optimum
// within three iterations per row and column.
TEST(DualFromSlackBasis, ReachesOptimumWithoutCircling) {
  if (VX_UNDER_SANITIZER) GTEST_SKIP() << "too slow under the sanitizers";
  const struct {
    const char* name;
    double optimum;
  } models[] = {{"pilot", -557.489729274}, {"pilotnov", -4497.27618822}};
  for (const auto& m : models) {
    const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/" + m.name + ".mps";
    if (!std::ifstream(path)) GTEST_SKIP() << "benchmark model not present: " << path;
    for (int type : {SPX_DP, SPX_DD}) {
      model_rec* lp = read_model(path);
      ASSERT_NE(lp, nullptr);
      set_scaling(lp, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS);
      set_simplextype(lp, type);
      set_timeout(lp, 120);
      EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << m.name << " type " << type;
      EXPECT_LE(std::fabs(get_objective(lp) - m.optimum), 1e-6 * std::fabs(m.optimum)) << m.name << " type " << type;
      EXPECT_LE(get_total_iter(lp), 3LL * (get_Nrows(lp) + get_Ncolumns(lp))) << m.name << " type " << type;
      delete_lp(lp);
    }
  }
}


// Bounds made infinite after a solve: each column nonbasic at its upper bound
// loses that bound (or each at its lower bound loses that one), and the solve
// goes on from the kept basis. The upper case left the column at 1e30 and the
// dual gave OPTIMAL with an objective of 1e30 for models that are unbounded,
// or a wrong status; the answer must be that of a cold solve.
TEST(WarmResolve, BoundThatBecameInfinite) {
  const int types[] = {SPX_DD, SPX_PD, SPX_DP, SPX_PP};
  int resolved = 0;
  for (bool upper : {true, false})
    for (int type : types)
      for (unsigned seed = 1; seed <= 300; seed++) {
        unsigned state = seed * 2654435761u + type;
        auto draw = [&state](int lo, int hi) {
          state = state * 1103515245u + 12345u;
          return lo + static_cast<int>((state >> 16) % static_cast<unsigned>(hi - lo + 1));
        };
        const int m = draw(1, 6), n = draw(1, 6);
        model_rec* lp = make_lp(m, n);
        ASSERT_NE(lp, nullptr);
        set_verbose(lp, 1);
        std::vector<double> row(n + 1);
        for (int i = 1; i <= m; i++) {
          for (int j = 1; j <= n; j++) row[j] = draw(0, 2) ? draw(-5, 5) : 0;
          set_row(lp, i, row.data());
          set_constr_type(lp, i, draw(0, 2) == 0 ? ROW_LE : draw(0, 1) ? ROW_GE : ROW_EQ);
          set_rh(lp, i, draw(-10, 10));
        }
        for (int j = 1; j <= n; j++) {
          set_obj(lp, j, draw(-5, 5));
          const int kind = draw(0, 2);
          if (kind == 0) set_bounds(lp, j, draw(-5, 0), draw(1, 6));
          else if (kind == 1) set_bounds(lp, j, 0, draw(1, 6));
          else set_bounds(lp, j, -1e30, draw(-2, 6));
        }
        if (draw(0, 1)) set_maxim(lp);
        set_simplextype(lp, type);
        if (solve(lp) != STATUS_OPTIMAL) {
          delete_lp(lp);
          continue;
        }
        std::vector<int> basis(m + n + 1);
        ASSERT_TRUE(get_basis(lp, basis.data(), 1));
        bool changed = false;
        for (int k = m + 1; k <= m + n; k++) {
          const int v = basis[k];
          if (upper && v > m) changed = set_upbo(lp, v - m, 1e30);
          if (!upper && -v > m) changed = set_lowbo(lp, -v - m, -1e30);
        }
        if (!changed) {
          delete_lp(lp);
          continue;
        }
        const int warm = solve(lp);
        const double warm_obj = get_objective(lp);
        default_basis(lp);
        const int cold = solve(lp);
        const double cold_obj = get_objective(lp);
        EXPECT_EQ(warm, cold) << "seed " << seed << " type " << type << (upper ? " upper" : " lower");
        if (warm == STATUS_OPTIMAL && cold == STATUS_OPTIMAL)
          EXPECT_NEAR(warm_obj, cold_obj, 1e-6 * (1 + std::fabs(cold_obj))) << "seed " << seed << " type " << type;
        resolved++;
        delete_lp(lp);
      }
  EXPECT_GT(resolved, 200);  // the draw gives warm re-solves to check
}

}  // namespace
