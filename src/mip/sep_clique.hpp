// Clique cuts over the binary columns of a cut_problem (an adjacency form
// of the conflicts, apart from the clique list of mip/conflict_graph.h).
//
// A literal is a binary at one (2j) or at zero (2j + 1). Two literals are
// in conflict when no point of a row meets both: a row side a.x <= b with
// the other columns at their most favourable bounds has room for the
// weight of at most one of them. A clique of the conflict graph admits at
// most one true literal, so sum(x_j, j at one) + sum(1 - x_k, k at zero)
// <= 1 holds for every integer point.
#pragma once

#include <vector>

#include "mip/cuts.hpp"

namespace vx {

struct cut_conflicts {
  int n = 0;                          // columns of the problem; literals 0..2n-1
  std::vector<std::vector<int>> adj;  // per literal, sorted conflicting literals
  long long edges = 0;
  bool adjacent(int a, int b) const;
};

// Conflicts read off the rows; stops adding edges past `max_edges`.
// Returns false when the problem has no conflict at all.
bool build_cut_conflicts(const cut_problem& p, cut_conflicts& g, long long max_edges);

// Violated clique cuts at the point x (greedy cliques from the fractional
// literals, extended by literals at zero); appends to out.
void separate_cliques(const cut_problem& p, const cut_conflicts& g, const std::vector<double>& x,
                      std::vector<cut>& out);

}  // namespace vx
