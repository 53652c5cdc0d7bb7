// Netlib models solved under scaling modes and presolve reductions reach
// their known optimum, and the results come back in the caller's numbering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "prep/prep.hpp"
#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

using test_support::bench_dir;

// model -> expected objective, from optimal.tsv.
const std::map<std::string, double>& expected_table() {
  // Built on the first call and kept for the whole run, so iterators from separate calls refer to
  // the same map and may be compared with its end().
  static const std::map<std::string, double> table = test_support::expected_optima();
  return table;
}

struct netlib_case {
  const char* model;
  int scale_mode;
  int presolve_mode;
  // The default lets a case list only three values and run with the crash basis off.
  int crash_mode = CRASH_OFF;
};

// Failure messages stream the case through this, so a failing run shows which modes it used.
std::ostream& operator<<(std::ostream& os, const netlib_case& c) {
  return os << c.model << " scaling " << c.scale_mode << " presolve " << c.presolve_mode << " crash " << c.crash_mode;
}

class NetlibPrep : public ::testing::TestWithParam<netlib_case> {};

TEST_P(NetlibPrep, ReachesExpectedOptimum) {
  const netlib_case& c = GetParam();
  auto it = expected_table().find(c.model);
  // The skip returns from the test body, so a model without a known optimum is never opened or
  // solved.
  if (it == expected_table().end()) GTEST_SKIP() << "no benchmark data for " << c.model;
  std::string path = bench_dir() + "/netlib/" + c.model + ".mps";
  model_rec* lp = read_MPS(path.c_str(), 1);
  ASSERT_NE(lp, nullptr) << path;
  set_verbose(lp, 1);
  // Taken before solve, because presolve may remove rows and columns and the current counts would
  // then no longer be the caller's.
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  set_scaling(lp, c.scale_mode);
  set_presolve(lp, c.presolve_mode);
  set_basiscrash(lp, c.crash_mode);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << c;
  const double expected = it->second;
  // The tolerance is relative above 1 and absolute below it: an optimum of 5000 allows 0.005, one
  // of 0.2 allows 1e-6.
  EXPECT_NEAR(get_objective(lp), expected, 1e-6 * std::max(1.0, std::fabs(expected))) << c;

  // The caller's numbering: original sizes, and every original row's
  // activity equal to its coefficients times the original column values.
  EXPECT_EQ(get_Norig_rows(lp), rows);
  EXPECT_EQ(get_Norig_columns(lp), cols);
  if (c.presolve_mode != 0) {
    double obj = 0;
    // A second, unsolved read supplies the coefficients as the file gives them, independent of
    // what presolve and scaling did to lp.
    model_rec* ref = read_MPS(path.c_str(), 1);
    ASSERT_NE(ref, nullptr);
    // Column j sits at index j, hence one slot more than there are columns; the sum below leaves
    // slot 0 out.
    std::vector<double> row((size_t)cols + 1);
    for (int i = 0; i <= rows; ++i) {
      get_row(ref, i, row.data());
      double act = 0;
      // Results list the original rows first and the columns after them, so column j is at rows +
      // j even when presolve removed some rows.
      for (int j = 1; j <= cols; ++j) act += row[(size_t)j] * get_var_primalresult(lp, rows + j);
      // Row 0 is the objective: its activity needs the constant from get_rh added, and it is
      // compared with the known optimum after the loop.
      if (i == 0) {
        obj = act + get_rh(ref, 0);
        continue;
      }
      EXPECT_NEAR(get_var_primalresult(lp, i), act, 1e-6 * std::max(1.0, std::fabs(act))) << c << " row " << i;
    }
    // Recomputed from the column values, so the returned point itself must attain the optimum, not
    // just the reported objective.
    EXPECT_NEAR(obj, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << c;
    delete_lp(ref);
  }
  delete_lp(lp);
}

constexpr int kGeo2 = SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2;
constexpr int kGeoLog = SCL_TYPE_GEOMETRIC + SCL_IN_LOGS + SCL_ROUND_POW2 + SCL_FINAL_MAX_PASS;
constexpr int kPre = PRE_ROWS + PRE_COLUMNS + PRE_DUPLICATE_ROWS;

INSTANTIATE_TEST_SUITE_P(
    Models, NetlibPrep,
    ::testing::Values(netlib_case{"afiro", kGeo2, 0}, netlib_case{"afiro", SCL_TYPE_ITERATIVE, kPre},
                      netlib_case{"sc50a", kGeoLog, kPre}, netlib_case{"adlittle", SCL_TYPE_MAX, 0},
                      netlib_case{"adlittle", kGeo2, kPre}, netlib_case{"blend", SCL_TYPE_AVERAGE, 0},
                      netlib_case{"blend", SCL_TYPE_GEOMETRIC, kPre}, netlib_case{"share2b", SCL_TYPE_MIDRANGE + SCL_SQUARED, kPre},
                      netlib_case{"e226", kGeo2 + SCL_EACH_SOLVE, kPre}, netlib_case{"scagr7", SCL_TYPE_ITERATIVE, 0},
                      netlib_case{"boeing2", kGeoLog, kPre}, netlib_case{"lotfi", kGeo2, kPre},
                      netlib_case{"brandy", kGeoLog, kPre}, netlib_case{"sctap1", kGeo2, kPre},
                      netlib_case{"afiro", 0, 0, CRASH_BUILD}, netlib_case{"sctap1", SCL_TYPE_GEOMETRIC, kPre, CRASH_BUILD},
                      netlib_case{"scagr7", kGeoLog, 0, CRASH_BUILD}),
    [](const ::testing::TestParamInfo<netlib_case>& info) {
      const netlib_case& c = info.param;
      // Test names must be unique, and afiro appears three times, so the modes go into the name:
      // the case with scaling 0 and presolve 0 starts with afiro_s0_p0_c.
      return std::string(c.model) + "_s" + std::to_string(c.scale_mode) + "_p" + std::to_string(c.presolve_mode) +
             "_c" + std::to_string(c.crash_mode);
    });

// Re-solving a scaled model under SCL_EACH_SOLVE scales on top of the
// factors already applied; every solve must still reach the optimum.
TEST(NetlibPrepResolve, EachSolveRescalesConsistently) {
  for (const char* name : {"afiro", "sc50a", "e226"}) {
    auto it = expected_table().find(name);
    // Skipping here ends the whole test, not just this model's turn in the loop.
    if (it == expected_table().end()) GTEST_SKIP() << "no benchmark data";
    std::string path = bench_dir() + "/netlib/" + name + ".mps";
    model_rec* lp = read_MPS(path.c_str(), 1);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    set_scaling(lp, SCL_TYPE_MAX + SCL_EACH_SOLVE);
    set_scalelimit(lp, 1);  // one pass each time, so the factors keep moving
    // The rounds reuse one model without reading it again, so each later solve starts from the
    // factors the previous one left.
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << name << " round " << round;
      EXPECT_NEAR(get_objective(lp), it->second, 1e-6 * std::max(1.0, std::fabs(it->second))) << name;
    }
    delete_lp(lp);
  }
}

}  // namespace

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A model scaled by a solve is written exactly as the caller built it
// (power-of-2 factors make the round trip exact).
TEST(NetlibPrepWrite, ScaledModelWritesTheCallersModel) {
  std::string path = bench_dir() + "/netlib/boeing2.mps";
  model_rec* plain = read_MPS(path.c_str(), 1);
  if (!plain) GTEST_SKIP() << "no benchmark data";
  model_rec* scaled = read_MPS(path.c_str(), 1);
  ASSERT_NE(scaled, nullptr);
  set_verbose(scaled, 1);
  set_scaling(scaled, SCL_TYPE_GEOMETRIC + SCL_IN_LOGS + SCL_ROUND_POW2);
  ASSERT_EQ(solve(scaled), STATUS_OPTIMAL);
  // Without this check a solve that applied no scaling would let the comparison below pass while
  // proving nothing.
  ASSERT_TRUE(vx::is_scaled(scaled));
  const std::string dir = ::testing::TempDir();
  for (const char* ext : {".lp", ".mps"}) {
    std::string a = dir + "/prep_plain" + ext, b = dir + "/prep_scaled" + ext;
    // The character after the dot picks the writer: 'l' for .lp, otherwise free MPS.
    if (ext[1] == 'l') {
      ASSERT_TRUE(write_lp(plain, a.c_str()));
      ASSERT_TRUE(write_lp(scaled, b.c_str()));
    } else {
      ASSERT_TRUE(write_freemps(plain, a.c_str()));
      ASSERT_TRUE(write_freemps(scaled, b.c_str()));
    }
    std::string ta = slurp(a), tb = slurp(b);
    // Two missing or empty files would compare equal, so at least one text must have content
    // before equality means anything.
    EXPECT_FALSE(ta.empty());
    EXPECT_EQ(ta, tb) << ext;
    std::remove(a.c_str());
    std::remove(b.c_str());
  }
  delete_lp(plain);
  delete_lp(scaled);
}

}  // namespace
