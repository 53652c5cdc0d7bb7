// An independent check of a reported optimum: the point is taken back in
// the caller's numbering and held against the model as it was before the
// solve (rows, bounds, integrality and semi-continuity, the reported row
// activities and objective), and for LPs whose rows and columns all stayed
// the reported duals against dual feasibility and complementary slackness.
//
//   auto before = test_support::snapshot(lp);   // before solve
//   solve(lp);
//   EXPECT_EQ(test_support::check_solution(before, lp), "");
#pragma once

#include <string>
#include <vector>

struct model_rec;

namespace test_support {

struct model_snapshot {
  int rows = 0, columns = 0;
  bool maximise = false;
  double infinity = 1e30;
  double constant = 0;
  std::vector<double> cost;                                // 1..columns
  std::vector<std::vector<std::pair<int, double>>> entries;  // per column: (row, value)
  std::vector<double> row_lo, row_up;                      // 1..rows
  std::vector<double> col_lo, col_up;                      // 1..columns
  std::vector<char> integer, semicont;                     // 1..columns
};

model_snapshot snapshot(model_rec* lp);

struct check_options {
  double tolerance = 1e-6;  // relative, denominator max(1, magnitude)
  bool duals = true;        // LPs only; skipped while presolve removed rows or columns
  // Read the duals by original index (get_var_dualresult), so that they are
  // checked when presolve removed rows or columns too.
  bool duals_by_index = false;
  int max_messages = 6;
};

// "" when the reported point passes, else the violations found, one a line.
std::string check_solution(const model_snapshot& before, model_rec* lp, const check_options& opt = {});

// The reported column values in the caller's numbering (1..columns).
std::vector<double> reported_columns(const model_snapshot& before, model_rec* lp);

}  // namespace test_support
