// What a presolved solve reports: row activities that include the columns
// presolve removed, unbounded only for models that are feasible, and one
// answer for rows bounded by an infinite right-hand side, the same with and
// without reductions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/presolve_models.hpp"
#include "vexlin.h"

namespace {

using namespace prep_test;

// min x1 + x2 + x3 + x4 over
//   R1: x1 + x2 + x3 + x5 >= 6
//   R2: x4 + x5 <= 5
//   R3: x1 - x2 + 2 x5 = 4
// with x5 fixed at 2: column presolve removes x5 (and x4 at its cheap end),
// every row stays, and the activities are 6, 2 and 4.
lp_ptr fixed_column_model() {
  lp_ptr lp = build({1, 1, 1, 1, 0}, {{{1, 1, 1, 0, 1}, ROW_GE, 6},
                                      {{0, 0, 0, 1, 1}, ROW_LE, 5},
                                      {{1, -1, 0, 0, 2}, ROW_EQ, 4}});
  set_bounds(lp.get(), 5, 2, 2);
  for (int i = 1; i <= 3; ++i) set_row_name(lp.get(), i, ("R" + std::to_string(i)).c_str());
  return lp;
}

TEST(PresolvedResults, RowActivitiesIncludeRemovedColumns) {
  const double expected[] = {6, 2, 4};
  for (int mode : {0, PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS}) {
    SCOPED_TRACE(mode);
    lp_ptr lp = fixed_column_model();
    set_presolve(lp.get(), mode);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.get()), 4, 1e-9);
    const int rows = get_Nrows(lp.get());
    if (mode == PRE_COLUMNS) {
      ASSERT_EQ(rows, 3);
      ASSERT_LT(get_Ncolumns(lp.get()), 5);  // x5 is gone
    }
    // Every current row reads the activity of the caller's row it is.
    std::vector<double> constr((size_t)rows);
    ASSERT_TRUE(get_constraints(lp.get(), constr.data()));
    double* ptr = nullptr;
    ASSERT_TRUE(get_ptr_constraints(lp.get(), &ptr));
    std::vector<double> primal((size_t)(1 + rows + get_Ncolumns(lp.get())));
    ASSERT_TRUE(get_primal_solution(lp.get(), primal.data()));
    for (int i = 1; i <= rows; ++i) {
      const int orig = get_orig_index(lp.get(), i);
      ASSERT_GE(orig, 1);
      const double want = expected[orig - 1];
      EXPECT_NEAR(constr[(size_t)i - 1], want, 1e-9) << "row " << orig;
      EXPECT_NEAR(ptr[i - 1], want, 1e-9) << "row " << orig;
      EXPECT_NEAR(primal[(size_t)i], want, 1e-9) << "row " << orig;
    }
    for (int orig = 1; orig <= 3; ++orig)
      EXPECT_NEAR(get_var_primalresult(lp.get(), orig), expected[orig - 1], 1e-9) << "row " << orig;

    // print_constraints lists the same activities by name.
    char path[] = "/tmp/vexlin_activitiesXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(set_outputfile(lp.get(), path));
    print_constraints(lp.get(), 1);
    set_outputfile(lp.get(), "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    for (int i = 1; i <= rows; ++i) {
      const int orig = get_orig_index(lp.get(), i);
      std::regex line("R" + std::to_string(orig) + " +" + std::to_string((int)expected[orig - 1]) + "\\b");
      EXPECT_TRUE(std::regex_search(text.str(), line)) << text.str();
    }

    // A second solve of the presolved model reports the same.
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    ASSERT_TRUE(get_constraints(lp.get(), constr.data()));
    for (int i = 1; i <= rows; ++i)
      EXPECT_NEAR(constr[(size_t)i - 1], expected[get_orig_index(lp.get(), i) - 1], 1e-9);
  }
}

// Presolve meets a column that improves the objective without limit before
// it has looked at the rest of the model.
TEST(PresolvedResults, UnboundedOnlyWhenFeasible) {
  struct model_case {
    const char* what;
    std::vector<double> obj;
    std::vector<row_def> rows;
    int expected;
  };
  const std::vector<model_case> cases = {
      // x2 grows without limit, but x1 + x3 >= 3 and x1 + x3 <= 1 exclude each other.
      {"two rows in conflict", {0, 1, 0}, {{{1, 0, 1}, ROW_GE, 3}, {{1, 0, 1}, ROW_LE, 1}}, STATUS_INFEASIBLE},
      // 3 x3 = -5 with x3 >= 0 (a singleton row presolve proves infeasible later).
      {"infeasible singleton", {0, 1, 1}, {{{-2, 0, 0}, ROW_GE, -2}, {{0, 0, 3}, ROW_EQ, -5}}, STATUS_INFEASIBLE},
      // Feasible: x1 + x3 >= 3 is met.
      {"feasible rows remain", {0, 1, 0}, {{{1, 0, 1}, ROW_GE, 3}}, STATUS_UNBOUNDED},
      // Feasible, and every row goes as redundant: presolve settles it itself.
      {"every row redundant", {0, 1, 0}, {{{1, 0, 1}, ROW_LE, 25}}, STATUS_UNBOUNDED},
  };
  for (const auto& c : cases) {
    for (int mode : {0, PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS}) {
      SCOPED_TRACE(std::string(c.what) + ", presolve " + std::to_string(mode));
      lp_ptr lp = build(c.obj, c.rows, true);
      set_upbo(lp.get(), 1, 10);
      set_upbo(lp.get(), 3, 10);
      set_presolve(lp.get(), mode);
      EXPECT_EQ(solve(lp.get()), c.expected);
    }
  }
}

// x1 + x2 with x1, x2 in [0, 4] against one row of each kind with an
// infinite right-hand side: a side at infinity on the far side cannot be met,
// one on the near side leaves the row free.
TEST(PresolvedResults, InfiniteRightHandSides) {
  struct rhs_case {
    int type;
    double rhs, range;  // range 0: none set
    int expected;
  };
  const double inf = 1e30;
  const std::vector<rhs_case> cases = {
      {ROW_GE, inf, 0, STATUS_INFEASIBLE},   {ROW_GE, 1e31, 0, STATUS_INFEASIBLE},
      {ROW_LE, -inf, 0, STATUS_INFEASIBLE},  {ROW_EQ, inf, 0, STATUS_INFEASIBLE},
      {ROW_EQ, -inf, 0, STATUS_INFEASIBLE},  {ROW_LE, inf, 3, STATUS_INFEASIBLE},
      {ROW_GE, -inf, 3, STATUS_INFEASIBLE},  {ROW_GE, -inf, 0, STATUS_OPTIMAL},
      {ROW_LE, inf, 0, STATUS_OPTIMAL},      {ROW_LE, 1e31, 0, STATUS_OPTIMAL},
  };
  for (const auto& c : cases) {
    for (bool bounded : {true, false}) {
      for (int mode : {0, PRE_ROWS, PRE_ROWS | PRE_COLUMNS, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS}) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " rhs " + std::to_string(c.rhs) + " range " +
                     std::to_string(c.range) + (bounded ? " bounded" : " unbounded columns") + ", presolve " +
                     std::to_string(mode));
        // Maximise x1 + x2; a second row keeps the model non-trivial.
        lp_ptr lp = build({1, 1}, {{{1, 1}, c.type, 0}, {{1, -1}, ROW_LE, 2}}, true);
        set_rh(lp.get(), 1, c.rhs);
        if (c.range != 0) set_rh_range(lp.get(), 1, c.range);
        if (bounded) {
          set_upbo(lp.get(), 1, 4);
          set_upbo(lp.get(), 2, 4);
        }
        set_presolve(lp.get(), mode);
        const int expected = c.expected == STATUS_OPTIMAL && !bounded ? STATUS_UNBOUNDED : c.expected;
        ASSERT_EQ(solve(lp.get()), expected);
        if (expected == STATUS_OPTIMAL) {
          EXPECT_NEAR(get_objective(lp.get()), 8, 1e-9);
        }
      }
    }
  }
}

// A singleton equality whose quotient lands a hair above the column's upper
// bound (0.70000000000000007 for 0.7): the column is fixed at that bound,
// not sent to its lower one (the optimum was reported as -0.3, not 1.7).
TEST(PresolvedResults, SingletonValueJustPastABoundFixesAtThatBound) {
  static const char* text =
      "max: x + z;\nr1: 3.6 y - 2.6 x = 14.739999999999998;\nr2: x + z <= 2;\n"
      "4.6 <= y <= 4.6;\n-1.3 <= x <= 0.69999999999999996;\nz <= 1;\n";
  for (int mode : {PRE_ROWS, PRE_ROWS | PRE_COLUMNS}) {
    FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
    ASSERT_NE(f, nullptr);
    model_rec* lp = read_lp(f, VERB_SILENT, nullptr);
    std::fclose(f);
    ASSERT_NE(lp, nullptr);
    set_presolve(lp, mode);
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << "presolve " << mode;
    EXPECT_NEAR(get_objective(lp), 1.7, 1e-9) << "presolve " << mode;
    delete_lp(lp);
  }
}

}  // namespace
