// Allocation failures in model building and solving: a failed call leaves
// the model as it was and usable, a solve that runs out of memory ends with
// NOMEMORY at once, and the model is still deletable and solvable after.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "alloc_fault.hpp"
#include "frame/model.hpp"
#include "support/sanitizer.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

// Every capacity covers its count, and the arrays over variables cover both.
void expect_capacities_hold(const model_rec* lp, const std::string& where) {
  EXPECT_GE(lp->row_capacity, lp->n_rows) << where;
  EXPECT_GE(lp->column_capacity, lp->n_columns) << where;
  EXPECT_GE(lp->sum_capacity, lp->row_capacity + lp->column_capacity) << where;
}

struct growth_case {
  const char* name;
  int rows, columns;  // of the starting model
  // Adds item i (1-based) of 150; false when the call failed.
  std::function<bool(model_rec*, int)> add;
  int (*count)(model_rec*);
  double optimum;  // of the finished model, maximised
};

// The finished models: rows x1 + x2 + x3 <= 151 - i (the last one binds,
// optimum 3 at x3 = 1), or columns with cost j in one row sum x <= 5 and
// bounds x <= 1 (optimum 150 + 149 + 148 + 147 + 146).
bool add_row(model_rec* lp, int i) {
  double v[] = {1, 1, 1};
  int c[] = {1, 2, 3};
  return add_constraintex(lp, 3, v, c, ROW_LE, 151 - i);
}
bool add_col(model_rec* lp, int j) {
  double v[] = {static_cast<double>(j), 1};
  int r[] = {0, 1};
  return add_columnex(lp, 2, v, r) && set_upbo(lp, j, 1);
}

const growth_case growth_cases[] = {
    {"add_constraintex", 0, 3, add_row, get_Nrows, 3},
    {"add_constraint",
     0,
     3,
     [](model_rec* lp, int i) {
       double v[] = {0, 1, 1, 1};
       return add_constraint(lp, v, ROW_LE, 151 - i) != 0;
     },
     get_Nrows,
     3},
    {"named rows",
     0,
     3,
     [](model_rec* lp, int i) {
       return add_row(lp, i) && set_row_name(lp, i, ("row" + std::to_string(i)).c_str());
     },
     get_Nrows,
     3},
    {"add_columnex", 1, 0, add_col, get_Ncolumns, 740},
    {"named columns",
     1,
     0,
     [](model_rec* lp, int j) { return add_col(lp, j) && set_col_name(lp, j, ("col" + std::to_string(j)).c_str()); },
     get_Ncolumns,
     740},
};

model_ptr start_model(const growth_case& c) {
  model_ptr lp(make_lp(c.rows, c.columns));
  set_outputfile(lp.get(), "/dev/null");
  set_verbose(lp.get(), 0);
  set_maxim(lp.get());
  if (c.columns == 3) {
    double obj[] = {0, 1, 2, 3};
    set_obj_fn(lp.get(), obj);
  } else {
    set_rh(lp.get(), 1, 5);
  }
  return lp;
}

// Allocation k fails while the model grows by 150 rows or columns, for every
// k: the failing call leaves the counts and capacities as they were, the same
// call then succeeds, and the finished model solves to its optimum.
TEST(MemoryPressure, FailedGrowthLeavesModelAsItWas) {
  for (const growth_case& c : growth_cases) {
    // The sanitizer build (slow here) takes one row and one column case.
    if (VX_UNDER_SANITIZER && &c != &growth_cases[0] && &c != &growth_cases[4]) continue;
    model_ptr clean = start_model(c);
    for (int i = 1; i <= 150; i++) ASSERT_TRUE(c.add(clean.get(), i)) << c.name;
    const int nonzeros = get_nonzeros(clean.get());
    for (long long k = 1;; k++) {
      model_ptr lp = start_model(c);
      const std::string where = std::string(c.name) + ", allocation " + std::to_string(k);
      alloc_fault::arm(k, false);
      int failed_at = 0;
      for (int i = 1; i <= 150 && !failed_at; i++)
        if (!c.add(lp.get(), i)) failed_at = i;
      alloc_fault::disarm();
      if (alloc_fault::failed() == 0) break;  // past the last allocation
      expect_capacities_hold(lp.get(), where);
      const int have = failed_at ? failed_at : 151;
      // A name failing after its row or column was added leaves that one.
      EXPECT_LE(c.count(lp.get()), have) << where;
      EXPECT_GE(c.count(lp.get()), have - 1) << where;
      for (int i = c.count(lp.get()) + 1; i <= 150; i++) ASSERT_TRUE(c.add(lp.get(), i)) << where << ", item " << i;
      expect_capacities_hold(lp.get(), where);
      EXPECT_EQ(get_nonzeros(lp.get()), nonzeros) << where;  // no entry lost on the way
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << where;
      EXPECT_NEAR(get_objective(lp.get()), c.optimum, 1e-9) << where;
    }
  }
}

// A small MIP with a free column (split for the search) and sensitivity on:
// min x - y + 2z s.t. x + y + z >= 2.5, x - y <= 1.5, y + 2z <= 4, y free,
// x, z integer in [0, 10], y in [-3, 3].
model_ptr mixed_model() {
  model_ptr lp(make_lp(0, 3));
  set_outputfile(lp.get(), "/dev/null");
  set_verbose(lp.get(), 0);
  double obj[] = {0, 1, -1, 2};
  set_obj_fn(lp.get(), obj);
  double r1[] = {0, 1, 1, 1}, r2[] = {0, 1, -1, 0}, r3[] = {0, 0, 1, 2};
  add_constraint(lp.get(), r1, ROW_GE, 2.5);
  add_constraint(lp.get(), r2, ROW_LE, 1.5);
  add_constraint(lp.get(), r3, ROW_LE, 4);
  set_int(lp.get(), 1, 1);
  set_int(lp.get(), 3, 1);
  set_upbo(lp.get(), 1, 10);
  set_upbo(lp.get(), 3, 10);
  set_bounds(lp.get(), 2, -3, 3);
  set_presolve(lp.get(), PRE_WANT_DUALS | PRE_WANT_SENSITIVITY);
  return lp;
}

// Allocation k of a solve fails (once, or with every one after it), for every
// k: the solve answers right or reports NOMEMORY, the model keeps its size,
// and solved again it finds the optimum. Persistently failing, the solve
// gives up within a few further attempts.
TEST(MemoryPressure, SolveOutOfMemoryReportsAndKeepsModel) {
  model_ptr clean = mixed_model();
  ASSERT_EQ(solve(clean.get()), STATUS_OPTIMAL);
  const double optimum = get_objective(clean.get());
  for (bool persistent : {false, true}) {
    for (long long k = 1;; k++) {
      model_ptr lp = mixed_model();
      const std::string where = std::string(persistent ? "from " : "") + "allocation " + std::to_string(k);
      alloc_fault::arm(k, persistent);
      const int status = solve(lp.get());
      alloc_fault::disarm();
      if (alloc_fault::failed() == 0) break;
      if (persistent) {
        EXPECT_LE(alloc_fault::seen() - k, 30) << where;
      }
      if (status != STATUS_OUT_OF_MEMORY) {
        // Only a failure the solve can do without (a sort's scratch buffer).
        EXPECT_FALSE(persistent) << where;
        EXPECT_EQ(status, STATUS_OPTIMAL) << where;
        EXPECT_NEAR(get_objective(lp.get()), optimum, 1e-9) << where;
        continue;
      }
      EXPECT_EQ(get_status(lp.get()), STATUS_OUT_OF_MEMORY) << where;
      EXPECT_EQ(get_Nrows(lp.get()), 3) << where;
      EXPECT_EQ(get_Ncolumns(lp.get()), 3) << where;
      EXPECT_EQ(get_lowbo(lp.get(), 2), -3) << where;
      ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << where;
      EXPECT_NEAR(get_objective(lp.get()), optimum, 1e-9) << where;
      double* duals = nullptr;
      EXPECT_TRUE(get_ptr_sensitivity_rhs(lp.get(), &duals, nullptr, nullptr)) << where;
    }
  }
}

// The eta file of the built-in factorization grows during the solve of
// 25fv47; when it cannot, the solve ends with NOMEMORY instead of pivoting on
// without its update (which had it print the failure at every iteration).
TEST(MemoryPressure, EtaFileThatCannotGrowEndsSolve) {
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/25fv47.mps";
  model_ptr lp(read_MPS(path.c_str(), 0));
  if (!lp) {
    GTEST_SKIP() << "benchmark model not present: " << path;
  }
  set_outputfile(lp.get(), "/dev/null");
  set_verbose(lp.get(), 0);
  // Above the initial pool of 30000 entries (240 kB) and any other block of this solve.
  alloc_fault::arm_large(290000);
  const int status = solve(lp.get());
  alloc_fault::disarm();
  ASSERT_GT(alloc_fault::failed(), 0) << "the pool did not grow: the test no longer reaches its case";
  EXPECT_EQ(status, STATUS_OUT_OF_MEMORY);
  EXPECT_LE(alloc_fault::failed(), 2);
  if (VX_UNDER_SANITIZER) return;  // the solve again takes long there
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp.get()), 5501.84588829, 1e-6 * 5501.84588829);
}

}  // namespace
