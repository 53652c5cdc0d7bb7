// The reference answers: GLPK's exact rational simplex for LPs, its
// branch-and-bound for MIPs (the optimum re-solved exactly with the integer
// columns fixed), and an enumeration of the semi-continuous and set choices
// for models that have them, each choice answered as above.
#pragma once

#include <string>

#include "diff/model.hpp"

namespace diff {

enum verdict { V_OPTIMAL, V_INFEASIBLE, V_UNBOUNDED, V_UNKNOWN };
const char* verdict_name(int v);

struct oracle_answer {
  int verdict = V_UNKNOWN;
  double objective = 0;
  int relaxation = V_UNKNOWN;  // the LP relaxation's verdict (models with integer, semi-continuous or set columns)
  std::string note;  // why the answer is unknown
};

oracle_answer oracle_solve(const model& md);

// The exact optimum of an LP whose rows and column bounds are loosened by
// tol * (1 + |bound|): what a solver that holds its bounds to that tolerance
// may reach. False when the loosened model has no exact optimum.
bool oracle_loosened_optimum(const model& md, double tol, double* objective);

// How often GLPK's exact and floating-point simplex disagreed.
int oracle_disagreements();

// The model in CPLEX LP format as GLPK writes it (for `glpsol --lp`).
std::string oracle_lp_text(const model& md);

}  // namespace diff
