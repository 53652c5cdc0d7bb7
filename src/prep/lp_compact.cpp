// Deleting presolve's removed rows and columns in one pass: the matrix, the
// per-row, per-column and per-variable arrays, the basis and the counters,
// in time linear in the model's size however scattered the removals are
// (deleting them run by run costs a pass over everything per run).
#include <cstdlib>

#include "frame/lifecycle.hpp"
#include "model/matrix.hpp"
#include "prep/lp_presolve.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

// a[to[v]] = a[v] for the kept v (to[v] <= v, so in place).
template <class T>
void compact(T* a, const std::vector<int>& to) {
  if (!a) return;
  for (size_t v = 0; v < to.size(); ++v)
    if (to[v] >= 0) a[to[v]] = a[v];
}

// Column numbers in a list: the removed ones go, the rest are renumbered
// (signs kept); returns the new length.
int renumber(int* list, int length, const std::vector<int>& cnew) {
  if (!list) return length;
  int kept = 0;
  for (int t = 0; t < length; ++t) {
    int v = list[t], a = std::abs(v);
    if (a < 1 || a >= (int)cnew.size() || cnew[(size_t)a] < 0) continue;
    list[kept++] = v < 0 ? -cnew[(size_t)a] : cnew[(size_t)a];
  }
  return kept;
}

}  // namespace

void compact_arrays(model_rec* m, const std::vector<int>& rnew, const std::vector<int>& cnew) {
  const int rows = m->n_rows, cols = m->n_columns;
  int nr = 0, nc = 0;
  for (int i = 1; i <= rows; ++i) nr += rnew[(size_t)i] >= 0;
  for (int j = 1; j <= cols; ++j) nc += cnew[(size_t)j] >= 0;
  std::vector<int> vnew((size_t)rows + cols + 1, -1);
  for (int i = 0; i <= rows; ++i) vnew[(size_t)i] = rnew[(size_t)i];
  for (int j = 1; j <= cols; ++j) vnew[(size_t)rows + j] = cnew[(size_t)j] < 0 ? -1 : nr + cnew[(size_t)j];

  for (int j = 1; j <= cols; ++j) {
    if (cnew[(size_t)j] >= 0 || !m->column_flags) continue;
    const unsigned char f = m->column_flags[j];
    if (f & 1) m->int_count--;
    if (f & 2) m->sc_count--;
    if (f & 4) m->sos_var_count--;
  }
  compact(m->orig_rhs, rnew);
  compact(m->rhs, rnew);
  compact(m->row_type, rnew);
  compact(m->upbo, vnew);
  compact(m->orig_upbo, vnew);
  compact(m->lowbo, vnew);
  compact(m->orig_lowbo, vnew);
  compact(m->at_lower, vnew);
  compact(m->scalars, vnew);
  compact(m->pricer_weights, vnew);
  compact(m->is_basic, vnew);
  if (m->matrix_validated) {
    compact(m->solution, vnew);
    compact(m->best_values, vnew);
  }
  std::vector<int> cmap(cnew);
  cmap[0] = 0;
  compact(m->column_flags, cmap);
  compact(m->sc_bounds, cmap);
  if (m->free_split_map) {
    for (int j = 1; j <= cols; ++j) {
      int v = m->free_split_map[j], a = std::abs(v);
      if (a == 0) continue;
      int to = a <= cols ? cnew[(size_t)a] : -1;
      m->free_split_map[j] = to < 0 ? 0 : (v < 0 ? -to : to);
    }
    compact(m->free_split_map, cmap);
  }
  if (m->branch_modes)
    for (int j = 1; j <= cols; ++j)
      if (cnew[(size_t)j] > 0) m->branch_modes[cnew[(size_t)j] - 1] = m->branch_modes[j - 1];
  renumber(m->branch_priority, cols, cnew);
  m->sos_priority_count = renumber(m->sos_priority_list, m->sos_priority_count, cnew);

  // The basis keeps its surviving members; missing positions take slacks,
  // equality slacks last (as a run-by-run deletion does).
  int* heading = m->basis_heading;
  if (m->basis_is_valid && heading && heading[0] != 2) {
    int kept = 0;
    for (int i = 1; i <= rows; ++i) {
      int v = heading[i];
      if (v >= 0 && v < (int)vnew.size() && vnew[(size_t)v] >= 0) heading[++kept] = vnew[(size_t)v];
    }
    if (kept > nr) {
      m->basis_is_valid = 0;
    } else if (kept < nr) {
      for (int pass = 0; pass < 2 && kept < nr; ++pass)
        for (int i = 1; i <= nr && kept < nr; ++i) {
          if (m->is_basic[i]) continue;
          const bool equality = (m->row_type[i] & 3) == ROW_EQ;
          if ((pass == 0) == equality) continue;
          heading[++kept] = i;
          m->is_basic[i] = 1;
          m->at_lower[i] = 1;
        }
      heading[0] = 0;
      m->refactor_request = 1;
    }
  }
  m->n_rows = nr;
  m->n_columns = nc;
  m->n_total = nr + nc;
  m->n_equalities = 0;
  for (int i = 1; i <= nr; ++i)
    if ((m->row_type[i] & 3) == ROW_EQ) m->n_equalities++;
  mat_invalidate(m->matrix);
}

bool compact_model(model_rec* m, const std::vector<char>& row_on, const std::vector<char>& col_on) {
  sparse_matrix* mat = m->matrix;
  if (!mat || mat->row_mode || m->sos_groups || m->lag_matrix) return false;
  const int rows = m->n_rows, cols = m->n_columns;
  std::vector<int> rnew((size_t)rows + 1, -1), cnew((size_t)cols + 1, -1);
  int nr = 0, nc = 0;
  rnew[0] = 0;
  cnew[0] = 0;
  for (int i = 1; i <= rows; ++i)
    if (row_on[(size_t)i]) rnew[(size_t)i] = ++nr;
  for (int j = 1; j <= cols; ++j)
    if (col_on[(size_t)j]) cnew[(size_t)j] = ++nc;
  // The matrix in place: each kept element moves down, never up.
  int at = 0, next_begin = mat->column_ends[0];
  for (int j = 1; j <= cols; ++j) {
    // column_ends[j] may be overwritten below (new number j): read it first.
    const int begin = next_begin, end = mat->column_ends[j];
    next_begin = end;
    if (cnew[(size_t)j] < 0) continue;
    for (int k = begin; k < end; ++k) {
      const int r = mat->elem_row[k];
      if (r < 0 || r > rows || rnew[(size_t)r] < 0) continue;
      mat->elem_row[at] = rnew[(size_t)r];
      mat->elem_col[at] = cnew[(size_t)j];
      mat->value[at] = mat->value[k];
      ++at;
    }
    mat->column_ends[cnew[(size_t)j]] = at;
  }
  mat->column_ends[0] = 0;
  mat->rows = nr;
  mat->columns = nc;
  mat->has_marked = 0;
  compact_arrays(m, rnew, cnew);
  return true;
}

}  // namespace vx
