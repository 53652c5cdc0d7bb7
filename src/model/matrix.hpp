// The sparse constraint matrix: column-major storage of every coefficient,
// the objective row (row 0) included, with a row index built on demand and a
// row-entry mode that stores the transpose so that a model can be filled row
// by row with plain appends.
//
// Indices are model indices: rows 0..rows, columns 1..columns. On the
// model's own matrix (model->matrix, not the Lagrangean one) every stored
// value passes the rounding rule, is negated in greater-or-equal rows (row 0
// of a maximisation included) and, where the caller asks, scaled.
//
// In row-entry mode (model matrix only) stored column r+1 is model row r and
// the stored row number of an element is its model column. The public mat_*
// operations below take model indices and route through the transpose
// themselves where the mode allows it; mat_set_value leaves the mode first.
#pragma once

#include "frame/model.hpp"

namespace vx {

struct sparse_matrix {
  model_rec* model;      // owner: reports, growth of the model's arrays, sign and scale rules
  int rows;              // rows, not counting row 0
  int columns;
  int reserved;          // not used by the operations
  double drop_eps;       // values with magnitude at or below it are not stored
  int row_capacity;      // row_ends has row_capacity+1 entries
  int column_capacity;   // column_ends has column_capacity+1 entries
  int elem_capacity;
  int* elem_col;         // per element
  int* elem_row;         // per element (-1: marked for removal by a lazy row delete)
  double* value;         // per element
  int* column_ends;      // column j occupies [column_ends[j-1], column_ends[j])
  int* row_order;        // element positions in row order (valid with row_index_valid)
  int* row_ends;         // row_ends[i] = elements in rows 0..i
  vbool row_index_valid;
  vbool row_mode;
  vbool has_marked;      // a lazy row delete left marked elements (compacted before any search)
};

// ---- creation and growth ----
sparse_matrix* mat_new(model_rec* model, int rows, int columns, double drop_eps);
void mat_release(sparse_matrix** matrix);
// Capacity growth by the rule of the matrix; true when the capacity covers
// count + extra afterwards. These work on the stored orientation: in
// row-entry mode the model's row growth must grow the stored columns.
bool mat_grow_rows(sparse_matrix* matrix, int extra);
bool mat_grow_columns(sparse_matrix* matrix, int extra);
bool mat_grow_elements(sparse_matrix* matrix, int extra);

// ---- counts and search ----
int mat_element_count(const sparse_matrix* matrix);
int mat_col_count(const sparse_matrix* matrix, int column);
int mat_row_count(sparse_matrix* matrix, int row);       // builds the row index; 0 on failure
// Position, -2 when absent, -1 on a bad index (reported at level 3).
int mat_findelm(sparse_matrix* matrix, int row, int column);
// Position, or -2 with *insert_pos set, or -1 on a bad index.
int mat_findins(sparse_matrix* matrix, int row, int column, int* insert_pos, bool strict);
// Stored value (internal sign and scale) or 0.
double mat_get_value(sparse_matrix* matrix, int row, int column);

// ---- changing values ----
bool mat_set_value(sparse_matrix* matrix, int row, int column, double value, bool do_scale);
// Replace a whole row / column. Index form when `indices` is not null
// (count entries), else dense values[1..columns] / values[0..rows].
bool mat_set_row(sparse_matrix* matrix, int row, int count, const double* values, const int* columns,
                 bool do_scale, bool check_row_mode);
bool mat_set_column(sparse_matrix* matrix, int column, int count, const double* values, const int* rows,
                    bool do_scale, bool check_row_mode);
// Fill a new last row / column; returns the number of stored elements (-1: a
// repeated row number in mat_add_column; mat_no_memory: the storage could not
// grow, nothing was stored). On the model's matrix the new row
// is row model->n_rows (already opened by shift_rows) and the new column is
// model->n_columns; on any other matrix it is rows+1 / columns+1 and the
// count rises by one. `multiplier` is the sign the caller wants (-1 for a
// greater-or-equal row in mat_add_row); mat_add_column also applies the
// per-row sign rule itself.
constexpr int mat_no_memory = -2;
int mat_add_row(sparse_matrix* matrix, int count, const double* values, const int* columns, double multiplier,
                bool check_row_mode);
int mat_add_column(sparse_matrix* matrix, int count, const double* values, const int* rows, double multiplier,
                   bool check_row_mode);
void mat_scale_row(sparse_matrix* matrix, int row, double factor);
void mat_scale_column(sparse_matrix* matrix, int column, double factor);

// ---- insert and delete ----
// delta > 0 opens delta empty rows/columns at *base (rows/columns rise by
// delta; a base just past the end appends). delta < 0 removes -delta from
// *base (clipped at the end). A negated *base (the lazy form) is accepted
// and removes at once too, leaving the same storage as the plain form.
// The counts are kept here: callers must not adjust rows/columns themselves.
bool mat_shift_rows(sparse_matrix* matrix, int* base, int delta);
bool mat_shift_columns(sparse_matrix* matrix, int* base, int delta);
// Removes marked elements and zero values; returns how many.
int mat_drop_zeros(sparse_matrix* matrix);
// Removes the elements of columns marked in `marked[1..columns]` (non-zero =
// drop) and renumbers the rest; null removes nothing. Returns how many
// elements went.
int mat_drop_columns(sparse_matrix* matrix, const unsigned char* marked);

// ---- row index and checks ----
bool mat_prepare(sparse_matrix* matrix);
// Counts elements per row (0..rows) and per column (1..columns) into the
// given arrays (allocated here when null; freed when free_them); with
// presolve active and trace or verbosity >= 5 reports empty rows and
// columns. Returns how many were reported.
int mat_checkcounts(sparse_matrix* matrix, int* row_counts, int* column_counts, bool free_them);
// Enter (leaving = false) or leave (leaving = true) the transposed storage.
bool mat_flip_orientation(sparse_matrix* matrix, bool leaving);
// Element positions [*begin, *end) of a column, or of a row (through
// row_order) when by_row; false on a bad index or when the row index fails.
bool mat_element_range(sparse_matrix* matrix, int index, bool by_row, int* begin, int* end);
// Smallest j with column_ends[j] > position.
int mat_column_of(const sparse_matrix* matrix, int position);
// Marks the cached state (row index) stale.
inline void mat_invalidate(sparse_matrix* matrix) {
  if (matrix) matrix->row_index_valid = 0;
}

// ---- the model's sign rule ----
// True when model row i is stored negated (greater-or-equal rows, row 0 of
// a maximisation).
inline bool is_chsign(const model_rec* model, int row) {
  return model->row_type && (model->row_type[row] & 3) == 2;
}
inline double my_chsign(bool t, double x) { return (t && x != 0) ? -x : x; }

// Element access through the exported get_mat_byindex family: row number,
// column number and value of stored element `position` (mapped through
// row_order when by_row). False when the position is out of range.
bool mat_element_at(sparse_matrix* matrix, int position, bool by_row, int* row, int* column, double* value);

}  // namespace vx
