/*
 * vexlin.h - the C interface of the vexlin LP/MIP solver library.
 *
 * A host creates a model_rec with make_lp (or one of the readers), fills it
 * with rows, columns, bounds and variable types, sets parameters, calls solve
 * and reads back the results.  Every function below is exported by the shared
 * library under exactly this name.
 *
 * Conventions
 *  - Rows are numbered 1..rows, row 0 is the objective; columns 1..columns.
 *    Dense arrays passed in or out are indexed like that (index 0 = objective
 *    row) unless the comment says "[0..n-1]".  Arrays that combine rows and
 *    columns use index i for row i and rows+j for column j.
 *  - Booleans are one byte (vbool, VX_TRUE/VX_FALSE).  Reals are doubles.
 *  - Functions that fail report a message starting with their own name
 *    through the model's report function and return false, 0, -1 or NULL.
 *  - Arrays returned through get_ptr_* belong to the model and stay valid
 *    until the next solve or change of the model.  Names returned as text
 *    belong to the library.  Models returned by make_lp and the readers
 *    belong to the caller, who releases them with delete_lp or free_lp.
 *  - Everything runs on the caller's thread; one model is used by one thread
 *    at a time.
 *  - Inside a callback of a model (log, abort, message) that model may be
 *    read but not changed: the getters, is_/has_ tests and print_ reports
 *    run, as do set_verbose, set_print_sol, set_trace, set_lag_trace,
 *    set_debug, set_timeout, set_break_at_first, set_break_at_value,
 *    set_obj_bound, set_mip_gap, set_solutionlimit, set_PseudoCosts,
 *    put_logfunc, put_abortfunc, put_msgfunc, print_str and column_in_lp.
 *    Everything else on that model (building calls, other settings, solve,
 *    delete_lp, free_lp, resize_lp, file writers, set_BFP, set_XLI, basis
 *    calls, set_outputfile/set_outputstream, unscale, and the duals and
 *    sensitivity getters with print_duals and print_tableau, which compute
 *    on first use) is refused: it reports "<function>: not allowed while the
 *    model is being solved" and returns its failure value (solve returns
 *    STATUS_RUNNING) without changing anything.
 *  - Sizes and counts are checked: a model holds at most 2^28 rows and 2^28
 *    columns, and a count larger than the entries it can name is refused.
 *  - Matrix and objective coefficients must be finite and below infinity
 *    (get_infinite) in magnitude, and so must the objective constant be
 *    finite. Right-hand sides, ranges and bounds may be infinite: a magnitude
 *    at or above infinity means infinite. NaN is always refused.
 */
#ifndef VEXLIN_H
#define VEXLIN_H

#include <stdio.h>

/* ---- Export and calling-convention macros ------------------------------- */

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(VEXLIN_BUILDING)
#    define VX_API __declspec(dllexport)
#  elif defined(VEXLIN_STATIC)
#    define VX_API
#  else
#    define VX_API __declspec(dllimport)
#  endif
#  if defined(_WIN32) && !defined(_WIN64)
#    define VX_CALL __stdcall /* the callee removes the arguments */
#  else
#    define VX_CALL
#  endif
#else
#  if defined(__GNUC__) || defined(__clang__)
#    define VX_API __attribute__((visibility("default")))
#  else
#    define VX_API
#  endif
#  define VX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types ---------------------------------------------------------- */

/* The model and all solver state; opaque to hosts. */
typedef struct model_rec model_rec;

/* One-byte boolean used by every function of this interface. */
typedef unsigned char vbool;
#define VX_FALSE 0
#define VX_TRUE 1

/* Version reported by vexlin_version. */
#define VEXLIN_VERSION_MAJOR 5
#define VEXLIN_VERSION_MINOR 1
#define VEXLIN_VERSION_RELEASE 1
#define VEXLIN_VERSION_BUILD 3

/* ---- Status codes (solve, get_status; texts by get_statustext) ------------ */

#define STATUS_INVALID_INPUT -4
#define STATUS_NO_BFP -3
#define STATUS_OUT_OF_MEMORY -2
#define STATUS_NOT_SOLVED -1
#define STATUS_OPTIMAL 0
#define STATUS_SUBOPTIMAL 1
#define STATUS_INFEASIBLE 2
#define STATUS_UNBOUNDED 3
#define STATUS_DEGENERATE 4
#define STATUS_NUMERIC_FAILURE 5
#define STATUS_USER_ABORT 6
#define STATUS_TIMEOUT 7
#define STATUS_RUNNING 8
#define STATUS_FUTURE 9
#define STATUS_BB_FAILED 10
#define STATUS_BB_BREAK 11
#define STATUS_BB_FEASIBLE 12
#define STATUS_BB_NO_FEASIBLE 13

/* ---- Row types (add_constraint, set_constr_type, get_constr_type) --------- */

#define ROW_FREE 0      /* accepted by the setters; stored as ROW_LE with rhs +infinity */
#define ROW_LE 1        /* less than or equal */
#define ROW_GE 2        /* greater than or equal */
#define ROW_EQ 3        /* equality */
#define ROW_OBJECTIVE 4 /* bit that marks row 0 in get_constr_type */

/* ---- Verbosity levels (set_verbose) --------------------------------------- */

#define VERB_SILENT 0  /* printed reports only */
#define VERB_ERROR 1
#define VERB_WARNING 2
#define VERB_NOTICE 3  /* invalid arguments of calls */
#define VERB_INFO 4    /* default */
#define VERB_DETAIL 5
#define VERB_ALL 6

/* ---- Solution printing (set_print_sol, bits) ------------------------------ */

#define PRINT_SOL_ON 1
#define PRINT_SOL_NONZERO 2 /* leave out values below epsb in magnitude */

/* ---- Simplex types (set_simplextype, bits) -------------------------------- */

#define SPX_PHASE1_PRIMAL 1
#define SPX_PHASE1_DUAL 2
#define SPX_PHASE2_PRIMAL 4
#define SPX_PHASE2_DUAL 8
#define SPX_PP 5  /* primal, then primal */
#define SPX_DP 6  /* dual phase 1, primal phase 2 (default) */
#define SPX_PD 9  /* primal phase 1, dual phase 2 */
#define SPX_DD 10 /* dual, then dual */
/* Mode bit: the dual simplex leaves its phase 2 to the primal simplex while
   the pricing rule is the caller's own (not the fallback of a stall). */
#define SPX_DUAL_TO_PRIMAL 16

/* ---- Pricing (set_pivoting): rule = value % 4, mode bits in 0x3FFC -------- */

#define PRICE_RULE_FIRST 0
#define PRICE_RULE_LARGEST 1
#define PRICE_RULE_DEVEX 2
#define PRICE_RULE_STEEPEST 3
#define PRICE_UNIT_START_WEIGHTS 4
#define PRICE_STALL_FALLBACK 32
#define PRICE_SCAN_REVERSED 1024
#define PRICE_SCAN_ALTERNATING 2048

/* ---- Improvement (set_improve, bits) -------------------------------------- */

#define IMPROVE_FSOLVE 1
#define IMPROVE_BSOLVE 2
#define IMPROVE_DUALLOOP 4

/* ---- Anti-degeneracy (set_anti_degen, bits) ------------------------------- */

#define DEGEN_DUAL_LOOP 1
#define DEGEN_PRIMAL_LOOP 2
#define DEGEN_RETRY_DEGENERATE 4
#define DEGEN_RETRY_NUMERIC 8
#define DEGEN_RETRY_FEASLOSS 16
#define DEGEN_RETRY_INFEASIBLE 32
#define DEGEN_IN_SEARCH 128

/* ---- Presolve (set_presolve, bits; any of 0x7F = reductions active) ------- */

#define PRE_ROWS 1
#define PRE_COLUMNS 2
#define PRE_DUPLICATE_ROWS 4
#define PRE_SOS_CONVERT 32
#define PRE_IN_PHASES 64
#define PRE_WANT_DUALS 128
#define PRE_WANT_SENSITIVITY 256
/* Root strengthening of the branch-and-bound search (models with integer
   columns): bound propagation and probing, and cutting planes. */
#define PRE_PROBE 512
#define PRE_CUTS 1024
/* LP reductions for models without integer, semi-continuous, SOS or
   Lagrangean parts; they run after the reductions above and keep what is
   needed to give removed columns their values and removed rows and columns
   their dual values back (get_var_primalresult, get_var_dualresult). Any of
   them also turns singleton rows into bounds and takes out empty and fixed
   columns. PRE_LP_DOUBLETON: an equality with two columns substitutes one of
   them out (its bounds move to the other). PRE_LP_FREECOL: a free or
   implied-free column with one entry is solved from its equality row.
   PRE_LP_FORCING: a row that its columns' bounds keep inside its own goes;
   a row whose bounds let its columns only one way fixes them there.
   PRE_LP_DOMINATED: a column that its cost and rows drive to one bound is
   fixed there. PRE_LP: all four. */
#define PRE_LP_DOUBLETON 0x10000
#define PRE_LP_FREECOL 0x20000
#define PRE_LP_FORCING 0x40000
#define PRE_LP_DOMINATED 0x80000
#define PRE_LP (PRE_LP_DOUBLETON | PRE_LP_FREECOL | PRE_LP_FORCING | PRE_LP_DOMINATED)
/* Primal heuristics of the branch-and-bound search (models with integer columns and
   neither semi-continuous columns nor sets): rounding of every node's LP point, diving
   from the root relaxation, the feasibility pump at the root when no incumbent exists,
   and sub-searches with many integer columns fixed (RENS at the root, RINS now and then
   at nodes) within a node limit and a share of the time. They change no answer, only
   how soon incumbents come. */
#define PRE_HEURISTICS 0x1000000
/* Presolve reductions for models with integer columns (on the first solve,
   before the reductions above): PRE_MIP_BOUNDS tightens the bounds of integer
   columns from the rows, rounded, to a fixed point; PRE_MIP_COEFS tightens
   the coefficients of binaries in one-sided rows (a row slack at one value
   of the binary gets a smaller coefficient and right-hand side), skipped
   when sensitivity is wanted. Both keep every integer solution. A rewritten
   row reports the activity of the row as built; get_mat and the writers
   show the rewritten row. Off in the library's default; on in the CLI's. */
#define PRE_MIP_BOUNDS 2048
#define PRE_MIP_COEFS 4096
/* With PRE_CUTS: clique cuts from a conflict graph of the binary columns
   (pairs that no row lets be at their values together). Off by default. */
#define PRE_CUTS_CLIQUE 0x4000000
/* With PRE_CUTS: implied bound cuts x <= u0 + (u1 - u0) y (and the like for
   lower bounds) from the bounds that probing a binary y finds for x on each
   side. Off by default. */
#define PRE_CUTS_IMPLIED 0x2000000
/* With PRE_CUTS: flow cover cuts from rows read as a balance of flows, each
   continuous column under a variable upper bound x <= u y (a two-term row
   with a binary y) switched on by its binary. Off by default. */
#define PRE_CUTS_FLOW 0x8000000
/* Bound propagation at every node of the branch-and-bound search (models
   with integer columns and neither semi-continuous columns nor sets): the
   bounds a branch moves are carried through the rows and, once an
   incumbent is known, through the objective cutoff; integer columns take
   the rounded bounds, and a branch left without room is closed without its
   LP. Changes no answer, only the work. Off in the library's default; on in
   the CLI's. */
#define PRE_NODE_PROPAGATE 0x20000000

/* ---- Scaling (set_scaling): type = value & 7, mode bits above ------------- */

#define SCL_TYPE_NONE 0
#define SCL_TYPE_MAX 1
#define SCL_TYPE_MIDRANGE 2
#define SCL_TYPE_AVERAGE 3
#define SCL_TYPE_GEOMETRIC 4
#define SCL_TYPE_ITERATIVE 7
#define SCL_SQUARED 8
#define SCL_IN_LOGS 16
#define SCL_ROUND_POW2 32
#define SCL_FINAL_MAX_PASS 64
#define SCL_INTEGER_COLUMNS 128
#define SCL_EACH_SOLVE 256

/* ---- Branching (set_bb_rule): rule = value & 7, mode bits above ----------- */

#define BB_SELECT_FIRST 0
#define BB_SELECT_GAP 1
#define BB_SELECT_RANGE 2
#define BB_SELECT_FRACTION 3
#define BB_SELECT_PSEUDOCOST 4
#define BB_SELECT_PSEUDOCOST_B 5
#define BB_SELECT_PSEUDOCOST_C 6
#define BB_SELECT_REVERSED 8
#define BB_DIRECTION_REVERSED 16
#define BB_WEIGHT_OBJECTIVE 32
#define BB_USE_PSEUDOCOSTS 64
#define BB_PREFER_FREQUENT 128
#define BB_RANDOMIZE 256
#define BB_RULE_RESET_ON_IMPROVE 1024
#define BB_RESTART_PSEUDOCOSTS 2048
#define BB_PREFER_RARE 4096
#define BB_AUTO_PRIORITY 8192
/* Reliability branching, with rule BB_SELECT_PSEUDOCOST or BB_SELECT_PSEUDOCOST_C: in the top
   levels of the search, the fractional columns whose pseudo-costs are not learnt yet get both
   child LPs solved (the most fractional first, a few per node, within about a tenth of the
   search's time), and their pseudo-costs start from what those cost. */
#define BB_RELIABILITY 16384
/* Node selection. Without these bits the search is depth first. With one of them, below the root
   the open nodes wait in a queue and the search takes the one with the best LP bound
   (BB_NODE_BEST_BOUND) or the best estimate of the integer point below it (BB_NODE_BEST_ESTIMATE:
   its bound plus the pseudo-cost degradations of its fractional columns; every few nodes, and
   whenever that node's bound lies far in the gap, the best bound instead). From that node it
   plunges: it goes on into the child branched on first while the node's bound stays within a
   fraction of the gap of the best open bound. With both bits, the estimate. Models with
   semi-continuous columns or special ordered sets are searched depth first. */
#define BB_NODE_BEST_BOUND 32768
#define BB_NODE_BEST_ESTIMATE 65536

/* ---- Branching direction (set_bb_floorfirst, set_var_branch) -------------- */

#define DIR_CEILING_FIRST 0
#define DIR_FLOOR_FIRST 1
#define DIR_AUTOMATIC 2
#define DIR_USE_DEFAULT 3 /* per column only: use the model default */

/* ---- Crash basis (set_basiscrash) ----------------------------------------- */

#define CRASH_OFF 0
#define CRASH_BUILD 2

/* ---- Message-callback events (put_msgfunc mask bits) ---------------------- */

#define EVT_PRESOLVE_DONE 1
#define EVT_SIMPLEX_STEP 2
#define EVT_REFACTORIZED 4
#define EVT_PHASE1_DONE 8
#define EVT_ROOT_RELAXATION 16
#define EVT_FIRST_INTEGER 128
#define EVT_EQUAL_INTEGER 256
#define EVT_BETTER_INTEGER 512
#define EVT_NEW_BRANCH 1024
#define EVT_PSEUDOCOST_SETUP 8192

/* ---- Callbacks ------------------------------------------------------------- */

/* Abort callback, polled during long runs: 0 = go on; 255 = end the
   branch-and-bound search gracefully (below depth 1); other = abort. */
typedef int (VX_CALL *vx_abort_func)(model_rec *lp, void *userhandle);
/* Log callback: receives each report (cut to 511 characters, with its own
   line end). The text is valid only during the call. */
typedef void (VX_CALL *vx_log_func)(model_rec *lp, void *userhandle, const char *text);
/* Message callback: told of one EVT_* event selected by the mask. */
typedef void (VX_CALL *vx_msg_func)(model_rec *lp, void *userhandle, int event);

/* ==== Exported functions =================================================== */

/* ---- Model lifecycle, version, status and sizes ---------------------------- */

/* New model with `rows` empty rows and `columns` columns (bounds 0..infinity); NULL for negative
   sizes, sizes above 2^28 (reported on standard error) or no memory. Caller owns it: delete_lp. */
VX_API model_rec *VX_CALL make_lp(int rows, int columns);
/* Frees the model and everything it owns; NULL does nothing. */
VX_API void VX_CALL delete_lp(model_rec *lp);
/* delete_lp(*plp) and sets *plp to NULL; a NULL handle does nothing. */
VX_API void VX_CALL free_lp(model_rec **plp);
/* Grows capacity, or deletes trailing columns/rows down to the given counts; false (nothing
   changed) for sizes above 2^28 or when the space cannot be had. */
VX_API vbool VX_CALL resize_lp(model_rec *lp, int rows, int columns);
/* Stores 5, 1, 1, 3 through each non-NULL pointer; takes no model. */
VX_API void VX_CALL vexlin_version(int *majorversion, int *minorversion, int *release, int *build);
/* Constant text of a status code (model unused); never fails. Library-owned static text. */
VX_API const char *VX_CALL get_statustext(model_rec *lp, int statuscode);
/* Status of the last solve; -1 before the first. */
VX_API int VX_CALL get_status(model_rec *lp);
/* Seconds spent in the last (or running) solve. */
VX_API double VX_CALL time_elapsed(model_rec *lp);
/* Current number of rows. */
VX_API int VX_CALL get_Nrows(model_rec *lp);
/* Current number of columns. */
VX_API int VX_CALL get_Ncolumns(model_rec *lp);
/* Row count before presolve (current count when not presolved). */
VX_API int VX_CALL get_Norig_rows(model_rec *lp);
/* Column count before presolve (current count when not presolved). */
VX_API int VX_CALL get_Norig_columns(model_rec *lp);
/* Number of Lagrangean rows; 0 when none. */
VX_API int VX_CALL get_Lrows(model_rec *lp);
/* Number of stored constraint-matrix entries. */
VX_API int VX_CALL get_nonzeros(model_rec *lp);
/* Solves the model; returns a STATUS_* code (STATUS_NO_BFP when no factorization engine).
   A MIP whose relaxation is unbounded is UNBOUNDED only when it has an integer
   point (found by a second search without objective), INFEASIBLE when it has none. */
VX_API int VX_CALL solve(model_rec *lp);

/* ---- Parameters ------------------------------------------------------------ */

/* Report filter level VERB_* (default VERB_INFO). */
VX_API void VX_CALL set_verbose(model_rec *lp, int verbose);
/* Report filter level. */
VX_API int VX_CALL get_verbose(model_rec *lp);
/* Solution printing mode PRINT_SOL_* (default 0). */
VX_API void VX_CALL set_print_sol(model_rec *lp, int print_sol);
/* Solution printing mode. */
VX_API int VX_CALL get_print_sol(model_rec *lp);
/* Extra progress reports on/off. */
VX_API void VX_CALL set_trace(model_rec *lp, vbool trace);
/* Trace flag. */
VX_API vbool VX_CALL is_trace(model_rec *lp);
/* Lagrangean progress reports on/off. */
VX_API void VX_CALL set_lag_trace(model_rec *lp, vbool lag_trace);
/* Lagrangean trace flag. */
VX_API vbool VX_CALL is_lag_trace(model_rec *lp);
/* Debug reports on/off. */
VX_API void VX_CALL set_debug(model_rec *lp, vbool debug);
/* Debug flag. */
VX_API vbool VX_CALL is_debug(model_rec *lp);
/* Solve time-out in seconds; 0 = none. */
VX_API void VX_CALL set_timeout(model_rec *lp, int sectimeout);
/* Solve time-out in seconds. */
VX_API int VX_CALL get_timeout(model_rec *lp);
/* Sets infinity to |infinity|, moving bounds and limits that equal the old +infinity. */
VX_API void VX_CALL set_infinite(model_rec *lp, double infinity);
/* Magnitude at or above which values are infinite (default 1e30). */
VX_API double VX_CALL get_infinite(model_rec *lp);
/* True when |value| >= infinity. */
VX_API vbool VX_CALL is_infinite(model_rec *lp, double value);
/* General zero threshold (default 1e-12). */
VX_API void VX_CALL set_epsel(model_rec *lp, double epsel);
/* General zero threshold. */
VX_API double VX_CALL get_epsel(model_rec *lp);
/* Primal feasibility tolerance (default 1e-10). */
VX_API void VX_CALL set_epsb(model_rec *lp, double epsb);
/* Primal feasibility tolerance. */
VX_API double VX_CALL get_epsb(model_rec *lp);
/* Dual feasibility tolerance (default 1e-9). */
VX_API void VX_CALL set_epsd(model_rec *lp, double epsd);
/* Dual feasibility tolerance. */
VX_API double VX_CALL get_epsd(model_rec *lp);
/* Smallest acceptable pivot (default 2e-7). */
VX_API void VX_CALL set_epspivot(model_rec *lp, double epspivot);
/* Smallest acceptable pivot. */
VX_API double VX_CALL get_epspivot(model_rec *lp);
/* Perturbation size (default 1e-5). */
VX_API void VX_CALL set_epsperturb(model_rec *lp, double epsperturb);
/* Perturbation size. */
VX_API double VX_CALL get_epsperturb(model_rec *lp);
/* Integrality tolerance (default 1e-7). */
VX_API void VX_CALL set_epsint(model_rec *lp, double epsint);
/* Integrality tolerance. */
VX_API double VX_CALL get_epsint(model_rec *lp);
/* Absolute (true) or relative (false) MIP gap (defaults 1e-9). A search
   that ends STATUS_OPTIMAL has proven that no solution beats the one it
   returns by more than the larger of the absolute gap and the relative gap
   times (1 + |objective|); a stop because the incumbent came within the gaps
   of the root bound is such a proof. */
VX_API void VX_CALL set_mip_gap(model_rec *lp, vbool absolute, double mip_gap);
/* Absolute (true) or relative (false) MIP gap. */
VX_API double VX_CALL get_mip_gap(model_rec *lp, vbool absolute);
/* Bound on the objective used by the search (default 1e30). */
VX_API void VX_CALL set_obj_bound(model_rec *lp, double obj_bound);
/* Objective bound. */
VX_API double VX_CALL get_obj_bound(model_rec *lp);
/* Stop the search at this objective (default -1e30). The solution such a
   stop returns is STATUS_SUBOPTIMAL unless it is proven within the gaps. */
VX_API void VX_CALL set_break_at_value(model_rec *lp, double break_at_value);
/* Break value. */
VX_API double VX_CALL get_break_at_value(model_rec *lp);
/* Stop at the first integer solution (STATUS_SUBOPTIMAL unless that
   solution is proven within the gaps). */
VX_API void VX_CALL set_break_at_first(model_rec *lp, vbool break_at_first);
/* Break-at-first flag. */
VX_API vbool VX_CALL is_break_at_first(model_rec *lp);
/* Default branching direction DIR_* (default DIR_FLOOR_FIRST). */
VX_API void VX_CALL set_bb_floorfirst(model_rec *lp, int floor_first);
/* Default branching direction. */
VX_API int VX_CALL get_bb_floorfirst(model_rec *lp);
/* Branching rule BB_SELECT_* plus BB_* mode bits (default 0). */
VX_API void VX_CALL set_bb_rule(model_rec *lp, int bb_rule);
/* Branching rule. */
VX_API int VX_CALL get_bb_rule(model_rec *lp);
/* Depth limit; negative = relative (default -50). A search that the limit
   cut short ends SUBOPTIMAL with the best solution it found, or
   STATUS_BB_NO_FEASIBLE without one (never OPTIMAL or INFEASIBLE); limit 1
   takes the root relaxation, which is OPTIMAL only when it satisfies every
   restriction (otherwise its values stay readable with STATUS_BB_NO_FEASIBLE). */
VX_API void VX_CALL set_bb_depthlimit(model_rec *lp, int bb_maxlevel);
/* Depth limit. */
VX_API int VX_CALL get_bb_depthlimit(model_rec *lp);
/* Best bound of the branch-and-bound search (the caller's sense): while it runs (from a
   message or abort callback), the best relaxation among its open nodes, the incumbent
   included; after it, the bound it ended with: the optimum when it finished, the open nodes'
   bound when it was stopped. The infinite value (negated when maximising) when none is known. */
VX_API double VX_CALL vx_get_bb_bound(model_rec *lp);
/* One line on the last branch-and-bound search that made cutting planes (PRE_CUTS): its
   nodes, LP iterations, the time of root cuts, node LPs (and of them node propagation, when
   it ran), branching and heuristics, and the
   cuts by kind as added in the root's rounds / kept for the search, e.g. "Search: 128 nodes,
   2012 LP iterations, 0.09 s (...); cuts added/kept: rounding 25/23, Gomory 4/0". The empty
   string when the last solve made no cuts (or lp is NULL). The text belongs to the model and
   holds until its next solve. */
VX_API const char *VX_CALL vx_get_search_summary(model_rec *lp);
/* Number of improved solutions to stop after (default 1). */
VX_API void VX_CALL set_solutionlimit(model_rec *lp, int limit);
/* Solution limit. */
VX_API int VX_CALL get_solutionlimit(model_rec *lp);
/* Scale type SCL_TYPE_* plus SCL_* mode bits; 0 = no scaling. */
VX_API void VX_CALL set_scaling(model_rec *lp, int scalemode);
/* Scale mode. */
VX_API int VX_CALL get_scaling(model_rec *lp);
/* True when (scale mode & 7) == scaletype. */
VX_API vbool VX_CALL is_scaletype(model_rec *lp, int scaletype);
/* True when scale mode & testmask is non-zero. */
VX_API vbool VX_CALL is_scalemode(model_rec *lp, int testmask);
/* True when SCL_INTEGER_COLUMNS is set. */
VX_API vbool VX_CALL is_integerscaling(model_rec *lp);
/* Scaling limit; stores |scalelimit| (default 5). */
VX_API void VX_CALL set_scalelimit(model_rec *lp, double scalelimit);
/* Scaling limit. */
VX_API double VX_CALL get_scalelimit(model_rec *lp);
/* Improvement bits IMPROVE_* (default 0). IMPROVE_DUALLOOP refactorizes the
   dual loop after a step whose pivot drifted from its row value by more than
   10 * epspivot * ln(50 * rows + 2); the loop refactorizes at a drift above
   1e-6 anyway, so the bit shows only with an epspivot below about 1e-8. It
   also keeps the dual loop from perturbing its costs. */
VX_API void VX_CALL set_improve(model_rec *lp, int improve);
/* Improvement bits. */
VX_API int VX_CALL get_improve(model_rec *lp);
/* Anti-degeneracy bits DEGEN_* (default 0). DEGEN_DUAL_LOOP makes the dual
   phase 1 take the equality slacks still basic out first. */
VX_API void VX_CALL set_anti_degen(model_rec *lp, int anti_degen);
/* Anti-degeneracy bits. */
VX_API int VX_CALL get_anti_degen(model_rec *lp);
/* True when the mode equals testmask or shares a bit with it. */
VX_API vbool VX_CALL is_anti_degen(model_rec *lp, int testmask);
/* Presolve bits PRE_* (default 0). PRE_IN_PHASES starts the first LP of a
   search (a model with integer, semi-continuous or SOS variables) with the
   primal simplex whatever the simplex type. */
VX_API void VX_CALL set_presolve(model_rec *lp, int presolvemode);
/* Presolve bits. */
VX_API int VX_CALL get_presolve(model_rec *lp);
/* True when the mode equals testmask or shares a bit with it. */
VX_API vbool VX_CALL is_presolve(model_rec *lp, int testmask);
/* Pricing rule PRICE_RULE_* plus PRICE_* mode bits (default 34). */
VX_API void VX_CALL set_pivoting(model_rec *lp, int piv_rule);
/* Pricing rule and mode bits. */
VX_API int VX_CALL get_pivoting(model_rec *lp);
/* True when (pivoting % 4) == rule. */
VX_API vbool VX_CALL is_piv_rule(model_rec *lp, int rule);
/* True when testmask has a mode bit (0x3FFC) that is set in the pivoting. */
VX_API vbool VX_CALL is_piv_mode(model_rec *lp, int testmask);
/* Simplex type SPX_* (default SPX_DP), optionally with SPX_DUAL_TO_PRIMAL. */
VX_API void VX_CALL set_simplextype(model_rec *lp, int simplextype);
/* Simplex type. */
VX_API int VX_CALL get_simplextype(model_rec *lp);
/* Simplex type SPX_DD when the low bit of dodual is set, else SPX_PP. */
VX_API void VX_CALL set_preferdual(model_rec *lp, vbool dodual);
/* Refactorization limit handed to the factorization engine; 0 = its default. Values above
   1000000 are refused (reported, the limit stays). */
VX_API void VX_CALL set_maxpivot(model_rec *lp, int max_num_inv);
/* The factorization engine's maximum number of updates between refactorizations. */
VX_API int VX_CALL get_maxpivot(model_rec *lp);
/* Crash basis mode CRASH_* (default CRASH_OFF). */
VX_API void VX_CALL set_basiscrash(model_rec *lp, int mode);
/* Crash basis mode. */
VX_API int VX_CALL get_basiscrash(model_rec *lp);
/* When set, set_upbo/set_lowbo only tighten bounds. */
VX_API void VX_CALL set_bounds_tighter(model_rec *lp, vbool tighten);
/* Bound tightening flag. */
VX_API vbool VX_CALL get_bounds_tighter(model_rec *lp);
/* Negative range limit; values > 0 store 0 (default -1e6). */
VX_API void VX_CALL set_negrange(model_rec *lp, double negrange);
/* Negative range limit. */
VX_API double VX_CALL get_negrange(model_rec *lp);
/* Multiple pricing block size (<= 0 becomes 1); false for sizes above 1000000. Pricing keeps
   at most as many candidates as the model has variables. */
VX_API vbool VX_CALL set_multiprice(model_rec *lp, int multiblockdiv);
/* Multiple pricing size (stored when getabssize is false, working size when true); 0 while
   unused. */
VX_API int VX_CALL get_multiprice(model_rec *lp, vbool getabssize);
/* Partial pricing blocks for rows or columns; blockcount 1 removes, <= 0 chooses automatically;
   blockstart may be NULL (equal blocks). */
VX_API vbool VX_CALL set_partialprice(model_rec *lp, int blockcount, const int *blockstart, vbool isrow);
/* Stores the block count and, when blockstart is not NULL, the block starts (caller numbering;
   caller-sized array). */
VX_API void VX_CALL get_partialprice(model_rec *lp, int *blockcount, int *blockstart, vbool isrow);
/* Simplex iterations of the last solve. */
VX_API long long VX_CALL get_total_iter(model_rec *lp);
/* Branch-and-bound nodes of the last solve. */
VX_API long long VX_CALL get_total_nodes(model_rec *lp);
/* Deepest branch-and-bound level reached. */
VX_API int VX_CALL get_max_level(model_rec *lp);
/* Branching direction DIR_* of one column; false for a bad column. */
VX_API vbool VX_CALL set_var_branch(model_rec *lp, int colnr, int branch_mode);
/* Branching direction of a column (the default direction when unset or out of range). */
VX_API int VX_CALL get_var_branch(model_rec *lp, int colnr);

/* ---- Output and callbacks -------------------------------------------------- */

/* Sends text through the report function at the model's own verbosity. */
VX_API void VX_CALL print_str(model_rec *lp, const char *str);
/* Output stream for reports and printing; NULL = standard output. A stream the library opened is
   closed, a caller's stream only flushed. */
VX_API void VX_CALL set_outputstream(model_rec *lp, FILE *stream);
/* Opens filename (mode "w") as output stream, NULL = standard output; false (no change) when it
   cannot be opened. */
VX_API vbool VX_CALL set_outputfile(model_rec *lp, const char *filename);
/* Installs the log callback (NULL removes it). */
VX_API void VX_CALL put_logfunc(model_rec *lp, vx_log_func logfunc, void *loghandle);
/* Installs the abort callback (NULL removes it). */
VX_API void VX_CALL put_abortfunc(model_rec *lp, vx_abort_func abortfunc, void *aborthandle);
/* Installs the message callback for the EVT_* events in mask (NULL removes it). */
VX_API void VX_CALL put_msgfunc(model_rec *lp, vx_msg_func msgfunc, void *msghandle, int mask);

/* ---- Rows, objective and matrix access ------------------------------------- */

/* Switches row-entry mode (fast row-by-row building); false when the mode does not change. */
VX_API vbool VX_CALL set_add_rowmode(model_rec *lp, vbool turnon);
/* True while in row-entry mode. */
VX_API vbool VX_CALL is_add_rowmode(model_rec *lp);
/* Objective coefficient of column colnr; colnr <= 0 sets the objective constant. */
VX_API vbool VX_CALL set_obj(model_rec *lp, int colnr, double value);
/* Replaces the objective row: count sparse entries, or dense row[1..columns] when colno is NULL. */
VX_API vbool VX_CALL set_obj_fnex(model_rec *lp, int count, const double *row, const int *colno);
/* Replaces the objective row from dense row[1..columns] (row[0] unused). */
VX_API vbool VX_CALL set_obj_fn(model_rec *lp, const double *row);
/* Objective row from a text of columns numbers; false (STATUS_INVALID_INPUT) on a bad text. */
VX_API vbool VX_CALL str_set_obj_fn(model_rec *lp, const char *row_string);
/* Appends a row of type ROW_LE/ROW_GE/ROW_EQ: count sparse entries, or dense row[1..columns]
   when colno is NULL. */
VX_API vbool VX_CALL add_constraintex(model_rec *lp, int count, const double *row, const int *colno, int constr_type, double rh);
/* Appends a row from dense row[1..columns]. */
VX_API vbool VX_CALL add_constraint(model_rec *lp, const double *row, int constr_type, double rh);
/* Appends a row from a text of columns numbers; false on a bad text. */
VX_API vbool VX_CALL str_add_constraint(model_rec *lp, const char *row_string, int constr_type, double rh);
/* Replaces row rownr (0 = objective): sparse, or dense when colno is NULL. */
VX_API vbool VX_CALL set_rowex(model_rec *lp, int rownr, int count, const double *row, const int *colno);
/* Replaces row rownr from dense row[1..columns]. */
VX_API vbool VX_CALL set_row(model_rec *lp, int rownr, const double *row);
/* Deletes row rownr; false for a bad row or in row-entry mode. */
VX_API vbool VX_CALL del_constraint(model_rec *lp, int rownr);
/* Writes row rownr densely into caller's row[0..columns]. */
VX_API vbool VX_CALL get_row(model_rec *lp, int rownr, double *row);
/* Writes column colnr densely into caller's column[0..rows] (0 = objective). */
VX_API vbool VX_CALL get_column(model_rec *lp, int colnr, double *column);
/* Sets one matrix element (row 0 = objective); 0 deletes it. */
VX_API vbool VX_CALL set_mat(model_rec *lp, int row, int column, double value);
/* One matrix element in user form; 0 when absent or on bad indices. */
VX_API double VX_CALL get_mat(model_rec *lp, int row, int column);
/* Value of the element at a storage position (row order when isrow); positions are not checked. */
VX_API double VX_CALL get_mat_byindex(model_rec *lp, int matindex, vbool isrow, vbool adjustsign);
/* Right-hand side of a row; row 0 sets the objective constant.
 * Magnitudes at or above the infinity value are infinite. A side at
 * infinity on the near side bounds nothing (row <= +inf, row >= -inf: with
 * no range the row is free); on the far side the row cannot be met
 * (row >= +inf, row <= -inf, an equality at +-inf, or a range measured from
 * an infinite side): solve returns INFEASIBLE, with or without presolve. */
VX_API vbool VX_CALL set_rh(model_rec *lp, int row, double value);
/* Right-hand side of a row (row 0: objective constant). */
VX_API double VX_CALL get_rh(model_rec *lp, int row);
/* Right-hand sides of rows 1..rows from rh[1..rows]. */
VX_API vbool VX_CALL set_rh_vec(model_rec *lp, const double *rh);
/* Right-hand sides from a text of rows numbers; false on a bad text. */
VX_API vbool VX_CALL str_set_rh_vec(model_rec *lp, const char *rh_string);
/* Range width of a row (|delta| below epsb makes it an equality); on a row
 * whose right-hand side is infinite the range makes it infeasible (see set_rh). */
VX_API vbool VX_CALL set_rh_range(model_rec *lp, int row, double deltavalue);
/* Range width of a row. */
VX_API double VX_CALL get_rh_range(model_rec *lp, int row);
/* Row type ROW_FREE/ROW_LE/ROW_GE/ROW_EQ; row = rows+1 appends a row first. */
VX_API vbool VX_CALL set_constr_type(model_rec *lp, int row, int con_type);
/* True when (row type & 3) == mask. */
VX_API vbool VX_CALL is_constr_type(model_rec *lp, int row, int mask);
/* Row type code (ROW_OBJECTIVE bit on row 0); -1 for a bad row. */
VX_API int VX_CALL get_constr_type(model_rec *lp, int row);
/* Maximise exactly when maximize == 1, else minimise. */
VX_API vbool VX_CALL set_sense(model_rec *lp, vbool maximize);
/* set_sense(lp, 1). */
VX_API vbool VX_CALL set_maxim(model_rec *lp);
/* set_sense(lp, 0). */
VX_API vbool VX_CALL set_minim(model_rec *lp);
/* True when maximising. */
VX_API vbool VX_CALL is_maxim(model_rec *lp);
/* Appends a Lagrangean row from dense row[1..columns]. Such rows are kept
   out of the matrix; solve runs subgradient steps on them (towards the
   target set_obj_bound, when finite) and then settles the answer by solving
   the model with them as ordinary rows, so the status and optimum are those
   of the whole model. */
VX_API vbool VX_CALL add_lag_con(model_rec *lp, const double *row, int con_type, double rhs);
/* Appends a Lagrangean row from a text; false on a bad text. */
VX_API vbool VX_CALL str_add_lag_con(model_rec *lp, const char *row_string, int con_type, double rhs);

/* ---- Columns and variable attributes --------------------------------------- */

/* Appends a column: count sparse entries (any row order, no duplicates), or dense
   column[0..rows] when rowno is NULL. */
VX_API vbool VX_CALL add_columnex(model_rec *lp, int count, const double *column, const int *rowno);
/* Appends a column from dense column[0..rows] (0 = objective). */
VX_API vbool VX_CALL add_column(model_rec *lp, const double *column);
/* Appends a column from a text of rows+1 numbers; false (STATUS_INVALID_INPUT) on a bad text. */
VX_API vbool VX_CALL str_add_column(model_rec *lp, const char *col_string);
/* Replaces column colnr: sparse, or dense column[0..rows] when rowno is NULL. */
VX_API vbool VX_CALL set_columnex(model_rec *lp, int colnr, int count, const double *column, const int *rowno);
/* Replaces column colnr from dense column[0..rows]. */
VX_API vbool VX_CALL set_column(model_rec *lp, int colnr, const double *column);
/* Deletes column colnr; false for a bad column or in row-entry mode. */
VX_API vbool VX_CALL del_column(model_rec *lp, int colnr);
/* Upper bound of a column. */
VX_API vbool VX_CALL set_upbo(model_rec *lp, int colnr, double value);
/* Upper bound of a column. */
VX_API double VX_CALL get_upbo(model_rec *lp, int colnr);
/* Lower bound of a column. */
VX_API vbool VX_CALL set_lowbo(model_rec *lp, int colnr, double value);
/* Lower bound of a column. */
VX_API double VX_CALL get_lowbo(model_rec *lp, int colnr);
/* Both bounds of a column; false when upper < lower. */
VX_API vbool VX_CALL set_bounds(model_rec *lp, int colnr, double lower, double upper);
/* Makes a column free (-infinity..infinity). */
VX_API vbool VX_CALL set_free(model_rec *lp, int colnr);
/* True for a free column. */
VX_API vbool VX_CALL is_free(model_rec *lp, int colnr);
/* True when upper bound <= 0 and lower bound < 0. */
VX_API vbool VX_CALL is_negative(model_rec *lp, int colnr);
/* Integer restriction on/off. */
VX_API vbool VX_CALL set_int(model_rec *lp, int colnr, vbool must_be_int);
/* True for an integer column. */
VX_API vbool VX_CALL is_int(model_rec *lp, int colnr);
/* Integer with bounds 0..1 (on), or plain continuous (off). */
VX_API vbool VX_CALL set_binary(model_rec *lp, int colnr, vbool must_be_bin);
/* True for an integer column with bounds 0..1. */
VX_API vbool VX_CALL is_binary(model_rec *lp, int colnr);
/* Semi-continuous restriction on/off. */
VX_API vbool VX_CALL set_semicont(model_rec *lp, int colnr, vbool must_be_sc);
/* True for a semi-continuous column. */
VX_API vbool VX_CALL is_semicont(model_rec *lp, int colnr);
/* Branching priorities from weights[0..columns-1] (NULL removes them); sorts the caller's
   weights ascending in place. */
VX_API vbool VX_CALL set_var_weights(model_rec *lp, double *weights);
/* The column with branching rank colnr (colnr itself without priorities); 0 for a bad column. */
VX_API int VX_CALL get_var_priority(model_rec *lp, int colnr);
/* True when values[1..columns] meet all bounds and rows within threshold. */
VX_API vbool VX_CALL is_feasible(model_rec *lp, const double *values, double threshold);
/* Number of the first column equal to dense column[0..rows]; 0 when none. */
VX_API int VX_CALL column_in_lp(model_rec *lp, const double *column);

/* ---- Names ----------------------------------------------------------------- */

/* Model name (copied; NULL removes it). */
VX_API vbool VX_CALL set_lp_name(model_rec *lp, const char *lpname);
/* Model name, "" when unnamed. Model-owned text. */
VX_API const char *VX_CALL get_lp_name(model_rec *lp);
/* Name of row rownr (copied); rownr = rows+1 appends a row first. */
VX_API vbool VX_CALL set_row_name(model_rec *lp, int rownr, const char *new_name);
/* Name of row rownr in caller numbering (stored or generated); NULL for a bad row. Text owned by
   the library, valid until the next name call. */
VX_API const char *VX_CALL get_row_name(model_rec *lp, int rownr);
/* Name of column colnr (copied); colnr = columns+1 appends a column first. */
VX_API vbool VX_CALL set_col_name(model_rec *lp, int colnr, const char *new_name);
/* Name of column colnr in caller numbering; NULL for a bad column. Library-owned text. */
VX_API const char *VX_CALL get_col_name(model_rec *lp, int colnr);
/* Name of row |rownr| without mapping or range check. Library-owned text. */
VX_API const char *VX_CALL get_origrow_name(model_rec *lp, int rownr);
/* Name of column |colnr| without mapping or range check. Library-owned text. */
VX_API const char *VX_CALL get_origcol_name(model_rec *lp, int colnr);
/* Row (isrow) or column number of a name; -1 when unknown. */
VX_API int VX_CALL get_nameindex(model_rec *lp, const char *varname, vbool isrow);

/* ---- LP files -------------------------------------------------------------- */

/* Reads an LP-format model from an open stream; NULL on any error. Caller owns the model and the
   stream. */
VX_API model_rec *VX_CALL read_lp(FILE *stream, int verbose, const char *lp_name);
/* Reads an LP-format file; NULL when it cannot be opened or read. Caller owns the model. */
VX_API model_rec *VX_CALL read_LP(const char *filename, int verbose, const char *lp_name);
/* Writes the model in LP format to a file; false when it cannot be opened. */
VX_API vbool VX_CALL write_lp(model_rec *lp, const char *filename);
/* Writes the model in LP format to a stream (NULL = standard output), which also becomes the
   report stream; not closed. */
VX_API vbool VX_CALL write_LP(model_rec *lp, FILE *output);

/* ---- MPS files ------------------------------------------------------------- */

/* Reads a fixed-MPS model from an open stream; NULL on any error. Caller owns the model. */
VX_API model_rec *VX_CALL read_mps(FILE *stream, int verbose);
/* Reads a free-MPS model from an open stream; NULL on any error. */
VX_API model_rec *VX_CALL read_freemps(FILE *stream, int verbose);
/* Reads a fixed-MPS file; NULL when it cannot be opened or read. */
VX_API model_rec *VX_CALL read_MPS(const char *filename, int verbose);
/* Reads a free-MPS file; NULL when it cannot be opened or read. */
VX_API model_rec *VX_CALL read_freeMPS(const char *filename, int verbose);
/* Writes fixed MPS to a file; false when it cannot be opened. */
VX_API vbool VX_CALL write_mps(model_rec *lp, const char *filename);
/* Writes free MPS to a file; false when it cannot be opened. */
VX_API vbool VX_CALL write_freemps(model_rec *lp, const char *filename);
/* Writes fixed MPS to a stream (NULL = standard output), which also becomes the report stream. */
VX_API vbool VX_CALL write_MPS(model_rec *lp, FILE *output);
/* Writes free MPS to a stream (NULL = standard output), which also becomes the report stream. */
VX_API vbool VX_CALL write_freeMPS(model_rec *lp, FILE *output);

/* ---- Factorization packages ------------------------------------------------ */

/* Loads a factorization package by file name (NULL = built-in engine); false and built-in engine
   on failure. */
VX_API vbool VX_CALL set_BFP(model_rec *lp, const char *filename);
/* True when a factorization engine is installed. */
VX_API vbool VX_CALL has_BFP(model_rec *lp);
/* True when the built-in engine is active. */
VX_API vbool VX_CALL is_nativeBFP(model_rec *lp);

/* ---- Language interfaces --------------------------------------------------- */

/* Loads a language-interface package by file name; NULL unloads and returns false. */
VX_API vbool VX_CALL set_XLI(model_rec *lp, const char *filename);
/* True when a language-interface package is loaded. */
VX_API vbool VX_CALL has_XLI(model_rec *lp);
/* Always false (there is no built-in language interface). */
VX_API vbool VX_CALL is_nativeXLI(model_rec *lp);
/* Reads a model through a language-interface package; NULL on failure. Caller owns the model. */
VX_API model_rec *VX_CALL read_XLI(const char *xliname, const char *modelname, const char *dataname, const char *options, int verbose);
/* Writes the model through the loaded language-interface package. */
VX_API vbool VX_CALL write_XLI(model_rec *lp, const char *filename, const char *options, vbool results);

/* ---- Basis ----------------------------------------------------------------- */

/* Installs the all-slack basis. */
VX_API void VX_CALL default_basis(model_rec *lp);
/* Installs a basis from bascolumn[1..rows] (and [rows+1..rows+columns] when nonbasic); negative
   = at lower bound. */
VX_API vbool VX_CALL set_basis(model_rec *lp, const int *bascolumn, vbool nonbasic);
/* Writes the basis into caller's bascolumn[0..rows] (or [0..rows+columns]); false without a
   valid basis. */
VX_API vbool VX_CALL get_basis(model_rec *lp, int *bascolumn, vbool nonbasic);
/* Forgets the basis; the next solve starts from the default or crash basis. */
VX_API void VX_CALL reset_basis(model_rec *lp);

/* ---- Solving and results --------------------------------------------------- */

/* Objective value of the best solution. */
VX_API double VX_CALL get_objective(model_rec *lp);
/* Objective value of the solution currently worked on by the search. */
VX_API double VX_CALL get_working_objective(model_rec *lp);
/* Copies column values into caller's var[0..columns-1]. */
VX_API vbool VX_CALL get_variables(model_rec *lp, double *var);
/* *var = model-owned column values [0..columns-1], valid until the next solve or change. */
VX_API vbool VX_CALL get_ptr_variables(model_rec *lp, double **var);
/* Copies row activities into caller's constr[0..rows-1]. */
VX_API vbool VX_CALL get_constraints(model_rec *lp, double *constr);
/* *constr = model-owned row activities [0..rows-1]. */
VX_API vbool VX_CALL get_ptr_constraints(model_rec *lp, double **constr);
/* Copies objective, rows, columns into caller's pv[0..rows+columns]. */
VX_API vbool VX_CALL get_primal_solution(model_rec *lp, double *pv);
/* *pv = model-owned primal solution [0..rows+columns]. */
VX_API vbool VX_CALL get_ptr_primal_solution(model_rec *lp, double **pv);
/* Element index of the primal solution (0 = objective, then rows, then columns). */
VX_API double VX_CALL get_var_primalresult(model_rec *lp, int index);
/* Original (pre-presolve) index of a current index. */
VX_API int VX_CALL get_orig_index(model_rec *lp, int lp_index);
/* Current index of an original index; 0 when removed. */
VX_API int VX_CALL get_lp_index(model_rec *lp, int orig_index);
/* Number of improved solutions found. */
VX_API int VX_CALL get_solutioncount(model_rec *lp);
/* Removes all scaling from the model. */
VX_API void VX_CALL unscale(model_rec *lp);

/* ---- Sensitivity and duals ------------------------------------------------- */

/* Model-owned duals and their ranges over rows then columns (each pointer may be NULL). */
VX_API vbool VX_CALL get_ptr_sensitivity_rhs(model_rec *lp, double **duals, double **dualsfrom, double **dualstill);
/* Copies rows+columns values into each non-NULL caller array. */
VX_API vbool VX_CALL get_sensitivity_rhs(model_rec *lp, double *duals, double *dualsfrom, double *dualstill);
/* Model-owned objective ranging arrays [0..columns-1]. */
VX_API vbool VX_CALL get_ptr_sensitivity_obj(model_rec *lp, double **objfrom, double **objtill);
/* Copies objective ranging into caller arrays [0..columns-1]. */
VX_API vbool VX_CALL get_sensitivity_obj(model_rec *lp, double *objfrom, double *objtill);
/* As get_ptr_sensitivity_obj plus the objective value at the lower limit; objtillvalue is
   accepted and ignored. */
VX_API vbool VX_CALL get_ptr_sensitivity_objex(model_rec *lp, double **objfrom, double **objtill, double **objfromvalue, double **objtillvalue);
/* As get_sensitivity_obj plus objfromvalue; objtillvalue is accepted and ignored. */
VX_API vbool VX_CALL get_sensitivity_objex(model_rec *lp, double *objfrom, double *objtill, double *objfromvalue, double *objtillvalue);
/* Copies duals into caller's duals[0..rows+columns] (0 unused). */
VX_API vbool VX_CALL get_dual_solution(model_rec *lp, double *duals);
/* *duals = model-owned duals laid out like the primal solution. */
VX_API vbool VX_CALL get_ptr_dual_solution(model_rec *lp, double **duals);
/* Dual value of one element (0 = objective value); 0 when no duals exist. */
VX_API double VX_CALL get_var_dualresult(model_rec *lp, int index);
/* Copies the Lagrangean multipliers into caller's lambda: the price of
   relaxing each row (minus its dual value in less-or-equal form; not
   negative for a binding inequality, 0 for a slack one). */
VX_API vbool VX_CALL get_lambda(model_rec *lp, double *lambda);
/* *lambda = model-owned Lagrangean multipliers. */
VX_API vbool VX_CALL get_ptr_lambda(model_rec *lp, double **lambda);

/* ---- Special ordered sets -------------------------------------------------- */

/* Adds an SOS of type 1 or 2 with count members; returns its 1-based position, 0 on error. */
VX_API int VX_CALL add_SOS(model_rec *lp, const char *name, int sostype, int priority, int count, const int *sosvars, const double *weights);
/* True when the column belongs to an SOS. */
VX_API vbool VX_CALL is_SOS_var(model_rec *lp, int colnr);

/* ---- Pseudo-costs ---------------------------------------------------------- */

/* Sets pseudo-costs [1..columns] (and the update limit) of the running search; false outside a
   search or when both arrays are NULL. */
VX_API vbool VX_CALL set_PseudoCosts(model_rec *lp, const double *clower, const double *cupper, const int *updatelimit);
/* Reads pseudo-costs into caller arrays [1..columns]; false outside a search or when both arrays
   are NULL. */
VX_API vbool VX_CALL get_PseudoCosts(model_rec *lp, double *clower, double *cupper, int *updatelimit);

/* ---- Reports --------------------------------------------------------------- */

/* Prints a dense picture of the model. */
VX_API void VX_CALL print_lp(model_rec *lp);
/* Prints the objective value. */
VX_API void VX_CALL print_objective(model_rec *lp);
/* Prints the values of all original variables, columns values per line. */
VX_API void VX_CALL print_solution(model_rec *lp, int columns);
/* Prints the row activities, columns values per line. */
VX_API void VX_CALL print_constraints(model_rec *lp, int columns);
/* Prints objective ranging and dual values with their limits. */
VX_API void VX_CALL print_duals(model_rec *lp);
/* Prints the scale factors (scaled models only). */
VX_API void VX_CALL print_scales(model_rec *lp);
/* Prints the current simplex tableau; false when there is none. */
VX_API vbool VX_CALL print_tableau(model_rec *lp);
/* Dumps the internal arrays to filename (NULL = output stream); false when it cannot be opened. */
VX_API vbool VX_CALL print_debugdump(model_rec *lp, const char *filename);

/* ---- LP method (an addition to the core interface) ------------------------- */

/* How solve treats an LP (a model without integer, semi-continuous or SOS columns). */
#define VX_LP_SIMPLEX 0 /* the simplex alone (default) */
#define VX_LP_BARRIER 1 /* interior point, then a crossover to an optimal basis */
#define VX_LP_AUTO 2    /* the barrier for large LPs, the simplex otherwise */

/* Chooses the LP method VX_LP_*; false (nothing changed) for another value. The barrier
   (primal-dual interior point, normal equations factorized by CHOLMOD) is followed by a
   crossover that the simplex carries out, so status, values, duals, sensitivity and
   get_basis are those of a simplex solve. MIPs, models with presolve reductions
   (PRE_ROWS, PRE_COLUMNS, ...) and LPs the barrier cannot bring near an optimum are solved by
   the simplex. */
VX_API vbool VX_CALL vx_set_lp_method(model_rec *lp, int method);
/* The LP method VX_LP_* (default VX_LP_SIMPLEX). */
VX_API int VX_CALL vx_get_lp_method(model_rec *lp);
/* Threads of the barrier's factorization (CHOLMOD's OpenMP and OpenBLAS, set for the solve and
   put back after it): default 1, which also makes the result independent of the machine; 0 keeps
   the runtimes' own setting (OMP_NUM_THREADS, OPENBLAS_NUM_THREADS). False for a negative count. */
VX_API vbool VX_CALL vx_set_barrier_threads(model_rec *lp, int threads);
/* Threads of the barrier's factorization (see vx_set_barrier_threads). */
VX_API int VX_CALL vx_get_barrier_threads(model_rec *lp);
/* Whether the barrier's point goes through the crossover (default true). Without it, an LP
   the barrier solves to its tolerance ends OPTIMAL with the interior point itself: objective,
   variables, constraints and duals (reduced costs included) are the point's, every sensitivity
   range is infinite (unknown), and the basis left is the crossover's start basis, not an optimal
   one (a later simplex solve warm-starts from it). Any other barrier outcome goes to the
   simplex as with the crossover. */
VX_API vbool VX_CALL vx_set_barrier_crossover(model_rec *lp, vbool crossover);
/* Whether the barrier's point goes through the crossover (see vx_set_barrier_crossover). */
VX_API vbool VX_CALL vx_get_barrier_crossover(model_rec *lp);
/* The barrier point of the last solve, measured in the model's units: the largest violation of
   a row or column bound (primal), the largest reduced cost or row dual of the wrong sign for the
   bounds it belongs to (dual), and the relative gap between primal and dual objective. Each
   pointer may be NULL. False when the last solve took no barrier point. */
VX_API vbool VX_CALL vx_get_barrier_residuals(model_rec *lp, double *primal, double *dual, double *gap);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEXLIN_H */
