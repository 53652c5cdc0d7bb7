// The building calls for columns and variable attributes: adding, replacing
// and deleting columns, bounds, integer / binary / free / semi-continuous
// markers, branching priorities, the feasibility test of a given point and
// the search for an equal column.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "frame/guard.hpp"
#include "frame/lifecycle.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "model/matrix.hpp"
#include "model/names.hpp"
#include "model/store.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

// These two are bits of column_flags, and the special ordered sets use bit 4 of the same byte.
// Several can be set at once, so a value of 3 is a column that is both integer and
// semi-continuous. Code that changes one marker has to mask its own bit and leave the rest.
constexpr unsigned char kColInt = 1;
constexpr unsigned char kColSc = 2;

// Columns count from 1, so 0 is refused along with negative numbers. The model is dereferenced
// here, so callers test it for null first.
inline bool col_ok(const model_rec* m, int c) { return c >= 1 && c <= m->n_columns; }

// Column arithmetic needs the column form.
void leave_row_mode(model_rec* m) {
  // The flip depends on the current orientation, so callers may call this without asking which
  // form the matrix is in.
  if (m->matrix->row_mode) mat_flip_orientation(m->matrix, true);
}

// Deletes column c without looking at split helpers.
bool delete_column(model_rec* lp, int colnr) {
  // The index map and the names get the plain column number, while shift_columns gets colnr with
  // its sign as the caller passed it.
  int c = colnr < 0 ? -colnr : colnr;
  // The index map is kept in one of two ways. On a presolved model the entry is taken out before
  // the columns move, while c is still the old number. Otherwise the map is reset after the shift,
  // and the names move down with the columns.
  if (lp->presolved_flag) index_map_delete(lp, c, 1, false);
  if (!shift_columns(lp, colnr, -1)) return false;
  if (!lp->presolved_flag) {
    index_map_reset(lp);
    names_shift(lp, false, c, -1);
  }
  return true;
}

}  // namespace

// Appends one column per source, holding the source's coefficients with their signs turned. With 6
// columns and sources {2, 5}, column 7 becomes minus column 2 and column 8 minus column 5. A
// source may appear more than once. Only coefficients and scale factors are copied here, so bounds
// and markers are the caller's business.
bool append_negated_columns(model_rec* model, const std::vector<int>& sources) {
  const int n = static_cast<int>(sources.size());
  if (n == 0) return true;
  leave_row_mode(model);
  sparse_matrix* mat = model->matrix;
  // The copy below takes everything from column_ends[j - 1] to column_ends[j] as live, so this has
  // to come before the lengths are summed.
  mat_element_count(mat);  // settles marked elements, so the columns are contiguous
  long long extra = 0;
  for (int j : sources) {
    if (j < 1 || j > model->n_columns) return false;
    // The sum is wider than int so that many long or repeated sources cannot wrap it before the
    // test below.
    extra += mat->column_ends[j] - mat->column_ends[j - 1];
  }
  // Both limits are written as subtractions from INT_MAX, because adding first could overflow.
  // This runs before any space is grown or column opened, so a refusal here adds no column.
  if (extra > INT_MAX - mat->column_ends[mat->columns] || n > INT_MAX - model->n_columns) return false;
  // Element space and column space are both secured before the shift opens the new columns, since
  // the copy loop writes without testing capacity.
  if (!mat_grow_elements(mat, static_cast<int>(extra)) || !grow_col_space(model, n)) return false;
  const int first = model->n_columns + 1;
  if (model->presolved_flag && !index_map_insert(model, first, n, false)) return false;
  if (!shift_columns(model, first, n)) return false;
  if (!model->presolved_flag) index_map_reset(model);
  // New elements start where the last old column ends. Every source lies before `first`, so
  // writing never overtakes reading. If column_ends[6] is 20 and the source of column 7 holds
  // elements 4 to 6, they go to 20 to 22 and column_ends[7] becomes 23.
  int p = mat->column_ends[first - 1];
  for (int k = 0; k < n; ++k) {
    const int j = sources[static_cast<size_t>(k)], c = first + k;
    for (int q = mat->column_ends[j - 1]; q < mat->column_ends[j]; ++q, ++p) {
      mat->elem_row[p] = mat->elem_row[q];
      mat->elem_col[p] = c;
      mat->value[p] = -mat->value[q];
    }
    // Column c + 1 starts at this end, so it must be set before the next source is copied.
    mat->column_ends[c] = p;
    // The values were copied in stored, scaled form, so the copy needs its source's scale factor
    // to stand for the same coefficients. Scale factors of columns follow those of the rows, hence
    // the n_rows offset.
    if (model->scalars) model->scalars[model->n_rows + c] = model->scalars[model->n_rows + j];
  }
  // The elements were written straight into the arrays, so a row index built earlier does not know
  // them and must not be used.
  mat->row_index_valid = 0;
  return true;
}

// Removes the highest numbered columns in one step. With 10 columns and a count of 3, base is 8
// and columns 8 to 10 go. A count of zero or less succeeds without doing anything, and one above
// n_columns is refused before any change.
bool delete_last_columns(model_rec* model, int count) {
  if (count <= 0) return true;
  if (count > model->n_columns) return false;
  const int base = model->n_columns - count + 1;
  if (model->presolved_flag) index_map_delete(model, base, count, false);
  if (!shift_columns(model, base, -count)) return false;
  if (!model->presolved_flag) {
    index_map_reset(model);
    names_shift(model, false, base, -count);
  }
  return true;
}

// Grows the model to the given number of columns and leaves it alone if it already has that many.
// Each successful pass adds one column without coefficients, which is what ends the loop. If a
// call fails, the columns added before it stay.
bool append_empty_columns(model_rec* model, int columns) {
  while (model->n_columns < columns)
    if (!add_columnex(model, 0, nullptr, nullptr)) return false;
  return true;
}

}  // namespace vx

using namespace vx;

extern "C" {

// ---- columns ----

VX_API vbool VX_CALL add_columnex(model_rec* lp, int count, const double* column, const int* rowno) {
  VX_GUARD(lp, "add_columnex", kNo, {
    if (!lp) return kNo;
    // Checked before the column is opened: a refused call leaves no column.
    if (!room_for(lp, "add_columnex", lp->n_rows, lp->n_columns + 1LL) ||
        !check_entries(lp, "add_columnex", count, column, rowno, 0, lp->n_rows, "row"))
      return kNo;
    int repeated = 0;
    if (rowno && has_repeat(count, rowno, &repeated)) {
      // The column does not exist yet at this point, so the message names the number it would have
      // got.
      report(lp, 2, "add_columnex: Data column %d supplied in non-ascending row index order.\n", lp->n_columns + 1);
      return kNo;
    }
    if (!grow_col_space(lp, 1)) return kNo;
    int c = lp->n_columns + 1;
    if (lp->presolved_flag) index_map_insert(lp, c, 1, false);
    if (!shift_columns(lp, c, 1)) return kNo;
    int stored = 0;
    try {
      // Without rowno the column is dense: count is ignored and n_rows + 1 values are read,
      // starting with the objective at index 0. A null column skips the call, leaves `stored` at 0
      // and so gives an empty column.
      if (column) stored = mat_add_column(lp->matrix, rowno ? count : lp->n_rows + 1, column, rowno, 1.0, true);
    } catch (const std::bad_alloc&) {
      // Caught here because the column is already open. An exception that left the function at
      // this point would skip the delete_column call below and leave the half-made column in the
      // model.
      stored = mat_no_memory;
    }
    if (stored == mat_no_memory) {
      // Out of memory: the model goes back to what it was.
      delete_column(lp, c);
      report(lp, 1, "add_columnex: not enough memory\n");
      return kNo;
    }
    if (!lp->presolved_flag) index_map_reset(lp);
    if (stored < 0) {
      report(lp, 2, "add_columnex: Data column %d supplied in non-ascending row index order.\n", c);
      return kNo;
    }
    return kYes;
  });
}

// Takes a dense column, values[0] being the objective. The helper columns are removed from the
// last to the first, so each deletion renumbers only columns the loop has already passed.
VX_API vbool VX_CALL add_column(model_rec* lp, const double* column) {
  VX_GUARD(lp, "add_column", kNo, {
    if (!lp || !check_entries(lp, "add_column", 0, column, nullptr, 0, lp->n_rows, "row")) return kNo;
    if (lp->free_split_map) {
      // Helper columns of split free variables are the solver's own; a
      // model that grows gets its caller's columns back first.
      for (int j = lp->n_columns; j >= 1; --j)
        if (lp->free_split_map[j] < 0) delete_column(lp, j);
      // The loop above reads this map, so it is freed last. From then on is_free judges by the
      // bounds alone, and del_column finds no helper to remove.
      free_array(lp, &lp->free_split_map);
    }
    return add_columnex(lp, lp->n_rows, column, nullptr);
  });
}

// The string must supply n_rows + 1 numbers, so a model with 3 rows needs four, the objective
// coefficient first. A string that cannot be read also sets solve_status, which the other refusals
// here do not.
VX_API vbool VX_CALL str_add_column(model_rec* lp, const char* col_string) {
  VX_GUARD(lp, "str_add_column", kNo, {
    if (!lp) return kNo;
    std::vector<double> v(lp->n_rows + 1, 0.0);
    const char* rest = nullptr;
    if (!parse_numbers(col_string, lp->n_rows + 1, v.data(), &rest)) {
      report(lp, 3, "str_add_column: Bad string %s\n", rest);
      lp->solve_status = STATUS_INVALID_INPUT;
      return kNo;
    }
    if (!check_entries(lp, "str_add_column", 0, v.data(), nullptr, 0, lp->n_rows, "row")) return kNo;
    return add_column(lp, v.data());
  });
}

// A null rowno means a dense column, and the caller's count is replaced by n_rows + 1. A null
// column is therefore refused in that form and passes only together with a row list and no
// entries.
VX_API vbool VX_CALL set_columnex(model_rec* lp, int colnr, int count, const double* column, const int* rowno) {
  VX_GUARD(lp, "set_columnex", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_columnex: Column %d out of range\n", colnr);
      return kNo;
    }
    if (!rowno) count = lp->n_rows + 1;
    if (!check_entries(lp, "set_columnex", count, column, rowno, 0, lp->n_rows, "row")) return kNo;
    if (!column && count > 0) return kNo;
    return mat_set_column(lp->matrix, colnr, count, column, rowno, lp->scaling_active, true) ? kYes : kNo;
  });
}

VX_API vbool VX_CALL set_column(model_rec* lp, int colnr, const double* column) {
  VX_GUARD(lp, "set_column", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_column: Column %d out of range\n", colnr);
      return kNo;
    }
    if (!column || !check_entries(lp, "set_column", 0, column, nullptr, 0, lp->n_rows, "row")) return kNo;
    return mat_set_column(lp->matrix, colnr, lp->n_rows + 1, column, nullptr, lp->scaling_active, true)
               ? kYes
               : kNo;
  });
}

VX_API vbool VX_CALL get_column(model_rec* lp, int colnr, double* column) {
  VX_GUARD(lp, "get_column", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "get_column: Column %d out of range\n", colnr);
      return kNo;
    }
    if (lp->matrix->row_mode) {
      // Unlike is_feasible and column_in_lp, this does not flip the matrix but refuses, because in
      // row form column_ends does not delimit columns.
      report(lp, 3, "get_column: Cannot return a column while in row entry mode.\n");
      return kNo;
    }
    if (!column) return kNo;
    for (int i = 0; i <= lp->n_rows; ++i) column[i] = 0;
    sparse_matrix* m = lp->matrix;
    for (int p = m->column_ends[colnr - 1]; p < m->column_ends[colnr]; ++p) {
      int i = m->elem_row[p];
      // Elements of deleted rows can still be stored with a negative row number. Skipping them
      // keeps the write inside column[0..n_rows].
      if (i < 0 || i > lp->n_rows) continue;
      // Scaling is undone first, then the sign of rows that are stored negated. An unscaled -4 in
      // such a row is returned as 4.
      column[i] = my_chsign(is_chsign(lp, i), to_user_coef(lp, m->value[p], i, colnr));
    }
    return kYes;
  });
}

VX_API vbool VX_CALL del_column(model_rec* lp, int colnr) {
  VX_GUARD(lp, "del_column", kNo, {
    if (!lp) return kNo;
    // INT_MIN has no positive counterpart: it is simply out of range.
    int c = colnr == INT_MIN ? 0 : (colnr < 0 ? -colnr : colnr);
    if (c < 1 || c > lp->n_columns) {
      report(lp, 3, "del_column: Column %d out of range\n", colnr);
      return kNo;
    }
    if (lp->matrix->row_mode) {
      report(lp, 3, "del_column: Cannot delete column while in row entry mode.\n");
      return kNo;
    }
    if (lp->free_split_map && lp->free_split_map[c] > 0) {
      // A positive map entry is the number of the column's helper, which has to go with it. If the
      // helper lies before the column, deleting it moves the column down by one: with c = 5 and
      // helper 3, colnr 5 becomes 4, and -5 becomes -4 so that its sign survives.
      int helper = lp->free_split_map[c];
      if (helper >= 1 && helper <= lp->n_columns && helper != c) {
        delete_column(lp, helper);
        if (helper < c) colnr += colnr < 0 ? 1 : -1;
      }
    }
    return delete_column(lp, colnr) ? kYes : kNo;
  });
}

// ---- bounds ----

VX_API vbool VX_CALL set_upbo(model_rec* lp, int colnr, double value) {
  VX_GUARD(lp, "set_upbo", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_upbo: Column %d out of range\n", colnr);
      return kNo;
    }
    if (!check_value(lp, "set_upbo", value, "column", colnr)) return kNo;
    int k = lp->n_rows + colnr;
    value = to_stored_value(lp, value, k);
    if (lp->tighten_bounds) {
      // With tighten_bounds on, a call can narrow the range but not widen it. For stored bounds 0
      // and 10, a value of 7 is taken, 12 leaves 10 in place and still returns success, and -1 is
      // refused. The value is already in stored units, like the bounds it is compared with.
      if (value < lp->orig_lowbo[k]) {
        report(lp, 3, "set_upbo: Upperbound must be >= lowerbound\n");
        return kNo;
      }
      if (value < lp->orig_upbo[k]) lp->orig_upbo[k] = value;
    } else {
      // In this mode there is no comparison with the lower bound. Anything beyond infinity_value
      // is stored as exactly that.
      lp->orig_upbo[k] = value > lp->infinity_value ? lp->infinity_value : value;
    }
    return kYes;
  });
}

// Refused calls return 0, which can also be a real bound, so the result alone does not show a
// failure.
VX_API double VX_CALL get_upbo(model_rec* lp, int colnr) {
  VX_GUARD(lp, "get_upbo", 0.0, {
    if (!lp) return 0.0;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "get_upbo: Column %d out of range\n", colnr);
      return 0.0;
    }
    int k = lp->n_rows + colnr;
    return to_user_value(lp, lp->orig_upbo[k], k);
  });
}

VX_API vbool VX_CALL set_lowbo(model_rec* lp, int colnr, double value) {
  VX_GUARD(lp, "set_lowbo", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_lowbo: Column %d out of range\n", colnr);
      return kNo;
    }
    if (!check_value(lp, "set_lowbo", value, "column", colnr)) return kNo;
    int k = lp->n_rows + colnr;
    value = to_stored_value(lp, value, k);
    if (lp->tighten_bounds) {
      if (value > lp->orig_upbo[k]) {
        report(lp, 3, "set_lowbo: Upper bound must be >= lower bound\n");
        return kNo;
      }
      if (value < 0 || value > lp->orig_lowbo[k]) lp->orig_lowbo[k] = value;
    } else {
      lp->orig_lowbo[k] = value < -lp->infinity_value ? -lp->infinity_value : value;
    }
    return kYes;
  });
}

VX_API double VX_CALL get_lowbo(model_rec* lp, int colnr) {
  VX_GUARD(lp, "get_lowbo", 0.0, {
    if (!lp) return 0.0;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "get_lowbo: Column %d out of range\n", colnr);
      return 0.0;
    }
    int k = lp->n_rows + colnr;
    return to_user_value(lp, lp->orig_lowbo[k], k);
  });
}

// Both values are tested before either is stored, so a refused call leaves the old pair whole.
// Equal bounds are accepted and fix the column. tighten_bounds is not consulted, so this call can
// widen a range even when that option is on.
VX_API vbool VX_CALL set_bounds(model_rec* lp, int colnr, double lower, double upper) {
  VX_GUARD(lp, "set_bounds", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_bounds: Column %d out of range\n", colnr);
      return kNo;
    }
    if (!check_value(lp, "set_bounds", lower, "column", colnr) || !check_value(lp, "set_bounds", upper, "column", colnr))
      return kNo;
    int k = lp->n_rows + colnr;
    lower = to_stored_value(lp, lower, k);
    upper = to_stored_value(lp, upper, k);
    if (upper < lower) {
      report(lp, 3, "set_bounds: Column %d upper bound must be >= lower bound\n", colnr);
      return kNo;
    }
    lp->orig_lowbo[k] = lower < -lp->infinity_value ? -lp->infinity_value : lower;
    lp->orig_upbo[k] = upper > lp->infinity_value ? lp->infinity_value : upper;
    return kYes;
  });
}

VX_API vbool VX_CALL set_free(model_rec* lp, int colnr) {
  VX_GUARD(lp, "set_free", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_free: Column %d out of range\n", colnr);
      return kNo;
    }
    return set_bounds(lp, colnr, -lp->infinity_value, lp->infinity_value);
  });
}

// A negative entry in free_split_map marks a helper column of a split free variable, which is
// reported as free whatever its own bounds are. Other columns need both bounds at or beyond
// infinity_value.
VX_API vbool VX_CALL is_free(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_free", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "is_free: Column %d out of range\n", colnr);
      return kNo;
    }
    if (lp->free_split_map && lp->free_split_map[colnr] < 0) return kYes;
    int k = lp->n_rows + colnr;
    return lp->orig_lowbo[k] <= -lp->infinity_value && lp->orig_upbo[k] >= lp->infinity_value ? kYes : kNo;
  });
}

// The range must reach below zero and not above it: -5 to 0 qualifies, while -5 to 3 and a column
// fixed at 0 do not.
VX_API vbool VX_CALL is_negative(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_negative", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "is_negative: Column %d out of range\n", colnr);
      return kNo;
    }
    int k = lp->n_rows + colnr;
    return lp->orig_upbo[k] <= 0 && lp->orig_lowbo[k] < 0 ? kYes : kNo;
  });
}

// ---- integer, binary, semi-continuous, SOS ----

VX_API vbool VX_CALL set_int(model_rec* lp, int colnr, vbool must_be_int) {
  VX_GUARD(lp, "set_int", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_int: Column %d out of range\n", colnr);
      return kNo;
    }
    unsigned char& f = lp->column_flags[colnr];
    // Only the integer bit changes: the semi-continuous and SOS markers and
    // their counts stay as they are.
    if ((f & kColInt) && !must_be_int) {
      // The counter moves only when the bit does, so repeating a call cannot make int_count drift
      // from the number of flagged columns.
      f &= static_cast<unsigned char>(~kColInt);
      lp->int_count--;
    } else if (!(f & kColInt) && must_be_int) {
      f |= kColInt;
      lp->int_count++;
      // Unless the scale mode includes integer columns, a column that has just become integer may
      // not stay scaled, so column scaling is taken off when the marker is set.
      if (is_scaled(lp) && !(lp->scale_mode & SCL_INTEGER_COLUMNS)) {
        leave_row_mode(lp);  // the scaling code walks the matrix by columns
        remove_column_scaling(lp);
      }
    }
    return kYes;
  });
}

VX_API vbool VX_CALL is_int(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_int", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "is_int: Column %d out of range\n", colnr);
      return kNo;
    }
    return (lp->column_flags[colnr] & kColInt) ? kYes : kNo;
  });
}

// is_SOS_var lives with the special ordered sets (mip/sos.cpp).

VX_API vbool VX_CALL set_binary(model_rec* lp, int colnr, vbool must_be_bin) {
  // Switching on sets the integer marker and the bounds 0 and 1. Switching off clears the marker
  // and leaves the bounds as they are.
  VX_GUARD(lp, "set_binary", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_binary: Column %d out of range\n", colnr);
      return kNo;
    }
    vbool ok = set_int(lp, colnr, must_be_bin);
    if (ok && must_be_bin) ok = set_bounds(lp, colnr, 0, 1);
    return ok;
  });
}

// Bounds are read through the getters, so the test is in the caller's units. The upper bound gets
// a tolerance because unscaling may not give exactly 1, while the lower bound must be exactly 0.
VX_API vbool VX_CALL is_binary(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_binary", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "is_binary: Column %d out of range\n", colnr);
      return kNo;
    }
    return (lp->column_flags[colnr] & kColInt) && get_lowbo(lp, colnr) == 0 &&
                   std::fabs(get_upbo(lp, colnr) - 1) < lp->eps_primal
               ? kYes
               : kNo;
  });
}

VX_API vbool VX_CALL set_semicont(model_rec* lp, int colnr, vbool must_be_sc) {
  VX_GUARD(lp, "set_semicont", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "set_semicont: Column %d out of range\n", colnr);
      return kNo;
    }
    unsigned char& f = lp->column_flags[colnr];
    // Only the semi-continuous bit changes; sc_count follows the bits.
    if ((f & kColSc) && !must_be_sc) {
      f &= static_cast<unsigned char>(~kColSc);
      lp->sc_count--;
    } else if (!(f & kColSc) && must_be_sc) {
      f |= kColSc;
      lp->sc_count++;
    }
    lp->sc_bounds[colnr] = must_be_sc ? 1 : 0;
    return kYes;
  });
}

VX_API vbool VX_CALL is_semicont(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_semicont", kNo, {
    if (!lp) return kNo;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "is_semicont: Column %d out of range\n", colnr);
      return kNo;
    }
    return (lp->column_flags[colnr] & kColSc) ? kYes : kNo;
  });
}

// ---- branching priorities ----

VX_API vbool VX_CALL set_var_weights(model_rec* lp, double* weights) {
  // Fills branch_priority with 1 to n_columns and sorts it along with the weights, giving a list
  // of column numbers. The weights are all checked before the old list is freed, so a bad one
  // leaves the old order in force. Null weights drop the list. The sort is given the caller's own
  // array, not a copy.
  VX_GUARD(lp, "set_var_weights", kNo, {
    if (!lp) return kNo;
    for (int j = 0; weights && j < lp->n_columns; ++j)
      if (!check_value(lp, "set_var_weights", weights[j], "column", j + 1)) return kNo;
    if (lp->branch_priority) free_array(lp, &lp->branch_priority);
    if (!weights) return kYes;
    int cap = lp->column_capacity > lp->n_columns ? lp->column_capacity : lp->n_columns;
    if (!alloc_ints(lp, &lp->branch_priority, cap + 1, ALLOC_CLEAR)) return kNo;
    for (int j = 0; j < lp->n_columns; ++j) lp->branch_priority[j] = j + 1;
    insertion_sort_real_tagged(lp->branch_priority, weights, lp->n_columns, 0, false);
    return kYes;
  });
}

// Reads the list at position colnr, which is index colnr - 1. Without a list the order is the
// natural one and the answer is colnr itself. A refused call gives 0, which is no column.
VX_API int VX_CALL get_var_priority(model_rec* lp, int colnr) {
  VX_GUARD(lp, "get_var_priority", 0, {
    if (!lp) return 0;
    if (!col_ok(lp, colnr)) {
      report(lp, 3, "get_var_priority: Column %d out of range\n", colnr);
      return 0;
    }
    return lp->branch_priority ? lp->branch_priority[colnr - 1] : colnr;
  });
}

// ---- tests on given data ----

VX_API vbool VX_CALL is_feasible(model_rec* lp, const double* values, double threshold) {
  // Tests the bounds of every column first, then the rows, and stops at the first violation.
  // values is read from index 1 to n_columns, so values[0] is ignored. The threshold applies to
  // the rows only; bounds are compared exactly.
  VX_GUARD(lp, "is_feasible", kNo, {
    if (!lp) return kNo;
    if (!values) return kNo;
    int rows = lp->n_rows;
    for (int j = 1; j <= lp->n_columns; ++j) {
      int k = rows + j;
      double x = values[j];
      double lo = to_user_value(lp, lp->orig_lowbo[k], k), up = to_user_value(lp, lp->orig_upbo[k], k);
      // Comparisons with NaN are false, so the range test below would let it through.
      if (std::isnan(x)) return kNo;  // it meets no bound
      if (x < lo || x > up) {
        // A semi-continuous column may be zero even outside its bounds. With bounds 2 to 10, 0 is
        // accepted and 1 is not.
        if ((lp->column_flags[j] & kColSc) && x == 0) continue;
        return kNo;
      }
    }
    leave_row_mode(lp);
    sparse_matrix* m = lp->matrix;
    std::vector<double> act(rows + 1, 0.0);
    for (int j = 1; j <= lp->n_columns; ++j)
      for (int p = m->column_ends[j - 1]; p < m->column_ends[j]; ++p) {
        int i = m->elem_row[p];
        // Row 0 is the objective and restricts nothing, so it is left out, as are elements of
        // deleted rows. The stored sign is kept, unlike in get_column, because the right-hand side
        // below is in stored sign too.
        if (i >= 1 && i <= rows) act[i] += to_user_coef(lp, m->value[p], i, j) * values[j];
      }
    for (int i = 1; i <= rows; ++i) {
      // Stored form: every row reads rhs - range <= activity <= rhs.
      double d = to_user_value(lp, lp->orig_rhs[i], i) - act[i];
      // d is the slack below the right-hand side, and a slack smaller than the threshold counts as
      // zero. With rhs 10 and range 4, an activity of 12 gives d = -2 and fails.
      if (std::fabs(d) < threshold) d = 0;
      if (d < 0) return kNo;
      double range = lp->orig_upbo[i];
      // For a row, orig_upbo holds its range, and an infinite one means there is no lower side to
      // test. With rhs 10 and range 4, activity 7 gives d = 3 and excess -1, which passes;
      // activity 5 gives excess 1 and fails.
      if (range < lp->infinity_value) {
        double excess = d - to_user_value(lp, range, i);
        if (std::fabs(excess) < threshold) excess = 0;
        if (excess > 0) return kNo;
      }
    }
    return kYes;
  });
}

// Returns the first column equal to the given one within eps_value, or 0 if there is none. The
// search may turn the matrix to column form. An all-zero column matches the first column without
// live elements.
VX_API int VX_CALL column_in_lp(model_rec* lp, const double* column) {
  VX_GUARD(lp, "column_in_lp", 0, {
    if (!lp) return 0;
    if (!column) return 0;
    int count = 0;
    for (int i = 0; i <= lp->n_rows; ++i)
      if (std::fabs(column[i]) > lp->eps_value) ++count;
    leave_row_mode(lp);
    sparse_matrix* m = lp->matrix;
    for (int j = 1; j <= lp->n_columns; ++j) {
      int b = m->column_ends[j - 1], e = m->column_ends[j];
      bool same = true;
      int live = 0;
      for (int p = b; p < e && same; ++p) {
        int i = m->elem_row[p];
        if (i < 0) continue;  // element of a deleted row, not yet compacted
        ++live;
        // The same conversion as in get_column, so the comparison is made in the caller's units
        // and signs.
        double v = my_chsign(is_chsign(lp, i), to_user_coef(lp, m->value[p], i, j));
        if (std::fabs(v - column[i]) > lp->eps_value) same = false;
      }
      // The loop compares just the rows where column j has an element, so the counts must agree as
      // well. If j holds 2 in row 1 and the given column holds 2 in row 1 and 5 in row 3, all
      // comparisons succeed, but live is 1 and count is 2.
      if (same && live == count) return j;
    }
    return 0;
  });
}

}  // extern "C"
