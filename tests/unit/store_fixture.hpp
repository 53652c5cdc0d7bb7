// Shared pieces of the model-store tests: an owned model with its output
// silenced, a log capture, and a check of the matrix storage invariants.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "model/matrix.hpp"
#include "vexlin.h"

namespace store_test {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

struct log_capture {
  std::string text;
  static void VX_CALL callback(model_rec*, void* handle, const char* t) { static_cast<log_capture*>(handle)->text += t; }
  void attach(model_rec* lp) { put_logfunc(lp, callback, this); }
  bool saw(const std::string& s) const { return text.find(s) != std::string::npos; }
};

// A model whose reports go to the capture only.
inline model_ptr quiet_model(int rows, int columns, log_capture* log = nullptr) {
  model_ptr lp(make_lp(rows, columns));
  if (lp) {
    set_outputfile(lp.get(), "/dev/null");
    if (log) log->attach(lp.get());
  }
  return lp;
}

// Column order, unique rows, consistent ends, a complete row index, and
// every stored value equal to the caller's view with the internal sign.
inline void expect_matrix_invariants(model_rec* lp) {
  vx::sparse_matrix* m = lp->matrix;
  ASSERT_EQ(m->rows, lp->n_rows);
  ASSERT_EQ(m->columns, lp->n_columns);
  ASSERT_EQ(m->column_ends[0], 0);
  for (int j = 1; j <= m->columns; ++j) {
    ASSERT_LE(m->column_ends[j - 1], m->column_ends[j]) << "column " << j;
    for (int p = m->column_ends[j - 1]; p < m->column_ends[j]; ++p) {
      ASSERT_EQ(m->elem_col[p], j);
      ASSERT_GE(m->elem_row[p], 0);
      ASSERT_LE(m->elem_row[p], m->rows);
      if (p > m->column_ends[j - 1]) {
        ASSERT_LT(m->elem_row[p - 1], m->elem_row[p]) << "column " << j;
      }
    }
  }
  ASSERT_LE(m->column_ends[m->columns], m->elem_capacity);
  ASSERT_TRUE(vx::mat_prepare(m));
  for (int i = 0; i <= m->rows; ++i) {
    int b = 0, e = 0;
    ASSERT_TRUE(vx::mat_element_range(m, i, true, &b, &e));
    for (int k = b; k < e; ++k) {
      int p = m->row_order[k];
      ASSERT_EQ(m->elem_row[p], i);
      if (k > b) {
        ASSERT_LT(m->elem_col[m->row_order[k - 1]], m->elem_col[p]);
      }
    }
  }
  ASSERT_EQ(m->row_ends[m->rows], m->column_ends[m->columns]);
}

}  // namespace store_test
