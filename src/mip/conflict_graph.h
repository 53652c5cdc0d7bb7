// Conflict graph over the binary columns of a model: which pairs of
// literals (a binary at 1, or at 0) no feasible point holds together. It is
// kept as a list of cliques found in the rows (set packing, knapsack and
// big-M rows alike), so that a separator can lift a violated pair into the
// whole clique and a query stays cheap.
//
//   vx::conflict_graph g = vx::conflict_graph::from_model(model);
//   for (int c = 0; c < g.clique_count(); ++c)
//     for (int lit : g.clique(c)) { int j = vx::conflict_graph::column_of(lit); ... }
//   g.conflict(vx::conflict_graph::literal(3, true), vx::conflict_graph::literal(5, false));
#pragma once

#include <cstddef>
#include <vector>

struct model_rec;

namespace vx {

class conflict_graph {
 public:
  // A literal: column j (from 1) at value 1 (true) or at value 0 (false).
  static int literal(int column, bool at_one) { return 2 * column + (at_one ? 1 : 0); }
  static int column_of(int lit) { return lit / 2; }
  static bool at_one(int lit) { return (lit & 1) != 0; }
  static int complement(int lit) { return lit ^ 1; }

  // Cliques from the model's rows as stored (the current bounds decide which
  // columns are binary; other columns count with their bounds). Rows whose
  // least activity is infinite give none. Semi-continuous and set columns
  // never join a clique.
  static conflict_graph from_model(const model_rec* model);

  int columns() const { return columns_; }
  int clique_count() const { return static_cast<int>(cliques_.size()); }
  // The literals of clique c (at least two, sorted), of which at most one holds.
  const std::vector<int>& clique(int c) const { return cliques_[static_cast<size_t>(c)]; }
  // The cliques a literal belongs to.
  const std::vector<int>& cliques_of(int lit) const;
  // True when the two literals cannot both hold (they share a clique).
  bool conflict(int a, int b) const;

  // Adds a clique (literals of distinct columns, at least two); duplicates
  // of a clique already held are dropped. For builders and tests.
  void add_clique(std::vector<int> lits);

 private:
  int columns_ = 0;
  std::vector<std::vector<int>> cliques_;
  std::vector<std::vector<int>> by_literal_;  // 2 * (columns + 1) entries
};

}  // namespace vx
