// Refactorization and linear solves with the basis matrix B over [I A]:
// variable i <= rows is the unit column of row i, variable rows+j is column
// j of the constraint matrix with the objective row 0 on top. Everything
// goes through the installed factorization package (model->bfp).
//
// Vectors are dense doubles over rows 0..rows (row space) or 0..sum
// (variable space). Index lists hold their count in element 0 and the
// indices, increasing, in 1..count.
#pragma once

#include "frame/model.hpp"

namespace vx {

// Shift modes of initialize_solution / refresh_basic_solution / invert.
enum : int {
  INIT_SHIFT_BOUNDS = 0,    // turn finite column upper bounds into ranges now
  INIT_BOUNDS_SHIFTED = 1,  // bounds already hold ranges: compute only
  INIT_UNSHIFT_BOUNDS = 2   // store absolute upper bounds again
};

// Refactorizes the basis; true when the factorization had no singularity.
// `shift_mode` is passed on to refresh_basic_solution (0 shift, 1 compute
// only, 2 unshift). Internal plug-in slot 7.
vbool VX_CALL invert(model_rec* model, vbool shift_mode, vbool final);

// initialize_solution, then rhs = B^-1 rhs with tiny values cleared.
void refresh_basic_solution(model_rec* model, int shift_mode);
// refresh_basic_solution (bounds shifted) with one step of iterative
// refinement of the solve.
void refresh_basic_solution_refined(model_rec* model);
// rhs[0..rows] = orig_rhs minus the nonbasic variables' contributions.
void initialize_solution(model_rec* model, int shift_mode);

// B x = a. var > 0 loads the column of var (fetch_var_column) into vec;
// var <= 0 uses vec as given. Element 0 is multiplied by `obj_scalar`.
// `prepare` keeps the result for the next update (bfp_ftran_prepare).
bool ftran_column(model_rec* model, int var, double* vec, int* nzidx, double round_zero,
                  double obj_scalar, bool prepare);
// y^T B = e^T. r >= 0 loads the column of variable r (r = 0: the unit vector
// of the objective row); r < 0 uses vec as given.
bool btran_row(model_rec* model, int r, double* vec, int* nzidx, double round_zero, double obj_scalar);

// Column of a variable in [I A], times +1 when at_lower, else -1. Packed into
// values/rowno, or dense over 0..rows when rowno is null. *maxabs (optional)
// gets the row of the largest entry. Internal plug-in slot 4.
int VX_CALL fetch_var_column(model_rec* model, int var, double* values, int* rowno, int* maxabs);
// The column a package asks for while factorizing. Internal plug-in slot 5.
int VX_CALL fetch_basis_column(model_rec* model, int colnr, int* rowno, double* values);

// Selection bits of build_var_list.
enum : int {
  SCAN_USER_VARS = 1,
  SCAN_SLACK_VARS = 2,
  SCAN_ARTIFICIAL_VARS = 4,
  SCAN_PARTIAL_BLOCK = 8,
  USE_BASIC_VARS = 16,
  USE_NONBASIC_VARS = 32,
  OMIT_FIXED = 64,
  OMIT_NON_FIXED = 128,
  SCAN_PRICING = SCAN_USER_VARS | SCAN_SLACK_VARS | SCAN_ARTIFICIAL_VARS | USE_NONBASIC_VARS | OMIT_FIXED
};
// list must hold sum+1 ints (plus the existing entries when appending).
bool build_var_list(model_rec* model, int selection, int* list, bool append);

// output[j] = x . column j of [I A] for each listed variable (null list: the
// pricing selection). nz_x (optional) lists the nonzero rows of x. With
// nz_output, listed results are those nonzero and (sign != 0) with
// value*sign > 0, relatively below round_zero dropped; returns its length.
// Only those entries are defined then: inside a run a sparse x is taken by
// the rows of the matrix, which leaves the zero results unwritten.
int row_times_columns(model_rec* model, const int* collist, double* x, const int* nz_x, int sign,
                      double round_zero, double obj_scalar, double* output, int* nz_output);
// Two products in one pass over the columns.
int two_rows_times_columns(model_rec* model, const int* collist, double* x1, const int* nz_x1,
                           double round_zero1, double* output1, int* nz_output1, double* x2,
                           const int* nz_x2, double round_zero2, double* output2, int* nz_output2,
                           double obj_scalar);
// output += mult * B x (x by basis position; poslist null = all positions),
// then entries of output[1..rows-1] below round_zero cleared.
void basis_times_vector(model_rec* model, const int* poslist, const double* x, double mult,
                        double round_zero, double* output);
// Pivot row (dual: of position r) and/or reduced costs; see refactor.cpp.
bool price_reduced_costs(model_rec* model, bool dual, int r, double* prow, int* nzprow, double* drow,
                         int* nzdrow);

bool dense_to_packed(const double* dense, int first, int last, double tol, double* packed, int* index);
bool packed_to_dense(const double* packed, const int* index, double* dense, int first, int last);

// Iterations (bound flips excluded) per refactorization.
double refactor_frequency(model_rec* model, bool final);

}  // namespace vx
