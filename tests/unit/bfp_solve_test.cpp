// End to end through the plug-in path: netlib models solved to their known
// optimum with the built-in engine and with both packages loaded from their
// shared libraries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::expected_optima;
using test_support::plugin_path;

struct solve_case {
  const char* model;
  const char* engine;  // "" = built-in
};

class SolveWithEngine : public ::testing::TestWithParam<solve_case> {};

// Each case goes from file to solve in a fixed order: the model is read first, the engine is then
// put on that model, and only after that does solve run, so the named package does the
// factorization work for the whole solve.
TEST_P(SolveWithEngine, ReachesTheKnownOptimum) {
  const solve_case& c = GetParam();
  std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/" + c.model + ".mps";
  struct stat st;
  // A missing model file skips the case, while a file that is there but cannot be read still fails
  // at the null check below.
  if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " not available";
  auto optima = expected_optima();
  // The later optima[c.model] would insert 0 for an unknown name, so the entry must be known to
  // exist first.
  ASSERT_TRUE(optima.count(c.model)) << c.model;
  model_rec* lp = read_MPS(path.c_str(), 1);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  if (c.engine[0] != '\0') {
    ASSERT_TRUE(set_BFP(lp, plugin_path(c.engine).c_str()));
  }
  EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
  double expected = optima[c.model];
  // The tolerance grows with the optimum and stays above zero for an optimum of 0: an expected
  // value of -1000 allows 1e-6 * 1001, about 0.001.
  EXPECT_NEAR(get_objective(lp), expected, 1e-6 * (1 + std::fabs(expected)));
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Netlib, SolveWithEngine,
                         ::testing::Values(solve_case{"afiro", ""}, solve_case{"share2b", ""},
                                           solve_case{"boeing2", ""}, solve_case{"afiro", "bfp_etaPFI"},
                                           solve_case{"sc105", "bfp_etaPFI"}, solve_case{"afiro", "bfp_denseLU"},
                                           solve_case{"adlittle", "bfp_denseLU"},
                                           solve_case{"scagr7", "bfp_denseLU"}),
                         test_support::model_engine_name<solve_case>);

}  // namespace
