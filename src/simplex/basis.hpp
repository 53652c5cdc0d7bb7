// Basis and bound state: which variable is basic in which position, at which
// bound each nonbasic variable sits, the stack of saved bases and the
// artificial columns of the primal phase 1.
//
// Variables are numbered 1..rows (row slacks) and rows+j (column j);
// sum = n_total. basis_heading[1..rows] holds the basic variables,
// basis_heading[0] is the origin marker (1 default slack basis, 0 set by the
// caller or changed by a pivot, 2 freshly allocated, no basis yet).
// The exported default_basis, set_basis, get_basis, reset_basis,
// set_basiscrash and get_basiscrash are declared in vexlin.h.
#pragma once

#include "frame/model.hpp"

namespace vx {

// The top of the stack holds the full arrays. Every snapshot below it keeps
// only what differs from the one above (a depth-first search saves one basis
// per level, and neighbouring levels differ by the pivots of one node LP);
// popping the top turns its arrays into the next one's.
struct basis_snapshot {
  int level;               // 0 at the bottom of the stack
  int* heading;            // 0..rows, marker included (null below the top)
  unsigned char* basic;    // 0..sum (null below the top)
  unsigned char* lower;    // 0..sum (null below the top)
  basis_snapshot* previous;
  // Below the top: heading entries as (position, value) pairs, then the
  // variables whose basic flag and whose lower flag differ from the snapshot above.
  int* diff;
  int heading_diffs, basic_diffs, lower_diffs;
  int rows, sum;  // model size when saved
};

// Puts `entering` at basis position `position`; returns the variable that
// was there. Clears the marker; touches neither at_lower nor any flag.
// Internal plug-in slot 3.
int VX_CALL assign_basis_var(model_rec* model, int position, int entering);

// Every heading entry in 1..sum and basic, and exactly rows basic variables.
bool check_basis_invariants(const model_rec* model);

// Pushes a copy of the given arrays (null = the current ones). Null on an
// allocation failure, the stack is then unchanged.
basis_snapshot* save_basis(model_rec* model, const int* heading = nullptr,
                           const unsigned char* basic = nullptr, const unsigned char* lower = nullptr);
// Copies the top snapshot back; false on an empty stack.
bool restore_saved_basis(model_rec* model);
// Pops the top snapshot; with `restore`, copies the new top back (if any).
bool drop_saved_basis(model_rec* model, bool restore);
// Pops everything; returns the number of snapshots removed.
int drop_all_saved_bases(model_rec* model, bool restore);
bool same_as_saved_basis(const model_rec* model);

// For a start of the dual simplex from the current factorized basis (bounds
// shifted, basic solution computed): puts every boxed nonbasic variable whose
// reduced cost prices it in at its other bound and recomputes the basic
// solution. False when some other variable prices in: the basis is then not
// dual feasible.
bool make_dual_feasible(model_rec* model);

// Whether the basic variable at `position` cannot reach its bounds for any
// values of the nonbasic variables within theirs (its row of the tableau
// read as an interval): the LP is then infeasible whatever the tolerances
// of the ratio tests.
bool row_proves_infeasible(model_rec* model, int position);

// Range of the variable below eps_primal (column upper bounds read as
// ranges while the bounds are shifted).
bool var_is_fixed(const model_rec* model, int variable);
// -eps <= rhs[position] <= upbo[heading[position]] + eps.
bool basic_value_feasible(const model_rec* model, double eps, int position);
bool basis_feasible(const model_rec* model, double eps);
bool phase1_active(const model_rec* model);

// ---- artificial columns of the primal phase 1 ----

// Adds an artificial for basis position r when its basic value is
// infeasible; true when one was added.
bool add_artificial(model_rec* model, int position);
// The row an artificial variable (index > sum - artificials) covers.
int artificial_row(const model_rec* model, int variable);
// For a basic row variable r: the row of a basic artificial at value 0
// (the last one found), else 0.
int basic_artificial_row(const model_rec* model, int row);
// Swaps basic artificials back for the variables they copied and deletes
// them; returns the number of swaps.
int remove_artificials(model_rec* model);
// Replaces each basic artificial by the nonbasic non-fixed variable with the
// largest entry in its row of the inverse, then deletes the artificials.
// `work` holds at least sum+1 doubles (null: taken from the pool).
void replace_artificials(model_rec* model, double* work);

// Phase-1 cost offset of the dual phase 1; phase1_active reads it. Kept by
// the phase drivers.
double dual_phase1_offset(const model_rec* model);

}  // namespace vx
