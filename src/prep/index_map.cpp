// Preprocessing state and the index maps that keep the caller's numbering
// across presolve reductions.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

// Grows an array to hold at least need elements, keeping its old contents through realloc. When
// realloc fails, arr and cap are left as they were, so the old block is still owned and freed
// later by prep_free. The new tail is uninitialised, and callers must fill it.
template <class T>
bool reserve(model_rec* m, T*& arr, int& cap, int need) {
  if (need <= cap && arr) return true;
  // Half as much again plus 16, so that repeated small inserts do not reallocate each time: need
  // 11 gives 11 + 5 + 16 = 32.
  int ncap = need + need / 2 + 16;
  T* p = static_cast<T*>(std::realloc(arr, sizeof(T) * (size_t)ncap));
  if (!p) {
    report(m, 1, "alloc of %d bytes failed\n", (int)(sizeof(T) * (size_t)ncap));
    return false;
  }
  arr = p;
  cap = ncap;
  return true;
}

// Creates the map record on first use. calloc leaves its arrays null and their capacities 0, which
// is the state reserve expects for a first allocation.
orig_index_map* map_of(model_rec* m) {
  if (!m->index_map) {
    auto* map = static_cast<orig_index_map*>(std::calloc(1, sizeof(orig_index_map)));
    if (!map) {
      report(m, 1, "alloc of %d bytes failed\n", (int)sizeof(orig_index_map));
      return nullptr;
    }
    m->index_map = map;
    map->original_rows = m->n_rows;
    map->original_columns = m->n_columns;
  }
  return m->index_map;
}

// Every lookup below turns on this test: when it is false, the caller's numbering and the current
// one are taken to be the same.
bool maps_active(const model_rec* m) {
  return m->presolved_flag && m->index_map && m->index_map->to_original && m->index_map->to_current;
}

}  // namespace

bool prep_create(model_rec* m) {
  if (!m) return false;
  if (!m->prep) {
    m->prep = new (std::nothrow) presolve_state();
    if (!m->prep) {
      report(m, 1, "alloc of %d bytes failed\n", (int)sizeof(presolve_state));
      return false;
    }
  }
  return map_of(m) != nullptr;
}

// The state comes from new and the map with its arrays from calloc and realloc, hence the two ways
// of releasing them. The pointers are nulled so that a repeated call finds nothing to free and
// prep_create can start again.
void prep_free(model_rec* m) {
  if (!m) return;
  delete m->prep;
  m->prep = nullptr;
  if (m->index_map) {
    std::free(m->index_map->to_original);
    std::free(m->index_map->to_current);
    std::free(m->index_map->removed_contribution);
    std::free(m->index_map);
    m->index_map = nullptr;
  }
}

presolve_state* prep_state(model_rec* m) {
  if (!m) return nullptr;
  if (!m->prep) prep_create(m);
  return m->prep;
}

bool index_map_reset(model_rec* m) {
  orig_index_map* map = map_of(m);
  if (!map) return false;
  map->original_rows = m->n_rows;
  map->original_columns = m->n_columns;
  // The maps are only read while presolved_flag is set; building calls
  // reset them after every change, so the identity is written out only
  // when presolve needs it (index_map_identity).
  if (!m->presolved_flag) return true;
  return index_map_identity(m);
}

// Both arrays are indexed with rows first and columns after them, but a column's stored value is
// its plain column number, without the row offset. With 3 rows and 2 columns, index 5 holds 2.
// Slot 0 is the objective row, hence the extra element.
bool index_map_identity(model_rec* m) {
  orig_index_map* map = map_of(m);
  if (!map) return false;
  const int rows = m->n_rows, cols = m->n_columns, sum = rows + cols;
  if (!reserve(m, map->to_original, map->to_original_cap, sum + 1) ||
      !reserve(m, map->to_current, map->to_current_cap, sum + 1) ||
      !reserve(m, map->removed_contribution, map->contribution_cap, rows + 1))
    return false;
  map->original_rows = rows;
  map->original_columns = cols;
  for (int i = 0; i <= rows; ++i) map->to_original[i] = map->to_current[i] = i;
  for (int j = 1; j <= cols; ++j) map->to_original[rows + j] = map->to_current[rows + j] = j;
  for (int i = 0; i <= rows; ++i) map->removed_contribution[i] = 0;
  return true;
}

// Both are called before the model's own row or column count changes.
bool index_map_insert(model_rec* m, int base, int count, bool is_row) {
  if (!maps_active(m) || count <= 0) return true;
  orig_index_map* map = m->index_map;
  const int orows = map->original_rows, ototal = orows + map->original_columns;
  const int cur_rows = m->n_rows, cur_sum = m->n_rows + m->n_columns;
  // Only to_original is indexed by current position and has to grow; to_current is sized by the
  // original counts, which an insert leaves alone.
  if (!reserve(m, map->to_original, map->to_original_cap, cur_sum + count + 1)) return false;
  int at = is_row ? base : cur_rows + base;
  if (at < 1) at = 1;
  if (at > cur_sum + 1) at = cur_sum + 1;
  // Moves the whole tail, columns included: with 3 rows and 2 columns, inserting one row at 2
  // moves entries 2 to 5 up to 3 to 6.
  std::memmove(map->to_original + at + count, map->to_original + at, sizeof(int) * (size_t)(cur_sum + 1 - at));
  // New rows or columns have no original counterpart.
  for (int k = 0; k < count; ++k) map->to_original[at + k] = 0;
  for (int i = 1; i <= ototal; ++i) {
    int& c = map->to_current[i];
    bool same_kind = is_row ? (i <= orows) : (i > orows);
    // Stored values count within their own kind, so inserting rows renumbers rows only. Zero marks
    // an original that is gone and must stay zero.
    if (c != 0 && same_kind && c >= base) c += count;
  }
  return true;
}

bool index_map_delete(model_rec* m, int base, int count, bool is_row) {
  if (!maps_active(m) || count <= 0) return true;
  orig_index_map* map = m->index_map;
  const int orows = map->original_rows, ototal = orows + map->original_columns;
  const int cur_rows = m->n_rows, cur_sum = m->n_rows + m->n_columns;
  int at = is_row ? base : cur_rows + base;
  int last = at + count - 1;
  if (last > (is_row ? cur_rows : cur_sum)) last = is_row ? cur_rows : cur_sum;
  if (at < 1 || at > last) return false;
  const int n = last - at + 1;
  // The deleted entries are read here to clear their originals, before the memmove below
  // overwrites them.
  for (int k = at; k <= last; ++k) {
    int o = map->to_original[k];
    if (o <= 0) continue;
    int oi = is_row ? o : orows + o;
    if (oi <= ototal) map->to_current[oi] = 0;
  }
  std::memmove(map->to_original + at, map->to_original + last + 1, sizeof(int) * (size_t)(cur_sum - last));
  // Last deleted number within its own kind, using the clamped count n. Deleting 2 rows at base 2
  // gives hi = 3, so row 4 becomes row 2.
  const int hi = base + n - 1;
  for (int i = 1; i <= ototal; ++i) {
    int& c = map->to_current[i];
    bool same_kind = is_row ? (i <= orows) : (i > orows);
    if (c != 0 && same_kind && c > hi) c -= n;
  }
  return true;
}

// Takes a current index, rows first, and returns a row or column number within its kind, so the
// caller must tell the two apart by the index passed in. With active maps, 0 also stands for an
// index out of range or a row or column added after presolve.
int orig_index(const model_rec* m, int index) {
  if (maps_active(m)) {
    const orig_index_map* map = m->index_map;
    if (index < 0 || index > m->n_total) return 0;
    return map->to_original[index];
  }
  return index > m->n_rows ? index - m->n_rows : index;
}

// The inverse of orig_index: the range here is that of the original counts, and 0 also means that
// the row or column was removed.
int lp_index(const model_rec* m, int index) {
  if (maps_active(m)) {
    const orig_index_map* map = m->index_map;
    if (index < 0 || index > map->original_rows + map->original_columns) return 0;
    return map->to_current[index];
  }
  return index > m->n_rows ? index - m->n_rows : index;
}

// A negative result is the current row number negated, marking a row without an original; row 0
// maps to itself instead.
int orig_row_of(const model_rec* m, int row) {
  if (!maps_active(m)) return row;
  if (row < 0 || row > m->n_rows) return -row;
  int o = m->index_map->to_original[row];
  return o > 0 || row == 0 ? o : -row;
}

int orig_col_of(const model_rec* m, int column) {
  if (!maps_active(m)) return column;
  if (column < 1 || column > m->n_columns) return -column;
  int o = m->index_map->to_original[m->n_rows + column];
  return o > 0 ? o : -column;
}

int norig_rows(const model_rec* m) {
  return maps_active(m) ? m->index_map->original_rows : m->n_rows;
}

int norig_columns(const model_rec* m) {
  return maps_active(m) ? m->index_map->original_columns : m->n_columns;
}

// The stored part of original row o that presolve's fixed columns carry,
// in the caller's sign (current row cur decides the storage sign).
static double contribution_of(const model_rec* m, int o, int cur) {
  const orig_index_map* map = m->index_map;
  if (!map->removed_contribution || o < 1 || o > map->original_rows) return 0;
  double c = map->removed_contribution[o];
  // The zero test keeps a zero contribution from turning into negative zero.
  return (cur >= 1 && (m->row_type[cur] & 3) == ROW_GE && c != 0) ? -c : c;
}

double removed_contribution(const model_rec*, int) {
  // The right-hand sides of a presolved model already exclude the fixed
  // columns, so its row activities must too: otherwise the final accuracy
  // check would compare a full activity against a reduced bound. The
  // caller gets the removed part back once the solve is over
  // (add_removed_contributions).
  return 0;
}

// Changes best_values in place, so it must run just once per solution; a second run would add the
// contributions again.
void add_removed_contributions(model_rec* m) {
  if (!maps_active(m) || !m->best_values) return;
  const orig_index_map* map = m->index_map;
  for (int i = 1; i <= m->n_rows; ++i) {
    double c = contribution_of(m, map->to_original[i], i);
    if (c != 0) m->best_values[i] += c;
  }
  // Rows rewritten for the integer columns: the activity of the caller's row.
  const presolve_state* ps = m->prep;
  if (!ps) return;
  const int orows = map->original_rows;
  for (const removed_row& rr : ps->rewritten_rows) {
    if (rr.orig_row < 1 || rr.orig_row > orows) continue;
    const int cur = map->to_current[rr.orig_row];
    if (cur < 1 || cur > m->n_rows) continue;
    double sum = 0;
    for (const auto& e : rr.entries) sum += e.second * var_primalresult(m, orows + e.first);
    // Replaces the value instead of adding to it: the sum already covers all the original entries,
    // removed columns included, so the contribution added in the first loop is discarded for this
    // row.
    m->best_values[cur] = std::fabs(sum) < m->eps_primal ? 0.0 : sum;
  }
}

// The index is in the original numbering when the maps are active and full_values exists,
// otherwise in the current one.
double var_primalresult(model_rec* m, int index) {
  const orig_index_map* map = m->index_map;
  if (!(maps_active(m) && m->full_values)) {
    if (!m->best_values || index < 0 || index > m->n_total) return 0;
    return m->best_values[index];
  }
  // Survivors read the current result; removed columns their fixed value;
  // removed rows their activity over the original columns.
  const int orows = map->original_rows;
  if (index < 0 || index > orows + map->original_columns) return 0;
  if (index == 0) return m->best_values ? m->best_values[0] : 0;
  int cur = map->to_current[index];
  if (cur > 0 && m->best_values) {
    // With 3 current rows, an original column now numbered 1 is read from best_values[4].
    if (index > orows) return m->best_values[m->n_rows + cur];
    return m->best_values[cur];
  }
  if (index > orows) return m->full_values[index];
  const presolve_state* ps = m->prep;
  // Slots are 1-based, with 0 for no stored row. Rows removed by the LP pass have no slot from it
  // and fall through to full_values, where lp_postsolve puts their activity.
  if (ps && (size_t)index < ps->removed_row_slot.size() && ps->removed_row_slot[(size_t)index] > 0) {
    const removed_row& rr = ps->removed_rows[(size_t)ps->removed_row_slot[(size_t)index] - 1];
    double sum = 0;
    // The recursive calls ask for columns, which are answered directly from best_values or
    // full_values, so the recursion is one level deep.
    for (const auto& e : rr.entries) sum += e.second * var_primalresult(m, orows + e.first);
    return sum;
  }
  return m->full_values[index];
}

}  // namespace vx

extern "C" {

// A null model gives 0, the same answer as an index without an original.
VX_API int VX_CALL get_orig_index(model_rec* lp, int lp_index) {
  VX_GUARD(lp, "get_orig_index", 0, { return lp ? vx::orig_index(lp, lp_index) : 0; });
}

VX_API int VX_CALL get_lp_index(model_rec* lp, int orig_index) {
  VX_GUARD(lp, "get_lp_index", 0, { return lp ? vx::lp_index(lp, orig_index) : 0; });
}

VX_API double VX_CALL get_var_primalresult(model_rec* lp, int index) {
  VX_GUARD(lp, "get_var_primalresult", 0.0, { return lp ? vx::var_primalresult(lp, index) : 0.0; });
}

VX_API void VX_CALL unscale(model_rec* lp) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "unscale", { vx::unscale_model(lp); });
}

}  // extern "C"
