// Flow cover cuts over single-node flow sets.
//
// A row side a.x <= b is read as a balance of flows: every term becomes a
// flow f_j >= 0 into the node (a_j > 0) or out of it (a_j < 0) with a
// capacity m_j and a binary y_j that switches it on (f_j <= m_j y_j). A
// continuous column under a variable upper bound x_j <= u y_k (a two-term
// row) brings y_k; a binary in the row is its own switch (f_j = |a_j| y_j);
// any other bounded column is shifted to a bound and always on. For a
// cover C+ of inflows and C- of outflows whose capacities exceed the room,
// lambda = sum(C+) m - sum(C-) m - b > 0, the flow cover inequality
//   sum(C+) f_j + sum(C+) (m_j - lambda)^+ (1 - y_j)
//     <= b + sum(C-) m_j + lambda sum(L-) y_j + sum(other outflows) f_j
// holds at every point whose binaries are integral (L- any outflows beside
// C-). A binary shared by several flows only narrows the set, so the cut
// still holds.
#pragma once

#include <vector>

#include "mip/cuts.hpp"

namespace vx {

// Violated flow cover cuts at the point x (size n); appends to out.
void separate_flow_covers(const cut_problem& p, const std::vector<double>& x, std::vector<cut>& out);

}  // namespace vx
