// The building calls for the objective, rows, right-hand sides, ranges,
// constraint types, the sense and single matrix values. The model is kept as
// a minimisation with greater-or-equal rows stored negated; every setter
// translates on the way in and every getter on the way out.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "model/names.hpp"
#include "model/store.hpp"
#include "prep/prep.hpp"

namespace vx {

// Reads with strtod, one number after another. A null text counts as empty, so it succeeds only
// for count 0. Text after the last number is not an error: "1 2 9" with count 2 succeeds and
// leaves *rest at " 9". On failure the numbers already read stay in out. strtod also accepts "inf"
// and "nan", so callers must check the values afterwards.
bool parse_numbers(const char* text, int count, double* out, const char** rest) {
  const char* p = text ? text : "";
  for (int k = 0; k < count; ++k) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // strtod leaves end at its start when nothing was converted. The blanks are then skipped so
    // that *rest, which callers print, starts at the offending text: "1 x" with count 2 gives "x".
    if (end == p) {
      while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
      *rest = p;
      return false;
    }
    out[k] = v;
    p = end;
  }
  *rest = p;
  return true;
}

// Null row and null colno together make add_constraintex store a row without entries. Its type
// check applies here too, so ROW_FREE is refused.
bool append_empty_row(model_rec* model, int type) {
  return add_constraintex(model, 0, nullptr, nullptr, type, 0) != 0;
}

namespace {

// Row 0, the objective, counts as valid. Calls that must not touch the objective test row < 1
// themselves.
inline bool row_ok(const model_rec* m, int row) { return row >= 0 && row <= m->n_rows; }

// Stored right-hand side of `row` for the caller's value.
double stored_rhs(model_rec* m, int row, double value) {
  // Row 0 uses the opposite sign rule from the other rows: a constant of 5 is held as -5 while
  // minimising and as 5 while maximising. The sign comes from the row's current type, so row_type
  // must be set before this is called, as add_constraintex does. The clamp to infinity comes
  // first, on the caller's value, before sign and scaling.
  bool neg = row == 0 ? !is_chsign(m, 0) : is_chsign(m, row);
  if (std::fabs(value) > m->infinity_value) value = value < 0 ? -m->infinity_value : m->infinity_value;
  return to_stored_value(m, my_chsign(neg, value), row);
}

// Inverse of stored_rhs, with the same sign rule for row 0; a change to one needs the matching
// change in the other.
double user_rhs(const model_rec* m, int row) {
  double v = m->orig_rhs[row];
  bool neg = row == 0 ? !is_chsign(m, 0) : is_chsign(m, row);
  return my_chsign(neg, to_user_value(m, v, row));
}

// Resizes the three Lagrangean arrays to n entries, slot 0 included. Each pointer is saved as soon
// as its realloc succeeds, because the old block is gone by then. If a later realloc fails, the
// model still owns valid arrays, some merely longer than needed. New slots are uninitialised until
// add_lag_row fills them.
bool lag_grow(model_rec* m, int n) {
  void* a = std::realloc(m->lag_rhs, sizeof(double) * n);
  if (!a) return false;
  m->lag_rhs = static_cast<double*>(a);
  a = std::realloc(m->lag_row_type, sizeof(int) * n);
  if (!a) return false;
  m->lag_row_type = static_cast<int*>(a);
  a = std::realloc(m->lag_multipliers, sizeof(double) * n);
  if (!a) return false;
  m->lag_multipliers = static_cast<double*>(a);
  return true;
}

// Appends one Lagrangean row to a matrix of its own, apart from the model's rows. The arrays grow
// before the matrix does, so a failed allocation there leaves the row count, which is taken from
// the matrix, as it was.
vbool add_lag_row(model_rec* lp, const double* row, int con_type, double rhs) {
  double sign;
  // Greater-or-equal rows are stored negated here as well: the sign goes into both the right-hand
  // side and the coefficients, while lag_row_type keeps the caller's type.
  if (con_type == ROW_LE || con_type == ROW_EQ) sign = 1;
  else if (con_type == ROW_GE) sign = -1;
  else {
    report(lp, 3, "add_lag_con: Constraint type %d not implemented\n", con_type);
    return kNo;
  }
  int lrows = lp->lag_matrix ? lp->lag_matrix->rows : 0;
  // Slots 0..lrows exist already and the new row takes lrows + 1, hence lrows + 2 entries: with 3
  // rows present, 5 entries for indices 0..4.
  if (!lag_grow(lp, lrows + 2)) {
    report(lp, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(double) * (lrows + 2)));
    return kNo;
  }
  if (!lp->lag_matrix) {
    lp->lag_matrix = mat_new(lp, 0, lp->n_columns, lp->eps_value);
    if (!lp->lag_matrix) return kNo;
  } else if (!mat_grow_rows(lp->lag_matrix, 1)) {
    return kNo;
  }
  sparse_matrix* lm = lp->lag_matrix;
  // Columns may have been added to the model since the Lagrangean matrix was created. The missing
  // ones are opened at its end: with 3 columns here and 5 in the model, base is 4 and the shift is
  // 2.
  if (lm->columns < lp->n_columns) {
    int base = lm->columns + 1;
    if (!mat_shift_columns(lm, &base, lp->n_columns - lm->columns)) return kNo;
  }
  int r = lrows + 1;
  lp->lag_rhs[r] = rhs * sign;
  lp->lag_multipliers[r] = 0;
  lp->lag_row_type[r] = con_type;
  // Slot 0 belongs to no Lagrangean row. It is written on each call because the first realloc
  // leaves it uninitialised.
  lp->lag_rhs[0] = 0;
  lp->lag_row_type[0] = 0;
  lp->lag_multipliers[0] = 0;
  mat_add_row(lm, lp->n_columns, row, nullptr, sign, false);
  // The next call derives its row index from lm->rows, so the count has to reach r; otherwise that
  // call would reuse this row's slots in the three arrays.
  if (lm->rows < r) {
    int base = lm->rows + 1;
    mat_shift_rows(lm, &base, r - lm->rows);
  }
  return kYes;
}

}  // namespace

}  // namespace vx

using namespace vx;

extern "C" {

// ---- row-entry mode ----

VX_API vbool VX_CALL set_add_rowmode(model_rec* lp, vbool turnon) {
  // Returns kNo when the mode is already as asked, not only when the flip fails, so kNo does not
  // prove that the mode is off.
  VX_GUARD(lp, "set_add_rowmode", kNo, {
    if (!lp) return kNo;
    sparse_matrix* m = lp->matrix;
    if (turnon) {
      // Row mode can only be entered while the matrix holds no elements. Leaving it, below, has no
      // such condition, since by then the rows have been entered and must be turned back.
      if (m->row_mode || mat_element_count(m) != 0) return kNo;
      return mat_flip_orientation(m, false) ? kYes : kNo;
    }
    if (!m->row_mode) return kNo;
    return mat_flip_orientation(m, true) ? kYes : kNo;
  });
}

// Accepts a null model or a model without a matrix and answers kNo for both.
VX_API vbool VX_CALL is_add_rowmode(model_rec* lp) { return lp && lp->matrix && lp->matrix->row_mode ? kYes : kNo; }

// ---- objective ----

VX_API vbool VX_CALL set_obj(model_rec* lp, int colnr, double value) {
  VX_REFUSE_REENTRY(lp, "set_obj", kNo);
  // A coefficient must be finite and below infinity in magnitude. The constant (colnr <= 0) need
  // only be finite here, and stored_rhs clamps it if it is too large. A null model passes this
  // test and is refused by set_rh or set_mat.
  if (lp && (!std::isfinite(value) || (colnr > 0 && std::fabs(value) >= lp->infinity_value))) {
    report(lp, VERB_NOTICE, "set_obj: Invalid value %g for column %d\n", value, colnr);
    return kNo;
  }
  // Column 0 and any negative column mean the objective constant, which is kept as the right-hand
  // side of row 0.
  if (colnr <= 0) return set_rh(lp, 0, value);
  return set_mat(lp, 0, colnr, value);
}

// Replaces the objective coefficients. Without colno the row is dense: the caller's count is
// ignored and row[1..n_columns] is used. A null row is accepted only when the resulting count is
// 0.
VX_API vbool VX_CALL set_obj_fnex(model_rec* lp, int count, const double* row, const int* colno) {
  VX_GUARD(lp, "set_obj_fnex", kNo, {
    if (!lp) return kNo;
    if (!colno) count = lp->n_columns;
    if (!check_entries(lp, "set_obj_fnex", count, row, colno, 1, lp->n_columns, "column")) return kNo;
    if (!row && count > 0) return kNo;
    return mat_set_row(lp->matrix, 0, count, row, colno, lp->scaling_active, true) ? kYes : kNo;
  });
}

// Dense form of set_obj_fnex, which is why the count passed on is 0. The entries are checked here
// first so that a bad value is reported under this function's name.
VX_API vbool VX_CALL set_obj_fn(model_rec* lp, const double* row) {
  VX_GUARD(lp, "set_obj_fn", kNo, {
    if (!lp || !check_entries(lp, "set_obj_fn", 0, row, nullptr, 1, lp->n_columns, "column")) return kNo;
    return set_obj_fnex(lp, 0, row, nullptr);
  });
}

// The text must hold at least n_columns numbers, the first for column 1. They are parsed to v[1]
// onwards because dense rows are 1-based; v[0] stays 0.
VX_API vbool VX_CALL str_set_obj_fn(model_rec* lp, const char* row_string) {
  VX_GUARD(lp, "str_set_obj_fn", kNo, {
    if (!lp) return kNo;
    std::vector<double> v(lp->n_columns + 1, 0.0);
    const char* rest = nullptr;
    if (!parse_numbers(row_string, lp->n_columns, v.data() + 1, &rest)) {
      // Besides returning kNo, a parse failure marks the model's solve status as invalid input.
      // The objective itself is untouched, since nothing is stored until all numbers have been
      // read and checked.
      report(lp, 3, "str_set_obj_fn: Bad string %s\n", rest);
      lp->solve_status = STATUS_INVALID_INPUT;
      return kNo;
    }
    if (!check_entries(lp, "str_set_obj_fn", 0, v.data(), nullptr, 1, lp->n_columns, "column")) return kNo;
    return set_obj_fn(lp, v.data());
  });
}

// ---- rows ----

VX_API vbool VX_CALL add_constraintex(model_rec* lp, int count, const double* row, const int* colno, int constr_type,
                                      double rh) {
  // Opens a row after the last one, fills its type, range and right-hand side, then stores the
  // coefficients. Without colno the row is dense and count is ignored. On a presolved model the
  // index map is updated step by step; otherwise it is reset once the row is in place.
  VX_GUARD(lp, "add_constraintex", kNo, {
    if (!lp) return kNo;
    if (constr_type < ROW_LE || constr_type > ROW_EQ) {
      report(lp, 3, "add_constraintex: Invalid %d constraint type\n", constr_type);
      return kNo;
    }
    // Everything the caller gave is checked before the row is opened, so a
    // refused call leaves no row behind.
    if (!room_for(lp, "add_constraintex", lp->n_rows + 1LL, lp->n_columns) ||
        !check_value(lp, "add_constraintex", rh, "row", lp->n_rows + 1) ||
        !check_entries(lp, "add_constraintex", count, row, colno, 1, lp->n_columns, "column"))
      return kNo;
    int repeated = 0;
    if (colno && has_repeat(count, colno, &repeated)) {
      report(lp, 3, "add_constraintex: Column %d appears twice\n", repeated);
      return kNo;
    }
    if (!grow_row_space(lp, 1)) return kNo;
    int r = lp->n_rows + 1;
    if (lp->presolved_flag) index_map_insert(lp, r, 1, true);
    if (!shift_rows(lp, r, 1)) return kNo;
    if (constr_type == ROW_EQ) {
      // orig_upbo holds the row's range, the width of the interval it allows: 0 pins the row to
      // its right-hand side, infinity leaves it one-sided.
      lp->n_equalities++;
      lp->orig_upbo[r] = 0;
      if (lp->upbo) lp->upbo[r] = 0;
    } else {
      lp->orig_upbo[r] = lp->infinity_value;
    }
    lp->row_type[r] = constr_type;
    lp->orig_rhs[r] = stored_rhs(lp, r, rh);
    if (!colno) count = lp->n_columns;
    int stored = mat_no_memory;
    try {
      // Greater-or-equal coefficients go in with factor -1, matching the sign stored_rhs gave the
      // right-hand side. stored starts as mat_no_memory, so a thrown bad_alloc and a reported
      // memory failure lead to the same undo below.
      if (row || colno) stored = mat_add_row(lp->matrix, count, row, colno, constr_type == ROW_GE ? -1.0 : 1.0, true);
      else stored = mat_add_row(lp->matrix, 0, nullptr, nullptr, 1.0, true);
    } catch (const std::bad_alloc&) {
    }
    if (stored == mat_no_memory) {
      // Out of memory: the model goes back to what it was.
      if (constr_type == ROW_EQ) lp->n_equalities--;
      // The undo mirrors the setup: the equality count, then the map entry, then the row itself.
      if (lp->presolved_flag) index_map_delete(lp, r, 1, true);
      shift_rows(lp, r, -1);
      if (!lp->presolved_flag) index_map_reset(lp);
      report(lp, 1, "add_constraintex: not enough memory\n");
      return kNo;
    }
    if (!lp->presolved_flag) index_map_reset(lp);
    return kYes;
  });
}

// Dense form of add_constraintex. Entries and right-hand side are checked here first so that
// problems are reported under this name; a null model falls through and is refused there.
VX_API vbool VX_CALL add_constraint(model_rec* lp, const double* row, int constr_type, double rh) {
  VX_REFUSE_REENTRY(lp, "add_constraint", kNo);
  if (lp && (!check_entries(lp, "add_constraint", 0, row, nullptr, 1, lp->n_columns, "column") ||
             !check_value(lp, "add_constraint", rh, "row", lp->n_rows + 1)))
    return kNo;
  return add_constraintex(lp, 0, row, nullptr, constr_type, rh);
}

// Needs n_columns numbers in the text. No row is opened until all of them have been parsed and
// checked, so a bad string only changes solve_status.
VX_API vbool VX_CALL str_add_constraint(model_rec* lp, const char* row_string, int constr_type, double rh) {
  VX_GUARD(lp, "str_add_constraint", kNo, {
    if (!lp) return kNo;
    std::vector<double> v(lp->n_columns + 1, 0.0);
    const char* rest = nullptr;
    if (!parse_numbers(row_string, lp->n_columns, v.data() + 1, &rest)) {
      report(lp, 3, "str_add_constraint: Bad string %s\n", rest);
      lp->solve_status = STATUS_INVALID_INPUT;
      return kNo;
    }
    if (!check_entries(lp, "str_add_constraint", 0, v.data(), nullptr, 1, lp->n_columns, "column")) return kNo;
    return add_constraint(lp, v.data(), constr_type, rh);
  });
}

// Replaces the coefficients of one row and leaves its type, range and right-hand side alone. Row 0
// is allowed and means the objective. Without colno, row is dense from index 1 and count is
// ignored.
VX_API vbool VX_CALL set_rowex(model_rec* lp, int rownr, int count, const double* row, const int* colno) {
  VX_GUARD(lp, "set_rowex", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, rownr)) {
      report(lp, 3, "set_rowex: Row %d out of range\n", rownr);
      return kNo;
    }
    if (!colno) count = lp->n_columns;
    if (!check_entries(lp, "set_rowex", count, row, colno, 1, lp->n_columns, "column")) return kNo;
    if (!row && count > 0) return kNo;
    return mat_set_row(lp->matrix, rownr, count, row, colno, lp->scaling_active, true) ? kYes : kNo;
  });
}

// Dense only. A null row is refused even when the model has no columns, a case that set_rowex
// accepts.
VX_API vbool VX_CALL set_row(model_rec* lp, int rownr, const double* row) {
  VX_GUARD(lp, "set_row", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, rownr)) {
      report(lp, 3, "set_row: Row %d out of range\n", rownr);
      return kNo;
    }
    if (!row || !check_entries(lp, "set_row", 0, row, nullptr, 1, lp->n_columns, "column")) return kNo;
    return mat_set_row(lp->matrix, rownr, lp->n_columns, row, nullptr, lp->scaling_active, true) ? kYes
                                                                                                : kNo;
  });
}

// A negative number names the same row as its positive one: -3 and 3 both mean row 3. The checks,
// the equality count, the index map and the names use the positive r, but shift_rows receives the
// caller's signed value. The equality count and the map are handled before the shift, while
// row_type[r] still describes the row being deleted.
VX_API vbool VX_CALL del_constraint(model_rec* lp, int rownr) {
  VX_GUARD(lp, "del_constraint", kNo, {
    if (!lp) return kNo;
    // INT_MIN has no positive counterpart: it is simply out of range.
    int r = rownr == INT_MIN ? 0 : (rownr < 0 ? -rownr : rownr);
    if (r < 1 || r > lp->n_rows) {
      report(lp, 3, "del_constraint: Attempt to delete non-existing constraint %d\n", rownr);
      return kNo;
    }
    if (lp->matrix->row_mode) {
      report(lp, 3, "del_constraint: Cannot delete constraint while in row entry mode.\n");
      return kNo;
    }
    if ((lp->row_type[r] & 3) == ROW_EQ && lp->n_equalities > 0) lp->n_equalities--;
    if (lp->presolved_flag) index_map_delete(lp, r, 1, true);
    if (!shift_rows(lp, rownr, -1)) return kNo;
    if (!lp->presolved_flag) {
      // Names move only when the model is not presolved, and only after the shift has succeeded,
      // so a failed deletion leaves them matched to their rows.
      index_map_reset(lp);
      names_shift(lp, true, r, -1);
    }
    return kYes;
  });
}

// Writes row[0..n_columns], so the buffer needs n_columns + 1 entries; row[0] is set to 0. Values
// come back unscaled and with the caller's sign, so a coefficient held as -2 in an unscaled
// greater-or-equal row is returned as 2.
VX_API vbool VX_CALL get_row(model_rec* lp, int rownr, double* row) {
  VX_GUARD(lp, "get_row", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, rownr)) {
      report(lp, 3, "get_row: Row %d out of range\n", rownr);
      return kNo;
    }
    if (lp->matrix->row_mode) {
      report(lp, 3, "get_row: Cannot return a matrix row while in row entry mode.\n");
      return kNo;
    }
    if (!row) return kNo;
    sparse_matrix* m = lp->matrix;
    for (int j = 0; j <= lp->n_columns; ++j) row[j] = 0;
    bool neg = is_chsign(lp, rownr);
    int b = 0, e = 0;
    if (mat_element_range(m, rownr, true, &b, &e)) {
      // row_order lists the elements row by row as positions into value and elem_col, so k has to
      // be translated to p first. Columns without an element keep the zero written above.
      for (int k = b; k < e; ++k) {
        int p = m->row_order[k];
        int j = m->elem_col[p];
        row[j] = my_chsign(neg, to_user_coef(lp, m->value[p], rownr, j));
      }
    } else {
      // When no element range is available for the row, each column is looked up singly through
      // get_mat, which undoes sign and scaling itself.
      for (int j = 1; j <= lp->n_columns; ++j) row[j] = get_mat(lp, rownr, j);
    }
    return kYes;
  });
}

// ---- single values ----

VX_API vbool VX_CALL set_mat(model_rec* lp, int row, int column, double value) {
  // Row 0 is accepted, which is how set_obj changes one coefficient. The value is checked as a
  // list of one entry, so it obeys the same limits as the entries of a whole row.
  VX_GUARD(lp, "set_mat", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, row)) {
      report(lp, 3, "set_mat: Row %d out of range\n", row);
      return kNo;
    }
    if (column < 1 || column > lp->n_columns) {
      report(lp, 3, "set_mat: Column %d out of range\n", column);
      return kNo;
    }
    if (lp->matrix->row_mode) {
      report(lp, 3, "set_mat: Cannot set a single matrix value while in row entry mode\n");
      return kNo;
    }
    if (!check_entries(lp, "set_mat", 1, &value, &column, 1, lp->n_columns, "column")) return kNo;
    return mat_set_value(lp->matrix, row, column, value, lp->scaling_active) ? kYes : kNo;
  });
}

// Returns 0.0 for bad arguments too, so only the report tells an error from a zero entry. A stored
// zero is returned before sign and scale are applied, which keeps a negated row from yielding
// -0.0.
VX_API double VX_CALL get_mat(model_rec* lp, int row, int column) {
  VX_GUARD(lp, "get_mat", 0.0, {
    if (!lp) return 0.0;
    if (!row_ok(lp, row)) {
      report(lp, 3, "get_mat: Row %d out of range", row);
      return 0.0;
    }
    if (column < 1 || column > lp->n_columns) {
      report(lp, 3, "get_mat: Column %d out of range", column);
      return 0.0;
    }
    if (lp->matrix->row_mode) {
      report(lp, 3, "get_mat: Cannot read a matrix value while in row entry mode.\n");
      return 0.0;
    }
    double v = mat_get_value(lp->matrix, row, column);
    if (v == 0) return 0.0;
    return my_chsign(is_chsign(lp, row), to_user_coef(lp, v, row, column));
  });
}

// Reads by position in the element storage instead of by row and column. Without adjustsign the
// sign stays as stored, so entries of negated rows come back negated; unscaling does not depend on
// that flag.
VX_API double VX_CALL get_mat_byindex(model_rec* lp, int matindex, vbool isrow, vbool adjustsign) {
  VX_GUARD(lp, "get_mat_byindex", 0.0, {
    if (!lp) return 0.0;
    int r = 0, c = 0;
    double v = 0;
    if (!mat_element_at(lp->matrix, matindex, isrow != 0, &r, &c, &v)) {
      report(lp, 3, "get_mat_byindex: Index %d out of range\n", matindex);
      return 0.0;
    }
    if (lp->matrix->row_mode) {  // stored transpose: stored row = model column
      // Stored columns count from 1 but model rows from 0, hence the - 1: an element stored at row
      // 4, column 3 belongs to model row 2, column 4.
      int t = r;
      r = c - 1;
      c = t;
    }
    if (adjustsign && is_chsign(lp, r)) v = -v;
    if (is_scaled(lp) && r >= 0 && r <= lp->n_rows && c >= 1 && c <= lp->n_columns) v = to_user_coef(lp, v, r, c);
    return v;
  });
}

// ---- right-hand sides and ranges ----

VX_API vbool VX_CALL set_rh(model_rec* lp, int row, double value) {
  // check_value lets infinities through, and stored_rhs turns them into the model's own
  // infinity_value. Row 0 is stricter and must be finite.
  VX_GUARD(lp, "set_rh", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, row)) {
      report(lp, 3, "set_rh: Row %d out of range\n", row);
      return kNo;
    }
    if (!check_value(lp, "set_rh", value, "row", row)) return kNo;
    if (row == 0 && !std::isfinite(value)) {  // the objective constant is an objective entry
      report(lp, VERB_NOTICE, "set_rh: Invalid value %g for row 0\n", value);
      return kNo;
    }
    lp->orig_rhs[row] = stored_rhs(lp, row, value);
    return kYes;
  });
}

// A result of 0.0 may also mean a null model or a row out of range. Row 0 returns the objective
// constant.
VX_API double VX_CALL get_rh(model_rec* lp, int row) {
  VX_GUARD(lp, "get_rh", 0.0, {
    if (!lp) return 0.0;
    if (!row_ok(lp, row)) {
      report(lp, 3, "get_rh: Row %d out of range", row);
      return 0.0;
    }
    return user_rhs(lp, row);
  });
}

// Reads rh[1..n_rows]; rh[0] is ignored, so the objective constant stays. All values are checked
// before the first is stored, so a refused vector changes nothing.
VX_API vbool VX_CALL set_rh_vec(model_rec* lp, const double* rh) {
  VX_GUARD(lp, "set_rh_vec", kNo, {
    if (!lp) return kNo;
    if (!rh) return kNo;
    for (int i = 1; i <= lp->n_rows; ++i)
      if (!check_value(lp, "set_rh_vec", rh[i], "row", i)) return kNo;
    for (int i = 1; i <= lp->n_rows; ++i) lp->orig_rhs[i] = stored_rhs(lp, i, rh[i]);
    return kYes;
  });
}

// Expects one number per row, starting with row 1. A parse failure sets solve_status and leaves
// the right-hand sides alone.
VX_API vbool VX_CALL str_set_rh_vec(model_rec* lp, const char* rh_string) {
  VX_GUARD(lp, "str_set_rh_vec", kNo, {
    if (!lp) return kNo;
    std::vector<double> v(lp->n_rows + 1, 0.0);
    const char* rest = nullptr;
    if (!parse_numbers(rh_string, lp->n_rows, v.data() + 1, &rest)) {
      report(lp, 3, "str_set_rh_vec: Bad string %s\n", rest);
      lp->solve_status = STATUS_INVALID_INPUT;
      return kNo;
    }
    for (int i = 1; i <= lp->n_rows; ++i)
      if (!check_value(lp, "str_set_rh_vec", v[i], "row", i)) return kNo;
    return set_rh_vec(lp, v.data());
  });
}

// The magnitude becomes the range; the sign matters only for an equality row, where it picks the
// side. With right-hand side 10, a delta of 3 gives a greater-or-equal row covering 10..13, and -3
// a less-or-equal row covering 7..10. A scaled delta below eps_primal makes the row an equality.
// The type has to change before the range is written, because set_constr_type resets the range to
// infinity.
VX_API vbool VX_CALL set_rh_range(model_rec* lp, int row, double deltavalue) {
  VX_GUARD(lp, "set_rh_range", kNo, {
    if (!lp) return kNo;
    if (row < 1 || row > lp->n_rows) {
      report(lp, 3, "set_rh_range: Row %d out of range", row);
      return kNo;
    }
    if (!check_value(lp, "set_rh_range", deltavalue, "row", row)) return kNo;
    double d = to_stored_value(lp, deltavalue, row);
    if (std::fabs(d) > lp->infinity_value) d = d < 0 ? -lp->infinity_value : lp->infinity_value;
    if (std::fabs(d) < lp->eps_primal) return set_constr_type(lp, row, ROW_EQ);
    if ((lp->row_type[row] & 3) == ROW_EQ && !set_constr_type(lp, row, d > 0 ? ROW_GE : ROW_LE)) return kNo;
    lp->orig_upbo[row] = std::fabs(d);
    return kYes;
  });
}

// An infinite range is returned as it is, since unscaling could turn it into an ordinary looking
// number. Otherwise the result is the unscaled width, without the sign once given to set_rh_range.
VX_API double VX_CALL get_rh_range(model_rec* lp, int row) {
  VX_GUARD(lp, "get_rh_range", 0.0, {
    if (!lp) return 0.0;
    if (!row_ok(lp, row)) {
      report(lp, 3, "get_rh_range: row %d out of range\n", row);
      return 0.0;
    }
    double v = lp->orig_upbo[row];
    if (v >= lp->infinity_value) return v;
    return to_user_value(lp, v, row);
  });
}

// ---- types and sense ----

VX_API vbool VX_CALL set_constr_type(model_rec* lp, int row, int con_type) {
  // Row n_rows + 1 is accepted and appends an empty row first. Any range set earlier is lost: it
  // becomes 0 for an equality and infinite otherwise. ROW_FREE is stored as a less-or-equal row
  // with infinite right-hand side, so the type reads back as ROW_LE.
  VX_GUARD(lp, "set_constr_type", kNo, {
    if (!lp) return kNo;
    if (row < 1 || row > lp->n_rows + 1) {
      report(lp, 3, "set_constr_type: Row %d out of range\n", row);
      return kNo;
    }
    // Checked before anything changes, so a bad type leaves the model as it was.
    if (con_type < ROW_FREE || con_type > ROW_EQ) {
      report(lp, 3, "set_constr_type: Constraint type %d not implemented (row %d)\n", con_type, row);
      return kNo;
    }
    if (row == lp->n_rows + 1 && !append_empty_row(lp, ROW_LE)) return kNo;
    bool was_chsign = is_chsign(lp, row);
    if ((lp->row_type[row] & 3) == ROW_EQ && lp->n_equalities > 0) lp->n_equalities--;
    if (con_type == ROW_EQ) {
      // The old type was already taken out of the count, so setting an equality row to equality
      // again leaves the total unchanged: 2 goes to 1 and back to 2.
      lp->n_equalities++;
      lp->orig_upbo[row] = 0;
    } else {
      lp->orig_upbo[row] = lp->infinity_value;
    }
    lp->row_type[row] = con_type == ROW_FREE ? ROW_LE : con_type;
    if (was_chsign != is_chsign(lp, row)) {
      // A change between negated and plain storage flips coefficients and right-hand side
      // together, so the caller still sees the same numbers. In an unscaled model x + y <= 4 is
      // held as 1, 1, 4; as x + y >= 4 it is held as -1, -1, -4.
      mat_scale_row(lp->matrix, row, -1);
      lp->orig_rhs[row] = my_chsign(true, lp->orig_rhs[row]);
    }
    if (con_type == ROW_FREE) lp->orig_rhs[row] = lp->infinity_value;
    lp->basis_is_valid = 0;
    lp->refactor_request = 1;
    return kYes;
  });
}

// Despite its name, mask is compared for equality with the low two type bits, not tested bit by
// bit: a less-or-equal row does not match ROW_EQ.
VX_API vbool VX_CALL is_constr_type(model_rec* lp, int row, int mask) {
  VX_GUARD(lp, "is_constr_type", kNo, {
    if (!lp) return kNo;
    if (!row_ok(lp, row)) {
      report(lp, 3, "is_constr_type: Row %d out of range\n", row);
      return kNo;
    }
    return (lp->row_type[row] & 3) == mask ? kYes : kNo;
  });
}

// Returns the stored type unmasked, so row 0 can carry the ROW_OBJECTIVE flag on top of its sense.
// -1 signals an error.
VX_API int VX_CALL get_constr_type(model_rec* lp, int row) {
  VX_GUARD(lp, "get_constr_type", -1, {
    if (!lp) return -1;
    if (!row_ok(lp, row)) {
      report(lp, 3, "get_constr_type: Row %d out of range\n", row);
      return -1;
    }
    return lp->row_type[row];
  });
}

VX_API vbool VX_CALL set_sense(model_rec* lp, vbool maximize) {
  // Only the value 1 means maximise; any other, 2 included, minimises. Setting the current sense
  // again flips nothing.
  VX_GUARD(lp, "set_sense", kNo, {
    if (!lp) return kNo;
    bool maxim = maximize == 1;
    bool now = (lp->row_type[0] & ROW_GE) != 0;
    if (maxim != now) {
      // Coefficients and constant flip together. Unscaled, 3x + 5 is held as 3 and -5 while
      // minimising and as -3 and 5 while maximising; get_rh returns 5 in both cases.
      mat_scale_row(lp->matrix, 0, -1);
      lp->orig_rhs[0] = my_chsign(true, lp->orig_rhs[0]);
    }
    lp->row_type[0] = maxim ? ROW_OBJECTIVE + ROW_GE : ROW_OBJECTIVE + ROW_LE;
    return kYes;
  });
}

VX_API vbool VX_CALL set_maxim(model_rec* lp) { return set_sense(lp, 1); }
VX_API vbool VX_CALL set_minim(model_rec* lp) { return set_sense(lp, 0); }

// Tests the ROW_GE bit that set_sense puts on row 0. A null model or one without row types counts
// as minimising.
VX_API vbool VX_CALL is_maxim(model_rec* lp) { return lp && lp->row_type && (lp->row_type[0] & ROW_GE) ? kYes : kNo; }

// ---- Lagrangean rows ----

VX_API vbool VX_CALL add_lag_con(model_rec* lp, const double* row, int con_type, double rhs) {
  // The null test must stay first, because the checks after it read the model. The row number
  // given to check_value is the one the new Lagrangean row will get.
  VX_GUARD(lp, "add_lag_con", kNo, {
    if (!lp || !check_entries(lp, "add_lag_con", 0, row, nullptr, 1, lp->n_columns, "column") ||
        !check_value(lp, "add_lag_con", rhs, "row", get_Lrows(lp) + 1))
      return kNo;
    return add_lag_row(lp, row, con_type, rhs);
  });
}

// Parses a dense row of n_columns numbers and hands it to add_lag_con. A bad string sets
// solve_status and adds no row.
VX_API vbool VX_CALL str_add_lag_con(model_rec* lp, const char* row_string, int con_type, double rhs) {
  VX_GUARD(lp, "str_add_lag_con", kNo, {
    if (!lp) return kNo;
    std::vector<double> v(lp->n_columns + 1, 0.0);
    const char* rest = nullptr;
    if (!parse_numbers(row_string, lp->n_columns, v.data() + 1, &rest)) {
      report(lp, 3, "str_add_lag_con: Bad string %s\n", rest);
      lp->solve_status = STATUS_INVALID_INPUT;
      return kNo;
    }
    if (!check_entries(lp, "str_add_lag_con", 0, v.data(), nullptr, 1, lp->n_columns, "column")) return kNo;
    return add_lag_con(lp, v.data(), con_type, rhs);
  });
}

}  // extern "C"
