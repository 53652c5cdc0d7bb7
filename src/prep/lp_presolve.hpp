// LP reductions that pay on big models (the PRE_LP_* bits of set_presolve):
// singleton rows, empty and fixed columns, doubleton equations, free and
// implied-free column singletons, forcing and redundant rows, dominated
// columns. They run after the classic reductions,
// only on models without integer, semi-continuous, SOS or Lagrangean parts,
// and keep a postsolve record so that removed columns get their values and
// removed rows and columns their dual values back.
//
// Everything is worked in the stored form (greater-or-equal rows and the
// objective of a maximisation negated, so every row reads lo <= a.x <= hi
// and the objective is minimised); the postsolve converts to the caller's
// signs at the end.
#pragma once

#include <vector>

#include "frame/model.hpp"

namespace vx {

// One reduction, in the numbering of the model as the LP pass found it.
struct lp_step {
  enum kind_t : unsigned char { FIX, DROP_ROW, SINGLETON, SUBST, FREE_INEQ, FORCING } kind;
  bool low_from_row = false, up_from_row = false;  // SINGLETON / SUBST: a bound of col came from the reduction
  int row = 0, col = 0;    // the row and the column taken out (SINGLETON: the column stays)
  int other = 0;           // SUBST of a doubleton: the column that stays
  double a = 0;            // coefficient of col in row
  double a_other = 0;      // SUBST doubleton: coefficient of other in row
  double rhs = 0;          // SUBST: the equality's right-hand side; FIX: the value; FORCING: +1 at hi, -1 at lo
  double lo = 0, up = 0;   // FREE_INEQ: row bounds; SINGLETON/SUBST: the staying column's bounds after
  double cost = 0;         // objective coefficient of the removed column when it went
  int first = 0, count = 0;    // pool: FIX the column's entries, SUBST the row's other entries, FORCING the row
  int first2 = 0, count2 = 0;  // pool: SUBST the removed column's other entries
};

// Postsolve record kept in presolve_state for the life of the model.
struct lp_stack {
  int rows0 = 0, cols0 = 0;            // model size when the pass began
  std::vector<int> row_orig, col_orig;  // pass numbering -> original numbering (rows, columns from 1)
  std::vector<signed char> row_sign;    // -1 for a greater-or-equal row (stored negated), else 1
  signed char obj_sign = 1;             // -1 when maximising
  std::vector<lp_step> steps;
  std::vector<int> pool_idx;
  std::vector<double> pool_val;
  // Removed rows: their entries when the pass began (stored sign) and the
  // part of their activity earlier reductions had taken out.
  std::vector<int> gone_rows, gone_start, gone_col;
  std::vector<double> gone_val, gone_contrib;
  std::vector<char> row_gone, col_gone;  // by pass numbering
  // Dual postsolve: results by original index, and what they were made from.
  std::vector<double> dual_orig;
  std::vector<char> dual_known;
  const double* dual_source = nullptr;
  long long dual_stamp = -1;
};

// Runs the LP pass on the (already classically presolved) model. Returns
// STATUS_RUNNING, STATUS_INFEASIBLE, or STATUS_NUMERIC_FAILURE when the
// model could not be rebuilt.
int lp_presolve(model_rec* model);
// True when the model qualifies for the LP pass and a PRE_LP_* bit is set.
bool lp_presolve_wanted(const model_rec* model);
// After a solve with a solution: the values of removed columns and the
// activities of removed rows into full_values.
void lp_postsolve(model_rec* model);
// Dual value (caller's convention) of an original row or column that the
// LP pass saw, removed or kept (a kept column's reduced cost changes when a
// removed row held its bound); false for the others or when no duals exist.
bool lp_dual(model_rec* model, int orig_index, double* value);

// Deletes in one pass the rows and columns whose flag is 0 (row_on over
// 0..rows, col_on over 0..columns; row 0 always stays): matrix, arrays,
// basis and counters. False, with nothing changed, for a model with SOS
// sets or Lagrangean rows, or in row-entry mode. The index maps are the
// caller's to set.
bool compact_model(model_rec* model, const std::vector<char>& row_on, const std::vector<char>& col_on);
// The array part of compact_model, by new numbers (-1 = removed; rnew over
// 0..rows with rnew[0] = 0, cnew over 0..columns): everything but the matrix
// and the index maps; sets the sizes.
void compact_arrays(model_rec* model, const std::vector<int>& rnew, const std::vector<int>& cnew);

}  // namespace vx
