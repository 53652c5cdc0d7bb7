// Pricing, scaling, presolve and crash change the path to the optimum, never
// the optimum: each combination reaches the same objective on small netlib
// models, and every original column and row is reported.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

const std::filesystem::path kBench = VEXLIN_BENCH_DIR;

const int kPricing[] = {PRICE_RULE_FIRST, PRICE_RULE_LARGEST, PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK,
                        PRICE_RULE_STEEPEST | PRICE_STALL_FALLBACK};
const int kScaling[] = {0, SCL_TYPE_GEOMETRIC | SCL_FINAL_MAX_PASS | SCL_EACH_SOLVE, SCL_TYPE_ITERATIVE};
const int kPresolve[] = {0, PRE_ROWS | PRE_COLUMNS};
const int kCrash[] = {CRASH_OFF, CRASH_BUILD};
const char* const kModels[] = {"afiro", "sc50a", "blend", "adlittle", "share2b", "scagr7"};

TEST(SettingsMatrix, EveryCombinationReachesTheSameOptimum) {
  const auto expected = test_support::expected_optima();
  if (expected.empty()) GTEST_SKIP() << "no benchmark models";
  for (const char* name : kModels) {
    const auto file = kBench / "netlib" / (std::string(name) + ".mps");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const double want = expected.at(name);
    // The caller's objective row and constant, to check c.x of the reported point.
    model_rec* ref = read_MPS(file.c_str(), VERB_SILENT);
    ASSERT_NE(ref, nullptr);
    std::vector<double> cost(get_Ncolumns(ref) + 1, 0.0);
    for (int j = 1; j <= get_Ncolumns(ref); ++j) cost[j] = get_mat(ref, 0, j);
    const double constant = get_rh(ref, 0);
    delete_lp(ref);
    for (int pricing : kPricing)
      for (int scaling : kScaling)
        for (int presolve : kPresolve)
          for (int crash : kCrash) {
            model_rec* lp = read_MPS(file.c_str(), VERB_SILENT);
            ASSERT_NE(lp, nullptr) << name;
            set_verbose(lp, VERB_SILENT);
            const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
            set_pivoting(lp, pricing);
            set_scaling(lp, scaling);
            set_presolve(lp, presolve);
            set_basiscrash(lp, crash);
            const std::string what = std::string(name) + " pricing " + std::to_string(pricing) + " scaling " +
                                     std::to_string(scaling) + " presolve " + std::to_string(presolve) +
                                     " crash " + std::to_string(crash);
            ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << what;
            EXPECT_NEAR(get_objective(lp), want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
            // Results come back in the caller's numbering, whatever presolve removed.
            EXPECT_EQ(get_Norig_rows(lp), rows) << what;
            EXPECT_EQ(get_Norig_columns(lp), cols) << what;
            double cx = constant;
            for (int j = 1; j <= cols; ++j) cx += cost[j] * get_var_primalresult(lp, rows + j);
            EXPECT_NEAR(cx, want, 1e-7 * std::max(1.0, std::fabs(want))) << what << " (c.x of the reported columns)";
            delete_lp(lp);
          }
  }
}

}  // namespace
