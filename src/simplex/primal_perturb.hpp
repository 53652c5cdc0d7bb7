// Bound perturbation of the primal simplex. On a degenerate vertex many
// basic variables sit exactly at a bound, every ratio test returns a zero
// step and the objective stands still for thousands of iterations. Moving
// the bounds of the basic variables outwards by small random amounts puts
// each of them strictly inside its widened range: steps become positive and
// ties between blocking rows disappear. The basic values themselves do not
// move, so a feasible basis stays feasible.
//
// The widened bounds live in the working arrays (upbo and lowbo of columns,
// the right-hand side and range of rows) so that every refactorization
// recomputes the basic solution for them; the original values are kept here
// and written back exactly when the perturbation is removed.
#pragma once

#include <vector>

#include "frame/model.hpp"

namespace vx {

struct bound_perturbation {
  std::vector<int> vars;            // perturbed variables, in order
  std::vector<double> saved_lower;  // per entry: lowbo (column) or orig_rhs (row) before
  std::vector<double> saved_upper;  // per entry: upbo before
  std::vector<unsigned char> mark;  // per variable: perturbed
  unsigned seed = 2463534242u;
  int rounds = 0;                   // perturbations applied in this loop
  bool active() const { return !vars.empty(); }
};

// Widens the bounds of the basic variables not perturbed yet (artificials
// and fixed variables excepted) and updates the basic solution to match.
// Returns the number of variables perturbed.
int perturb_basic_bounds(model_rec* model, bound_perturbation& p);

// Writes the original bounds back and recomputes the basic solution from the
// current factorization. False when nothing was perturbed.
bool remove_bound_perturbation(model_rec* model, bound_perturbation& p);

}  // namespace vx
