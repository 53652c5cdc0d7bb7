// Clique cuts: the conflict graph of the binaries and a greedy separation.
#include "mip/sep_clique.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace vx {

namespace {

// The code of a literal holds the column in its upper bits and the side in its lowest bit. With
// x[3] = 0.2, literal 6 (column 3 at one) has value 0.2 and literal 7 (column 3 at zero) has value
// 0.8.
double literal_value(const std::vector<double>& x, int lit) {
  const double v = x[lit >> 1];
  return (lit & 1) ? 1 - v : v;
}

// Conflicts of one row side a.x <= b.
void side_conflicts(const cut_problem& p, const cut_row& r, double sign, double b, cut_conflicts& g,
                    long long max_edges) {
  // Weights end up positive and cap is the room they share. For 3x - 2y <= 1 the literals are x at
  // one (3) and y at zero (2) with cap 1 + 2 = 3; as 3 + 2 > 3, the two conflict.
  std::vector<std::pair<double, int>> lits;  // weight, literal
  double cap = b;
  for (size_t t = 0; t < r.idx.size(); ++t) {
    const int j = r.idx[t];
    const double a = sign * r.val[t];
    if (a == 0) continue;
    if (p.is_binary(j)) {
      if (a > 0) {
        lits.push_back({a, 2 * j});
      } else {
        // a x = a + |a| (1 - x): the literal "at zero" carries the weight.
        lits.push_back({-a, 2 * j + 1});
        cap -= a;
      }
    } else {
      // The bound that makes a x smallest leaves the most room. If it is infinite the room has no
      // limit, so this side proves no conflict.
      const double bnd = a > 0 ? p.lb[j] : p.ub[j];
      if (!p.finite(bnd)) return;
      cap -= a * bnd;
    }
  }
  // A negative cap means the side cannot be met even with every literal false, so no conflicts are
  // drawn from it.
  if (lits.size() < 2 || cap < 0) return;
  std::sort(lits.begin(), lits.end(), [](const auto& u, const auto& v) { return u.first > v.first; });
  const double eps = 1e-9 * (1 + std::fabs(cap));
  // If the two heaviest literals fit together, so does any other pair.
  if (lits[0].first + lits[1].first <= cap + eps) return;
  for (size_t i = 1; i < lits.size(); ++i) {
    // The heavier literals that leave no room for this one: a prefix.
    for (size_t k = 0; k < i; ++k) {
      // Weights fall with k, so the first k that fits ends the prefix. With weights 5, 4, 2 and
      // cap 6, 5+4 and 5+2 conflict while 4+2 fits.
      if (lits[k].first + lits[i].first <= cap + eps) break;
      if (g.edges >= max_edges) return;
      g.adj[lits[i].second].push_back(lits[k].second);
      g.adj[lits[k].second].push_back(lits[i].second);
      g.edges++;
    }
  }
}

}  // namespace

// Needs adj[a] sorted, which holds once build_cut_conflicts has finished its last loop.
bool cut_conflicts::adjacent(int a, int b) const {
  const std::vector<int>& l = adj[a];
  return std::binary_search(l.begin(), l.end(), b);
}

bool build_cut_conflicts(const cut_problem& p, cut_conflicts& g, long long max_edges) {
  g.n = p.n;
  g.adj.assign(2 * static_cast<size_t>(p.n), {});
  g.edges = 0;
  for (const cut_row& r : p.rows) {
    bool binaries = false;
    for (int j : r.idx) binaries = binaries || p.is_binary(j);
    if (!binaries) continue;
    if (p.finite(r.hi)) side_conflicts(p, r, 1, r.hi, g, max_edges);
    // a.x >= lo is read as -a.x <= -lo, so one routine serves both sides.
    if (p.finite(r.lo)) side_conflicts(p, r, -1, -r.lo, g, max_edges);
    if (g.edges >= max_edges) break;
  }
  long long kept = 0;
  // Several rows can yield the same pair, so edges counted repeats until here. After the
  // duplicates go it is recounted, halved because a pair is stored under both its literals.
  for (std::vector<int>& l : g.adj) {
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    kept += static_cast<long long>(l.size());
  }
  g.edges = kept / 2;
  return g.edges > 0;
}

void separate_cliques(const cut_problem& p, const cut_conflicts& g, const std::vector<double>& x,
                      std::vector<cut>& out) {
  if (g.edges == 0 || static_cast<int>(x.size()) != p.n) return;
  const double tiny = 1e-6;
  std::vector<std::pair<double, int>> starts;
  for (int lit = 0; lit < 2 * p.n; ++lit) {
    if (g.adj[lit].empty()) continue;
    const double v = literal_value(x, lit);
    // Only fractional literals start a clique; ties in value are broken by literal number to keep
    // the order reproducible.
    if (v > tiny && v < 1 - tiny) starts.push_back({v, lit});
  }
  std::sort(starts.begin(), starts.end(), [](const auto& u, const auto& v) {
    return u.first != v.first ? u.first > v.first : u.second < v.second;
  });
  if (starts.size() > 200) starts.resize(200);
  const size_t max_size = 500;
  std::set<std::vector<int>> seen;
  for (const auto& [v0, s] : starts) {
    (void)v0;
    std::vector<int> clique{s};
    std::vector<std::pair<double, int>> cand;
    for (int l : g.adj[s]) cand.push_back({literal_value(x, l), l});
    std::sort(cand.begin(), cand.end(), [](const auto& u, const auto& v) {
      return u.first != v.first ? u.first > v.first : u.second < v.second;
    });
    double sum = literal_value(x, s);
    // A newcomer must conflict with the whole clique, not just with the start, or the sum could
    // exceed 1 at an integer point.
    auto fits = [&](int l) {
      for (int c : clique)
        if (!g.adjacent(l, c)) return false;
      return true;
    };
    // Literals with value first (they make the violation), then those at
    // zero (they only strengthen the cut).
    for (const auto& [v, l] : cand) {
      if (clique.size() >= max_size) break;
      // Candidates are in falling order of value, so the rest are at zero too.
      if (v <= tiny) break;
      if (fits(l)) {
        clique.push_back(l);
        sum += v;
      }
    }
    if (sum <= 1 + 1e-6) continue;
    for (const auto& [v, l] : cand) {
      if (clique.size() >= max_size) break;
      if (v > tiny) continue;
      if (fits(l)) clique.push_back(l);
    }
    // Sorting gives one key per clique, so the same clique grown from another start is dropped.
    std::vector<int> key = clique;
    std::sort(key.begin(), key.end());
    bool twice = false;  // a column with both its literals: not from a row, leave it
    for (size_t q = 1; q < key.size(); ++q) twice = twice || (key[q] >> 1) == (key[q - 1] >> 1);
    if (twice || !seen.insert(key).second) continue;
    cut c;
    c.kind = CUT_CLIQUE;
    c.rhs = 1;
    for (int l : key) {
      c.idx.push_back(l >> 1);
      // The literal is 1 - x, so its constant moves to the right: x1 + (1 - x2) <= 1 becomes x1 -
      // x2 <= 0.
      if (l & 1) {
        c.val.push_back(-1);
        c.rhs -= 1;
      } else {
        c.val.push_back(1);
      }
    }
    // All coefficients are 1 or -1, so the root of the size is the norm and this is the distance
    // from x to the cut. Values 0.5, 0.5 and 0.4 give 0.4 / sqrt(3), about 0.23.
    c.efficacy = (sum - 1) / std::sqrt(static_cast<double>(key.size()));
    if (c.efficacy > 1e-5) out.push_back(std::move(c));
  }
}

}  // namespace vx
