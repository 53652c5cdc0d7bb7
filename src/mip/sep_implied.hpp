// Implied bound cuts from probing.
//
// Probing a binary y finds, for another column x, bounds that hold when
// y = 0 (l0 <= x <= u0) and when y = 1 (l1 <= x <= u1). Then
//   x <= u0 + (u1 - u0) y   and   x >= l0 + (l1 - l0) y
// hold at every integer point, and cut off points where x sits beyond the
// bound of the side that y nearly takes (a fixed charge paid in part).
#pragma once

#include <vector>

#include "mip/cuts.hpp"

namespace vx {

struct implied_bound {
  int y = -1, x = -1;  // the binary and the column bounded, 0-based
  double l0 = 0, u0 = 0, l1 = 0, u1 = 0;
};

// Records the pair when a side gives x a bound tighter than its own (finite
// on both sides).
void record_implied(const cut_problem& p, int y, int x, const std::vector<double>& lb0, const std::vector<double>& ub0,
                    const std::vector<double>& lb1, const std::vector<double>& ub1, std::vector<implied_bound>& out);

// Violated implied bound cuts at the point x; appends to out.
void separate_implied(const cut_problem& p, const std::vector<implied_bound>& list, const std::vector<double>& x,
                      std::vector<cut>& out);

}  // namespace vx
