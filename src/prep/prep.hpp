// Model preprocessing: scaling, presolve and the crash basis.
//
// The simplex solve entry calls presolve() once per solve; presolve runs the
// reductions on the first solve of a model, then always builds the crash
// basis and (re)scales. The model store, the writers and the result getters
// convert every value between the caller's units and the stored (scaled)
// units through the four conversions below, so callers never see scaling.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "frame/model.hpp"

namespace vx {

struct lp_stack;

// ---- per-model state (model_rec::prep, model_rec::index_map) ----

// A row that presolve removed, kept so that its activity can still be
// reported: original row number and (original column, coefficient in the
// caller's sign) pairs.
struct removed_row {
  int orig_row;
  std::vector<std::pair<int, double>> entries;
};

// Preprocessing state that outlives one solve.
struct presolve_state {
  vbool columns_scaled = 0;      // the column factors are applied to the data
  vbool presolve_done = 0;       // the reductions ran once; later solves only repair and rescale
  vbool bound_changed = 0;       // objective_bound was tightened by the last presolve
  double saved_objective_bound = 0;   // the caller's value before that
  double tightened_objective_bound = 0;
  int stop_status = 0;                // time-out or abort seen during this presolve (then no more polls)
  std::vector<removed_row> removed_rows;
  std::vector<int> removed_row_slot;  // by original row: 1 + position in removed_rows, 0 = kept
  std::shared_ptr<lp_stack> lp;       // postsolve record of the LP reductions (lp_presolve.hpp)
  // Rows whose coefficients the integer reductions rewrote, with the
  // caller's coefficients, so that their activity is reported as built.
  std::vector<removed_row> rewritten_rows;
  std::vector<int> rewritten_row_slot;  // by original row: 1 + position in rewritten_rows, 0 = as built
};

// The caller's numbering kept across presolve reductions.
struct orig_index_map {
  int original_rows;         // rows before presolve
  int original_columns;      // columns before presolve
  int* to_original;          // over current variables 0..sum: original row, or original column (from 1)
  int* to_current;           // over original variables 0..orig_rows+orig_cols: current index (columns from 1), 0 = removed
  double* removed_contribution;  // over original rows 0..orig_rows: activity of removed fixed columns (internal sign)
  int to_original_cap;       // allocated entries of to_original
  int to_current_cap;        // allocated entries of to_current
  int contribution_cap;      // allocated entries of removed_contribution
};

// Creates model->prep and model->index_map (identity maps for the current
// sizes). make_lp calls it; every other entry point here also creates them
// on demand, so a model without them still works.
bool prep_create(model_rec* model);
// Frees model->prep and model->index_map; delete_lp calls it.
void prep_free(model_rec* model);
presolve_state* prep_state(model_rec* model);

// ---- scaling ----

// Factor of row i (0..rows) / column j (1..columns); 1 when not scaled.
inline double row_scale(const model_rec* m, int row) {
  return (m->scaling_active && m->scalars) ? m->scalars[row] : 1.0;
}
inline double col_scale(const model_rec* m, int column) {
  return (m->scaling_active && m->scalars) ? m->scalars[m->n_rows + column] : 1.0;
}
inline bool is_scaled(const model_rec* m) { return m->scaling_active && m->scalars; }

// User value to stored value for variable index (0..rows: row, rows+j: column j).
// Magnitudes at or above infinity_value become +-infinity_value unscaled.
double to_stored_value(const model_rec* model, double value, int index);
// Stored value to user value (inverse of to_stored_value).
double to_user_value(const model_rec* model, double value, int index);
// Matrix coefficient conversions: value*r_i*c_j and value/(r_i*c_j).
double to_stored_coef(const model_rec* model, double value, int row, int column);
double to_user_coef(const model_rec* model, double value, int row, int column);
// Short names for the getters: stored -> caller's units.
inline double unscaled_value(const model_rec* m, double value, int index) { return to_user_value(m, value, index); }
inline double unscaled_coef(const model_rec* m, double value, int row, int column) {
  return to_user_coef(m, value, row, column);
}

// Computes and applies the scale factors (presolve calls it); returns the
// combined change measure. Does nothing when scale_mode is 0, or when the
// model is already scaled and SCL_EACH_SOLVE is not set (or a B&B level is active).
double run_scaling(model_rec* model);
// Removes all scaling (the body of the exported unscale).
void unscale_model(model_rec* model);
// Removes only the column factors; set_int calls it when an integer column is
// declared on a scaled model without SCL_INTEGER_COLUMNS.
void remove_column_scaling(model_rec* model);
// Alias used by the solve entry.
inline double scale_model(model_rec* model) { return run_scaling(model); }

// ---- crash basis ----

// Makes is_basic agree with the basis heading (installing the slack basis
// when none is valid) and, with crash_mode CRASH_BUILD, replaces slacks by
// structural columns. Always true.
bool crash_basis(model_rec* model);

// ---- presolve ----

// Runs at the start of every simplex solve: reductions on the first solve,
// then the crash basis and scaling. Returns 8 (go on), 2 (infeasible) or 3
// (unbounded).
int presolve(model_rec* model);
// A free row (right-hand side and range infinite) holds its infinity as a
// number in the simplex, so a ray can stop at it: true when the stored
// solution has such a row at an activity of infinite magnitude, which means
// the model is unbounded rather than optimal.
bool free_row_at_infinity(const model_rec* model);
// Call once the solve is over: gives objective_bound back the caller's
// value when presolve tightened it from the objective range (the tightened
// value is only valid for the model as it was presolved).
void presolve_finish(model_rec* model);

// ---- index maps ----

// Identity maps for the current sizes (rows 0..rows, columns 1..columns),
// contributions cleared. The building calls need not call it while the
// model is not presolved: without presolved_flag the maps are not read.
bool index_map_reset(model_rec* model);
// Writes the identity maps out for the current sizes (presolve start).
bool index_map_identity(model_rec* model);
// Row/column insertion and deletion on a presolved model (presolved_flag set):
// base is the first current index (row number, or column number from 1),
// count how many; call them before n_rows / n_columns change. Deleting sets to_current of each deleted original to 0,
// closes the gap in to_original and renumbers the rest.
bool index_map_insert(model_rec* model, int base, int count, bool is_row);
bool index_map_delete(model_rec* model, int base, int count, bool is_row);

// get_orig_index / get_lp_index semantics: index is a variable index
// (0..rows rows, rows+j columns). While presolved_flag is set both go
// through the maps; otherwise a column index above the row count comes back
// relative to it.
int orig_index(const model_rec* model, int index);
int lp_index(const model_rec* model, int index);
// Original row/column index of current row i / column j; a negative
// result means "no original counterpart" (for the generated lower-case names).
int orig_row_of(const model_rec* model, int row);
int orig_col_of(const model_rec* model, int column);
// get_Norig_rows / get_Norig_columns.
int norig_rows(const model_rec* model);
int norig_columns(const model_rec* model);
// Part of current row i's activity that columns removed by presolve carry,
// for build_solution to start the row from. Always 0: the presolved rows'
// right-hand sides already exclude the removed columns, so the reduced
// model's activities (best_values) must too; var_primalresult adds the
// removed part back for the caller's original rows.
double removed_contribution(const model_rec* model, int row);
// Adds the removed part to the stored row activities (best_values) of a
// presolved model, so that callers read the activity of the row they built;
// the solve calls it once the accuracy check is done.
void add_removed_contributions(model_rec* model);
// get_var_primalresult: full_values over original indices while presolve has
// removed rows or columns, else best_values.
double var_primalresult(model_rec* model, int index);

}  // namespace vx
