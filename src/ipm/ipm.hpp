// Primal-dual interior-point method for LPs in the form
//
//     min c'x   subject to   rlo <= A x <= rhi,   lo <= x <= hi
//
// (infinite entries are +-inf), solved by Mehrotra's predictor-corrector
// method on the normal equations A Theta A' dy = r, factorized by CHOLMOD.
// The point it returns is interior-optimal, not a vertex: the crossover
// (crossover.hpp) turns it into a starting basis for the simplex.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx::ipm {

// The LP, A column-wise (m x n, CSC with 0-based indices).
struct problem {
  int m = 0, n = 0;
  std::vector<int> start, index;  // start[0..n], index[start[j]..start[j+1]-1] rows of column j
  std::vector<double> value;
  std::vector<double> c, lo, hi;  // per column
  std::vector<double> rlo, rhi;   // per row
};

struct options {
  double tolerance = 1e-8;   // relative primal and dual residuals and gap
  int max_iterations = 200;
  int threads = 1;           // for the factorization; 0 leaves the runtimes' own setting
  std::function<bool()> stop;                   // polled once an iteration: true ends the run
  std::function<void(const std::string&)> log;  // one line an iteration
};

enum class outcome {
  optimal,        // residuals and gap below the tolerance
  stopped,        // the stop callback said so
  not_converged,  // iteration limit or no progress (the point may still seed a crossover)
  diverged,       // iterates grow without bound: the LP is likely infeasible or unbounded
  failed,         // factorization or memory trouble
};

struct result {
  outcome status = outcome::failed;
  std::vector<double> x;         // column values (n)
  std::vector<double> activity;  // row activities A x (m)
  std::vector<double> y;         // row duals (m): c - A'y = reduced costs
  std::vector<double> z;         // reduced costs (n)
  int iterations = 0;
  double primal_residual = 0, dual_residual = 0, relative_gap = 0;
  double objective = 0;
};

result solve(const problem& lp, const options& opt);

}  // namespace vx::ipm
