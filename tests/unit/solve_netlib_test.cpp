// Netlib models listed in tests/models/cases.tsv solve to the objective of
// the benchmark's optimal.tsv (relative 1e-6, denominator max(1, |expected|)),
// and the returned point is primal feasible: recomputed row activities lie
// within the row bounds and the columns within theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "vexlin.h"

#include "support/sanitizer.hpp"
#include "support/solution_check.hpp"

namespace {

// A file that can't be opened gives no rows and no error, so callers test for an empty result.
// Empty lines are dropped and cells are kept as written, without trimming. Rows can differ in
// length: a tab at the end adds no cell, so "a", tab, "b", tab gives two cells. Check a row's size
// before indexing it.
std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    rows.push_back(f);
  }
  return rows;
}

// Finds the value column by its heading "expected", so the order of the other columns doesn't
// matter, but the model name must be in the first cell. A missing file or heading gives an empty
// map, which the test then reports as a missing optimum. Text that isn't a number makes std::stod
// throw.
std::map<std::string, double> expected_objectives() {
  std::map<std::string, double> out;
  auto rows = read_tsv(std::string(VEXLIN_BENCH_DIR) + "/optimal.tsv");
  if (rows.empty()) return out;
  int col = -1;
  for (size_t k = 0; k < rows[0].size(); ++k)
    if (rows[0][k] == "expected") col = static_cast<int>(k);
  if (col < 0) return out;
  for (size_t r = 1; r < rows.size(); ++r)
    if (static_cast<int>(rows[r].size()) > col && !rows[r][col].empty())
      out[rows[r][0]] = std::stod(rows[r][col]);
  return out;
}

// The simplex field is a tag such as "pd_scaled", read in parts by the test body. A false
// under_sanitizer skips the case in sanitizer builds.
struct netlib_case {
  std::string model;
  std::string simplex;
  bool under_sanitizer;
};

void PrintTo(const netlib_case& c, std::ostream* os) { *os << c.model << " (" << c.simplex << ")"; }

// The first row is taken as the heading and skipped. Rows with fewer than three cells are left out
// without a message, and the third cell counts as true only if it is exactly "yes".
std::vector<netlib_case> cases() {
  std::vector<netlib_case> out;
  auto rows = read_tsv(std::string(VEXLIN_TEST_DIR) + "/models/cases.tsv");
  for (size_t r = 1; r < rows.size(); ++r)
    if (rows[r].size() >= 3) out.push_back({rows[r][0], rows[r][1], rows[r][2] == "yes"});
  return out;
}

class NetlibModel : public ::testing::TestWithParam<netlib_case> {};

TEST_P(NetlibModel, SolvesToExpectedOptimumWithFeasiblePoint) {
  const netlib_case& c = GetParam();
  if (VX_UNDER_SANITIZER && !c.under_sanitizer) GTEST_SKIP() << "too slow under the sanitizers";
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/" + c.model + ".mps";
  if (!std::ifstream(path)) GTEST_SKIP() << "benchmark model not present: " << path;
  // A model file that isn't present skips the test, but a present model without an expected value
  // fails it.
  auto expected = expected_objectives();
  ASSERT_TRUE(expected.count(c.model)) << "no expected optimum for " << c.model;

  model_rec* lp = read_MPS(path.c_str(), 1);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  // "pp", "pd", "dd": simplex type; a "scaled" part adds the CLI's scaling.
  const std::string kind = c.simplex.substr(0, c.simplex.find('_'));
  // The tag up to its first underscore picks the type: "pp_scaled" gives "pp", and a tag without
  // an underscore is used whole. Any other text leaves the library's default type.
  if (kind == "pp") {
    set_simplextype(lp, SPX_PP);
  } else if (kind == "pd") {
    set_simplextype(lp, SPX_PD);
  } else if (kind == "dd") {
    set_simplextype(lp, SPX_DD);
  }
  if (c.simplex.find("scaled") != std::string::npos)
    set_scaling(lp, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS);
  set_timeout(lp, 120);
  // Must come before solve, so that the comparison rests on data the solve has not touched.
  const test_support::model_snapshot before = test_support::snapshot(lp);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL) << c.model;
  // The point, its row activities, objective and duals against the model as read.
  EXPECT_EQ(test_support::check_solution(before, lp), "") << c.model;

  const double exp = expected[c.model];
  const double obj = get_objective(lp);
  EXPECT_LE(std::fabs(obj - exp) / std::max(1.0, std::fabs(exp)), 1e-6) << c.model << ": " << obj << " vs " << exp;

  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  std::vector<double> x(cols);
  ASSERT_TRUE(get_variables(lp, x.data()));
  const double inf = get_infinite(lp);
  const double tol = 1e-6;
  for (int j = 1; j <= cols; ++j) {
    double lo = get_lowbo(lp, j), up = get_upbo(lp, j);
    if (lo > -inf) {
      EXPECT_GE(x[j - 1], lo - tol * (1 + std::fabs(lo))) << c.model << " column " << j;
    }
    if (up < inf) {
      EXPECT_LE(x[j - 1], up + tol * (1 + std::fabs(up))) << c.model << " column " << j;
    }
  }
  // Row activities recomputed from the columns, against the row bounds.
  std::vector<double> act(rows + 1, 0.0), col(rows + 1);
  // The right-hand side of row 0 enters the sum as the objective's constant, and col[0] below is
  // the column's objective coefficient.
  double objective = get_rh(lp, 0);
  for (int j = 1; j <= cols; ++j) {
    ASSERT_TRUE(get_column(lp, j, col.data()));
    for (int i = 1; i <= rows; ++i) act[i] += col[i] * x[j - 1];
    objective += col[0] * x[j - 1];
  }
  // Compares with the reported objective, not the expected one, so a misreported value shows up
  // apart from a wrong optimum.
  EXPECT_NEAR(objective, obj, 1e-6 * std::max(1.0, std::fabs(obj))) << c.model;
  std::vector<double> reported(rows);
  ASSERT_TRUE(get_constraints(lp, reported.data()));
  int bad = 0;
  for (int i = 1; i <= rows && bad < 5; ++i) {
    const double rh = get_rh(lp, i);
    const double range = get_rh_range(lp, i);
    const int type = get_constr_type(lp, i) & 3;
    // Both sides start open and the row type closes them. With a right-hand side of 4 and a range
    // of 3, a ROW_GE row gets [4, 7] and a ROW_LE row [1, 4]; without a range the far side stays
    // infinite.
    double lo = -inf, up = inf;
    if (type == ROW_EQ) lo = up = rh;
    else if (type == ROW_GE) {
      lo = rh;
      if (range < inf) up = rh + range;
    } else {
      up = rh;
      if (range < inf) lo = rh - range;
    }
    const double a = act[i];
    const double scale = 1 + std::fabs(a);
    if (std::fabs(a - reported[i - 1]) > 1e-6 * scale) ++bad;
    if (lo > -inf && a < lo - tol * (1 + std::fabs(lo))) ++bad;
    if (up < inf && a > up + tol * (1 + std::fabs(up))) ++bad;
    EXPECT_EQ(bad, 0) << c.model << " row " << i << ": activity " << a << " reported " << reported[i - 1]
                      << " bounds [" << lo << ", " << up << "]";
  }
  delete_lp(lp);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two cases that differ only in punctuation would clash. The cast keeps isalnum defined for
// negative char values.
std::string case_name(const ::testing::TestParamInfo<netlib_case>& info) {
  std::string n = info.param.model + "_" + info.param.simplex;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, NetlibModel, ::testing::ValuesIn(cases()), case_name);

}  // namespace
