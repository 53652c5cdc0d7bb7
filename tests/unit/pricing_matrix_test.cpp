// Every pricing rule, with and without unit start weights, partial and
// multiple pricing, under each of the four simplex types, reaches the same
// optimum on small netlib models: the reference weights and the candidate
// restrictions change the path, never the answer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "vexlin.h"

#include "support/sanitizer.hpp"

namespace {

const std::filesystem::path kBench = VEXLIN_BENCH_DIR;

// Partial pricing over column and row blocks, multiple pricing.
enum : int { PARTIAL_COLS = 1, PARTIAL_ROWS = 2, MULTIPLE = 4 };
struct rule_case {
  int mode;
  const char* name;
  int extras = 0;
};
const rule_case kRules[] = {
    {PRICE_RULE_FIRST, "first"},
    {PRICE_RULE_FIRST | PRICE_UNIT_START_WEIGHTS, "first+unit"},
    {PRICE_RULE_LARGEST, "largest"},
    {PRICE_RULE_LARGEST | PRICE_UNIT_START_WEIGHTS, "largest+unit"},
    {PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK, "devex"},
    {PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK | PRICE_UNIT_START_WEIGHTS, "devex+unit"},
    {PRICE_RULE_STEEPEST | PRICE_STALL_FALLBACK, "steepest"},
    {PRICE_RULE_STEEPEST | PRICE_STALL_FALLBACK | PRICE_UNIT_START_WEIGHTS, "steepest+unit"},
    {PRICE_RULE_LARGEST, "largest partial", PARTIAL_COLS | PARTIAL_ROWS},
    {PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK, "devex partial", PARTIAL_COLS | PARTIAL_ROWS},
    {PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK, "devex multiple", MULTIPLE},
    {PRICE_RULE_STEEPEST | PRICE_STALL_FALLBACK, "steepest partial multiple", PARTIAL_COLS | PARTIAL_ROWS | MULTIPLE},
};
const struct {
  int type;
  const char* name;
} kTypes[] = {{SPX_PP, "PP"}, {SPX_DP, "DP"}, {SPX_PD, "PD"}, {SPX_DD, "DD"}};

// Small models with degenerate, ranged, bounded and equality structure.
const char* const kModels[] = {"afiro", "sc50a", "adlittle", "blend", "share2b", "boeing2", "vtpbase", "scagr7", "e226", "lotfi"};

TEST(PricingMatrix, EveryRuleAndSimplexTypeReachesTheSameOptimum) {
  const auto expected = test_support::expected_optima();
  if (expected.empty()) GTEST_SKIP() << "no benchmark models";
  // Sanitizer builds run the first, smallest half of the table.
  const size_t count = VX_UNDER_SANITIZER ? 5 : sizeof kModels / sizeof kModels[0];
  for (size_t m = 0; m < count; m++) {
    const char* name = kModels[m];
    const auto path = kBench / "netlib" / (std::string(name) + ".mps");
    if (!std::filesystem::exists(path) || !expected.count(name)) continue;
    const double want = expected.at(name);
    double reference = 0;
    bool have_reference = false;
    for (const auto& t : kTypes) {
      for (const auto& r : kRules) {
        model_rec* lp = read_MPS(path.c_str(), VERB_SILENT);
        ASSERT_NE(lp, nullptr) << name;
        set_verbose(lp, VERB_SILENT);
        set_simplextype(lp, t.type);
        set_pivoting(lp, r.mode);
        if (r.extras & PARTIAL_COLS) {
          ASSERT_TRUE(set_partialprice(lp, 0, nullptr, 0));
        }
        if (r.extras & PARTIAL_ROWS) {
          ASSERT_TRUE(set_partialprice(lp, 0, nullptr, 1));
        }
        if (r.extras & MULTIPLE) {
          ASSERT_TRUE(set_multiprice(lp, 5));
        }
        const int status = solve(lp);
        const double obj = get_objective(lp);
        EXPECT_EQ(status, STATUS_OPTIMAL) << name << " " << t.name << " " << r.name;
        if (status == STATUS_OPTIMAL) {
          EXPECT_LE(std::fabs(obj - want) / std::max(1.0, std::fabs(want)), 1e-6)
              << name << " " << t.name << " " << r.name << ": " << obj << " vs " << want;
          if (!have_reference) {
            reference = obj;
            have_reference = true;
          } else {
            EXPECT_LE(std::fabs(obj - reference) / std::max(1.0, std::fabs(reference)), 1e-9)
                << name << " " << t.name << " " << r.name << ": " << obj << " vs " << reference;
          }
        }
        delete_lp(lp);
      }
    }
  }
}

// A model solved twice with the weighted rules from a warm start after a
// bound change still finds the new optimum (weights restart with the basis).
TEST(PricingMatrix, WarmStartAfterBoundChangeWithWeightedRules) {
  const auto path = kBench / "netlib" / "adlittle.mps";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no benchmark models";
  for (int mode : {PRICE_RULE_DEVEX, PRICE_RULE_STEEPEST}) {
    model_rec* lp = read_MPS(path.c_str(), VERB_SILENT);
    ASSERT_NE(lp, nullptr);
    model_rec* cold = read_MPS(path.c_str(), VERB_SILENT);
    ASSERT_NE(cold, nullptr);
    set_pivoting(lp, mode);
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    std::vector<double> x(get_Ncolumns(lp) + 1);
    get_variables(lp, x.data() + 1);
    int j = 1;
    while (j < get_Ncolumns(lp) && x[j] <= 1e-6) j++;
    // Cap a column that the optimum uses at half its value.
    set_upbo(lp, j, x[j] / 2);
    set_upbo(cold, j, x[j] / 2);
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    ASSERT_EQ(solve(cold), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp), get_objective(cold), 1e-9 * std::max(1.0, std::fabs(get_objective(cold))));
    delete_lp(lp);
    delete_lp(cold);
  }
}

}  // namespace
