// The model record: every exported function works on one of these.
//
// model_rec is standard layout and begins with the plug-in head (the api
// table of exported entry points followed by the eight internal slots), so a
// plug-in that receives a model_rec* can call back into the library through
// it without linking against us. Everything after the head is private and
// may change freely.
//
// Index conventions: rows 1..n_rows (row 0 is the objective), columns
// 1..n_columns; arrays over variables use index i for row i and n_rows+j for
// column j (length n_total+1). Internal form: the objective is minimised (a
// maximisation stores row 0 negated), greater-or-equal rows are stored
// negated, a row's range width lives in orig_upbo at the row's index.
#pragma once

#include <cstdio>
#include <type_traits>

#include "vexlin.h"
#include "vexlin_plugin.h"

namespace vx {
struct sparse_matrix;
struct name_index;
struct name_entry;
struct work_vector_pool;
struct basis_snapshot;
struct bb_node;
struct sos_group;
struct pseudo_cost_rec;
struct orig_index_map;
struct partial_blocks;
struct multiprice_rec;
struct bfp_table;
struct xli_table;
struct simplex_state;
struct mip_state;
struct presolve_state;
}  // namespace vx

struct model_rec {
  // ---- plug-in head: layout fixed, see vexlin_plugin.h ----
  vx_api_table api;
  vx_internal_slots internal;
  // services a factorization package reads engine state through (vexlin_plugin.h,
  // set by set_BFP); part of the plug-in head, so it must stay right here
  const vx_package_services* services;

  // ---- 1. identity and sizes ----
  char* model_name;
  int n_rows, n_columns, n_total;
  int row_capacity, column_capacity, sum_capacity;
  int n_equalities;
  int int_count, sc_count, sos_var_count;
  vbool names_in_use;
  vx::name_entry** row_names;
  vx::name_entry** col_names;
  vx::name_index* row_name_index;
  vx::name_index* col_name_index;

  // ---- 2. model data ----
  vx::sparse_matrix* matrix;
  double* orig_rhs;      // 0..rows; [0] = negated constant of the internal objective
  double* rhs;           // working copy
  int* row_type;         // 0..rows; bit 4 marks row 0
  double* orig_upbo;     // 0..sum
  double* orig_lowbo;    // 0..sum
  double* upbo;          // working copies
  double* lowbo;
  unsigned char* column_flags;  // 0..columns: 1 integer, 2 semi-continuous, 4 SOS member
  double* sc_bounds;     // 0..columns
  int* free_split_map;   // 0..columns
  int* branch_priority;
  unsigned char* branch_modes;
  vx::sos_group* sos_groups;
  int sos_count;            // number of sets in sos_groups
  int* sos_priority_list;   // [0..sos_priority_count-1]: SOS member columns in priority order
  int sos_priority_count;
  double* scalars;       // 0..sum
  vbool scaling_active;
  vx::sparse_matrix* lag_matrix;
  int* lag_row_type;
  double* lag_rhs;
  double* lag_multipliers;

  // ---- 3. parameters (defaults set by make_lp) ----
  int verbosity;
  int print_mode;
  vbool trace_on, lag_trace_on, debug_on;
  int timeout_seconds;
  double infinity_value;
  double eps_value, eps_primal, eps_dual, eps_pivot, eps_perturb, eps_int, eps_machine;
  double mip_gap_abs, mip_gap_rel;
  double objective_bound, break_value;
  vbool break_first;
  vbool branch_floor_default;
  int branch_rule;
  int bb_depth_limit;
  int solution_limit;
  int scale_mode;
  double scale_limit;
  int improve_mode;
  int anti_degen_mode;
  int presolve_mode;
  int pivot_mode;
  int simplex_mode;
  int refactor_limit;
  int crash_mode;
  vbool tighten_bounds;
  double neg_range;
  double lag_tolerance;
  int multiprice_size;
  int lp_method;  // VX_LP_* (an addition: interior point before the simplex)
  int barrier_threads;  // 0: one thread (the default), -1: the runtimes' own, else the count
  vbool barrier_no_crossover;  // the interior point is the result (default: crossover)
  vbool barrier_measured;      // the last solve took a barrier point, measured as follows
  double barrier_primal_inf, barrier_dual_inf, barrier_gap;
  vx::partial_blocks* partial_rows;
  vx::partial_blocks* partial_cols;

  // ---- 4. solution store and results ----
  int solve_status, simplex_status, solution_count;
  double* solution;      // working solution over variables
  double* best_values;   // [0] objective, then rows, then columns
  double* full_values;   // over original indices when presolved
  double* duals;
  double* dual_from;
  double* dual_till;
  double* obj_from;
  double* obj_till;
  double* obj_from_till_basic;
  int sensitivity_rows, sensitivity_columns;  // model size the arrays above were computed for
  // iterations and bound flips of the current simplex run, and the totals of earlier runs
  long long iter_count, bound_flip_count, total_iter, total_bound_flips;
  int solve_calls;
  double time_started, time_finished;

  // ---- 5. basis and engine state ----
  int* basis_heading;        // 0..rows; [0] = origin marker
  unsigned char* is_basic;   // 0..sum
  unsigned char* at_lower;   // 0..sum
  vbool basis_is_valid;
  unsigned char refactor_request;
  vbool bounds_unshifted;
  int artificial_count;
  vx::basis_snapshot* saved_bases;
  vbool just_refactorized;   // set when a factorization finishes, cleared by an update
  int phase_mode;
  int* pricing_counters;     // eleven integers
  double* pricer_weights;
  vx::multiprice_rec* multiprice;
  vx::work_vector_pool* work_vectors;
  vx::simplex_state* spx;    // engine working state (simplex subsystem)

  // ---- 6. branch-and-bound state ----
  vx::bb_node* bb_stack;
  vx::pseudo_cost_rec* pseudo_costs;
  int bb_level, bb_max_depth;
  long long bb_node_count;
  int search_break;
  vx::mip_state* mip;        // further search working state (mip subsystem)

  // ---- 7. presolve ----
  vbool presolved_flag;
  vbool keep_index_maps;
  vx::orig_index_map* index_map;
  vbool matrix_validated;
  vx::presolve_state* prep;

  // ---- 8. plug-in handles ----
  void* bfp_library;
  vx::bfp_table* bfp;        // factorization package entry points
  void* bfp_data;            // the package's private data
  void* xli_library;
  vx::xli_table* xli;

  // ---- 10. user callbacks and output ----
  vx_abort_func abort_fn;
  void* abort_handle;
  // Set when the abort callback has asked to stop during this solve: every
  // later poll of the solve stops too, so a loop that takes one stop for a
  // failure of its own and goes on (a cut round, a sub-search) cannot
  // swallow the request. Cleared when a solve begins.
  vbool abort_asked;
  vx_log_func log_fn;
  void* log_handle;
  vx_msg_func msg_fn;
  void* msg_handle;
  int msg_mask;
  FILE* output_stream;
  vbool owns_output;
  char* message_buffer;

  // ---- 11. re-entry (frame/reentry.hpp) ----
  int callback_depth;  // > 0 while one of the host's callbacks runs
  int solve_depth;     // > 0 while solve runs
};

static_assert(std::is_standard_layout_v<model_rec>, "model_rec must stay standard layout for plug-ins");
