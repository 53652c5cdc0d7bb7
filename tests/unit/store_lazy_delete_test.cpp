// Lazy row deletion (del_constraint with a negated row) must leave exactly
// the state eager deletion leaves: the same storage, the same row index and
// the same row and variable arrays, so that everything reading the matrix
// directly sees the same model and a solve takes the same path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "model/matrix.hpp"
#include "store_fixture.hpp"
#include "vexlin.h"

namespace {

using store_test::model_ptr;

template <class T>
void expect_same_range(const char* what, const T* a, const T* b, int from, int to) {
  if (!a || !b) {
    EXPECT_EQ(a == nullptr, b == nullptr) << what;
    return;
  }
  for (int i = from; i <= to; ++i) ASSERT_EQ(a[i], b[i]) << what << "[" << i << "]";
}

// Field by field over what a row delete touches; no call that could tidy
// up the storage comes before the comparison.
void expect_same_state(model_rec* lazy, model_rec* eager) {
  const vx::sparse_matrix* a = lazy->matrix;
  const vx::sparse_matrix* b = eager->matrix;
  ASSERT_EQ(a->rows, b->rows);
  ASSERT_EQ(a->columns, b->columns);
  EXPECT_EQ(a->has_marked, b->has_marked);
  EXPECT_EQ(a->row_index_valid, b->row_index_valid);
  EXPECT_EQ(a->row_mode, b->row_mode);
  expect_same_range("column_ends", a->column_ends, b->column_ends, 0, a->columns);
  const int nz = a->column_ends[a->columns];
  expect_same_range("elem_row", a->elem_row, b->elem_row, 0, nz - 1);
  expect_same_range("elem_col", a->elem_col, b->elem_col, 0, nz - 1);
  expect_same_range("value", a->value, b->value, 0, nz - 1);
  if (a->row_index_valid && b->row_index_valid) {
    expect_same_range("row_ends", a->row_ends, b->row_ends, 0, a->rows);
    expect_same_range("row_order", a->row_order, b->row_order, 0, nz - 1);
  }

  ASSERT_EQ(lazy->n_rows, eager->n_rows);
  ASSERT_EQ(lazy->n_total, eager->n_total);
  EXPECT_EQ(lazy->n_equalities, eager->n_equalities);
  EXPECT_EQ(lazy->matrix_validated, eager->matrix_validated);
  EXPECT_EQ(lazy->basis_is_valid, eager->basis_is_valid);
  EXPECT_EQ(lazy->refactor_request, eager->refactor_request);
  EXPECT_EQ(lazy->scaling_active, eager->scaling_active);
  const int rows = lazy->n_rows, sum = lazy->n_total;
  expect_same_range("orig_rhs", lazy->orig_rhs, eager->orig_rhs, 0, rows);
  expect_same_range("rhs", lazy->rhs, eager->rhs, 0, rows);
  expect_same_range("row_type", lazy->row_type, eager->row_type, 0, rows);
  expect_same_range("orig_upbo", lazy->orig_upbo, eager->orig_upbo, 0, sum);
  expect_same_range("orig_lowbo", lazy->orig_lowbo, eager->orig_lowbo, 0, sum);
  expect_same_range("upbo", lazy->upbo, eager->upbo, 0, sum);
  expect_same_range("lowbo", lazy->lowbo, eager->lowbo, 0, sum);
  expect_same_range("scalars", lazy->scalars, eager->scalars, 0, sum);
  expect_same_range("is_basic", lazy->is_basic, eager->is_basic, 0, sum);
  expect_same_range("at_lower", lazy->at_lower, eager->at_lower, 0, sum);
  if (lazy->basis_is_valid) {
    expect_same_range("basis_heading", lazy->basis_heading, eager->basis_heading, 0, rows);
  }
  for (int i = 1; i <= rows; ++i) ASSERT_STREQ(get_row_name(lazy, i), get_row_name(eager, i)) << "row " << i;
}

std::string bench_model(const char* name) { return std::string(VEXLIN_BENCH_DIR) + "/netlib/" + name + ".mps"; }

model_ptr read_quiet(const std::string& path) {
  model_ptr lp(read_MPS(path.c_str(), 1));
  if (lp) set_outputfile(lp.get(), "/dev/null");
  return lp;
}

// Rows removed from the end to the front, as presolve does, on a fresh
// model and on one that has been solved (valid basis, solution arrays).
TEST(StoreLazyDelete, SameStateAndSameSolveAsEagerDeletion) {
  struct model_case {
    const char* name;
    int scaling;
  };
  for (const model_case& c : {model_case{"share2b", SCL_TYPE_MIDRANGE + SCL_SQUARED},
                              model_case{"brandy", SCL_TYPE_GEOMETRIC + SCL_IN_LOGS + SCL_ROUND_POW2}}) {
    const std::string path = bench_model(c.name);
    model_ptr probe = read_quiet(path);
    if (!probe) GTEST_SKIP() << "no benchmark model " << path;
    for (bool solved_first : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (solved_first ? " solved first" : " fresh"));
      model_ptr lazy = read_quiet(path), eager = read_quiet(path);
      ASSERT_TRUE(lazy && eager);
      for (model_rec* lp : {lazy.get(), eager.get()}) {
        set_scaling(lp, c.scaling);
        if (solved_first) {
          ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
        }
      }
      const int rows = get_Nrows(lazy.get());
      for (int r = rows; r >= 1; r -= 5) {
        ASSERT_TRUE(del_constraint(lazy.get(), -r));
        ASSERT_TRUE(del_constraint(eager.get(), r));
      }
      expect_same_state(lazy.get(), eager.get());
      if (HasFatalFailure()) return;

      int sl = solve(lazy.get()), se = solve(eager.get());
      EXPECT_EQ(sl, se);
      EXPECT_EQ(get_total_iter(lazy.get()), get_total_iter(eager.get()));
      if (sl == STATUS_OPTIMAL && se == STATUS_OPTIMAL) {
        EXPECT_EQ(get_objective(lazy.get()), get_objective(eager.get()));
      }
      expect_same_state(lazy.get(), eager.get());
    }
  }
}

// Deleting a run of neighbouring rows lazily, interleaved with reads that
// tidy up the storage, ends where eager deletion ends.
TEST(StoreLazyDelete, InterleavedWithReads) {
  model_ptr lazy = store_test::quiet_model(0, 3), eager = store_test::quiet_model(0, 3);
  for (model_rec* lp : {lazy.get(), eager.get()}) {
    for (int k = 1; k <= 6; ++k) {
      const double row[] = {0, double(k), 0, double(-k)};
      ASSERT_TRUE(add_constraint(lp, row, k % 2 ? ROW_GE : ROW_LE, k));
    }
    const double obj[] = {0, 1, 2, 3};
    ASSERT_TRUE(set_obj_fn(lp, obj));
  }
  ASSERT_TRUE(del_constraint(lazy.get(), -2));
  EXPECT_EQ(get_mat(lazy.get(), 2, 1), 3);
  ASSERT_TRUE(del_constraint(lazy.get(), -2));
  ASSERT_TRUE(del_constraint(eager.get(), 2));
  ASSERT_TRUE(del_constraint(eager.get(), 2));
  expect_same_state(lazy.get(), eager.get());
}

}  // namespace
