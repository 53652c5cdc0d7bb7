// Bad-input sweep: every exported function is called with a null model,
// with null arrays and strings, and with out-of-range indices, counts and
// values, on an empty model, a built model and a solved one. Nothing may
// crash (the ASan/UBSan build makes that strict); where the failure value is
// plain, it is checked too: false / null for a null model, false for a
// setter given a row or column that does not exist.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "vexlin.h"

namespace {

// Gives the calls in kTable one common return type, whatever the library function returns. kind
// tells check which field to look at: flag_value counts for flag, text_value for text, and the
// other kinds carry nothing to compare. A default-constructed result has kind none and stands for
// a function that returns nothing.
struct result {
  enum kind_t { none, flag, number, text, model } kind = none;
  int flag_value = 0;
  const char* text_value = nullptr;
  // Keeps the value, since check compares it with 0 both for null models and for indices that do
  // not exist.
  static result of_flag(vbool v) { result r; r.kind = flag; r.flag_value = v; return r; }
  // The value is dropped on purpose. The library call has already run by the time its result is
  // passed in, so a numeric function is exercised for crashes but its answer is not judged.
  static result of_number(double) { result r; r.kind = number; return r; }
  // Stores the pointer without copying the text. It may point into the model, so it must be looked
  // at before the model is deleted; run_all calls check first for that reason.
  static result of_text(const char* t) { result r; r.kind = text; r.text_value = t; return r; }
  // Takes ownership of the model and deletes it at once, so table rows that create models leave
  // nothing behind. The argument is null when a reader or make_lp refused its input, and delete_lp
  // is then called with null. The result holds no pointer, so nothing can refer to the deleted
  // model.
  static result of_model(model_rec* m) {
    delete_lp(m);  // a reader or make_lp given bad input may still succeed
    result r;
    r.kind = model;
    return r;
  }
};

// The arguments of one call; every exported parameter maps onto one field.
struct args {
  // These values are placeholders: run_all overwrites all five scalars from the variant tables
  // before a call. The pointers below are different, because their null defaults are what the
  // null-array pass relies on.
  int index = 1, count = 2, size = 3;
  double real = 1.0;
  vbool flag = 1;
  // Serves as input and output array alike. When set it points at 1024 entries, and a function
  // with several array parameters gets this same pointer for all of them, so outputs overwrite one
  // another and their contents mean nothing afterwards.
  double* reals = nullptr;
  int* ints = nullptr;
  // Receives the address handed out by the get_ptr_ functions. All output parameters of one call
  // share it, so it ends up holding whichever pointer was stored last.
  double** pp = nullptr;
  const char* text = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  // Used by free_lp alone. It points at a spare model owned by run_all, not at the model under
  // test, so freeing it does not disturb the rest of the pass.
  model_rec** plp = nullptr;
};

// One row of the table. The name is more than a label: check looks it up in kModelFree, kAppendOne
// and kIndexSetters, so a misspelt name silently changes which rules are applied to the function.
struct entry {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; all they use
  // must come in through the model and args. The model may be null, and the row must not delete
  // it, because run_all deletes it after the check.
  result (*call)(model_rec*, args&);
};

// To cover another function, add a row that passes args fields on and wraps the return value with
// the matching result helper. One field often fills several parameters: set_mat gets index as row
// and column, add_constraint gets it as the constraint type. The delete_lp row deletes a new 1 by
// 1 model, or null in the null-model pass, since run_all still needs the model it was given. The
// three callback setters are handed null functions, so no callback runs during the sweep.
const entry kTable[] = {
    {"make_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(make_lp(a.size, a.size)); }},
    {"delete_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; delete_lp(lp ? make_lp(1, 1) : nullptr); return result{}; }},
    {"free_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; free_lp(a.plp); return result{}; }},
    {"resize_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(resize_lp(lp, a.size, a.size)); }},
    {"vexlin_version", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; vexlin_version(a.ints, a.ints, a.ints, a.ints); return result{}; }},
    {"get_statustext", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_statustext(lp, a.index)); }},
    {"get_status", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_status(lp))); }},
    {"time_elapsed", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(time_elapsed(lp))); }},
    {"get_Nrows", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_Nrows(lp))); }},
    {"get_Ncolumns", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_Ncolumns(lp))); }},
    {"get_Norig_rows", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_Norig_rows(lp))); }},
    {"get_Norig_columns", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_Norig_columns(lp))); }},
    {"get_Lrows", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_Lrows(lp))); }},
    {"get_nonzeros", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_nonzeros(lp))); }},
    {"solve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(solve(lp))); }},
    {"set_verbose", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_verbose(lp, a.index); return result{}; }},
    {"get_verbose", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_verbose(lp))); }},
    {"set_print_sol", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_print_sol(lp, a.index); return result{}; }},
    {"get_print_sol", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_print_sol(lp))); }},
    {"set_trace", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_trace(lp, a.flag); return result{}; }},
    {"is_trace", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_trace(lp)); }},
    {"set_lag_trace", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_lag_trace(lp, a.flag); return result{}; }},
    {"is_lag_trace", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_lag_trace(lp)); }},
    {"set_debug", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_debug(lp, a.flag); return result{}; }},
    {"is_debug", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_debug(lp)); }},
    {"set_timeout", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_timeout(lp, a.index); return result{}; }},
    {"get_timeout", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_timeout(lp))); }},
    {"set_infinite", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_infinite(lp, a.real); return result{}; }},
    {"get_infinite", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_infinite(lp))); }},
    {"is_infinite", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_infinite(lp, a.real)); }},
    {"set_epsel", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epsel(lp, a.real); return result{}; }},
    {"get_epsel", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epsel(lp))); }},
    {"set_epsb", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epsb(lp, a.real); return result{}; }},
    {"get_epsb", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epsb(lp))); }},
    {"set_epsd", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epsd(lp, a.real); return result{}; }},
    {"get_epsd", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epsd(lp))); }},
    {"set_epspivot", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epspivot(lp, a.real); return result{}; }},
    {"get_epspivot", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epspivot(lp))); }},
    {"set_epsperturb", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epsperturb(lp, a.real); return result{}; }},
    {"get_epsperturb", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epsperturb(lp))); }},
    {"set_epsint", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_epsint(lp, a.real); return result{}; }},
    {"get_epsint", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_epsint(lp))); }},
    {"set_mip_gap", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_mip_gap(lp, a.flag, a.real); return result{}; }},
    {"get_mip_gap", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_mip_gap(lp, a.flag))); }},
    {"set_obj_bound", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_obj_bound(lp, a.real); return result{}; }},
    {"get_obj_bound", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_obj_bound(lp))); }},
    {"set_break_at_value", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_break_at_value(lp, a.real); return result{}; }},
    {"get_break_at_value", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_break_at_value(lp))); }},
    {"set_break_at_first", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_break_at_first(lp, a.flag); return result{}; }},
    {"is_break_at_first", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_break_at_first(lp)); }},
    {"set_bb_floorfirst", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_bb_floorfirst(lp, a.index); return result{}; }},
    {"get_bb_floorfirst", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_bb_floorfirst(lp))); }},
    {"set_bb_rule", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_bb_rule(lp, a.index); return result{}; }},
    {"get_bb_rule", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_bb_rule(lp))); }},
    {"set_bb_depthlimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_bb_depthlimit(lp, a.index); return result{}; }},
    {"get_bb_depthlimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_bb_depthlimit(lp))); }},
    {"set_solutionlimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_solutionlimit(lp, a.index); return result{}; }},
    {"get_solutionlimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_solutionlimit(lp))); }},
    {"set_scaling", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_scaling(lp, a.index); return result{}; }},
    {"get_scaling", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_scaling(lp))); }},
    {"is_scaletype", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_scaletype(lp, a.index)); }},
    {"is_scalemode", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_scalemode(lp, a.index)); }},
    {"is_integerscaling", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_integerscaling(lp)); }},
    {"set_scalelimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_scalelimit(lp, a.real); return result{}; }},
    {"get_scalelimit", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_scalelimit(lp))); }},
    {"set_improve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_improve(lp, a.index); return result{}; }},
    {"get_improve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_improve(lp))); }},
    {"set_anti_degen", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_anti_degen(lp, a.index); return result{}; }},
    {"get_anti_degen", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_anti_degen(lp))); }},
    {"is_anti_degen", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_anti_degen(lp, a.index)); }},
    {"set_presolve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_presolve(lp, a.index); return result{}; }},
    {"get_presolve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_presolve(lp))); }},
    {"is_presolve", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_presolve(lp, a.index)); }},
    {"set_pivoting", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_pivoting(lp, a.index); return result{}; }},
    {"get_pivoting", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_pivoting(lp))); }},
    {"is_piv_rule", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_piv_rule(lp, a.index)); }},
    {"is_piv_mode", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_piv_mode(lp, a.index)); }},
    {"set_simplextype", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_simplextype(lp, a.index); return result{}; }},
    {"get_simplextype", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_simplextype(lp))); }},
    {"set_preferdual", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_preferdual(lp, a.flag); return result{}; }},
    {"set_maxpivot", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_maxpivot(lp, a.index); return result{}; }},
    {"get_maxpivot", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_maxpivot(lp))); }},
    {"set_basiscrash", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_basiscrash(lp, a.index); return result{}; }},
    {"get_basiscrash", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_basiscrash(lp))); }},
    {"set_bounds_tighter", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_bounds_tighter(lp, a.flag); return result{}; }},
    {"get_bounds_tighter", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_bounds_tighter(lp)); }},
    {"set_negrange", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_negrange(lp, a.real); return result{}; }},
    {"get_negrange", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_negrange(lp))); }},
    {"set_multiprice", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_multiprice(lp, a.index)); }},
    {"get_multiprice", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_multiprice(lp, a.flag))); }},
    {"set_partialprice", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_partialprice(lp, a.count, a.ints, a.flag)); }},
    {"get_partialprice", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; get_partialprice(lp, a.ints, a.ints, a.flag); return result{}; }},
    {"get_total_iter", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_total_iter(lp))); }},
    {"get_total_nodes", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_total_nodes(lp))); }},
    {"get_max_level", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_max_level(lp))); }},
    {"set_var_branch", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_var_branch(lp, a.index, a.index)); }},
    {"get_var_branch", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_var_branch(lp, a.index))); }},
    {"print_str", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_str(lp, a.text); return result{}; }},
    {"set_outputstream", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; set_outputstream(lp, a.out); return result{}; }},
    {"set_outputfile", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_outputfile(lp, a.text)); }},
    {"put_logfunc", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; put_logfunc(lp, nullptr, nullptr); return result{}; }},
    {"put_abortfunc", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; put_abortfunc(lp, nullptr, nullptr); return result{}; }},
    {"put_msgfunc", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; put_msgfunc(lp, nullptr, nullptr, a.index); return result{}; }},
    {"set_add_rowmode", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_add_rowmode(lp, a.flag)); }},
    {"is_add_rowmode", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_add_rowmode(lp)); }},
    {"set_obj", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_obj(lp, a.index, a.real)); }},
    {"set_obj_fnex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_obj_fnex(lp, a.count, a.reals, a.ints)); }},
    {"set_obj_fn", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_obj_fn(lp, a.reals)); }},
    {"str_set_obj_fn", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(str_set_obj_fn(lp, a.text)); }},
    {"add_constraintex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(add_constraintex(lp, a.count, a.reals, a.ints, a.index, a.real)); }},
    {"add_constraint", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(add_constraint(lp, a.reals, a.index, a.real)); }},
    {"str_add_constraint", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(str_add_constraint(lp, a.text, a.index, a.real)); }},
    {"set_rowex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_rowex(lp, a.index, a.count, a.reals, a.ints)); }},
    {"set_row", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_row(lp, a.index, a.reals)); }},
    {"del_constraint", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(del_constraint(lp, a.index)); }},
    {"get_row", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_row(lp, a.index, a.reals)); }},
    {"get_column", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_column(lp, a.index, a.reals)); }},
    {"set_mat", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_mat(lp, a.index, a.index, a.real)); }},
    {"get_mat", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_mat(lp, a.index, a.index))); }},
    {"get_mat_byindex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_mat_byindex(lp, a.index, a.flag, a.flag))); }},
    {"set_rh", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_rh(lp, a.index, a.real)); }},
    {"get_rh", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_rh(lp, a.index))); }},
    {"set_rh_vec", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_rh_vec(lp, a.reals)); }},
    {"str_set_rh_vec", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(str_set_rh_vec(lp, a.text)); }},
    {"set_rh_range", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_rh_range(lp, a.index, a.real)); }},
    {"get_rh_range", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_rh_range(lp, a.index))); }},
    {"set_constr_type", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_constr_type(lp, a.index, a.index)); }},
    {"is_constr_type", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_constr_type(lp, a.index, a.index)); }},
    {"get_constr_type", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_constr_type(lp, a.index))); }},
    {"set_sense", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_sense(lp, a.flag)); }},
    {"set_maxim", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_maxim(lp)); }},
    {"set_minim", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_minim(lp)); }},
    {"is_maxim", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_maxim(lp)); }},
    {"add_lag_con", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(add_lag_con(lp, a.reals, a.index, a.real)); }},
    {"str_add_lag_con", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(str_add_lag_con(lp, a.text, a.index, a.real)); }},
    {"add_columnex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(add_columnex(lp, a.count, a.reals, a.ints)); }},
    {"add_column", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(add_column(lp, a.reals)); }},
    {"str_add_column", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(str_add_column(lp, a.text)); }},
    {"set_columnex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_columnex(lp, a.index, a.count, a.reals, a.ints)); }},
    {"set_column", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_column(lp, a.index, a.reals)); }},
    {"del_column", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(del_column(lp, a.index)); }},
    {"set_upbo", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_upbo(lp, a.index, a.real)); }},
    {"get_upbo", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_upbo(lp, a.index))); }},
    {"set_lowbo", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_lowbo(lp, a.index, a.real)); }},
    {"get_lowbo", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_lowbo(lp, a.index))); }},
    {"set_bounds", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_bounds(lp, a.index, a.real, a.real)); }},
    {"set_free", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_free(lp, a.index)); }},
    {"is_free", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_free(lp, a.index)); }},
    {"is_negative", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_negative(lp, a.index)); }},
    {"set_int", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_int(lp, a.index, a.flag)); }},
    {"is_int", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_int(lp, a.index)); }},
    {"set_binary", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_binary(lp, a.index, a.flag)); }},
    {"is_binary", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_binary(lp, a.index)); }},
    {"set_semicont", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_semicont(lp, a.index, a.flag)); }},
    {"is_semicont", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_semicont(lp, a.index)); }},
    {"set_var_weights", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_var_weights(lp, a.reals)); }},
    {"get_var_priority", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_var_priority(lp, a.index))); }},
    {"is_feasible", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_feasible(lp, a.reals, a.real)); }},
    {"column_in_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(column_in_lp(lp, a.reals))); }},
    {"set_lp_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_lp_name(lp, a.text)); }},
    {"get_lp_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_lp_name(lp)); }},
    {"set_row_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_row_name(lp, a.index, a.text)); }},
    {"get_row_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_row_name(lp, a.index)); }},
    {"set_col_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_col_name(lp, a.index, a.text)); }},
    {"get_col_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_col_name(lp, a.index)); }},
    {"get_origrow_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_origrow_name(lp, a.index)); }},
    {"get_origcol_name", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_text(get_origcol_name(lp, a.index)); }},
    {"get_nameindex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_nameindex(lp, a.text, a.flag))); }},
    {"read_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_lp(a.in, a.index, a.text)); }},
    {"read_LP", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_LP(a.text, a.index, a.text)); }},
    {"write_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_lp(lp, a.text)); }},
    {"write_LP", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_LP(lp, a.out)); }},
    {"read_mps", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_mps(a.in, a.index)); }},
    {"read_freemps", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_freemps(a.in, a.index)); }},
    {"read_MPS", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_MPS(a.text, a.index)); }},
    {"read_freeMPS", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_freeMPS(a.text, a.index)); }},
    {"write_mps", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_mps(lp, a.text)); }},
    {"write_freemps", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_freemps(lp, a.text)); }},
    {"write_MPS", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_MPS(lp, a.out)); }},
    {"write_freeMPS", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_freeMPS(lp, a.out)); }},
    {"set_BFP", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_BFP(lp, a.text)); }},
    {"has_BFP", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(has_BFP(lp)); }},
    {"is_nativeBFP", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_nativeBFP(lp)); }},
    {"set_XLI", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_XLI(lp, a.text)); }},
    {"has_XLI", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(has_XLI(lp)); }},
    {"is_nativeXLI", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_nativeXLI(lp)); }},
    {"read_XLI", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_model(read_XLI(a.text, a.text, a.text, a.text, a.index)); }},
    {"write_XLI", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(write_XLI(lp, a.text, a.text, a.flag)); }},
    {"default_basis", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; default_basis(lp); return result{}; }},
    {"set_basis", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_basis(lp, a.ints, a.flag)); }},
    {"get_basis", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_basis(lp, a.ints, a.flag)); }},
    {"reset_basis", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; reset_basis(lp); return result{}; }},
    {"get_objective", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_objective(lp))); }},
    {"get_working_objective", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_working_objective(lp))); }},
    {"get_variables", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_variables(lp, a.reals)); }},
    {"get_ptr_variables", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_variables(lp, a.pp)); }},
    {"get_constraints", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_constraints(lp, a.reals)); }},
    {"get_ptr_constraints", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_constraints(lp, a.pp)); }},
    {"get_primal_solution", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_primal_solution(lp, a.reals)); }},
    {"get_ptr_primal_solution", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_primal_solution(lp, a.pp)); }},
    {"get_var_primalresult", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_var_primalresult(lp, a.index))); }},
    {"get_orig_index", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_orig_index(lp, a.index))); }},
    {"get_lp_index", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_lp_index(lp, a.index))); }},
    {"get_solutioncount", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_solutioncount(lp))); }},
    {"unscale", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; unscale(lp); return result{}; }},
    {"get_ptr_sensitivity_rhs", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_sensitivity_rhs(lp, a.pp, a.pp, a.pp)); }},
    {"get_sensitivity_rhs", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_sensitivity_rhs(lp, a.reals, a.reals, a.reals)); }},
    {"get_ptr_sensitivity_obj", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_sensitivity_obj(lp, a.pp, a.pp)); }},
    {"get_sensitivity_obj", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_sensitivity_obj(lp, a.reals, a.reals)); }},
    {"get_ptr_sensitivity_objex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_sensitivity_objex(lp, a.pp, a.pp, a.pp, a.pp)); }},
    {"get_sensitivity_objex", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_sensitivity_objex(lp, a.reals, a.reals, a.reals, a.reals)); }},
    {"get_dual_solution", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_dual_solution(lp, a.reals)); }},
    {"get_ptr_dual_solution", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_dual_solution(lp, a.pp)); }},
    {"get_var_dualresult", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(get_var_dualresult(lp, a.index))); }},
    {"get_lambda", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_lambda(lp, a.reals)); }},
    {"get_ptr_lambda", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_ptr_lambda(lp, a.pp)); }},
    {"add_SOS", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_number(static_cast<double>(add_SOS(lp, a.text, a.index, a.index, a.count, a.ints, a.reals))); }},
    {"is_SOS_var", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(is_SOS_var(lp, a.index)); }},
    {"set_PseudoCosts", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(set_PseudoCosts(lp, a.reals, a.reals, a.ints)); }},
    {"get_PseudoCosts", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(get_PseudoCosts(lp, a.reals, a.reals, a.ints)); }},
    {"print_lp", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_lp(lp); return result{}; }},
    {"print_objective", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_objective(lp); return result{}; }},
    {"print_solution", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_solution(lp, a.index); return result{}; }},
    {"print_constraints", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_constraints(lp, a.index); return result{}; }},
    {"print_duals", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_duals(lp); return result{}; }},
    {"print_scales", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; print_scales(lp); return result{}; }},
    {"print_tableau", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(print_tableau(lp)); }},
    {"print_debugdump", [](model_rec* lp, args& a) -> result { (void)lp; (void)a; return result::of_flag(print_debugdump(lp, a.text)); }},
};

// Index variants: valid, 0, negative, just past the end, and the extremes.
// The counts, sizes, reals and flags that go with each stay within what the
// caller's arrays (1024 entries) can hold.
constexpr int kVariants = 6;
// The five tables are read together by position: variant 3 is index 5 with count 2, size 5, real
// 1e30 and flag 0. Index 5 was chosen to lie beyond both the 4 columns and the 3 rows of the built
// model. Reordering the variants would break check, which treats positions 3 to 5 as nonexistent
// indices.
const int kIndex[kVariants] = {1, 0, -1, 5, INT_MAX, INT_MIN};
// Stays at 2 or below even beside INT_MAX, because a count tells the library how many array
// entries to read. A large count would run past the caller's arrays, and the fault would then be
// in the test and not in the library.
const int kCount[kVariants] = {2, 0, -1, 2, 2, -1};
// Passed as both rows and columns to make_lp and resize_lp. The values are small so that a call
// that succeeds does not allocate a huge model. On the built model, size 3 asks for fewer columns
// than the 4 it has, while 5 and 6 ask for more.
const int kSize[kVariants] = {3, 0, -1, 5, 6, -1};
// Covers ordinary numbers, the value 1e30 and the two kinds that break comparisons: NaN compares
// false with everything, even itself, so a range check written as a single comparison can let it
// through, and negative infinity survives most arithmetic unchanged.
const double kReal[kVariants] = {1.0, 0.0, -1.0, 1e30, NAN, -INFINITY};
// 255 is a true value other than 1, which catches code that compares a flag with 1 or uses it as
// an array index.
const vbool kFlag[kVariants] = {1, 0, 1, 0, 255, 1};

// Functions whose null-model result is not a failure value: they take no
// model or ignore it.
const std::set<std::string> kModelFree = {"get_statustext", "vexlin_version", "make_lp", "read_lp", "read_LP",
                                          "read_mps", "read_freemps", "read_MPS", "read_freeMPS", "read_XLI",
                                          "delete_lp", "free_lp",
                                          "get_lp_name"};  // "" when there is no name
// Setters that name a row or column in their first index: an index that does
// not exist must fail. (set_obj takes column <= 0 as the objective constant;
// the name setters take columns+1 / rows+1 to append.)
const std::set<std::string> kAppendOne = {"set_col_name", "set_row_name"};
// The rule is applied to variants 3 to 5. Index 0 and -1 are still passed to these functions, but
// their results are not judged. get_row and get_column are listed too, since they also report an
// unknown row or column through their flag. A function left out of this set is tested for crashes
// but may accept a bad index unnoticed.
const std::set<std::string> kIndexSetters = {
    "set_upbo", "set_lowbo", "set_bounds", "set_int", "set_binary", "set_semicont", "set_free",
    "set_col_name", "set_row_name", "set_rh", "set_rh_range", "set_constr_type",
    "del_column", "del_constraint", "set_mat", "set_var_branch", "set_row", "set_rowex",
    "set_column", "set_columnex", "get_row", "get_column"};

// Holds what the calls share: a scratch directory, a sink for output and two reusable arrays. A
// test calls run_all with a model kind; that builds models through fixture, makes the calls from
// kTable and hands the results to check. GoogleTest creates a new object for each test, so SetUp
// and TearDown bracket one whole sweep of the table, not one call.
class Sweep : public ::testing::Test {
 protected:
  // The process id in the directory name keeps test processes that run at the same time from
  // writing over each other's files. The directory has to exist before the empty file is created
  // in it.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vexlin_sweep_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The file name passed as text wherever a function wants a string. Writers and readers both
    // get it, so a reader may find what an earlier call wrote there. It is kept apart from empty_
    // so that no writer can put content into the file that must stay empty.
    path_ = (dir_ / "out.txt").string();
    empty_ = (dir_ / "empty.txt").string();
    // Opening for writing and closing straight away leaves a file of length zero, which the stream
    // readers get as input.
    std::fclose(std::fopen(empty_.c_str(), "w"));
    // One sink shared by all models and by the functions that write to a stream. It must stay open
    // until the last model of the test is gone, so it is closed in TearDown.
    null_ = std::fopen("/dev/null", "w");
    // Far more than the built model calls for: 3 rows and 4 columns plus entry 0 make 8 values.
    // The slack also covers the models that a call enlarges. The arrays are not resized
    // afterwards, so the pointers taken from them in run_all stay valid.
    reals_.assign(1024, 0.0);
    ints_.assign(1024, 0);
  }
  // By now run_all has deleted its models, so none of them still writes to the sink when it is
  // closed.
  void TearDown() override {
    std::fclose(null_);
    // With an error code, a failed removal is ignored; the other overload would throw and turn a
    // cleanup problem into a test failure.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // 0: no model; 1: empty model; 2: built (3 rows, 4 columns, an integer
  // column, ranges, names); 3: the built model solved; 4: the built model
  // still in row-entry mode.
  model_rec* fixture(int kind) {
    // A null pointer then flows through run_all as the model: it is passed to the call and to
    // delete_lp like any other.
    if (kind == 0) return nullptr;
    // Starts without rows in both cases. Kind 1 has no columns either, while the rest have 4 and
    // get their rows added below.
    model_rec* lp = make_lp(0, kind == 1 ? 0 : 4);
    // Keeps the log quiet, since most calls in the sweep are meant to be refused and would report
    // it.
    set_verbose(lp, 0);
    set_outputstream(lp, null_);
    if (kind == 1) return lp;
    // Has to come before the first row, because row-entry mode needs an empty matrix. It is not
    // switched off again, so the calls meet the model while it is still being entered.
    if (kind == 4) set_add_rowmode(lp, 1);
    // Entry 0 is not a column; columns 1 to 4 follow it. Row 2 therefore reads 2, -1, 0, 1 on the
    // four columns. The zeros and negative values give the calls more than a dense, all-positive
    // matrix to work on.
    const double r1[] = {0, 1, 1, 1, 1}, r2[] = {0, 2, -1, 0, 1}, r3[] = {0, 0, 1, 3, -1};
    // One row of each type, less-or-equal, greater-or-equal and equal, so that code that treats
    // the types differently is reached in each form.
    add_constraint(lp, r1, ROW_LE, 10);
    add_constraint(lp, r2, ROW_GE, -2);
    add_constraint(lp, r3, ROW_EQ, 3);
    set_rh_range(lp, 1, 4);
    const double obj[] = {0, 1, 2, -1, 3};
    set_obj_fn(lp, obj);
    set_maxim(lp);
    set_upbo(lp, 1, 8);
    // The integer column makes kind 3 go through the integer search and not just a linear solve.
    set_int(lp, 2, 1);
    // Column 1 and row 2 are named and the others are not, so the name functions meet both cases
    // in one model.
    set_col_name(lp, 1, "x");
    set_row_name(lp, 2, "cap");
    // The status is not looked at. What matters is that the model now carries a finished solve, so
    // the functions that return results have something to return, whereas in kinds 2 and 4 they
    // are called before any solve.
    if (kind == 3) solve(lp);
    return lp;
  }

  // Makes 12 calls per table row: 6 variants, each with real arrays and with null ones. Each call
  // gets its own model, because many of them leave lasting changes, such as an infinity set to NaN
  // or a deleted column, and a shared model would make the outcome depend on the order of the
  // table. The price is that kind 3 solves a model for each of those calls.
  void run_all(int kind) {
    for (const entry& e : kTable) {
      for (int v = 0; v < kVariants; v++) {
        // Pass 0 supplies arrays, strings and streams; pass 1 leaves them all null while the
        // scalars stay the same, so a null array also meets a valid index and a positive count.
        for (int nulls = 0; nulls < 2; nulls++) {
          model_rec* lp = fixture(kind);
          // Attached to failures reported until the end of this pass. For instance, set_upbo with
          // index 5 and null arrays on the built model is shown as "set_upbo model kind 2 variant
          // 3 null arrays".
          SCOPED_TRACE(std::string(e.name) + " model kind " + std::to_string(kind) + " variant " +
                       std::to_string(v) + (nulls ? " null arrays" : ""));
          // Created anew for each pass, so the pointers are null again unless the block below
          // fills them.
          args a;
          a.index = kIndex[v];
          a.count = kCount[v];
          a.size = kSize[v];
          a.real = kReal[v];
          a.flag = kFlag[v];
          // Written by the get_ptr_ functions and never dereferenced here. It would in any case be
          // useless once the model is deleted.
          double* target = nullptr;
          // The model that free_lp is given to free. In the null pass there is none, and free_lp
          // gets a null plp instead.
          model_rec* spare = nulls ? nullptr : make_lp(1, 1);
          if (!nulls) {
            // The previous call may have written into the arrays. Clearing them gives each call
            // the same input regardless of table order. All-zero indices are a test in themselves:
            // a sparse call with count 2 receives index 0 twice, a duplicate as well as a boundary
            // value.
            std::fill(reals_.begin(), reals_.end(), 0.0);
            std::fill(ints_.begin(), ints_.end(), 0);
            a.reals = reals_.data();
            a.ints = ints_.data();
            a.pp = &target;
            // For functions that expect a file this is a usable path; for those that parse numbers
            // from a string it is text that is not a number list.
            a.text = path_.c_str();
            // Opened again for each call, as a reader that has consumed the stream would leave it
            // at its end for the next one. The readers do not own it: it is closed below, so a
            // reader that closed its stream would cause a second close.
            a.in = std::fopen(empty_.c_str(), "r");
            // Not closed after the call, unlike a.in, because it is the shared sink. The functions
            // that write to a stream must leave it open.
            a.out = null_;
            a.plp = &spare;
          }
          const result r = e.call(lp, a);
          if (a.in) std::fclose(a.in);
          // After free_lp this relies on the function having set spare to null, since the model
          // would otherwise be deleted twice. For all other rows spare still holds its 1 by 1
          // model, and in the null pass it is null.
          delete_lp(spare);
          // Must come before the model is deleted, because a text result may point into it.
          check(e.name, lp, kind, v, r);
          // The one place where the model under test is deleted. A table row that deleted it too
          // would cause a double delete here.
          delete_lp(lp);
        }
      }
    }
  }

  // Applies two separate rules: what a function must return for a null model, and what an index
  // setter must return for an index that does not exist. Everything else passes as long as it did
  // not crash. For the empty model, kind 1, neither rule applies, so that sweep tests for crashes
  // alone.
  void check(const std::string& name, model_rec* lp, int kind, int v, const result& r) {
    if (kind == 0 && !kModelFree.count(name)) {
      // Holds for all six variants, whether or not arrays were given: with no model, even
      // otherwise valid arguments must give false.
      if (r.kind == result::flag) {
        EXPECT_EQ(r.flag_value, 0) << name << " with a null model";
      }
      // Numeric results have no such rule, as a number gives no plain sign of failure.
      if (r.kind == result::text) {
        EXPECT_EQ(r.text_value, nullptr) << name << " with a null model";
      }
    }
    // Past the end (5 > 4 columns, > 3 rows) and the extremes.
    if (kind >= 2 && v >= (kAppendOne.count(name) ? 4 : 3) && kIndexSetters.count(name) && r.kind == result::flag) {
      // The name setters start one variant later: with 4 columns, index 5 is the append position
      // columns + 1, so set_col_name may accept it, while set_upbo must refuse it. From INT_MAX
      // on, the name setters must fail too. Kinds 2, 3 and 4 have the same 3 rows and 4 columns,
      // so one limit serves them all.
      EXPECT_EQ(r.flag_value, 0) << name << " accepted index " << kIndex[v];
    }
    (void)lp;
  }

  std::filesystem::path dir_;
  std::string path_, empty_;
  FILE* null_ = nullptr;
  // Members and not locals of run_all, so the memory is allocated once per test and merely cleared
  // between calls.
  std::vector<double> reals_;
  std::vector<int> ints_;
};

}  // namespace

// The sweep in which the null-model rule of check takes effect; the functions in kModelFree are
// still called but not judged by it.
TEST_F(Sweep, NullModel) { run_all(0); }
// With no rows or columns, even index 1 does not exist, so this reaches code that assumes at least
// one row or column.
TEST_F(Sweep, EmptyModel) { run_all(1); }
// Here the arguments of variant 0 are valid, so many calls go through and run their normal path,
// while variants 3 to 5 are held to the index rule.
TEST_F(Sweep, BuiltModel) { run_all(2); }
// Repeats the built-model sweep with a solution present, which lets the solution, sensitivity and
// printing functions go past a check for a finished solve, and lets the changing functions act on
// a model that has one.
TEST_F(Sweep, SolvedModel) { run_all(3); }
// Calls such as solve, the writers and the column functions meet a matrix still being entered by
// rows. The index rule applies as for the other built models.
TEST_F(Sweep, ModelInRowEntryMode) { run_all(4); }
