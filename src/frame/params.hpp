// The parameter set: one table of settings with their defaults and their
// exported setter and getter. make_lp writes the defaults from it, the plain
// setters and getters are generated from it, and the tests walk it.
#pragma once

#include "frame/model.hpp"

// X(field, api type, default, setter, getter): settings whose setter stores
// its argument unchanged and whose getter returns the field.
#define VX_PLAIN_PARAMS(X)                                                    \
  X(verbosity, int, VERB_INFO, set_verbose, get_verbose)                      \
  X(print_mode, int, 0, set_print_sol, get_print_sol)                         \
  X(trace_on, vbool, 0, set_trace, is_trace)                                  \
  X(lag_trace_on, vbool, 0, set_lag_trace, is_lag_trace)                      \
  X(debug_on, vbool, 0, set_debug, is_debug)                                  \
  X(timeout_seconds, int, 0, set_timeout, get_timeout)                        \
  X(eps_value, double, 1e-12, set_epsel, get_epsel)                           \
  X(eps_primal, double, 1e-10, set_epsb, get_epsb)                            \
  X(eps_dual, double, 1e-9, set_epsd, get_epsd)                               \
  X(eps_pivot, double, 2e-7, set_epspivot, get_epspivot)                      \
  X(eps_perturb, double, 1e-5, set_epsperturb, get_epsperturb)                \
  X(eps_int, double, 1e-7, set_epsint, get_epsint)                            \
  X(objective_bound, double, 1e30, set_obj_bound, get_obj_bound)              \
  X(break_value, double, -1e30, set_break_at_value, get_break_at_value)       \
  X(break_first, vbool, 0, set_break_at_first, is_break_at_first)             \
  X(branch_floor_default, int, DIR_FLOOR_FIRST, set_bb_floorfirst, get_bb_floorfirst) \
  X(branch_rule, int, 0, set_bb_rule, get_bb_rule)                            \
  X(bb_depth_limit, int, -50, set_bb_depthlimit, get_bb_depthlimit)           \
  X(solution_limit, int, 1, set_solutionlimit, get_solutionlimit)             \
  X(scale_mode, int, 0, set_scaling, get_scaling)                             \
  X(improve_mode, int, 0, set_improve, get_improve)                           \
  X(anti_degen_mode, int, 0, set_anti_degen, get_anti_degen)                  \
  X(presolve_mode, int, 0, set_presolve, get_presolve)                        \
  X(pivot_mode, int, PRICE_RULE_DEVEX + PRICE_STALL_FALLBACK, set_pivoting, get_pivoting) \
  X(simplex_mode, int, SPX_DP, set_simplextype, get_simplextype)              \
  X(tighten_bounds, vbool, 0, set_bounds_tighter, get_bounds_tighter)

// Y(field, default): settings whose setter or getter does more (written by
// hand), that have no exported setter at all, or whose setter belongs to
// another family (crash_mode: set_basiscrash with the basis functions).
#define VX_SPECIAL_PARAMS(Y)  \
  Y(infinity_value, 1e30)     \
  Y(eps_machine, 2.22e-16)    \
  Y(mip_gap_abs, 1e-9)        \
  Y(mip_gap_rel, 1e-9)        \
  Y(scale_limit, 5.0)         \
  Y(refactor_limit, 0)        \
  Y(neg_range, -1e6)          \
  Y(lag_tolerance, 0.001)     \
  Y(crash_mode, CRASH_OFF)    \
  Y(multiprice_size, 0)

namespace vx {

// Partial pricing blocks of one side (model_rec::partial_rows / partial_cols).
// Block b (1..block_count) covers starts[b] .. starts[b+1]-1 in variable
// numbering; the column side has a leading block 1 that holds the row
// variables 1..rows, so its caller blocks are 2..block_count.
struct partial_blocks {
  int block_count;
  int current_block;   // from 1
  int* starts;         // 1..block_count+1 (element 0 unused)
  int* saved_starts;   // copy of starts, same layout
};

// Multiple pricing working record (model_rec::multiprice); the requested size
// is model_rec::multiprice_size. The candidate store belongs to pricing,
// which allocates it with malloc; free_multiprice releases it.
struct multiprice_rec {
  int effective_size;  // working size
  int used;            // stored candidates
  int capacity;        // allocated candidate records
  void* candidates;
};

// Writes every default of the table (make_lp).
void set_param_defaults(model_rec* model);
void free_partial_blocks(partial_blocks** blocks);
void free_multiprice(model_rec* model);

}  // namespace vx
