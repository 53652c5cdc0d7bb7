// Internal helpers shared by the preprocessing files: a thin view of the
// column-major constraint matrix and a row-wise index built over it.
#pragma once

#include <vector>

#include "frame/model.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"

namespace vx {

// Column-major access to the model's matrix (objective row included).
class mat_view {
 public:
  explicit mat_view(const model_rec* m) : mat_(m->matrix) {}
  int columns() const { return mat_ ? mat_->columns : 0; }
  int begin(int j) const { return mat_->column_ends[j - 1]; }
  int end(int j) const { return mat_->column_ends[j]; }
  int row(int k) const { return mat_->elem_row[k]; }
  double& value(int k) const { return mat_->value[k]; }
  int nonzeros() const { return mat_ ? mat_->column_ends[mat_->columns] : 0; }

 private:
  sparse_matrix* mat_;
};

// Polls the time limit and the abort callback from the long loops of
// presolve, scaling and the crash basis. The first stop is remembered for
// the rest of this presolve, so the callback is not asked again; the solve
// entry's own poll after preprocessing then ends the solve.
inline bool prep_stopped(model_rec* m) {
  presolve_state* ps = m->prep;
  if (ps && ps->stop_status) return true;
  if (!poll_abort(m, -1)) return false;
  if (ps) ps->stop_status = m->solve_status;
  return true;
}

// The reductions for integer columns (mip_presolve.cpp), run before the
// general ones when PRE_MIP_BOUNDS or PRE_MIP_COEFS is set: STATUS_RUNNING,
// or STATUS_INFEASIBLE when the rows leave an integer column no value.
int mip_presolve(model_rec* model);

// Row-wise index over the current matrix: for row i the element positions
// pos[start[i]] .. pos[start[i+1]-1] with their columns col[...], by column.
struct row_index {
  std::vector<int> start, pos, col;
  void build(const model_rec* m) {
    mat_view mv(m);
    const int rows = m->n_rows, cols = m->n_columns;
    start.assign((size_t)rows + 2, 0);
    for (int j = 1; j <= cols; ++j)
      for (int k = mv.begin(j); k < mv.end(j); ++k)
        if (mv.row(k) >= 0) start[(size_t)mv.row(k) + 1]++;
    for (int i = 0; i <= rows; ++i) start[(size_t)i + 1] += start[(size_t)i];
    pos.assign((size_t)start[(size_t)rows + 1], 0);
    col.assign(pos.size(), 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int j = 1; j <= cols; ++j)
      for (int k = mv.begin(j); k < mv.end(j); ++k) {
        int r = mv.row(k);
        if (r < 0) continue;  // marked by a lazy row delete
        int at = fill[(size_t)r]++;
        pos[(size_t)at] = k;
        col[(size_t)at] = j;
      }
  }
};

}  // namespace vx
