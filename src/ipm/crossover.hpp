// Primal push of the crossover: an interior point goes to a basic solution.
//
// Over the variables of  A x - r = 0  (rows 0..m-1 are the activities r with
// the row bounds, m..m+n-1 the columns), a basis of m variables is kept
// nonsingular while every nonbasic variable strictly inside its bounds (a
// superbasic one) is moved to a bound. The basic variables follow it, so
// A x - r = 0 holds throughout; a ratio test keeps them within their bounds,
// and the first to reach one leaves the basis for the moving variable. Each
// superbasic variable is taken once, so the push ends after at most that
// many steps with every nonbasic variable at a bound (free ones excepted
// when nothing bounds their move).
#pragma once

#include <functional>
#include <vector>

#include "ipm/ipm.hpp"

namespace vx::ipm {

struct push_state {
  std::vector<double> value;  // m + n: activities, then columns
  std::vector<char> basic;    // m + n, exactly m set
  std::vector<double> cost;   // m + n: reduced cost hint for the direction of a move (may be empty)
};

struct push_stats {
  int superbasic = 0;  // superbasic variables at the start
  int pivots = 0;      // of them, those that entered the basis
  int left = 0;        // still superbasic at the end (free, nothing blocking)
};

// False when the basis is singular or the stop callback said so; the state
// is then unusable.
bool primal_push(const problem& lp, push_state& st, push_stats& stats, const std::function<bool()>& stop);

}  // namespace vx::ipm
