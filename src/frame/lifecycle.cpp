// Model creation, growth, shifting and destruction; the checked memory
// helpers; status texts, version, timer and size getters; the thin solve.
#include "frame/lifecycle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bfp/bfp.hpp"
#include "bfp/blas.hpp"
#include "frame/api_table.hpp"
#include "frame/guard.hpp"
#include "frame/params.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "mip/bb_node.hpp"
#include "mip/select.hpp"
#include "mip/sos.hpp"
#include "model/matrix.hpp"
#include "model/names.hpp"
#include "model/store.hpp"
#include "prep/prep.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"
#include "simplex/solve_entry.hpp"

// Engine functions that the record wires into the plug-in slots or calls on
// deletion. They are referenced weakly so that the frame links and works on
// its own while the engine is incomplete; every use checks for presence.
namespace vx {
// A weak function that nothing defines has a null address, which is what the presence tests
// further down rely on. Dropping the attribute would turn a missing engine function into a link
// error.
int VX_CALL assign_basis_var(model_rec* model, int position, int entering) __attribute__((weak));
int VX_CALL fetch_var_column(model_rec* model, int var, double* values, int* rowno, int* maxabs)
    __attribute__((weak));
int VX_CALL fetch_basis_column(model_rec* model, int colnr, int* rowno, double* values) __attribute__((weak));
vbool VX_CALL invert(model_rec* model, vbool shift_mode, vbool final) __attribute__((weak));
vbool VX_CALL adjust_objective_value(model_rec* model, int varnr, double* value, double mult)
    __attribute__((weak));
int drop_all_saved_bases(model_rec* model, bool restore) __attribute__((weak));
void free_spx_state(model_rec* model) __attribute__((weak));
int solve_entry(model_rec* model) __attribute__((weak));
int barrier_solve(model_rec* lp, int (*simplex)(model_rec*)) __attribute__((weak));
bool barrier_wanted(model_rec* lp) __attribute__((weak));
void abandon_solve(model_rec* model) __attribute__((weak));
void free_pseudo_costs(model_rec* model) __attribute__((weak));
bb_node* close_bb_node(bb_node* node) __attribute__((weak));
void free_mip_state(model_rec* model) __attribute__((weak));
void free_sos_group(sos_group** group) __attribute__((weak));
void sos_shift_columns(sos_group* group, int setno, int start, int delta, const linked_list* keep,
                       bool rebuild_index) __attribute__((weak));
}  // namespace vx

namespace vx {

// ---- checked allocation ----

namespace {

// Test seam: when positive, the n-th following helper allocation fails.
thread_local int fail_countdown = 0;

// The countdown stops at zero, so one setting causes one failure. After
// set_alloc_failure_countdown(3) two allocations go through, the third fails, and later ones work
// again.
bool injected_failure() {
  if (fail_countdown <= 0) return false;
  return --fail_countdown == 0;
}

// On failure *array is not touched, so a block that could not be resized still belongs to the
// caller with its contents intact. Callers can thus return false midway through a series of
// resizes without losing memory.
bool alloc_block(model_rec* model, void** array, int count, size_t elem, int mode) {
  // A count of zero or less still allocates one element. This keeps a null result unambiguous as
  // failure and avoids realloc with size zero.
  size_t n = count < 1 ? 1 : static_cast<size_t>(count);
  size_t bytes = n * elem;
  void* p = nullptr;
  if (!injected_failure()) {
    switch (mode) {
      case ALLOC_NEW: p = std::malloc(bytes); break;
      case ALLOC_CLEAR: p = std::calloc(n, elem); break;
      case ALLOC_RESIZE:
      case ALLOC_RESIZE_CLEAR: p = std::realloc(*array, bytes); break;
      default: p = nullptr; break;
    }
  }
  if (!p) {
    report(model, VERB_ERROR, "alloc of %d bytes failed\n", bytes > 0x7fffffff ? 0x7fffffff : static_cast<int>(bytes));
    return false;
  }
  // The whole block is zeroed, not just the added tail, so this mode does not preserve old
  // contents.
  if (mode == ALLOC_RESIZE_CLEAR) std::memset(p, 0, bytes);
  *array = p;
  return true;
}

template <class T>
bool alloc_typed(model_rec* model, T** array, int count, int mode) {
  // The pointer passes through a local void* because a T** may not be accessed as a void**. It is
  // copied back only on success, which keeps the caller's pointer valid after a failure.
  void* p = *array;
  bool ok = alloc_block(model, &p, count, sizeof(T), mode);
  if (ok) *array = static_cast<T*>(p);
  return ok;
}

template <class T>
T* copy_typed(model_rec* model, const T* source, int n) {
  // Here n is the highest index, not the length: n + 1 elements are copied, matching arrays that
  // use entry 0. The source must really hold that many. For copy_text, n is the string length and
  // the extra element is the terminator.
  if (!source || n < 0) return nullptr;
  T* copy = nullptr;
  if (!alloc_typed(model, &copy, n + 1, ALLOC_NEW)) return nullptr;
  std::memcpy(copy, source, sizeof(T) * (static_cast<size_t>(n) + 1));
  return copy;
}

}  // namespace

void set_alloc_failure_countdown(int n) { fail_countdown = n; }

bool alloc_bytes(model_rec* model, unsigned char** array, int count, int mode) {
  return alloc_typed(model, array, count, mode);
}
bool alloc_ints(model_rec* model, int** array, int count, int mode) { return alloc_typed(model, array, count, mode); }
bool alloc_reals(model_rec* model, double** array, int count, int mode) {
  return alloc_typed(model, array, count, mode);
}
bool alloc_rhs_reals(model_rec* model, double** array, int count, int mode) {
  return alloc_typed(model, array, count, mode);
}
bool alloc_text(model_rec* model, char** buffer, int size, int mode) { return alloc_typed(model, buffer, size, mode); }

bool free_block(model_rec* model, void** block) {
  if (!block || !*block) {
    report(model, VERB_ERROR, "free failed on line %d of file %s\n", 137, "../lp_utils.cpp");
    return false;
  }
  std::free(*block);
  *block = nullptr;
  return true;
}

double* copy_reals(model_rec* model, const double* source, int n) { return copy_typed(model, source, n); }
int* copy_ints(model_rec* model, const int* source, int n) { return copy_typed(model, source, n); }
unsigned char* copy_bytes(model_rec* model, const unsigned char* source, int n) {
  return copy_typed(model, source, n);
}
char* copy_text(model_rec* model, const char* text) {
  if (!text) return nullptr;
  return reinterpret_cast<char*>(
      copy_bytes(model, reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text))));
}

// ---- growth ----

namespace {

template <class T>
void fill(T* a, int from, int to, T value) {
  // Both ends are inclusive, and a range with to below from writes nothing.
  for (int i = from; i <= to; i++) a[i] = value;
}

// Moves a[base..last] up by delta (delta > 0) or closes the gap
// a[base..base-delta-1] (delta < 0); last is the highest index in use.
template <class T>
void move_range(T* a, int base, int delta, int last) {
  if (!a || delta == 0) return;
  // With base 3 and last 5, a delta of 2 moves entries 3..5 to 5..7, and the caller must already
  // have room up to last + delta. With base 3 and last 7, a delta of -2 moves entries 5..7 to
  // 3..5. The ranges can overlap, hence memmove. Entries left behind keep their old values until
  // the caller fills them.
  if (delta > 0) {
    int n = last - base + 1;
    if (n > 0) std::memmove(a + base + delta, a + base, sizeof(T) * static_cast<size_t>(n));
  } else {
    int from = base - delta;
    int n = last - from + 1;
    if (n > 0) std::memmove(a + base, a + from, sizeof(T) * static_cast<size_t>(n));
  }
}

}  // namespace

// Here extra counts from the present capacity, not from the number of variables in use, unlike
// grow_row_space and grow_col_space, which add it to the current row or column count.
bool grow_var_space(model_rec* model, int extra, bool /*is_row*/) {
  if (extra < 0) extra = 0;
  const bool fresh = model->orig_upbo == nullptr;
  if (!fresh && extra == 0) return true;
  // The value -1 makes the first fill start at index 0, the objective's entry. A first call with
  // extra 5 gives capacity 5, six elements and a fill of 0..5; a further 3 gives capacity 8 and
  // fills 6..8.
  const int old = fresh ? -1 : model->sum_capacity;
  const int cap = (fresh ? 0 : old) + extra;
  const int n = cap + 1;
  if (!alloc_reals(model, &model->upbo, n, ALLOC_RESIZE) || !alloc_reals(model, &model->orig_upbo, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->lowbo, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->orig_lowbo, n, ALLOC_RESIZE) ||
      !alloc_bytes(model, &model->is_basic, n, ALLOC_RESIZE) || !alloc_bytes(model, &model->at_lower, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->solution, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->best_values, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->pricer_weights, n, ALLOC_RESIZE))
    return false;
  // Scale factors exist only once something has created them, so they are resized but not created
  // here. New entries get factor 1, which leaves their variables unscaled.
  if (model->scalars && !alloc_reals(model, &model->scalars, n, ALLOC_RESIZE)) return false;
  const int from = old + 1;
  const double inf = model->infinity_value;
  fill(model->upbo, from, cap, inf);
  fill(model->orig_upbo, from, cap, inf);
  fill(model->lowbo, from, cap, 0.0);
  fill(model->orig_lowbo, from, cap, 0.0);
  fill<unsigned char>(model->is_basic, from, cap, 0);
  fill<unsigned char>(model->at_lower, from, cap, 1);
  fill(model->solution, from, cap, 0.0);
  fill(model->best_values, from, cap, 0.0);
  // Unit reference weights are what Devex starts from.
  fill(model->pricer_weights, from, cap, 1.0);
  if (fresh) model->pricer_weights[0] = 0.0;  // marker: primal weights
  if (model->scalars) fill(model->scalars, from, cap, 1.0);
  model->sum_capacity = cap;
  return true;
}

namespace {

// Grows the arrays over variables to hold `sum` = row capacity + column
// capacity (a capacity not yet recorded counts as 0).
bool grow_var_to(model_rec* model, int sum) {
  // With no arrays yet, have is 0 and the growth call still runs for a sum of 0, so that entry 0
  // comes into being.
  const int have = model->orig_upbo ? model->sum_capacity : 0;
  if (model->orig_upbo && sum <= have) return true;
  return grow_var_space(model, sum - have, false);
}

}  // namespace

bool grow_row_space(model_rec* model, int extra) {
  if (extra < 0) extra = 0;
  sparse_matrix* m = model->matrix;
  const bool row_mode = m && m->row_mode;
  // In row-entry mode the matrix is stored transposed, so model rows are its columns. The matrix
  // grows first because the array capacity below is taken from the capacity it ends up with.
  if (m && !(row_mode ? mat_grow_columns(m, extra) : mat_grow_rows(m, extra))) return false;
  const int need = model->n_rows + extra;
  const bool fresh = model->orig_rhs == nullptr;
  if (!fresh && model->row_capacity >= need) return true;
  // In row-entry mode stored column r+1 is model row r.
  int cap = m ? (row_mode ? m->column_capacity - 1 : m->row_capacity + 1) : need;
  // The matrix may reserve more than was asked for. Following its capacity lets later additions
  // pass the test above without another resize, while need stays the lower limit.
  cap = std::max(cap, need);
  const int old = fresh ? -1 : model->row_capacity;
  const int n = cap + 1;
  if (!alloc_reals(model, &model->orig_rhs, n, ALLOC_RESIZE) || !alloc_rhs_reals(model, &model->rhs, n, ALLOC_RESIZE) ||
      !alloc_ints(model, &model->row_type, n, ALLOC_RESIZE) ||
      !alloc_ints(model, &model->basis_heading, n, ALLOC_RESIZE))
    return false;
  if (fresh) {
    model->orig_rhs[0] = 0;
    model->rhs[0] = 0;
    model->basis_heading[0] = 2;  // arrays fresh, no basis installed yet
    model->row_type[0] = ROW_OBJECTIVE | ROW_LE;
  }
  // Row 0 was set above, so a fresh model starts at 1. Each new position holds the slack of its
  // own row, which is the all-slack basis.
  for (int i = std::max(old + 1, 1); i <= cap; i++) {
    model->orig_rhs[i] = 0;
    model->rhs[i] = 0;
    model->row_type[i] = 0;
    model->basis_heading[i] = i;
  }
  // The capacity is recorded only once every array holds it: after a failure
  // the next growth tries again instead of writing past the short arrays.
  if (!names_grow(model, true, cap) || !grow_var_to(model, cap + (model->column_flags ? model->column_capacity : 0)))
    return false;
  model->row_capacity = cap;
  return true;
}

bool grow_col_space(model_rec* model, int extra) {
  if (extra < 0) extra = 0;
  sparse_matrix* m = model->matrix;
  const bool row_mode = m && m->row_mode;
  // This mirrors grow_row_space: in row-entry mode the model's columns are the stored matrix's
  // rows.
  if (m && !(row_mode ? mat_grow_rows(m, extra) : mat_grow_columns(m, extra))) return false;
  const int need = model->n_columns + extra;
  const bool fresh = model->column_flags == nullptr;
  if (!fresh && model->column_capacity >= need) return true;
  int cap = m ? (row_mode ? m->row_capacity : m->column_capacity) : need;
  cap = std::max(cap, need);
  const int old = fresh ? -1 : model->column_capacity;
  const int n = cap + 1;
  if (!alloc_bytes(model, &model->column_flags, n, ALLOC_RESIZE) ||
      !alloc_reals(model, &model->sc_bounds, n, ALLOC_RESIZE))
    return false;
  // The next three arrays are optional. A null pointer means the feature is unused and stays that
  // way; an existing array must keep pace with the column capacity, since shift_columns moves its
  // entries without checking for room.
  if (model->branch_priority && !alloc_ints(model, &model->branch_priority, n, ALLOC_RESIZE)) return false;
  if (model->free_split_map && !alloc_ints(model, &model->free_split_map, n, ALLOC_RESIZE)) return false;
  if (model->branch_modes && !alloc_bytes(model, &model->branch_modes, n, ALLOC_RESIZE)) return false;
  const int from = old + 1;
  fill<unsigned char>(model->column_flags, from, cap, 0);
  fill(model->sc_bounds, from, cap, 0.0);
  // branch_priority and branch_modes are indexed from 0 (entry j-1 is column j).
  if (model->branch_priority)
    for (int k = from; k <= cap; k++) model->branch_priority[k] = k + 1;
  if (model->free_split_map) fill(model->free_split_map, from, cap, 0);
  if (model->branch_modes) fill<unsigned char>(model->branch_modes, from, cap, DIR_USE_DEFAULT);
  // The Lagrangean matrix has its own width, so the amount to add is measured from its columns and
  // not from the model's old capacity.
  if (model->lag_matrix && cap > model->lag_matrix->columns &&
      !mat_grow_columns(model->lag_matrix, cap - model->lag_matrix->columns))
    return false;
  if (!names_grow(model, false, cap) || !grow_var_to(model, (model->orig_rhs ? model->row_capacity : 0) + cap))
    return false;
  model->column_capacity = cap;
  return true;
}

// ---- shifting ----

bool shift_var_arrays(model_rec* model, int base, int delta, bool is_row) {
  if (delta == 0) return true;
  const int sum = model->n_total;
  // With 10 variables, base 9 and delta -5 the gap would reach 13, so delta becomes -2 and just 9
  // and 10 go. Without this n_total would fall by too much.
  if (delta < 0 && base - delta - 1 > sum) delta = base - sum - 1;  // the gap must not pass the end
  if (delta == 0) return true;
  if (delta > 0 && sum + delta > model->sum_capacity && !grow_var_space(model, sum + delta - model->sum_capacity, is_row))
    return false;
  const bool with_solution = model->matrix_validated;
  move_range(model->upbo, base, delta, sum);
  move_range(model->orig_upbo, base, delta, sum);
  move_range(model->lowbo, base, delta, sum);
  move_range(model->orig_lowbo, base, delta, sum);
  move_range(model->at_lower, base, delta, sum);
  move_range(model->scalars, base, delta, sum);
  move_range(model->pricer_weights, base, delta, sum);
  // The two result arrays follow the shift only while matrix_validated is set; otherwise their
  // entries stay where they are and new positions are not cleared.
  if (with_solution) {
    move_range(model->solution, base, delta, sum);
    move_range(model->best_values, base, delta, sum);
  }
  if (delta > 0) {
    const int last = base + delta - 1;
    const double inf = model->infinity_value;
    fill(model->upbo, base, last, inf);
    fill(model->orig_upbo, base, last, inf);
    // A new row starts unbounded on both sides, while a new column gets the usual range from zero
    // to infinity.
    fill(model->lowbo, base, last, is_row ? -inf : 0.0);
    fill(model->orig_lowbo, base, last, is_row ? -inf : 0.0);
    fill<unsigned char>(model->at_lower, base, last, 1);
    if (model->scalars) fill(model->scalars, base, last, 1.0);
    fill(model->pricer_weights, base, last, 1.0);
    if (with_solution) {
      fill(model->solution, base, last, 0.0);
      fill(model->best_values, base, last, 0.0);
    }
  }
  // The total changes here, so whatever needs the old count, shift_basis_entries above all, has to
  // run before this function. The caller updates n_rows or n_columns itself.
  model->n_total += delta;
  mat_invalidate(model->matrix);
  return true;
}

// Works on the old n_total and n_rows, so it must run before shift_var_arrays and before the
// caller changes its count. For a row change row_type must already have been shifted, since the
// refill below reads it by new row number.
bool shift_basis_entries(model_rec* model, int base, int delta, bool is_row) {
  if (delta == 0) return true;
  const int sum = model->n_total;
  const int rows = model->n_rows;
  if (delta < 0 && base - delta - 1 > sum) delta = base - sum - 1;
  if (delta == 0) return true;
  // is_basic follows the variables in every case so it stays aligned.
  move_range(model->is_basic, base, delta, sum);
  if (delta > 0) fill<unsigned char>(model->is_basic, base, base + delta - 1, is_row ? 1 : 0);

  int* heading = model->basis_heading;
  // Without an installed basis there is no heading to map, and moving the flags was all that was
  // needed.
  if (!model->basis_is_valid || !heading || heading[0] == 2) return true;

  // Take two rows with heading 1, 4 and insert a row at 2: variable 4 becomes 5, and new position
  // 3 gets slack 2, giving 1, 5, 2. Inserted columns only renumber the heading, because they enter
  // nonbasic. The heading already has room, since shift_rows grows the row arrays first.
  if (delta > 0) {
    for (int i = 1; i <= rows; i++)
      if (heading[i] >= base) heading[i] += delta;
    // New rows enter the basis as their own slacks in new positions.
    if (is_row)
      for (int k = 0; k < delta; k++) heading[rows + 1 + k] = base + k;
    return true;
  }

  // Survivors are packed toward the front in place, which works because kept never passes i.
  // Deleting variable 4 from heading 1, 4, 5 leaves 1, 4, where the second entry is the former 5.
  const int gone_last = base - delta - 1;
  int kept = 0;
  for (int i = 1; i <= rows; i++) {
    int v = heading[i];
    if (v >= base && v <= gone_last) continue;
    heading[++kept] = v > gone_last ? v + delta : v;
  }
  const int new_rows = is_row ? rows + delta : rows;
  // This happens when a deleted row's slack was nonbasic. With three rows and heading 1, 4, 5,
  // deleting row 2 keeps all three variables for two positions, and nothing here decides which one
  // should leave.
  if (kept > new_rows) {
    // More basic variables than positions left: the basis cannot be mapped.
    model->basis_is_valid = 0;
    return true;
  }
  // Too few remain when, for example, a basic column is deleted: heading 1, 4, 3 without variable
  // 4 keeps two entries for three rows, and slack 2 fills the last position if it is nonbasic.
  if (kept < new_rows) {
    // Refill with nonbasic slacks, equality-row slacks only if nothing else is
    // left. is_basic and row_type are already in the new numbering here.
    for (int pass = 0; pass < 2 && kept < new_rows; pass++) {
      for (int i = 1; i <= new_rows && kept < new_rows; i++) {
        if (model->is_basic[i]) continue;
        bool equality = (model->row_type[i] & 3) == ROW_EQ;
        // The first pass skips equality rows and the second skips the others, so the slack of an
        // equality row is taken only when the inequality slacks run out.
        if ((pass == 0) == equality) continue;
        heading[++kept] = i;
        model->is_basic[i] = 1;
        model->at_lower[i] = 1;
      }
    }
    heading[0] = 0;
    // The set of basic variables is no longer the one the heading held before, so a new
    // factorization is requested.
    model->refactor_request = 1;
  }
  return true;
}

// A negative base marks a lazy shift. The sign matters only to the matrix, which receives it
// unchanged; everything else here uses the absolute value. n_rows is updated last because the
// helpers called before it still count in the old numbering.
bool shift_rows(model_rec* model, int base, int delta) {
  const bool lazy = base < 0;
  base = std::abs(base);
  const int rows = model->n_rows;
  if (delta == 0) return true;
  if (delta > 0) {
    if (rows + delta > model->row_capacity && !grow_row_space(model, delta)) return false;
  } else {
    // A deletion must start at an existing row, but its length is cut to fit: with 5 rows, base 4
    // and delta -4 becomes -2. Row 0, the objective, can never be deleted this way.
    if (base < 1 || base > rows) return false;
    if (base - delta - 1 > rows) delta = base - rows - 1;
  }
  int b = lazy ? -base : base;
  if (model->matrix && !mat_shift_rows(model->matrix, &b, delta)) return false;
  move_range(model->orig_rhs, base, delta, rows);
  move_range(model->rhs, base, delta, rows);
  move_range(model->row_type, base, delta, rows);
  if (delta > 0) {
    fill(model->orig_rhs, base, base + delta - 1, 0.0);
    fill(model->rhs, base, base + delta - 1, 0.0);
    fill(model->row_type, base, base + delta - 1, 0);
    // Rows appended at the end displace no existing name, so names move only when the insertion
    // lies at or before the last row.
    if (base <= rows) names_shift(model, true, base, delta);
  }
  // The order is fixed: the basis step reads the shifted row_type and the old n_total, and
  // shift_var_arrays then changes n_total.
  shift_basis_entries(model, base, delta, true);
  shift_var_arrays(model, base, delta, true);
  model->n_rows += delta;
  return true;
}

namespace {

// Renumbers a list of column numbers: entries of deleted columns go (the list
// is compacted, its new length returned), later ones move down; on insert the
// entries at or above base move up. Signs are kept.
int renumber_columns(int* list, int length, int base, int delta) {
  if (!list) return length;
  int kept = 0;
  // Deleting column 3 turns the list 3, -5, 2 into -4, 2 and returns 2. Inserting two columns at 3
  // turns the same list into 5, -7, 2, with its length unchanged.
  const int gone_last = base - delta - 1;
  for (int k = 0; k < length; k++) {
    int v = list[k];
    int a = std::abs(v);
    int s = v < 0 ? -1 : 1;
    if (delta < 0) {
      if (a >= base && a <= gone_last) continue;
      if (a > gone_last) a += delta;
    } else if (a >= base) {
      a += delta;
    }
    list[kept++] = s * a;
  }
  return kept;
}

}  // namespace

// Follows the same plan as shift_rows: make room, shift the matrix, then the column arrays and the
// lists that name columns, then the basis and variable arrays, with n_columns changed last. A
// negative base again means lazy and concerns only the main matrix.
bool shift_columns(model_rec* model, int base, int delta) {
  const bool lazy = base < 0;
  base = std::abs(base);
  const int columns = model->n_columns;
  if (delta == 0) return true;
  if (delta > 0) {
    if (columns + delta > model->column_capacity && !grow_col_space(model, delta)) return false;
  } else {
    if (base < 1 || base > columns) return false;
    if (base - delta - 1 > columns) delta = base - columns - 1;
  }
  int b = lazy ? -base : base;
  if (model->matrix && !mat_shift_columns(model->matrix, &b, delta)) return false;

  if (delta < 0) {
    // The counters must be lowered while the flags of the deleted columns are still readable,
    // because the move below overwrites them. A column with several of these bits set lowers
    // several counters.
    for (int j = base; j <= base - delta - 1; j++) {
      unsigned char f = model->column_flags[j];
      if (f & 1) model->int_count--;
      if (f & 2) model->sc_count--;
      if (f & 4) model->sos_var_count--;
    }
  }
  move_range(model->column_flags, base, delta, columns);
  move_range(model->sc_bounds, base, delta, columns);
  // This array starts at 0 for column 1, so both the base and the last index are one lower than in
  // the neighbouring calls.
  move_range(model->branch_modes, base - 1, delta, columns - 1);
  if (model->free_split_map) {
    // Entries name companion columns: drop references to deleted ones, then renumber.
    int* map = model->free_split_map;
    const int gone_last = base - delta - 1;
    for (int j = 1; j <= columns; j++) {
      int v = map[j];
      int a = std::abs(v);
      // Zero means no companion. The sign of other entries is kept apart from the column number,
      // so deleting column 4 turns -6 into -5.
      if (a == 0) continue;
      if (delta < 0 && a >= base && a <= gone_last)
        map[j] = 0;
      else if (delta < 0 && a > gone_last)
        map[j] = v < 0 ? -(a + delta) : a + delta;
      else if (delta > 0 && a >= base)
        map[j] = v < 0 ? -(a + delta) : a + delta;
    }
    move_range(map, base, delta, columns);
  }
  if (model->branch_priority) {
    // Inserted columns go to the end of the priority order wherever they sit in the model. With
    // order 2, 3, 1 and one column inserted at 2, the list becomes 3, 4, 1, 2. On a deletion the
    // loop below does not run.
    int n = renumber_columns(model->branch_priority, columns, base, delta);
    for (int k = 0; k < delta; k++) model->branch_priority[n + k] = base + k;
  }
  // Unlike the branching order, this list does not have to name every column: deletions shorten
  // it, and inserted columns are not added.
  model->sos_priority_count =
      renumber_columns(model->sos_priority_list, model->sos_priority_count, base, delta);

  if (delta > 0) {
    const int last = base + delta - 1;
    fill<unsigned char>(model->column_flags, base, last, 0);
    fill(model->sc_bounds, base, last, 0.0);
    if (model->free_split_map) fill(model->free_split_map, base, last, 0);
    if (model->branch_modes) fill<unsigned char>(model->branch_modes, base - 1, last - 1, DIR_USE_DEFAULT);
    if (base <= columns) names_shift(model, false, base, delta);
  }
  // The Lagrangean matrix may not span every column yet; it follows only
  // changes inside its range (rows.cpp widens it when rows are added).
  if (model->lag_matrix && base <= model->lag_matrix->columns) {
    // The unsigned base is used here, so a lazy request is not passed on to this matrix.
    int lb = base;
    mat_shift_columns(model->lag_matrix, &lb, delta);
  }
  if (model->sos_groups && sos_shift_columns) sos_shift_columns(model->sos_groups, 0, base, delta, nullptr, true);
  // Column j is variable n_rows + j in the shared arrays, so n_rows must still be the count that
  // those arrays were laid out with.
  shift_basis_entries(model, model->n_rows + base, delta, false);
  shift_var_arrays(model, model->n_rows + base, delta, false);
  model->n_columns += delta;
  return true;
}

// ---- internal plug-in slots ----

namespace {

vbool VX_CALL slot_poll_abort(model_rec* model, int code) { return poll_abort(model, code) ? 1 : 0; }

int VX_CALL slot_assign_basis_var(model_rec* model, int position, int entering) {
  // These wrappers give the slots valid addresses even when the engine function is absent. The
  // caller then gets 0 instead of jumping through a null pointer.
  return assign_basis_var ? assign_basis_var(model, position, entering) : 0;
}
int VX_CALL slot_fetch_var_column(model_rec* model, int var, double* values, int* rowno, int* maxabs) {
  return fetch_var_column ? fetch_var_column(model, var, values, rowno, maxabs) : 0;
}
int VX_CALL slot_fetch_basis_column(model_rec* model, int colnr, int* rowno, double* values) {
  return fetch_basis_column ? fetch_basis_column(model, colnr, rowno, values) : 0;
}
vbool VX_CALL slot_adjust_objective_value(model_rec* model, int varnr, double* value, double mult) {
  // Without the engine's version the value is just scaled by mult, and the result says whether it
  // is nonzero. build_structure in mdo.cpp uses that answer to decide whether a column has an
  // objective entry.
  if (adjust_objective_value) return adjust_objective_value(model, varnr, value, mult);
  *value *= mult;
  return *value != 0 ? 1 : 0;
}
vbool VX_CALL slot_invert(model_rec* model, vbool shift_mode, vbool final) {
  return invert ? invert(model, shift_mode, final) : 0;
}

void fill_internal_slots(vx_internal_slots* slots) {
  slots->poll_abort = slot_poll_abort;
  slots->report = report;
  slots->format_text = format_text;
  slots->assign_basis_var = slot_assign_basis_var;
  slots->fetch_var_column = slot_fetch_var_column;
  slots->fetch_basis_column = slot_fetch_basis_column;
  slots->adjust_objective_value = slot_adjust_objective_value;
  slots->invert = slot_invert;
}

template <class T>
void release(T*& p) {
  // free accepts null, so this can be applied to fields that were never allocated. Clearing the
  // field keeps later cleanup steps from seeing a dangling pointer.
  std::free(p);
  p = nullptr;
}

}  // namespace

}  // namespace vx

// ---- exported: lifecycle ----

using namespace vx;

model_rec* VX_CALL make_lp(int rows, int columns) {
  if (rows < 0 || columns < 0) return nullptr;
  if (!room_for(nullptr, "make_lp", rows, columns)) return nullptr;
  // This reseeds the C library's generator for the whole process, so creating a model also
  // restarts the rand sequence of the host program.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // Zeroed memory matters: the growth functions read a null array as not yet created, and
  // delete_lp can clean up a record whose construction stopped at any step.
  auto* lp = static_cast<model_rec*>(std::calloc(1, sizeof(model_rec)));
  if (!lp) {
    report(nullptr, VERB_ERROR, "alloc of %d bytes failed\n", static_cast<int>(sizeof(model_rec)));
    return nullptr;
  }
  bool ok = guarded(lp, "make_lp", false, [&]() {
    lp->model_name = nullptr;
    lp->names_in_use = 0;
    fill_api_table(&lp->api);
    fill_internal_slots(&lp->internal);
    // Defaults and the output stream first, so anything reported while the
    // engines are installed is routed and filtered as for a finished model.
    set_outputstream(lp, nullptr);
    set_param_defaults(lp);
    set_BFP(lp, nullptr);
    set_XLI(lp, nullptr);
    // Process-wide vector kernels: native ones, or "myBLAS" when the system
    // loader finds it (tried once per process; see bfp/blas.hpp).
    init_blas();

    lp->solve_status = STATUS_NOT_SOLVED;
    lp->simplex_status = STATUS_NOT_SOLVED;
    lp->solution_count = 0;
    lp->phase_mode = 16;
    lp->basis_is_valid = 0;

    lp->presolved_flag = 0;
    lp->keep_index_maps = 0;
    if (!prep_create(lp)) return false;
    lp->work_vectors = create_work_vectors(lp);
    if (!lp->work_vectors) return false;

    // The counts are set before the arrays exist because the growth functions add their extra to
    // n_rows and n_columns.
    lp->n_total = rows + columns;
    lp->n_rows = rows;
    lp->n_columns = columns;
    lp->matrix = mat_new(lp, rows, columns, lp->eps_value);
    if (!lp->matrix) return false;
    // Columns come first, when no row arrays exist and the row share counts as 0. The row call
    // then finds column_flags and sizes the variable arrays for both capacities together.
    if (!grow_col_space(lp, columns + 1) || !grow_row_space(lp, rows + 1)) return false;

    lp->orig_lowbo[0] = 0;
    if (!alloc_ints(lp, &lp->pricing_counters, 11, ALLOC_CLEAR)) return false;
    set_minim(lp);
    lp->objective_bound = 1e30;
    lp->break_value = -1e30;
    for (int i = 0; i <= lp->n_total; i++) lp->orig_upbo[i] = 1e30;
    lp->infinity_value = 1e30;
    return true;
  });
  // A failed step and an exception caught by the guard both arrive here as false, and delete_lp
  // releases whatever had been built.
  if (!ok) {
    delete_lp(lp);
    return nullptr;
  }
  return lp;
}

void VX_CALL delete_lp(model_rec* lp) {
  if (!lp) return;
  // From a callback the caller below still runs on this record: it stays.
  VX_REFUSE_REENTRY(lp, "delete_lp", );
  // Cleanup reports through the model, so the output stream is closed at the very end, and the
  // engine is released while the rest of the record is still readable by it.
  VX_GUARD_VOID(lp, "delete_lp", {
    release(lp->model_name);
    release(lp->message_buffer);
    names_free(lp);
    mat_release(&lp->matrix);
    // The package frees its own data, then the engine switches back to the
    // built-in one and any loaded library is unloaded.
    if (lp->bfp) release_bfp(lp);
    set_XLI(lp, nullptr);
    release(lp->orig_rhs);
    release(lp->rhs);
    release(lp->column_flags);
    set_var_weights(lp, nullptr);
    release(lp->branch_priority);
    release(lp->branch_modes);
    release(lp->sc_bounds);
    release(lp->free_split_map);
    release(lp->orig_upbo);
    release(lp->orig_lowbo);
    release(lp->upbo);
    release(lp->lowbo);
    release(lp->basis_heading);
    release(lp->is_basic);
    release(lp->at_lower);

    if (lp->pseudo_costs) {
      // A finished solve leaves none of these three structures behind. If one is left, it is
      // reported and then freed, provided the engine function for it is linked in.
      report(lp, VERB_WARNING, "delete_lp: The B&B pseudo-cost array was not cleared on delete\n");
      if (free_pseudo_costs) free_pseudo_costs(lp);
    }
    if (lp->bb_stack) {
      report(lp, VERB_WARNING, "delete_lp: The stack of B&B levels was not empty on delete\n");
      // The loop reads the stack top again each time, so it ends only because close_bb_node is
      // expected to take the node off lp->bb_stack.
      if (close_bb_node)
        while (lp->bb_stack) close_bb_node(lp->bb_stack);
    }
    if (lp->saved_bases) {
      report(lp, VERB_WARNING, "delete_lp: The stack of saved bases was not empty on delete\n");
      if (drop_all_saved_bases) drop_all_saved_bases(lp, false);
    }

    release(lp->pricing_counters);
    free_partial_blocks(&lp->partial_rows);
    free_partial_blocks(&lp->partial_cols);
    free_multiprice(lp);
    release(lp->pricer_weights);
    release(lp->solution);
    release(lp->best_values);
    release(lp->full_values);
    prep_free(lp);
    free_work_vectors(&lp->work_vectors);
    release(lp->duals);
    release(lp->dual_from);
    release(lp->dual_till);
    release(lp->obj_from);
    release(lp->obj_till);
    release(lp->obj_from_till_basic);
    release(lp->row_type);
    release(lp->sos_priority_list);
    if (lp->sos_groups && free_sos_group) free_sos_group(&lp->sos_groups);
    // Factors exist whether or not scaling is active now.
    release(lp->scalars);
    if (lp->lag_matrix) mat_release(&lp->lag_matrix);
    release(lp->lag_row_type);
    release(lp->lag_rhs);
    release(lp->lag_multipliers);
    if (free_spx_state) free_spx_state(lp);
    if (free_mip_state) free_mip_state(lp);
    if (lp->owns_output && lp->output_stream && lp->output_stream != stdout) std::fclose(lp->output_stream);
    lp->output_stream = nullptr;
  });
  // This stands outside the guard, so the record is freed even if an exception cut the cleanup
  // short. It is also why the reentry check above is separate: the guard's own refusal would skip
  // the body and still reach this line.
  std::free(lp);
}

void VX_CALL free_lp(model_rec** plp) {
  if (!plp || !*plp) return;
  // The check is repeated here because delete_lp returns nothing. Without it a refused deletion
  // would still clear the caller's pointer to a living model.
  VX_REFUSE_REENTRY(*plp, "free_lp", );
  delete_lp(*plp);
  *plp = nullptr;
}

// Growing only reserves room and leaves the counts alone, while shrinking really deletes. On a
// model of 4 rows and 5 columns, a request for 10 rows and 3 columns deletes columns 5 and 4,
// makes room for 6 more rows and leaves the row count at 4.
vbool VX_CALL resize_lp(model_rec* lp, int rows, int columns) {
  if (!lp) return VX_FALSE;
  VX_GUARD(lp, "resize_lp", VX_FALSE, {
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    if (!room_for(lp, "resize_lp", rows, columns)) return VX_FALSE;
    if (columns > lp->n_columns) {
      if (!grow_col_space(lp, columns - lp->n_columns)) return VX_FALSE;
    } else {
      // Deleting from the end means no remaining column is renumbered. The loop also stops at the
      // first deletion that fails, so it cannot run forever.
      while (lp->n_columns > columns && del_column(lp, lp->n_columns)) {
      }
    }
    if (rows > lp->n_rows) {
      if (!grow_row_space(lp, rows - lp->n_rows)) return VX_FALSE;
    } else
      while (lp->n_rows > rows && del_constraint(lp, lp->n_rows)) {
      }
    return VX_TRUE;
  });
}

void VX_CALL vexlin_version(int* majorversion, int* minorversion, int* release, int* build) {
  if (majorversion) *majorversion = VEXLIN_VERSION_MAJOR;
  if (minorversion) *minorversion = VEXLIN_VERSION_MINOR;
  if (release) *release = VEXLIN_VERSION_RELEASE;
  if (build) *build = VEXLIN_VERSION_BUILD;
}

const char* VX_CALL get_statustext(model_rec* /*lp*/, int statuscode) {
  static const char* const texts[] = {
      "Invalid input data provided",     // -4
      "No basis factorization package",  // -3
      "Not enough memory available",     // -2
      "Model has not been optimized",    // -1
      "OPTIMAL solution",                // 0
      "SUB-OPTIMAL solution",
      "Model is primal INFEASIBLE",
      "Model is primal UNBOUNDED",
      "DEGENERATE situation",
      "NUMERIC FAILURE encountered",
      "User-requested termination",
      "Termination due to timeout",
      "vexlin is currently running",
      "(Future)",
      "B&B routine failed",
      "B&B routine terminated",
      "Feasible B&B solution found",
      "No feasible B&B solution found",  // 13
  };
  // The table starts at the lowest status, so the offset turns -4 into index 0, 0 into index 4 and
  // 13 into index 17, the last entry. A new status needs its text at the matching place and a new
  // upper limit here.
  if (statuscode < STATUS_INVALID_INPUT || statuscode > STATUS_BB_NO_FEASIBLE) return "Undefined internal error";
  return texts[statuscode - STATUS_INVALID_INPUT];
}

int VX_CALL get_status(model_rec* lp) { return lp ? lp->solve_status : STATUS_NOT_SOLVED; }

double VX_CALL time_elapsed(model_rec* lp) {
  if (!lp) return 0;
  // Until a finish time is recorded the clock is still running, so repeated calls return growing
  // values; afterwards the result stays fixed.
  double end = lp->time_finished > 0 ? lp->time_finished : timer_now();
  return end - lp->time_started;
}

int VX_CALL get_Nrows(model_rec* lp) { return lp ? lp->n_rows : 0; }
int VX_CALL get_Ncolumns(model_rec* lp) { return lp ? lp->n_columns : 0; }
int VX_CALL get_Norig_rows(model_rec* lp) {
  if (!lp) return 0;
  return norig_rows(lp);  // the original count while presolve keeps index maps
}
int VX_CALL get_Norig_columns(model_rec* lp) {
  if (!lp) return 0;
  return norig_columns(lp);
}
int VX_CALL get_Lrows(model_rec* lp) { return lp && lp->lag_matrix ? lp->lag_matrix->rows : 0; }
int VX_CALL get_nonzeros(model_rec* lp) { return lp && lp->matrix ? mat_element_count(lp->matrix) : 0; }

int VX_CALL solve(model_rec* lp) {
  if (!lp) return STATUS_NOT_SOLVED;
  // A solve started from one of the model's callbacks would rebuild the
  // engine state the running solve still works with.
  VX_REFUSE_REENTRY(lp, "solve", STATUS_RUNNING);
  // The explicit check above comes first so that a nested call gets STATUS_RUNNING; the guard's
  // refusal would give STATUS_NOT_SOLVED. Inside, solve_scope lasts until the body returns, and
  // row-entry mode is ended before the engine sees the matrix.
  VX_GUARD(lp, "solve", STATUS_NOT_SOLVED, {
    if (!has_BFP(lp)) return STATUS_NO_BFP;
    solve_scope running(lp);
    lp->solve_calls++;
    lp->abort_asked = VX_FALSE;
    if (is_add_rowmode(lp)) set_add_rowmode(lp, VX_FALSE);
    if (!solve_entry) return STATUS_NOT_SOLVED;
    lp->barrier_measured = VX_FALSE;  // set again by a solve that takes a barrier point
    try {
      // The barrier is used only if both of its functions are linked in and it is wanted for this
      // model. It receives solve_entry as the simplex routine to call.
      if (barrier_solve && barrier_wanted && barrier_wanted(lp)) return barrier_solve(lp, solve_entry);
      return solve_entry(lp);
    } catch (const std::bad_alloc&) {
      // Memory exhaustion is caught here and not left to the guard, so that the solve can be
      // abandoned and the status stored for get_status. Other exceptions still reach the guard and
      // return STATUS_NOT_SOLVED.
      report(lp, VERB_ERROR, "solve: not enough memory\n");
      if (abandon_solve) abandon_solve(lp);
      return lp->solve_status = STATUS_OUT_OF_MEMORY;
    }
  });
}

int VX_CALL get_maxpivot(model_rec* lp) {
  // Zero covers a missing model, a missing engine and an engine without this entry point.
  if (!lp || !lp->bfp || !lp->bfp->bfp_pivotmax) return 0;
  return lp->bfp->bfp_pivotmax(lp);
}
