// Clique detection for the conflict graph (conflict_graph.h).
//
// A row read as sum a_j x_j <= hi (each side of a ranged or equality row on
// its own) has least activity L over the column bounds. A binary literal
// raises the activity above L by |a_j| when it holds (x_j = 1 for a_j > 0,
// x_j = 0 for a_j < 0). Two literals conflict when their rises together
// exceed the slack hi - L. With the rises sorted downwards, the longest
// prefix whose last two entries conflict is a clique; each later literal
// with the prefix entries it conflicts with gives a smaller one.
#include "mip/conflict_graph.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/model.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

const std::vector<int> kNone;

struct rise {
  double amount;
  int lit;
};

}  // namespace

const std::vector<int>& conflict_graph::cliques_of(int lit) const {
  if (lit < 0 || static_cast<size_t>(lit) >= by_literal_.size()) return kNone;
  return by_literal_[static_cast<size_t>(lit)];
}

bool conflict_graph::conflict(int a, int b) const {
  if (a == b) return false;
  const std::vector<int>& ca = cliques_of(a);
  const std::vector<int>& cb = cliques_of(b);
  // Both lists are in increasing order: walk them together.
  size_t p = 0, q = 0;
  while (p < ca.size() && q < cb.size()) {
    if (ca[p] == cb[q]) return true;
    if (ca[p] < cb[q]) ++p; else ++q;
  }
  return false;
}

void conflict_graph::add_clique(std::vector<int> lits) {
  std::sort(lits.begin(), lits.end());
  lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
  if (lits.size() < 2) return;
  for (size_t k = 1; k < lits.size(); ++k)
    if (column_of(lits[k]) == column_of(lits[k - 1])) return;  // x and not-x: no clique of distinct columns
  int top = 0;
  for (int l : lits) top = std::max(top, l);
  if (static_cast<size_t>(top) >= by_literal_.size()) {
    by_literal_.resize(static_cast<size_t>(top) + 2);
    columns_ = std::max(columns_, column_of(top));
  }
  // A clique already held (same literals) is not stored twice.
  for (int c : by_literal_[static_cast<size_t>(lits[0])])
    if (cliques_[static_cast<size_t>(c)] == lits) return;
  const int id = static_cast<int>(cliques_.size());
  for (int l : lits) by_literal_[static_cast<size_t>(l)].push_back(id);
  cliques_.push_back(std::move(lits));
}

conflict_graph conflict_graph::from_model(const model_rec* m) {
  conflict_graph g;
  const int rows = m->n_rows, cols = m->n_columns;
  g.columns_ = cols;
  g.by_literal_.assign(2 * static_cast<size_t>(cols) + 2, {});
  const sparse_matrix* mat = m->matrix;
  if (!mat || rows == 0) return g;
  const double inf = m->infinity_value;

  // Bounds and binary flags in the caller's units.
  std::vector<double> lo(static_cast<size_t>(cols) + 1), up(static_cast<size_t>(cols) + 1);
  std::vector<char> binary(static_cast<size_t>(cols) + 1, 0);
  for (int j = 1; j <= cols; ++j) {
    const int k = rows + j;
    lo[static_cast<size_t>(j)] = to_user_value(m, m->orig_lowbo[k], k);
    up[static_cast<size_t>(j)] = to_user_value(m, m->orig_upbo[k], k);
    const unsigned char f = m->column_flags ? m->column_flags[j] : 0;
    const bool sc = (f & 2) || (m->sc_bounds && m->sc_bounds[j] != 0);
    binary[static_cast<size_t>(j)] =
        (f & 1) && !sc && !(f & 4) && lo[static_cast<size_t>(j)] == 0 && up[static_cast<size_t>(j)] == 1;
    if (sc && lo[static_cast<size_t>(j)] > 0) lo[static_cast<size_t>(j)] = 0;  // zero is admissible
  }
  // Row-wise entries in the caller's units and sign (stored form: <=).
  std::vector<std::vector<std::pair<int, double>>> row(static_cast<size_t>(rows) + 1);
  for (int j = 1; j <= cols; ++j)
    for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j]; ++p) {
      const int i = mat->elem_row[p];
      if (i >= 1 && i <= rows) row[static_cast<size_t>(i)].emplace_back(j, to_user_coef(m, mat->value[p], i, j));
    }

  std::vector<rise> rises;
  // One side: sum s * a_j x_j <= bound.
  auto side = [&](const std::vector<std::pair<int, double>>& entries, double s, double bound) {
    double least = 0;
    rises.clear();
    for (const auto& e : entries) {
      const double a = s * e.second;
      const double l = lo[static_cast<size_t>(e.first)], u = up[static_cast<size_t>(e.first)];
      const double at = a > 0 ? l : u;
      if (std::fabs(at) >= inf) return;
      least += a * at;
      if (binary[static_cast<size_t>(e.first)] && a != 0) rises.push_back({std::fabs(a), literal(e.first, a > 0)});
    }
    if (rises.size() < 2) return;
    const double slack = bound - least;
    const double tol = 1e-9 * std::max(1.0, std::fabs(bound));
    std::sort(rises.begin(), rises.end(), [](const rise& x, const rise& y) { return x.amount > y.amount; });
    if (rises[0].amount + rises[1].amount <= slack + tol) return;
    size_t k = 2;
    while (k < rises.size() && rises[k - 1].amount + rises[k].amount > slack + tol) ++k;
    std::vector<int> lits;
    for (size_t t = 0; t < k; ++t) lits.push_back(rises[t].lit);
    g.add_clique(lits);
    // Later literals with the leading ones they conflict with.
    for (size_t t = k; t < rises.size(); ++t) {
      lits.clear();
      for (size_t r = 0; r < k && rises[r].amount + rises[t].amount > slack + tol; ++r) lits.push_back(rises[r].lit);
      if (lits.empty()) break;  // the rises only fall from here
      lits.push_back(rises[t].lit);
      g.add_clique(lits);
    }
  };

  for (int i = 1; i <= rows; ++i) {
    const auto& entries = row[static_cast<size_t>(i)];
    if (entries.size() < 2) continue;
    const double hi = to_user_value(m, m->orig_rhs[i], i);
    const double range = m->orig_upbo[i];
    const bool eq = (m->row_type[i] & 3) == ROW_EQ;
    if (std::fabs(m->orig_rhs[i]) < inf) side(entries, 1.0, hi);
    if (eq || std::fabs(range) < inf) {
      const double lo_row = eq ? hi : hi - to_user_value(m, range, i);
      if (std::fabs(m->orig_rhs[i]) < inf) side(entries, -1.0, -lo_row);
    }
  }
  for (auto& list : g.by_literal_) std::sort(list.begin(), list.end());
  return g;
}

}  // namespace vx
