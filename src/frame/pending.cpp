// Placeholder definitions so the library links while families are still
// being written: each one reports nothing and returns its function's failure
// value (false, 0, -1, null or STATUS_NOT_SOLVED; void functions do nothing).
// They are weak, so a real definition anywhere in the library overrides them
// without touching this file; the file goes away once every family exists.
#include "vexlin.h"

// Puts C linkage, the export macro and the weak attribute in front of a definition, so the symbol
// carries the plain function name and a strong definition of that name wins at link time. Two weak
// definitions would link without an error, so a finished function must not be defined through this
// macro. With C linkage the symbol holds no parameter types, so the linker matches by name alone
// and does not notice a differing signature. The parameters below are unnamed, so no body reads
// its model, writes through an output pointer or keeps anything between calls.
#define VX_PENDING extern "C" VX_API __attribute__((weak))

// Model lifecycle, version, status and sizes
VX_PENDING model_rec *VX_CALL make_lp(int, int) { return nullptr; }
// Releases nothing, which fits make_lp above: it returns null, so no model exists that would need
// releasing.
VX_PENDING void VX_CALL delete_lp(model_rec *) {}
// Takes the address of the caller's pointer but does not store through it, so the pointer keeps
// its old value after the call.
VX_PENDING void VX_CALL free_lp(model_rec **) {}
VX_PENDING vbool VX_CALL resize_lp(model_rec *, int, int) { return VX_FALSE; }
// The four output integers are not written and there is no return value to warn the caller.
// Variables passed in must be initialised first, or reading them afterwards is undefined.
VX_PENDING void VX_CALL vexlin_version(int *, int *, int *, int *) {}
// Gives the same text for any status code. It is a string literal with static storage, so the
// pointer stays valid for the whole run, can be printed without a null check and must not be
// freed.
VX_PENDING const char *VX_CALL get_statustext(model_rec *, int) { return "Undefined internal error"; }
VX_PENDING int VX_CALL get_status(model_rec *) { return STATUS_NOT_SOLVED; }
VX_PENDING double VX_CALL time_elapsed(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_Nrows(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_Ncolumns(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_Norig_rows(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_Norig_columns(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_Lrows(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_nonzeros(model_rec *) { return 0; }
// Starts no search and calls no callback. The result is the same constant that get_status returns,
// so a caller sees one answer whether it uses this return value or asks for the status afterwards.
VX_PENDING int VX_CALL solve(model_rec *) { return STATUS_NOT_SOLVED; }

// Parameters
VX_PENDING void VX_CALL set_verbose(model_rec *, int) {}
// Setters and getters in this group are not connected: after set_verbose(model, 5) this still
// returns 0. The 0 is not the default from the table in params.hpp either, which is VERB_INFO for
// verbosity, so code that needs the defaults cannot learn them here.
VX_PENDING int VX_CALL get_verbose(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_print_sol(model_rec *, int) {}
VX_PENDING int VX_CALL get_print_sol(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_trace(model_rec *, vbool) {}
VX_PENDING vbool VX_CALL is_trace(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_lag_trace(model_rec *, vbool) {}
VX_PENDING vbool VX_CALL is_lag_trace(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_debug(model_rec *, vbool) {}
VX_PENDING vbool VX_CALL is_debug(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_timeout(model_rec *, int) {}
VX_PENDING int VX_CALL get_timeout(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_infinite(model_rec *, double) {}
// Returns 0 where the table holds 1e30 for infinity_value. A caller that tests bound >=
// get_infinite(model) would therefore take a bound of 5 as infinite, while is_infinite below
// answers false for 5 and for 1e30 alike.
VX_PENDING double VX_CALL get_infinite(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL is_infinite(model_rec *, double) { return VX_FALSE; }
VX_PENDING void VX_CALL set_epsel(model_rec *, double) {}
// The tolerance getters return 0 rather than small positive defaults such as 1e-12 for eps_value.
// With a tolerance of 0, a test like fabs(x) < eps fails even for x = 0, and fabs(x) <= eps
// accepts exact zeros only.
VX_PENDING double VX_CALL get_epsel(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_epsb(model_rec *, double) {}
VX_PENDING double VX_CALL get_epsb(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_epsd(model_rec *, double) {}
VX_PENDING double VX_CALL get_epsd(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_epspivot(model_rec *, double) {}
VX_PENDING double VX_CALL get_epspivot(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_epsperturb(model_rec *, double) {}
VX_PENDING double VX_CALL get_epsperturb(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_epsint(model_rec *, double) {}
VX_PENDING double VX_CALL get_epsint(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_mip_gap(model_rec *, vbool, double) {}
// Ignores the flag and gives 0 for either value, whereas the table has two separate settings,
// mip_gap_abs and mip_gap_rel, both with default 1e-9.
VX_PENDING double VX_CALL get_mip_gap(model_rec *, vbool) { return 0; }
VX_PENDING void VX_CALL set_obj_bound(model_rec *, double) {}
VX_PENDING double VX_CALL get_obj_bound(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_break_at_value(model_rec *, double) {}
// A 0 here is an ordinary objective value, unlike the table default of -1e30, which lies far below
// usual objectives. The same holds for get_obj_bound above, with 0 against 1e30.
VX_PENDING double VX_CALL get_break_at_value(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_break_at_first(model_rec *, vbool) {}
VX_PENDING vbool VX_CALL is_break_at_first(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_bb_floorfirst(model_rec *, int) {}
VX_PENDING int VX_CALL get_bb_floorfirst(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_bb_rule(model_rec *, int) {}
VX_PENDING int VX_CALL get_bb_rule(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_bb_depthlimit(model_rec *, int) {}
// The table default is -50, so the 0 returned here is a different setting and not the default.
// get_solutionlimit below differs in the same way, with 0 against 1.
VX_PENDING int VX_CALL get_bb_depthlimit(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_solutionlimit(model_rec *, int) {}
VX_PENDING int VX_CALL get_solutionlimit(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_scaling(model_rec *, int) {}
// For this getter, 0 happens to equal the table default of scale_mode. The same is true of
// get_improve, get_anti_degen and get_presolve, so a test that only compares defaults passes for
// these four without proving that a value is stored.
VX_PENDING int VX_CALL get_scaling(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL is_scaletype(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_scalemode(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_integerscaling(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_scalelimit(model_rec *, double) {}
VX_PENDING double VX_CALL get_scalelimit(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_improve(model_rec *, int) {}
VX_PENDING int VX_CALL get_improve(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_anti_degen(model_rec *, int) {}
VX_PENDING int VX_CALL get_anti_degen(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL is_anti_degen(model_rec *, int) { return VX_FALSE; }
VX_PENDING void VX_CALL set_presolve(model_rec *, int) {}
VX_PENDING int VX_CALL get_presolve(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL is_presolve(model_rec *, int) { return VX_FALSE; }
VX_PENDING void VX_CALL set_pivoting(model_rec *, int) {}
VX_PENDING int VX_CALL get_pivoting(model_rec *) { return 0; }
// Answers false for whatever rule is asked about, even for the value that get_pivoting returns, so
// the two cannot be used to confirm each other.
VX_PENDING vbool VX_CALL is_piv_rule(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_piv_mode(model_rec *, int) { return VX_FALSE; }
VX_PENDING void VX_CALL set_simplextype(model_rec *, int) {}
VX_PENDING int VX_CALL get_simplextype(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_preferdual(model_rec *, vbool) {}
VX_PENDING void VX_CALL set_maxpivot(model_rec *, int) {}
VX_PENDING int VX_CALL get_maxpivot(model_rec *) { return 0; }
VX_PENDING void VX_CALL set_bounds_tighter(model_rec *, vbool) {}
VX_PENDING vbool VX_CALL get_bounds_tighter(model_rec *) { return VX_FALSE; }
VX_PENDING void VX_CALL set_negrange(model_rec *, double) {}
VX_PENDING double VX_CALL get_negrange(model_rec *) { return 0; }
// Unlike the void setters above, this one has a result, so a caller that checks it learns that the
// size was not taken.
VX_PENDING vbool VX_CALL set_multiprice(model_rec *, int) { return VX_FALSE; }
VX_PENDING int VX_CALL get_multiprice(model_rec *, vbool) { return 0; }
VX_PENDING vbool VX_CALL set_partialprice(model_rec *, int, const int *, vbool) { return VX_FALSE; }
// Has no return value and leaves both output pointers untouched. The caller cannot tell that
// nothing was delivered, so it has to initialise the block count and the array before the call.
VX_PENDING void VX_CALL get_partialprice(model_rec *, int *, int *, vbool) {}
VX_PENDING long long VX_CALL get_total_iter(model_rec *) { return 0; }
VX_PENDING long long VX_CALL get_total_nodes(model_rec *) { return 0; }
VX_PENDING int VX_CALL get_max_level(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL set_var_branch(model_rec *, int, int) { return VX_FALSE; }
// Returns a usable branching direction instead of 0 or -1. It is the table default of
// branch_floor_default, so a caller can act on the answer directly, but it cannot read a failure
// from it.
VX_PENDING int VX_CALL get_var_branch(model_rec *, int) { return DIR_FLOOR_FIRST; }

// Output and callbacks
VX_PENDING void VX_CALL print_str(model_rec *, const char *) {}
// The stream is neither stored nor closed, so it stays with the caller, who must still close it.
VX_PENDING void VX_CALL set_outputstream(model_rec *, FILE *) {}
VX_PENDING vbool VX_CALL set_outputfile(model_rec *, const char *) { return VX_FALSE; }
// The function pointer and its handle are dropped, and the void result does not show it. The
// callback is not run through this call, nor is the handle kept, so the caller may release the
// handle's data at once. The two installers below act alike.
VX_PENDING void VX_CALL put_logfunc(model_rec *, vx_log_func, void *) {}
VX_PENDING void VX_CALL put_abortfunc(model_rec *, vx_abort_func, void *) {}
VX_PENDING void VX_CALL put_msgfunc(model_rec *, vx_msg_func, void *, int) {}

// Rows, objective and matrix access
VX_PENDING vbool VX_CALL set_add_rowmode(model_rec *, vbool) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_add_rowmode(model_rec *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_obj(model_rec *, int, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_obj_fnex(model_rec *, int, const double *, const int *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_obj_fn(model_rec *, const double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL str_set_obj_fn(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL add_constraintex(model_rec *, int, const double *, const int *, int, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL add_constraint(model_rec *, const double *, int, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL str_add_constraint(model_rec *, const char *, int, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_rowex(model_rec *, int, int, const double *, const int *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_row(model_rec *, int, const double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL del_constraint(model_rec *, int) { return VX_FALSE; }
// On false the caller's array is left as it was, so the result must be checked before the array is
// read. This goes for the other functions here that fill a caller's array and return a vbool.
VX_PENDING vbool VX_CALL get_row(model_rec *, int, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_column(model_rec *, int, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_mat(model_rec *, int, int, double) { return VX_FALSE; }
// A 0 is also what an absent or zero coefficient looks like, so this result cannot serve as an
// error signal.
VX_PENDING double VX_CALL get_mat(model_rec *, int, int) { return 0; }
VX_PENDING double VX_CALL get_mat_byindex(model_rec *, int, vbool, vbool) { return 0; }
VX_PENDING vbool VX_CALL set_rh(model_rec *, int, double) { return VX_FALSE; }
VX_PENDING double VX_CALL get_rh(model_rec *, int) { return 0; }
VX_PENDING vbool VX_CALL set_rh_vec(model_rec *, const double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL str_set_rh_vec(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_rh_range(model_rec *, int, double) { return VX_FALSE; }
VX_PENDING double VX_CALL get_rh_range(model_rec *, int) { return 0; }
VX_PENDING vbool VX_CALL set_constr_type(model_rec *, int, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_constr_type(model_rec *, int, int) { return VX_FALSE; }
// Uses -1 instead of 0, so the failure cannot be confused with a constraint type of 0 or above.
VX_PENDING int VX_CALL get_constr_type(model_rec *, int) { return -1; }
VX_PENDING vbool VX_CALL set_sense(model_rec *, vbool) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_maxim(model_rec *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_minim(model_rec *) { return VX_FALSE; }
// False can also be read as "minimising", so it does not show that set_maxim failed. Only the
// return value of set_maxim tells that.
VX_PENDING vbool VX_CALL is_maxim(model_rec *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL add_lag_con(model_rec *, const double *, int, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL str_add_lag_con(model_rec *, const char *, int, double) { return VX_FALSE; }

// Columns and variable attributes
VX_PENDING vbool VX_CALL add_columnex(model_rec *, int, const double *, const int *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL add_column(model_rec *, const double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL str_add_column(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_columnex(model_rec *, int, int, const double *, const int *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_column(model_rec *, int, const double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL del_column(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_upbo(model_rec *, int, double) { return VX_FALSE; }
VX_PENDING double VX_CALL get_upbo(model_rec *, int) { return 0; }
VX_PENDING vbool VX_CALL set_lowbo(model_rec *, int, double) { return VX_FALSE; }
// Together with get_upbo, which also returns 0, this describes a variable fixed at zero. Code that
// derives fixed variables from equal bounds would treat each column that way.
VX_PENDING double VX_CALL get_lowbo(model_rec *, int) { return 0; }
VX_PENDING vbool VX_CALL set_bounds(model_rec *, int, double, double) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_free(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_free(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_negative(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_int(model_rec *, int, vbool) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_int(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_binary(model_rec *, int, vbool) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_binary(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_semicont(model_rec *, int, vbool) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_semicont(model_rec *, int) { return VX_FALSE; }
VX_PENDING vbool VX_CALL set_var_weights(model_rec *, double *) { return VX_FALSE; }
VX_PENDING int VX_CALL get_var_priority(model_rec *, int) { return 0; }
// False here cannot be told apart from a real verdict that the point violates a limit. The values
// and the tolerance are not looked at.
VX_PENDING vbool VX_CALL is_feasible(model_rec *, const double *, double) { return VX_FALSE; }
VX_PENDING int VX_CALL column_in_lp(model_rec *, const double *) { return 0; }

// Names
VX_PENDING vbool VX_CALL set_lp_name(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING const char *VX_CALL get_lp_name(model_rec *) { return ""; }
VX_PENDING vbool VX_CALL set_row_name(model_rec *, int, const char *) { return VX_FALSE; }
// Null, unlike get_lp_name above, which returns a string literal. A caller must test the pointer
// before handing it to a %s format or to strlen.
VX_PENDING const char *VX_CALL get_row_name(model_rec *, int) { return nullptr; }
VX_PENDING vbool VX_CALL set_col_name(model_rec *, int, const char *) { return VX_FALSE; }
VX_PENDING const char *VX_CALL get_col_name(model_rec *, int) { return nullptr; }
VX_PENDING const char *VX_CALL get_origrow_name(model_rec *, int) { return nullptr; }
VX_PENDING const char *VX_CALL get_origcol_name(model_rec *, int) { return nullptr; }
// Uses -1 because 0 is a possible index, so callers should test for a negative result and not for
// zero.
VX_PENDING int VX_CALL get_nameindex(model_rec *, const char *, vbool) { return -1; }

// LP files
VX_PENDING model_rec *VX_CALL read_lp(FILE *, int, const char *) { return nullptr; }
// C linkage allows no overloads, so the two argument forms differ only in the case of the name.
// For reading, the lower-case name takes a FILE * and the upper-case one a const char *.
VX_PENDING model_rec *VX_CALL read_LP(const char *, int, const char *) { return nullptr; }
// For writing, the case convention is the reverse of reading: write_lp takes a const char * and
// write_LP a FILE *. The MPS functions below follow the same crossed pattern, so check the
// parameter type before copying a signature from the reader to the writer.
VX_PENDING vbool VX_CALL write_lp(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL write_LP(model_rec *, FILE *) { return VX_FALSE; }

// MPS files
VX_PENDING model_rec *VX_CALL read_mps(FILE *, int) { return nullptr; }
VX_PENDING model_rec *VX_CALL read_freemps(FILE *, int) { return nullptr; }
VX_PENDING model_rec *VX_CALL read_MPS(const char *, int) { return nullptr; }
VX_PENDING model_rec *VX_CALL read_freeMPS(const char *, int) { return nullptr; }
VX_PENDING vbool VX_CALL write_mps(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL write_freemps(model_rec *, const char *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL write_MPS(model_rec *, FILE *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL write_freeMPS(model_rec *, FILE *) { return VX_FALSE; }

// Language interfaces
VX_PENDING vbool VX_CALL set_XLI(model_rec *, const char *) { return VX_FALSE; }
// Agrees with set_XLI, which always fails here, so no language interface is ever reported as set.
VX_PENDING vbool VX_CALL has_XLI(model_rec *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL is_nativeXLI(model_rec *) { return VX_FALSE; }
VX_PENDING model_rec *VX_CALL read_XLI(const char *, const char *, const char *, const char *, int) { return nullptr; }
VX_PENDING vbool VX_CALL write_XLI(model_rec *, const char *, const char *, vbool) { return VX_FALSE; }

// Solving and results
VX_PENDING double VX_CALL get_objective(model_rec *) { return 0; }
VX_PENDING double VX_CALL get_working_objective(model_rec *) { return 0; }
VX_PENDING vbool VX_CALL get_variables(model_rec *, double *) { return VX_FALSE; }
// The caller's pointer is not set, not even to null. After a false result it still holds whatever
// it held before, so it must not be followed.
VX_PENDING vbool VX_CALL get_ptr_variables(model_rec *, double **) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_constraints(model_rec *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_constraints(model_rec *, double **) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_primal_solution(model_rec *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_primal_solution(model_rec *, double **) { return VX_FALSE; }
VX_PENDING double VX_CALL get_var_primalresult(model_rec *, int) { return 0; }
VX_PENDING int VX_CALL get_orig_index(model_rec *, int) { return 0; }
VX_PENDING int VX_CALL get_lp_index(model_rec *, int) { return 0; }
// A count of 0 fits the STATUS_NOT_SOLVED result of solve, so a loop over the found solutions
// simply does not run.
VX_PENDING int VX_CALL get_solutioncount(model_rec *) { return 0; }
VX_PENDING void VX_CALL unscale(model_rec *) {}

// Sensitivity and duals
VX_PENDING vbool VX_CALL get_ptr_sensitivity_rhs(model_rec *, double **, double **, double **) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_sensitivity_rhs(model_rec *, double *, double *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_sensitivity_obj(model_rec *, double **, double **) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_sensitivity_obj(model_rec *, double *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_sensitivity_objex(model_rec *, double **, double **, double **, double **) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_sensitivity_objex(model_rec *, double *, double *, double *, double *) { return VX_FALSE; }
// The refusal list in reentry.cpp looks this function up by its name as a string. Renaming it
// without changing that list would let it match the general "get_" prefix and be allowed inside
// callbacks.
VX_PENDING vbool VX_CALL get_dual_solution(model_rec *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_dual_solution(model_rec *, double **) { return VX_FALSE; }
VX_PENDING double VX_CALL get_var_dualresult(model_rec *, int) { return 0; }
VX_PENDING vbool VX_CALL get_lambda(model_rec *, double *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL get_ptr_lambda(model_rec *, double **) { return VX_FALSE; }

// Special ordered sets
VX_PENDING int VX_CALL add_SOS(model_rec *, const char *, int, int, int, const int *, const double *) { return 0; }
VX_PENDING vbool VX_CALL is_SOS_var(model_rec *, int) { return VX_FALSE; }

// Pseudo-costs
VX_PENDING vbool VX_CALL set_PseudoCosts(model_rec *, const double *, const double *, const int *) { return VX_FALSE; }
// The three arrays are left unwritten, so values the caller placed in them beforehand survive the
// call.
VX_PENDING vbool VX_CALL get_PseudoCosts(model_rec *, double *, double *, int *) { return VX_FALSE; }

// Reports
VX_PENDING void VX_CALL print_lp(model_rec *) {}
VX_PENDING void VX_CALL print_objective(model_rec *) {}
VX_PENDING void VX_CALL print_solution(model_rec *, int) {}
VX_PENDING void VX_CALL print_constraints(model_rec *, int) {}
VX_PENDING void VX_CALL print_duals(model_rec *) {}
VX_PENDING void VX_CALL print_scales(model_rec *) {}
// This and print_debugdump can report failure through their result. The void print functions above
// produce no output and give no sign of it.
VX_PENDING vbool VX_CALL print_tableau(model_rec *) { return VX_FALSE; }
VX_PENDING vbool VX_CALL print_debugdump(model_rec *, const char *) { return VX_FALSE; }
