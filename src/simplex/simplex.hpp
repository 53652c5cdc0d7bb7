// The simplex engine: one iteration, pricing and ratio tests, the primal and
// dual phase drivers, and the working state they share.
//
// The basic solution rhs[1..rows] holds each basic variable measured from its
// lower bound; while bounds are shifted a column's upbo is its range, so a
// nonbasic variable sits at 0 (at_lower) or at upbo. rhs[0] is the objective
// row of the extended basis.
#pragma once

#include <algorithm>
#include <vector>

#include "frame/model.hpp"

namespace vx {

// Internal run codes that never leave spx_run.
enum : int {
  RUN_SWITCH_TO_PRIMAL = 20,
  RUN_SWITCH_TO_DUAL = 21,
  RUN_SINGULAR_BASIS = 22,
  RUN_LOST_FEASIBILITY = 23
};

// pending_actions bits: what the next loop must redo before iterating.
enum : int {
  ACTION_NO_START_REFACTOR = 1,
  ACTION_SHIFT_BOUNDS = 2,
  ACTION_RECOMPUTE = 4,
  ACTION_REFACTOR = 16
};

// Row-wise image of the constraint rows 1..rows of the (scaled) matrix, the
// objective row left out: the pivot row rho^T A then costs work in the
// nonzeros of rho instead of in all of A. Built at the first use in a run
// and dropped at the start of every run, so that changes to the matrix or
// its scaling between runs are always seen. Columns appended during a run
// (artificials) are not in it and are priced column by column.
struct row_image {
  bool valid = false;
  bool failed = false;           // the matrix has no image this run
  const void* matrix = nullptr;  // the sparse_matrix it was taken from
  int rows = 0, columns = 0;
  int elements = 0;              // column_ends[columns] at build time
  std::vector<int> start;        // row i occupies [start[i-1], start[i]), i = 1..rows
  std::vector<int> column;       // column number 1..columns
  std::vector<double> value;
  std::vector<unsigned char> mark;  // per variable, scratch of the product
  std::vector<int> touched;         // variables marked in mark
  std::vector<int> nonzero_rows;    // scratch: rows where x is nonzero
  std::vector<unsigned char> listed;  // scratch: members of a given variable list
};

// One breakpoint of the dual ratio test: ratio t, pivot magnitude a,
// variable j, position seq in the scan.
struct dual_breakpoint {
  double t, a;
  int j, seq;
};

// Engine working state (model_rec::spx), created on first use.
struct simplex_state {
  int pending_actions = 0;
  double phase1_cost_offset = 0;   // subtracted from every column cost in the dual phase 1
  int fixed_basic_rows = 0;
  std::vector<int> rejected;       // variables excluded from selection for now
  std::vector<double> cost_perturb; // per variable, added to the costs while perturbed is set
  bool perturbed = false;
  std::vector<int> artificial_origin; // per artificial (in column order): the variable it copied
  std::vector<int> flips;          // boxed variables the last dual ratio test passed over
  std::vector<dual_breakpoint> breakpoints;  // scratch of the dual ratio test
  std::vector<double> flip_col;    // scratch: packed column of a flipped variable
  std::vector<int> flip_index;
  bool step_found = false;
  int active_rule = 0;
  bool scan_reversed = false;
  int multi_refactcount = -1;      // refactorizations when the multiple-pricing store was filled
  int work_simplex_mode = SPX_DP;  // the search's working copy of simplex_mode
  int singular_count = 0, feasloss_count = 0;
  bool stall_handover = false;  // the primal gave a stalled run to the dual once
  bool cleanup = false;         // a dual run takes an optimal basis back within the bounds
  bool cleanup_spent = false;   // this run has had all its cleanups
  // Scales the dual simplex's primal feasibility tolerance. Below 1 a
  // caller wants the point within its bounds to round-off (a MIP's point
  // whose integers are fixed): the cleanup's verdict then stands.
  double primal_tol_factor = 1.0;
  // Rows past this one (0: none) hold only to a tolerance of their own
  // (a search's cut rows): a proof of infeasibility leaning on them allows
  // for it.
  int inexact_rows_from = 0;
  // Set when a run under primal_tol_factor < 1 ended infeasible on a row
  // that proves it beyond round-off (other verdicts there may hang on the
  // small pivots such a run takes).
  bool round_off_proof = false;
  int stop_marker = 0;             // 1 stop, 2 return to the root
  // Time-out or abort seen by a poll of the engine: the code of the last one
  // in this run, and for the first one of the solve whether a solution was
  // stored before it and whether the basis it left was primal feasible.
  int run_stop = 0;
  int solve_stop = 0;
  bool stop_had_incumbent = false;
  bool stop_point_feasible = false;
  bool sub_run = false;
  bool search_ran = false;  // the last spx_solve got past presolve to the simplex
  // The factorization that the last run ended with still belongs to the
  // basis (rows x columns as then): the next run may start from it.
  bool factor_warm = false;
  int factor_rows = 0, factor_columns = 0;
  // Objective cutoff of a search node (stored units of -rhs[0]; +inf none):
  // the dual phase 2 stops once its bound passes it.
  double cutoff = 1e300;
  bool cutoff_hit = false;

  // solve entry and preprocessing
  bool preprocessed = false;
  double objective_step = 0;
  double relaxed_objective = 0;
  double best_bound = 0;
  double last_bb_objective = 0;
  int last_lp_status = -1;
  int bb_best_depth = 0;
  int compressions = 0;
  int split_columns = 0;           // negative-part columns appended by preprocess
  int columns_before_split = 0;
  std::vector<int> split_map;      // per column: >0 negative part, -j flipped, <0 other: negative part of |v|

  // work vectors (sized to the model at each run)
  std::vector<double> drow, prow, pcol, work;
  // The dual loop updates its reduced costs along the pivot row between
  // refactorizations; any refactorization or new loop computes them afresh.
  bool dual_drow_valid = false;
  // The same for the primal loop, along the pivot row that the Devex and
  // steepest-edge update computes (pi_ready while it is at hand).
  bool primal_drow_valid = false;
  bool pi_ready = false;
  std::vector<double> rho;         // row of the inverse at the dual's leaving position
  // scratch of the reference-weight updates
  std::vector<double> weight_work, weight_col, weight_row, weight_col2, weight_y;
  std::vector<int> weight_list;
  std::vector<int> nzdrow, nzprow;
  // Set while spx_run works: the row image belongs to the run.
  bool in_run = false;
  bool out_of_memory = false;      // an allocation failed in this run: it ends with STATUS_OUT_OF_MEMORY
  row_image by_row;
};

simplex_state* spx_state(model_rec* model);
// The factor of the primal feasibility tolerance for a basic variable:
// primal_tol_factor, but 1 for the slack of a row that holds only to a
// tolerance of its own.
inline double primal_tol_factor_for(const model_rec* model, int var) {
  const simplex_state* s = model->spx;
  if (!s) return 1.0;
  if (s->inexact_rows_from > 0 && var >= s->inexact_rows_from && var <= model->n_rows) return 1.0;
  return s->primal_tol_factor;
}
void free_spx_state(model_rec* model);

// ---- phase-dependent costs (internal plug-in slot 6) ----
// While artificials are present only they carry a cost; in the dual phase 1
// every column cost is lowered by the cost offset.
vbool VX_CALL adjust_objective_value(model_rec* model, int varnr, double* value, double mult);
// The same, inline for the engine's own loops over the columns.
inline bool phase_cost(const model_rec* model, int varnr, double* value, double mult) {
  const int arts = model->artificial_count < 0 ? -model->artificial_count : model->artificial_count;
  if (arts > 0) {
    // Primal phase 1: only the artificials are priced; true costs count as 0.
    if (varnr <= model->n_total - arts) *value = 0;
  } else if (model->spx && varnr > model->n_rows) {
    const simplex_state* s = model->spx;
    if (s->phase1_cost_offset != 0) *value -= s->phase1_cost_offset;
    if (s->perturbed && varnr < static_cast<int>(s->cost_perturb.size())) *value += s->cost_perturb[varnr];
  }
  *value *= mult;
  if (*value < model->eps_machine && *value > -model->eps_machine) *value = 0;
  return *value != 0;
}

// ---- one iteration ----
// Result 2 = bound flip made, 0 = basis exchange made or stopped by the poll
// (then solve_status is no longer STATUS_RUNNING).
int performiteration(model_rec* model, int r, int e, double theta, bool primal, double* prow, int* nzprow);
// Hands the coming basis exchange to the factorization package; false, with
// solve_status = STATUS_OUT_OF_MEMORY, when the package could not hold it.
bool prepare_update(model_rec* model, int r, int e, double* pcol);
int ratio_of_position(model_rec* model, int r, double* pivot, bool flip, double harris, bool primal);
bool degenerate_weight(model_rec* model, const double* weights, int* count);
// The iteration poll of performiteration: true when the run must stop.
bool iteration_poll(model_rec* model);
// Remembers a time-out or abort status left by a poll; true when there was one.
bool note_stop(model_rec* model);

// ---- pricing and ratio tests ----
struct pricerec {
  double theta;
  double pivot;
  double limit;
  int index;
  model_rec* model;
  bool is_dual;
};
int compare_improvement(const pricerec* current, const pricerec* candidate);
int compare_substitution(const pricerec* current, const pricerec* candidate);
int col_prim(model_rec* model, bool skip_update, double* drow, int* nzdrow);
// A second look at the reduced costs when col_prim finds none: the candidate
// whose reduced cost, below the tolerance, is still far above the round-off
// of the terms that make it up (badly scaled rows), else 0. Prices afresh.
int col_prim_fine(model_rec* model, double* drow, int* nzdrow);
// Prices afresh; true when the reduced cost of v is no larger than the
// round-off of the terms that make it up (a ray along it is no ray: the
// parts of a split free column, one of them basic, show one at 1e-7 when
// the duals are near 1e9).
bool reduced_cost_is_roundoff(model_rec* model, int v, double* drow, int* nzdrow);
int row_prim(model_rec* model, int e, double* theta_out, double* pcol);
int row_dual(model_rec* model, int mode);
int col_dual(model_rec* model, int r, bool skip_update, double* prow, int* nzprow, double* drow, int* nzdrow);
inline bool is_rejected(const model_rec* model, int var) {
  if (!model->spx || model->spx->rejected.empty()) return false;
  const auto& rej = model->spx->rejected;
  return std::find(rej.begin(), rej.end(), var) != rej.end();
}

// ---- reference weights: plain unit weights until Devex / steepest edge land ----
double getPricer(model_rec* model, int i, bool is_dual);
void reset_pricer_weights(model_rec* model, int mode);
void updatePricer(model_rec* model, int r, int e, double* pcol, double* prow, int* nzprow);
void set_pricer_mode(model_rec* model, bool is_dual);
// Starts the weights of the current mode again (after steps they did not follow).
void restart_pricer_weights(model_rec* model);

// After a basis exchange of the dual loop: d -= (d_e / alpha_re) * pivot row.
void update_dual_reduced_costs(model_rec* model, int leaving, int e);
// After a basis exchange of the primal loop; false when the pivot row was not
// at hand and the reduced costs must be computed afresh.
bool update_primal_reduced_costs(model_rec* model, int leaving, int e);

// ---- phase drivers ----
int spx_run(model_rec* model);
bool primloop(model_rec* model, bool primal_feasible);
bool dualloop(model_rec* model, bool dual_feasible);

inline bool is_infinite_value(const model_rec* m, double x) { return x >= m->infinity_value || x <= -m->infinity_value; }
inline bool has_branching_entities(const model_rec* m) { return m->int_count + m->sc_count + m->sos_count > 0; }
inline int bb_depth(const model_rec* m) { return m->bb_level; }

}  // namespace vx
