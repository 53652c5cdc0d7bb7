/*
 * Turns a list of model variables into a compressed column structure and lets COLAMD or SYMAMD
 * permute that list to reduce fill. create_mdo_list collects candidate columns and can pass them
 * to get_mdo_order, which has build_structure renumber the kept rows and gather their indices,
 * then applies the returned permutation to the list in place. The list keeps its length in entry
 * 0, so its variables sit at 1..n while the permutation counts from 0. Without COLAMD in the
 * build, a nonempty structure gives a fixed failure status.
 */
#include "bfp/mdo.hpp"

#include <cstdlib>
#include <vector>

#include "frame/lifecycle.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"

#ifdef VEXLIN_HAVE_COLAMD
#include <colamd.h>
#endif

namespace vx {

namespace {

// Status given back when the library was built without COLAMD.
constexpr int kMdoUnavailable = -999;

struct mdo_structure {
  std::vector<int> row_map;   // model row -> compacted row, -1 when excluded
  int n_rows = 0;             // compacted row count (row 0 included)
  std::vector<int> starts;    // n+1 column starts
  std::vector<int> indices;   // compacted row indices
};

bool is_excluded(const unsigned char* excluded, int row) { return excluded != nullptr && excluded[row] == 1; }

// Walks the structure of every listed variable; the objective row takes part
// as the phase-dependent objective says, through the internal slot that a
// factorization package would also use.
void build_structure(model_rec* model, const unsigned char* excluded, const int* list, mdo_structure& s) {
  const int rows = model->n_rows;
  s.row_map.assign(rows + 1, -1);
  int next = 0;
  // Kept rows are numbered without gaps, because the ordering routines expect row indices in
  // 0..n_rows-1. With three rows and row 2 excluded, row_map becomes 0, 1, -1, 2 and n_rows is 3.
  for (int i = 0; i <= rows; ++i)
    if (!is_excluded(excluded, i)) s.row_map[i] = next++;
  s.n_rows = next;
  const int n = list[0];
  s.starts.assign(n + 1, 0);
  s.indices.clear();
  sparse_matrix* mat = model->matrix;
  for (int p = 1; p <= n; ++p) {
    const int var = list[p];
    // A slack contributes a single entry on its own row. An excluded row or an index out of range
    // adds nothing, but its column still gets an end below, so starts stays aligned with the list.
    if (var <= rows) {
      if (var >= 1 && s.row_map[var] >= 0) s.indices.push_back(s.row_map[var]);
    } else if (mat != nullptr && var - rows <= mat->columns) {
      const int j = var - rows;
      int begin = mat->column_ends[j - 1], end = mat->column_ends[j];
      double obj = 0;
      int first = begin;
      // A stored objective coefficient is the first entry of its column. It is split off because
      // the slot called below may change it, and may bring in an objective entry where none is
      // stored.
      if (begin < end && mat->elem_row[begin] == 0) {
        obj = mat->value[begin];
        first = begin + 1;
      }
      bool with_obj = true;
      if (model->internal.adjust_objective_value != nullptr)
        with_obj = model->internal.adjust_objective_value(model, var, &obj, 1.0) != 0;
      else
        with_obj = obj != 0;
      if (with_obj && s.row_map[0] >= 0) s.indices.push_back(s.row_map[0]);
      for (int e = first; e < end; ++e) {
        const int r = mat->elem_row[e];
        if (r < 1 || r > rows) continue;  // marked for removal
        if (s.row_map[r] >= 0) s.indices.push_back(s.row_map[r]);
      }
    }
    s.starts[p] = static_cast<int>(s.indices.size());
  }
}

}  // namespace

bool mdo_available() {
#ifdef VEXLIN_HAVE_COLAMD
  return true;
#else
  return false;
#endif
}

int get_mdo_order(model_rec* model, const unsigned char* excluded, int* list, int* count, bool symmetric) {
  if (list == nullptr) return 0;
  const int n = list[0];
  if (count != nullptr) *count = n > 0 ? n : 0;
  if (n <= 0 || model == nullptr) return 0;
  mdo_structure s;
  build_structure(model, excluded, list, s);
  const int nz = static_cast<int>(s.indices.size());
  if (nz == 0) return 0;
#ifdef VEXLIN_HAVE_COLAMD
  double knobs[COLAMD_KNOBS];
  int stats[COLAMD_STATS] = {0};
  colamd_set_defaults(knobs);
  knobs[COLAMD_DENSE_ROW] = 0.4;
  knobs[COLAMD_DENSE_COL] = 0.4;
  std::vector<int> perm;
  int ok;
  // SYMAMD orders a square pattern, so a list whose length differs from the compacted row count
  // takes the column ordering even when symmetric is set.
  if (symmetric && s.n_rows == n) {
    perm.assign(n + 1, 0);
    std::vector<int> a(s.indices), p(s.starts);
    ok = symamd(n, a.data(), p.data(), perm.data(), knobs, stats, &calloc, &free);
  } else {
    // COLAMD needs workspace beyond the nz indices, and a recommended length of 0 means the sizes
    // were unusable. It overwrites perm, which goes in as the column starts and comes out as the
    // permutation.
    size_t alen = colamd_recommended(nz, s.n_rows, n);
    if (alen == 0) return -1;
    std::vector<int> a(alen, 0);
    std::copy(s.indices.begin(), s.indices.end(), a.begin());
    perm = s.starts;
    ok = colamd(s.n_rows, n, static_cast<int>(alen), a.data(), perm.data(), knobs, stats);
  }
  if (!ok) return stats[COLAMD_STATUS] != 0 ? stats[COLAMD_STATUS] : -1;
  std::vector<int> old(list + 1, list + 1 + n);
  // The copy in old is needed because list is overwritten while it is read. Variables 11, 12, 13
  // with perm 2, 0, 1 become 13, 11, 12.
  for (int k = 0; k < n; ++k) list[k + 1] = old[perm[k]];
  return 0;
#else
  (void)symmetric;
  return kMdoUnavailable;
#endif
}

int* create_mdo_list(model_rec* model, const unsigned char* used, int count, bool order) {
  const int rows = model->n_rows;
  int cap = count > 0 ? count : model->n_columns;
  if (cap > model->n_columns) cap = model->n_columns;
  int* list = nullptr;
  if (!alloc_ints(model, &list, cap + 1, ALLOC_CLEAR)) return nullptr;
  int n = 0;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (used != nullptr && used[rows + j] != 1) continue;
    if (n + 1 > cap) {
      cap = model->n_columns;
      // A failed resize leaves the earlier block allocated, so it is freed before null is
      // returned.
      if (!alloc_ints(model, &list, cap + 1, ALLOC_RESIZE)) {
        free_array(model, &list);
        return nullptr;
      }
    }
    list[++n] = rows + j;
  }
  list[0] = n;
  if (n == 0 || !order) return list;
  // The flag array has two roles: its entries above rows selected the columns, and now its entries
  // 0..rows that equal 1 drop those rows from the structure.
  int status = get_mdo_order(model, used, list, nullptr, false);
  if (status != 0) {
    report(model, 1, "bfp_createMDO: Internal error %d in minimum degree ordering routine\n", status);
    free_array(model, &list);
    return nullptr;
  }
  return list;
}

}  // namespace vx
