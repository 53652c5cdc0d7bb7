// Cutting planes for the root of the search: lifted knapsack covers and
// mixed-integer rounding cuts on single and aggregated rows, and the rounds
// that add them to the model before the root node is opened.
#include "mip/cuts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/sep_clique.hpp"
#include "mip/sep_flow.hpp"
#include "mip/sep_implied.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"
#include "vexlin.h"

namespace vx {

namespace {

// A row side a.x <= b as sparse terms.
struct side {
  std::vector<int> idx;
  std::vector<double> val;
  double b = 0;
};

double frac_of(double v) { return v - std::floor(v); }

}  // namespace

std::vector<std::vector<vbound>> variable_bounds(const cut_problem& p) {
  std::vector<std::vector<vbound>> v(p.n);
  for (const cut_row& r : p.rows) {
    if (r.idx.size() != 2) continue;
    for (int t = 0; t < 2; ++t) {
      const int j = r.idx[t], k = r.idx[1 - t];
      const double a = r.val[t], c = r.val[1 - t];
      if (p.is_int[j] || !p.is_binary(k) || p.lb[j] != 0) continue;
      // a x_j + c y_k <= 0 with a > 0, c < 0: x_j <= (-c/a) y_k
      if (p.finite(r.hi) && r.hi == 0 && a > 0 && c < 0) v[j].push_back({k, -c / a});
      else if (p.finite(r.lo) && r.lo == 0 && a < 0 && c > 0) v[j].push_back({k, -c / a});
    }
  }
  return v;
}

// Cut in x-space from a dense accumulator; the cleanup below drops tiny
// terms against their bounds (relaxing the right-hand side).
bool finish_cut(const cut_problem& p, const std::vector<double>& x, std::unordered_map<int, double>& coef, double rhs,
                cut& out) {
  double big = 0;
  for (auto& [j, v] : coef) big = std::max(big, std::fabs(v));
  if (big == 0) return false;
  out.idx.clear();
  out.val.clear();
  for (auto& [j, v] : coef) {
    if (std::fabs(v) <= 1e-9 * big) {
      // v x_j >= v * (the bound that makes it smallest)
      const double bnd = v > 0 ? p.lb[j] : p.ub[j];
      if (v != 0) {
        if (!p.finite(bnd)) return false;
        rhs -= v * bnd;
      }
      continue;
    }
    out.idx.push_back(j);
    out.val.push_back(v);
  }
  if (out.idx.empty()) return false;
  double act = 0, norm = 0;
  for (size_t t = 0; t < out.idx.size(); ++t) {
    act += out.val[t] * x[out.idx[t]];
    norm += out.val[t] * out.val[t];
  }
  out.rhs = rhs;
  const double viol = act - rhs;
  if (!(viol > 1e-6 * (1 + std::fabs(rhs)))) return false;
  out.efficacy = viol / std::sqrt(norm);
  return out.efficacy > 1e-5;
}

namespace {

// ---- knapsack covers ----

void cover_cut(const cut_problem& p, const side& s, const std::vector<double>& x, std::vector<cut>& out) {
  struct item {
    int j;
    double w;
    bool complemented;
    double z;
  };
  std::vector<item> items;
  double b = s.b;
  for (size_t t = 0; t < s.idx.size(); ++t) {
    const int j = s.idx[t];
    const double a = s.val[t];
    if (a == 0) continue;
    if (p.is_binary(j)) {
      if (a > 0) items.push_back({j, a, false, x[j]});
      else {
        items.push_back({j, -a, true, 1 - x[j]});
        b -= a;
      }
    } else {
      const double bnd = a > 0 ? p.lb[j] : p.ub[j];
      if (!p.finite(bnd)) return;
      b -= a * bnd;
    }
  }
  if (items.size() < 2 || b < 0) return;
  double total = 0;
  for (const item& it : items) total += it.w;
  const double eps = 1e-9 * (1 + std::fabs(b));
  if (total <= b + eps) return;
  // Cover: items near 1 with large weight first.
  std::vector<int> order(items.size());
  for (size_t q = 0; q < order.size(); ++q) order[q] = static_cast<int>(q);
  std::sort(order.begin(), order.end(), [&](int u, int v) {
    const double ku = (1 - items[u].z) / items[u].w, kv = (1 - items[v].z) / items[v].w;
    if (ku != kv) return ku < kv;
    return u < v;
  });
  std::vector<char> in_cover(items.size(), 0);
  double weight = 0;
  for (int q : order) {
    in_cover[q] = 1;
    weight += items[q].w;
    if (weight > b + eps) break;
  }
  if (!(weight > b + eps)) return;
  // Minimal: drop the items of smallest value while it stays a cover.
  std::vector<int> cov;
  for (size_t q = 0; q < items.size(); ++q)
    if (in_cover[q]) cov.push_back(static_cast<int>(q));
  std::sort(cov.begin(), cov.end(), [&](int u, int v) { return items[u].z < items[v].z; });
  for (int q : cov) {
    if (weight - items[q].w > b + eps) {
      in_cover[q] = 0;
      weight -= items[q].w;
    }
  }
  int csize = 0;
  double cover_value = 0;
  std::vector<double> cw;
  for (size_t q = 0; q < items.size(); ++q)
    if (in_cover[q]) {
      csize++;
      cover_value += items[q].z;
      cw.push_back(items[q].w);
    }
  if (csize < 1) return;
  // Sequential up-lifting: least weight reaching each value, by dynamic
  // programming over the (integral) values.
  std::sort(cw.begin(), cw.end());
  const int rmax = csize - 1;
  std::vector<double> least(1, 0.0);
  for (double w : cw) least.push_back(least.back() + w);
  auto best_value = [&](double cap) {
    int v = -1;
    for (int k = 0; k < static_cast<int>(least.size()); ++k)
      if (least[k] <= cap + eps) v = k;
    return v;
  };
  std::vector<int> rest;
  for (size_t q = 0; q < items.size(); ++q)
    if (!in_cover[q]) rest.push_back(static_cast<int>(q));
  std::sort(rest.begin(), rest.end(), [&](int u, int v) { return items[u].z > items[v].z; });
  std::vector<int> alpha(items.size(), 0);
  for (size_t q = 0; q < items.size(); ++q)
    if (in_cover[q]) alpha[q] = 1;
  double lifted_value = cover_value;
  for (int q : rest) {
    const double cap = b - items[q].w;
    int a;
    if (cap < -eps) a = rmax;
    else a = rmax - std::min(rmax, best_value(cap));
    if (a < 0) a = 0;
    alpha[q] = a;
    if (a > 0) {
      lifted_value += a * items[q].z;
      std::vector<double> next = least;
      const int size = static_cast<int>(least.size());
      next.resize(size + a, 1e300);
      for (int v = static_cast<int>(next.size()) - 1; v >= a; --v) {
        if (v - a < size && least[v - a] + items[q].w < next[v]) next[v] = least[v - a] + items[q].w;
      }
      // Keep "least weight for at least v" monotone.
      for (int v = static_cast<int>(next.size()) - 2; v >= 0; --v) next[v] = std::min(next[v], next[v + 1]);
      least.swap(next);
    }
  }
  if (!(lifted_value > rmax + 1e-6)) return;
  std::unordered_map<int, double> coef;
  double rhs = rmax;
  for (size_t q = 0; q < items.size(); ++q) {
    if (alpha[q] == 0) continue;
    if (items[q].complemented) {
      coef[items[q].j] -= alpha[q];
      rhs -= alpha[q];
    } else {
      coef[items[q].j] += alpha[q];
    }
  }
  cut c;
  c.kind = CUT_COVER;
  if (finish_cut(p, x, coef, rhs, c)) out.push_back(std::move(c));
}

// ---- mixed-integer rounding ----

// The last variable upper bound of each column: rounding cuts substitute one.
struct vub {
  int k = -1;
  double u = 0;
};

std::vector<vub> find_vubs(const cut_problem& p) {
  const std::vector<std::vector<vbound>> all = variable_bounds(p);
  std::vector<vub> v(p.n);
  for (int j = 0; j < p.n; ++j)
    if (!all[j].empty()) v[j] = {all[j].back().k, all[j].back().u};
  return v;
}

// One rounding cut from a.x <= b (dense over the row's columns).
bool mir_from(const cut_problem& p, const std::vector<vub>& vubs, const std::unordered_map<int, double>& row, double b,
              const std::vector<double>& x, cut& best) {
  // Bound substitution: integers y = x - l or u - x, continuous s = x - l,
  // u - x or u_k y_k - x.
  std::unordered_map<int, double> g;  // integer part over y (by column)
  struct cont {
    int j;
    double c;
    int kind;  // 0: x - l, 1: u - x, 2: u y_k - x
  };
  std::vector<cont> conts;
  double beta = b;
  std::unordered_map<int, double> a = row;
  // Continuous columns first: a variable upper bound moves weight onto its binary.
  for (auto& [j, v] : row) {
    if (p.is_int[j] || v == 0) continue;
    const double l = p.lb[j], u = p.ub[j];
    const vub& w = vubs[j];
    // Either sign: with a negative coefficient the slack u y_k - x_j drops
    // out of the cut and the binary takes the weight.
    if (w.k >= 0 && (w.u * x[w.k] - x[j]) <= (p.finite(u) ? u - x[j] : 1e300) &&
        (w.u * x[w.k] - x[j]) <= x[j] - (p.finite(l) ? l : -1e300)) {
      a[w.k] += v * w.u;
      conts.push_back({j, -v, 2});
      continue;
    }
    const bool use_l = p.finite(l) && (!p.finite(u) || x[j] - l <= u - x[j]);
    if (use_l) {
      beta -= v * l;
      conts.push_back({j, v, 0});
    } else if (p.finite(u)) {
      beta -= v * u;
      conts.push_back({j, -v, 1});
    } else {
      return false;
    }
  }
  std::vector<int> ints;
  std::vector<char> comp;
  for (auto& [j, v] : a) {
    if (!p.is_int[j] || std::fabs(v) < 1e-12) continue;
    const double l = p.lb[j], u = p.ub[j];
    const bool use_u = p.finite(u) && (!p.finite(l) || u - x[j] < x[j] - l);
    if (!use_u && !p.finite(l)) return false;
    ints.push_back(j);
    comp.push_back(use_u ? 1 : 0);
    if (use_u) {
      beta -= v * u;
      g[j] = -v;
    } else {
      beta -= v * l;
      g[j] = v;
    }
  }
  if (ints.empty()) return false;
  auto ystar = [&](size_t q) {
    const int j = ints[q];
    return comp[q] ? p.ub[j] - x[j] : x[j] - p.lb[j];
  };
  // Candidate divisors: coefficients of integers strictly inside their bounds.
  std::vector<double> deltas;
  for (size_t q = 0; q < ints.size(); ++q) {
    const double y = ystar(q);
    const int j = ints[q];
    const double range = p.ub[j] - p.lb[j];
    if (y > 1e-6 && (!(range < 1e30) || y < range - 1e-6)) {
      const double d = std::fabs(g[j]);
      if (d > 1e-6 && std::find_if(deltas.begin(), deltas.end(), [&](double e) { return std::fabs(e - d) < 1e-9 * d; }) ==
                          deltas.end())
        deltas.push_back(d);
    }
    if (deltas.size() >= 8) break;
  }
  if (deltas.empty()) return false;
  double best_eff = 0;
  double best_delta = 0;
  auto evaluate = [&](double delta, cut* sink) -> double {
    const double bb = beta / delta;
    const double f0 = frac_of(bb);
    if (f0 < 0.01 || f0 > 0.99 || std::fabs(bb) > 1e9) return 0;
    const double scale = 1 / (1 - f0);
    std::unordered_map<int, double> coef;
    double rhs = std::floor(bb);
    for (size_t q = 0; q < ints.size(); ++q) {
      const int j = ints[q];
      const double gj = g[j] / delta;
      const double fj = frac_of(gj);
      const double F = std::floor(gj) + std::max(0.0, fj - f0) * scale;
      if (F == 0) continue;
      if (comp[q]) {  // y = u - x
        coef[j] -= F;
        rhs -= F * p.ub[j];
      } else {
        coef[j] += F;
        rhs += F * p.lb[j];
      }
    }
    for (const cont& c : conts) {
      if (c.c >= 0) continue;
      const double d = c.c / delta * scale;
      if (c.kind == 0) {
        coef[c.j] += d;
        rhs += d * p.lb[c.j];
      } else if (c.kind == 1) {
        coef[c.j] -= d;
        rhs -= d * p.ub[c.j];
      } else {
        coef[vubs[c.j].k] += d * vubs[c.j].u;
        coef[c.j] -= d;
      }
    }
    cut c;
    if (!finish_cut(p, x, coef, rhs, c)) return 0;
    const double e = c.efficacy;
    if (sink) *sink = std::move(c);
    return e;
  };
  for (double d : deltas) {
    const double e = evaluate(d, nullptr);
    if (e > best_eff) {
      best_eff = e;
      best_delta = d;
    }
  }
  if (best_delta == 0) return false;
  for (double div : {2.0, 4.0, 8.0}) {
    const double e = evaluate(best_delta / div, nullptr);
    if (e > best_eff * 1.0001) {
      best_eff = e;
      best_delta = best_delta / div;
    }
  }
  // Complementing an integer column strictly inside its bounds may help.
  for (size_t q = 0; q < ints.size(); ++q) {
    const int j = ints[q];
    if (!p.finite(p.lb[j]) || !p.finite(p.ub[j])) continue;
    const double y = ystar(q);
    if (y < 1e-6 || y > p.ub[j] - p.lb[j] - 1e-6) continue;
    const double v = a[j];
    const double old_beta = beta, old_g = g[j];
    beta += comp[q] ? v * p.ub[j] - v * p.lb[j] : v * p.lb[j] - v * p.ub[j];
    g[j] = comp[q] ? v : -v;
    comp[q] = !comp[q];
    const double e = evaluate(best_delta, nullptr);
    if (e > best_eff * 1.0001) {
      best_eff = e;
    } else {
      comp[q] = !comp[q];
      beta = old_beta;
      g[j] = old_g;
    }
  }
  cut c;
  if (evaluate(best_delta, &c) <= 0) return false;
  c.kind = CUT_MIR;
  if (c.efficacy > best.efficacy) best = std::move(c);
  return true;
}

void mir_cuts(const cut_problem& p, const std::vector<vub>& vubs, const std::vector<std::vector<int>>& col_rows,
              const std::vector<double>& x, std::vector<cut>& out) {
  const int m = static_cast<int>(p.rows.size());
  for (int i = 0; i < m; ++i) {
    const cut_row& r = p.rows[i];
    for (int sidenum = 0; sidenum < 2; ++sidenum) {
      const double rhs = sidenum == 0 ? r.hi : -r.lo;
      if (!p.finite(sidenum == 0 ? r.hi : r.lo)) continue;
      const double sign = sidenum == 0 ? 1.0 : -1.0;
      std::unordered_map<int, double> agg;
      for (size_t t = 0; t < r.idx.size(); ++t) agg[r.idx[t]] += sign * r.val[t];
      double b = rhs;
      std::vector<int> used{i};
      cut best;
      for (int step = 0; step < 6; ++step) {
        bool any_int = false;
        for (auto& [j, v] : agg) any_int = any_int || (p.is_int[j] && v != 0);
        if (any_int) mir_from(p, vubs, agg, b, x, best);
        // Eliminate the continuous column farthest inside its bounds.
        int pick = -1;
        double dist = 1e-6;
        for (auto& [j, v] : agg) {
          // Columns under a variable upper bound are substituted, not eliminated.
          if (p.is_int[j] || v == 0) continue;
          double d = std::min(p.finite(p.lb[j]) ? x[j] - p.lb[j] : 1e30, p.finite(p.ub[j]) ? p.ub[j] - x[j] : 1e30);
          if (d > dist) {
            dist = d;
            pick = j;
          }
        }
        if (pick < 0) break;
        int other = -1, other_side = 0;
        double other_size = 1e300;
        for (int q : col_rows[pick]) {
          if (std::find(used.begin(), used.end(), q) != used.end()) continue;
          const cut_row& o = p.rows[q];
          double coefp = 0;
          for (size_t t = 0; t < o.idx.size(); ++t)
            if (o.idx[t] == pick) coefp = o.val[t];
          if (coefp == 0) continue;
          // lambda * (row) with lambda > 0 on the side a.x <= hi, or on -a.x <= -lo.
          const double lambda_hi = -agg[pick] / coefp;  // multiplier on a.x <= hi
          int sd = 0;
          if (lambda_hi > 0 && p.finite(o.hi)) sd = 1;
          else if (lambda_hi < 0 && p.finite(o.lo)) sd = -1;
          if (sd == 0) continue;
          const double size = static_cast<double>(o.idx.size()) + (o.lo == o.hi ? 0 : 0.5);
          if (size < other_size) {
            other_size = size;
            other = q;
            other_side = sd;
          }
        }
        if (other < 0) break;
        const cut_row& o = p.rows[other];
        double coefp = 0;
        for (size_t t = 0; t < o.idx.size(); ++t)
          if (o.idx[t] == pick) coefp = o.val[t];
        const double lambda = -agg[pick] / coefp;  // signed; side chosen by its sign
        for (size_t t = 0; t < o.idx.size(); ++t) agg[o.idx[t]] += lambda * o.val[t];
        b += lambda * (other_side > 0 ? o.hi : o.lo);
        agg[pick] = 0;
        used.push_back(other);
        if (agg.size() > 500) break;
      }
      if (best.efficacy > 0) out.push_back(std::move(best));
    }
  }
}

}  // namespace

const char* cut_kind_name(int kind) {
  static const char* const names[CUT_KINDS] = {"cover", "rounding", "Gomory", "clique", "implied bound", "flow cover"};
  return kind >= 0 && kind < CUT_KINDS ? names[kind] : "?";
}

void separate_gomory(const cut_problem& p, const std::vector<double>& x, const std::vector<char>& basic,
                     std::vector<cut>& out) {
  const int n = p.n, m = static_cast<int>(p.rows.size());
  if (m == 0 || static_cast<int>(basic.size()) != n + m || m > 1200) return;
  // Variables 0..n-1 are the columns, n+i the activity s_i = a_i.x of row i.
  std::vector<int> head;
  for (int v = 0; v < n + m; ++v)
    if (basic[v]) head.push_back(v);
  if (static_cast<int>(head.size()) != m) return;
  std::vector<std::vector<int>> col_rows(n);
  std::vector<std::vector<double>> col_vals(n);
  for (int i = 0; i < m; ++i)
    for (size_t t = 0; t < p.rows[i].idx.size(); ++t) {
      col_rows[p.rows[i].idx[t]].push_back(i);
      col_vals[p.rows[i].idx[t]].push_back(p.rows[i].val[t]);
    }
  // M = B^T, row q of M is column q of B: A_j for a column, -e_i for an activity.
  std::vector<double> M(static_cast<size_t>(m) * m, 0.0);
  for (int q = 0; q < m; ++q) {
    const int v = head[q];
    if (v < n) {
      for (size_t t = 0; t < col_rows[v].size(); ++t) M[static_cast<size_t>(q) * m + col_rows[v][t]] = col_vals[v][t];
    } else {
      M[static_cast<size_t>(q) * m + (v - n)] = -1;
    }
  }
  // LU of M with partial pivoting (row swaps in perm).
  std::vector<int> perm(m);
  for (int q = 0; q < m; ++q) perm[q] = q;
  for (int c = 0; c < m; ++c) {
    int piv = -1;
    double big = 1e-11;
    for (int r = c; r < m; ++r) {
      const double a = std::fabs(M[static_cast<size_t>(r) * m + c]);
      if (a > big) {
        big = a;
        piv = r;
      }
    }
    if (piv < 0) return;  // singular as far as we can tell
    if (piv != c) {
      for (int k = 0; k < m; ++k) std::swap(M[static_cast<size_t>(piv) * m + k], M[static_cast<size_t>(c) * m + k]);
      std::swap(perm[piv], perm[c]);
    }
    const double d = M[static_cast<size_t>(c) * m + c];
    for (int r = c + 1; r < m; ++r) {
      double& l = M[static_cast<size_t>(r) * m + c];
      if (l == 0) continue;
      l /= d;
      const double f = l;
      const double* src = &M[static_cast<size_t>(c) * m];
      double* dst = &M[static_cast<size_t>(r) * m];
      for (int k = c + 1; k < m; ++k) dst[k] -= f * src[k];
    }
  }
  // Values and bound positions of the nonbasic variables.
  std::vector<double> val(n + m), lo(n + m), up(n + m);
  for (int j = 0; j < n; ++j) {
    val[j] = x[j];
    lo[j] = p.lb[j];
    up[j] = p.ub[j];
  }
  for (int i = 0; i < m; ++i) {
    double a = 0;
    for (size_t t = 0; t < p.rows[i].idx.size(); ++t) a += p.rows[i].val[t] * x[p.rows[i].idx[t]];
    val[n + i] = a;
    lo[n + i] = p.rows[i].lo;
    up[n + i] = p.rows[i].hi;
  }
  // at: 0 lower, 1 upper, 2 fixed (drops out), -1 between bounds.
  std::vector<int> at(n + m, -1);
  for (int v = 0; v < n + m; ++v) {
    if (basic[v]) continue;
    const double tl = 1e-7 * (1 + std::fabs(lo[v])), tu = 1e-7 * (1 + std::fabs(up[v]));
    if (p.finite(lo[v]) && p.finite(up[v]) && up[v] - lo[v] < 1e-12) at[v] = 2;
    else if (p.finite(lo[v]) && std::fabs(val[v] - lo[v]) <= tl) at[v] = 0;
    else if (p.finite(up[v]) && std::fabs(val[v] - up[v]) <= tu) at[v] = 1;
  }
  // Rows to cut from: basic integer columns at fractional values, nearest .5 first.
  std::vector<std::pair<double, int>> cand;
  for (int q = 0; q < m; ++q) {
    const int v = head[q];
    if (v >= n || !p.is_int[v]) continue;
    const double f = frac_of(x[v]);
    if (f < 0.01 || f > 0.99) continue;
    cand.push_back({std::fabs(f - 0.5), q});
  }
  std::sort(cand.begin(), cand.end());
  if (cand.size() > 100) cand.resize(100);
  std::vector<double> y(m), z(m);
  for (auto& [key, q] : cand) {
    (void)key;
    // Solve M y = e_q: L U y = P e_q.
    for (int r = 0; r < m; ++r) z[r] = perm[r] == q ? 1.0 : 0.0;
    for (int r = 0; r < m; ++r) {
      double sum = z[r];
      const double* row = &M[static_cast<size_t>(r) * m];
      for (int k = 0; k < r; ++k) sum -= row[k] * z[k];
      z[r] = sum;
    }
    for (int r = m - 1; r >= 0; --r) {
      double sum = z[r];
      const double* row = &M[static_cast<size_t>(r) * m];
      for (int k = r + 1; k < m; ++k) sum -= row[k] * y[k];
      y[r] = sum / row[r];
    }
    // y is row q of B^-1 over the rows; alpha_v = y . N_v.
    const int bv = head[q];
    double beta = 0, amax = 0;
    bool usable = true;
    struct term {
      int v;
      double a;  // coefficient of t_v
    };
    std::vector<term> terms;
    for (int v = 0; v < n + m && usable; ++v) {
      if (basic[v]) continue;
      double alpha = 0;
      if (v < n) {
        for (size_t t = 0; t < col_rows[v].size(); ++t) alpha += y[col_rows[v][t]] * col_vals[v][t];
      } else {
        alpha = -y[v - n];
      }
      if (std::fabs(alpha) < 1e-11) continue;
      if (at[v] == 2) {
        // A fixed variable is a constant of the row: it moves the basic
        // value but takes no term.
        beta -= alpha * lo[v];
        continue;
      }
      if (at[v] < 0) {
        usable = false;
        break;
      }
      amax = std::max(amax, std::fabs(alpha));
      if (at[v] == 0) {
        beta -= alpha * lo[v];
        terms.push_back({v, alpha});
      } else {
        beta -= alpha * up[v];
        terms.push_back({v, -alpha});
      }
    }
    if (!usable || amax > 1e7) continue;
    // The row must reproduce the basic value.
    if (std::fabs(beta - x[bv]) > 1e-6 * (1 + std::fabs(x[bv]))) continue;
    const double f0 = frac_of(beta);
    if (f0 < 0.01 || f0 > 0.99) continue;
    std::unordered_map<int, double> coef;  // over columns, >= form first
    double rhs = 1;
    for (const term& t : terms) {
      const int v = t.v;
      const bool integral_t = v < n && p.is_int[v] && std::floor(at[v] == 0 ? lo[v] : up[v]) == (at[v] == 0 ? lo[v] : up[v]);
      double c;
      if (integral_t) {
        const double fj = frac_of(t.a);
        c = fj <= f0 ? fj / f0 : (1 - fj) / (1 - f0);
      } else {
        c = t.a > 0 ? t.a / f0 : -t.a / (1 - f0);
      }
      if (c == 0) continue;
      // t = v - lo or up - v
      const double sgn = at[v] == 0 ? 1.0 : -1.0;
      rhs += sgn * c * (at[v] == 0 ? lo[v] : up[v]);
      if (v < n) {
        coef[v] += sgn * c;
      } else {
        const cut_row& r = p.rows[v - n];
        for (size_t k = 0; k < r.idx.size(); ++k) coef[r.idx[k]] += sgn * c * r.val[k];
      }
    }
    // Into a.x <= b form.
    for (auto& [j, c] : coef) c = -c;
    cut cc;
    cc.kind = CUT_GOMORY;
    if (finish_cut(p, x, coef, -rhs, cc)) out.push_back(std::move(cc));
  }
}

bool cut_is_safe(const cut& c) {
  if (c.idx.empty() || c.idx.size() != c.val.size()) return false;
  double big = 0, small = 1e300;
  for (double v : c.val) {
    if (!std::isfinite(v)) return false;
    big = std::max(big, std::fabs(v));
    small = std::min(small, std::fabs(v));
  }
  if (!std::isfinite(c.rhs) || std::fabs(c.rhs) > 1e9 * std::max(1.0, big)) return false;
  return big / small <= 1e6;
}

void separate_cuts(const cut_problem& p, const std::vector<double>& x, std::vector<cut>& out) {
  out.clear();
  std::vector<cut> found;
  for (const cut_row& r : p.rows) {
    bool binaries = false;
    for (int j : r.idx) binaries = binaries || p.is_binary(j);
    if (!binaries) continue;
    if (p.finite(r.hi)) {
      side s{r.idx, r.val, r.hi};
      cover_cut(p, s, x, found);
    }
    if (p.finite(r.lo)) {
      side s{r.idx, r.val, -r.lo};
      for (double& v : s.val) v = -v;
      cover_cut(p, s, x, found);
    }
  }
  std::vector<std::vector<int>> col_rows(p.n);
  for (int i = 0; i < static_cast<int>(p.rows.size()); ++i)
    for (int j : p.rows[i].idx) col_rows[j].push_back(i);
  mir_cuts(p, find_vubs(p), col_rows, x, found);
  for (cut& c : found)
    if (cut_is_safe(c)) out.push_back(std::move(c));
  std::stable_sort(out.begin(), out.end(), [](const cut& a, const cut& b) { return a.efficacy > b.efficacy; });
}

// ---- the model side ----

// The model's rows and columns in the search's column space, unscaled.
void build_cut_problem(model_rec* model, cut_problem& p, const std::vector<double>* lower,
                       const std::vector<double>* upper) {
  const int rows = model->n_rows, cols = model->n_columns;
  p.n = cols;
  p.inf = model->infinity_value;
  p.lb.assign(cols, 0);
  p.ub.assign(cols, 0);
  p.is_int.assign(cols, 0);
  for (int j = 1; j <= cols; ++j) {
    const int k = rows + j;
    double lo = lower && !lower->empty() ? (*lower)[j] : model->orig_lowbo[k];
    double up = upper && !upper->empty() ? (*upper)[j] : model->orig_upbo[k];
    lo = std::fabs(lo) >= p.inf ? -p.inf : to_user_value(model, lo, k);
    up = std::fabs(up) >= p.inf ? p.inf : to_user_value(model, up, k);
    p.lb[j - 1] = lo;
    p.ub[j - 1] = up;
    p.is_int[j - 1] = (model->column_flags && (model->column_flags[j] & 1)) ? 1 : 0;
  }
  p.rows.assign(rows, cut_row());
  sparse_matrix* mat = model->matrix;
  for (int j = 1; j <= cols; ++j) {
    for (int q = mat->column_ends[j - 1]; q < mat->column_ends[j]; ++q) {
      const int i = mat->elem_row[q];
      if (i < 1 || i > rows) continue;
      const double v = to_user_coef(model, mat->value[q], i, j);
      if (v == 0) continue;
      p.rows[i - 1].idx.push_back(j - 1);
      p.rows[i - 1].val.push_back(v);
    }
  }
  for (int i = 1; i <= rows; ++i) {
    const double rhs = to_user_value(model, model->orig_rhs[i], i);
    const double range = model->orig_upbo[i];
    cut_row& r = p.rows[i - 1];
    r.hi = std::fabs(model->orig_rhs[i]) >= p.inf ? p.inf : rhs;
    if (range >= p.inf) r.lo = -p.inf;
    else r.lo = r.hi >= p.inf ? -p.inf : rhs - to_user_value(model, range, i);
  }
}

namespace {

// Column bounds of the root in stored units, into the model's working arrays.
void impose_root(model_rec* model, const std::vector<double>& lower, const std::vector<double>& upper) {
  const int n = model->n_total + 1;
  std::memcpy(model->upbo, model->orig_upbo, sizeof(double) * n);
  std::memcpy(model->lowbo, model->orig_lowbo, sizeof(double) * n);
  if (!lower.empty())
    for (int j = 1; j <= model->n_columns; ++j) {
      model->lowbo[model->n_rows + j] = lower[j];
      model->upbo[model->n_rows + j] = upper[j];
    }
  model->bounds_unshifted = 1;
  spx_state(model)->pending_actions = 23;
}

double cosine(const cut& a, const cut& b) {
  std::unordered_map<int, double> m;
  double na = 0, nb = 0, dot = 0;
  for (size_t t = 0; t < a.idx.size(); ++t) {
    m[a.idx[t]] = a.val[t];
    na += a.val[t] * a.val[t];
  }
  for (size_t t = 0; t < b.idx.size(); ++t) {
    nb += b.val[t] * b.val[t];
    auto it = m.find(b.idx[t]);
    if (it != m.end()) dot += it->second * b.val[t];
  }
  return dot / std::sqrt(na * nb);
}

// Puts back a basis saved for the model's present size (the slack basis
// when none was saved).
void restore_basis(model_rec* model, const std::vector<int>& heading, const std::vector<unsigned char>& basic,
                   const std::vector<unsigned char>& lower) {
  if (static_cast<int>(heading.size()) != model->n_rows + 1 || static_cast<int>(basic.size()) != model->n_total + 1) {
    default_basis(model);
    return;
  }
  std::copy(heading.begin(), heading.end(), model->basis_heading);
  std::copy(basic.begin(), basic.end(), model->is_basic);
  std::copy(lower.begin(), lower.end(), model->at_lower);
  model->basis_is_valid = 1;
  model->refactor_request = 1;
}

void delete_rows(model_rec* model, std::vector<int> rows_to_go) {
  std::sort(rows_to_go.rbegin(), rows_to_go.rend());
  for (int r : rows_to_go) del_constraint(model, r);
}

}  // namespace

void strengthen_root(model_rec* model, std::vector<double>& lower, std::vector<double>& upper) {
  lower.clear();
  upper.clear();
  mip_state* ms = mip_of(model);
  ms->cut_first = ms->cut_count = 0;
  ms->cuts_eased = false;
  ms->root_lp_bound = ms->root_cut_bound = 0;
  ms->cut_rounds = 0;
  for (int& n : ms->cuts_by_kind) n = 0;
  for (int& n : ms->cuts_added_by_kind) n = 0;
  ms->search_summary.clear();
  const int mode = model->presolve_mode;
  if (!(mode & (PRE_PROBE | PRE_CUTS))) return;
  if (model->int_count == 0 || model->sc_count > 0 || model->sos_count > 0 || model->simplex_status == STATUS_RUNNING ||
      model->bb_depth_limit == 1 || !model->matrix || model->matrix->row_mode)
    return;
  const int cols = model->n_columns;
  cut_problem p;
  build_cut_problem(model, p, nullptr, nullptr);
  std::vector<implied_bound> implied;  // from probing, for the implied bound cuts
  if (mode & PRE_PROBE) {
    cut_problem q = p;
    bool ok = propagate_bounds(q);
    long long nnz = 0;
    for (const cut_row& r : q.rows) nnz += static_cast<long long>(r.idx.size());
    if (ok) ok = probe_binaries(q, std::max(200000LL, 20 * nnz), (mode & PRE_CUTS_IMPLIED) ? &implied : nullptr);
    if (ok) ok = propagate_bounds(q);
    if (ok) {
      int tightened = 0;
      lower.assign(cols + 1, 0);
      upper.assign(cols + 1, 0);
      // Only integer columns take the new bounds: a continuous bound pressed
      // to within round-off of the other one helps the LP less than it hurts.
      for (int j = 1; j <= cols; ++j) {
        const int k = model->n_rows + j;
        lower[j] = model->orig_lowbo[k];
        upper[j] = model->orig_upbo[k];
        if (!p.is_int[j - 1]) {
          q.lb[j - 1] = p.lb[j - 1];
          q.ub[j - 1] = p.ub[j - 1];
          continue;
        }
        if (q.lb[j - 1] > p.lb[j - 1]) {
          lower[j] = to_stored_value(model, q.lb[j - 1], k);
          tightened++;
        }
        if (q.ub[j - 1] < p.ub[j - 1]) {
          upper[j] = to_stored_value(model, q.ub[j - 1], k);
          tightened++;
        }
        if (lower[j] > upper[j]) lower[j] = upper[j];
      }
      if (tightened == 0) {
        lower.clear();
        upper.clear();
      } else {
        p.lb = q.lb;
        p.ub = q.ub;
      }
      report(model, 5, "Root propagation and probing tightened %d bounds\n", tightened);
    }
  }
  if (!(mode & PRE_CUTS)) return;
  cut_problem cur = p;  // the rows of the LP, cuts included
  if ((mode & PRE_CUTS_IMPLIED) && !(mode & PRE_PROBE)) {
    // Probing only for its implications: the bounds it finds are not taken.
    cut_problem q = p;
    long long nnz = 0;
    for (const cut_row& r : q.rows) nnz += static_cast<long long>(r.idx.size());
    if (propagate_bounds(q)) probe_binaries(q, std::max(200000LL, 20 * nnz), &implied);
  }
  if (!implied.empty()) report(model, 5, "Probing implied %d bounds\n", static_cast<int>(implied.size()));
  cut_conflicts conflicts;
  bool use_cliques = false;
  if (mode & PRE_CUTS_CLIQUE) {
    long long nnz = 0;
    for (const cut_row& r : p.rows) nnz += static_cast<long long>(r.idx.size());
    use_cliques = build_cut_conflicts(p, conflicts, std::max(1000000LL, 20 * nnz));
    report(model, 5, "Conflict graph: %lld edges\n", conflicts.edges);
  }

  simplex_state* s = spx_state(model);
  const int rows0 = model->n_rows;
  const int max_rounds = 30;
  const int max_total = std::max(50, std::min(4 * rows0, 2000));
  std::vector<double> sol(model->n_total + 1, 0.0);
  std::vector<cut> kept;
  std::vector<int> row_kind;  // kind of each appended cut row, in order
  double z_prev = 0;
  int stall = 0;
  std::vector<int> heading0;
  std::vector<unsigned char> basic0, lower0;
  bool failed = false;
  // The rounds get a few times the first LP's time (and at least a second).
  const double started = timer_now();
  double budget = 1;
  for (int round = 0; round <= max_rounds; ++round) {
    impose_root(model, lower, upper);
    // After the first LP the rounds run under their own time limit.
    const int saved_timeout = model->timeout_seconds;
    if (round > 0) {
      const double left = std::max(0.5, budget - (timer_now() - started));
      int limit = static_cast<int>(std::ceil(timer_now() - model->time_started + left));
      if (saved_timeout > 0) limit = std::min(limit, saved_timeout);
      model->timeout_seconds = std::max(1, limit);
    }
    int st = spx_run(model);
    model->timeout_seconds = saved_timeout;
    if (round > 0 && st == STATUS_TIMEOUT &&
        !(saved_timeout > 0 && timer_now() - model->time_started > saved_timeout)) {
      // Our own limit, not the caller's: the stop is forgotten.
      s->solve_stop = 0;
      s->run_stop = 0;
      s->stop_had_incumbent = false;
      s->stop_point_feasible = false;
      model->solve_status = STATUS_RUNNING;
    }
    if (round == 0) {
      // A long first LP leaves no room for rounds: the search starts from it.
      const double first = timer_now() - started;
      budget = first > 5 ? 0 : 1 + 4 * first;
      if (model->timeout_seconds > 0) budget = std::min(budget, 0.1 * model->timeout_seconds);
    }
    if (st != STATUS_OPTIMAL) {
      // The search solves the root afresh (and reports it) as without cuts.
      failed = true;
      break;
    }
    if (round == 0) {
      // The optimal basis without cuts: where the search starts when the
      // rounds go wrong.
      heading0.assign(model->basis_heading, model->basis_heading + model->n_rows + 1);
      basic0.assign(model->is_basic, model->is_basic + model->n_total + 1);
      lower0.assign(model->at_lower, model->at_lower + model->n_total + 1);
    }
    sol.assign(model->n_total + 1, 0.0);
    build_solution(model, sol.data());
    const double z = sol[0];
    if (round == 0) {
      ms->root_lp_bound = z;
    } else {
      const double gain = improvement_difference(model, z, z_prev);
      if (gain < 1e-4 * (1 + std::fabs(z_prev))) stall++;
      else stall = 0;
    }
    ms->root_cut_bound = z;
    z_prev = z;
    if (round == max_rounds || stall >= 2 || ms->cut_count >= max_total || timer_now() - started > budget) break;
    if (poll_abort(model, -1)) break;
    std::vector<double> x(cols);
    for (int j = 1; j <= cols; ++j) x[j - 1] = sol[model->n_rows + j];
    std::vector<cut> cand;
    separate_cuts(p, x, cand);
    if (!implied.empty()) separate_implied(p, implied, x, cand);
    if (mode & PRE_CUTS_FLOW) separate_flow_covers(p, x, cand);
    if (use_cliques || !implied.empty() || (mode & PRE_CUTS_FLOW)) {
      if (use_cliques) separate_cliques(p, conflicts, x, cand);
      std::stable_sort(cand.begin(), cand.end(), [](const cut& a, const cut& b) { return a.efficacy > b.efficacy; });
    }
    // The tableau rows come from a dense factorization: on larger models
    // only in the first rounds.
    if (model->n_rows <= 500 || (model->n_rows <= 1200 && round < 3)) {
      std::vector<char> basic(cols + model->n_rows, 0);
      for (int j = 1; j <= cols; ++j) basic[j - 1] = model->is_basic[model->n_rows + j] ? 1 : 0;
      for (int i = 1; i <= model->n_rows; ++i) basic[cols + i - 1] = model->is_basic[i] ? 1 : 0;
      std::vector<cut> g;
      separate_gomory(cur, x, basic, g);
      for (cut& c : g)
        if (cut_is_safe(c)) cand.push_back(std::move(c));
      std::stable_sort(cand.begin(), cand.end(), [](const cut& a, const cut& b) { return a.efficacy > b.efficacy; });
    }
    // Few, diverse cuts per round.
    std::vector<const cut*> take;
    const int per_round = std::max(10, std::min(rows0, 200));
    // Dense cuts make every node LP slower and noisier: a node LP that reads
    // the objective a little high is pruned against an incumbent.
    // A cut no longer than the longest row of the model is not dense there.
    size_t dense = static_cast<size_t>(std::max(50, cols / 5));
    for (int i = 0; i < rows0 && i < static_cast<int>(p.rows.size()); ++i) dense = std::max(dense, p.rows[i].idx.size());
    for (const cut& c : cand) {
      if (c.idx.size() > dense) continue;
      if (static_cast<int>(take.size()) >= per_round || ms->cut_count + static_cast<int>(take.size()) >= max_total) break;
      bool parallel = false;
      for (const cut* t : take)
        if (cosine(c, *t) > 0.999) {
          parallel = true;
          break;
        }
      if (!parallel) take.push_back(&c);
    }
    // A cut on one integer column is a bound: as a row it only makes a
    // degenerate vertex that the LP may leave a hair outside the bound.
    int bounds_moved = 0;
    std::vector<const cut*> rows_to_add;
    for (const cut* c : take) {
      if (c->idx.size() != 1) {
        rows_to_add.push_back(c);
        continue;
      }
      const int j = c->idx[0];
      const double a = c->val[0], v = c->rhs / a;
      if (!p.is_int[j] || a == 0) continue;  // a continuous bound helps little
      if (lower.empty()) {
        lower.assign(cols + 1, 0);
        upper.assign(cols + 1, 0);
        for (int q = 1; q <= cols; ++q) {
          lower[q] = model->orig_lowbo[model->n_rows + q];
          upper[q] = model->orig_upbo[model->n_rows + q];
        }
      }
      const int k = model->n_rows + j + 1;
      if (a > 0) {
        const double ub = std::floor(v + 1e-9 * (1 + std::fabs(v)));
        if (ub < p.ub[j] && ub >= p.lb[j]) {
          p.ub[j] = cur.ub[j] = ub;
          upper[j + 1] = to_stored_value(model, ub, k);
          bounds_moved++;
        }
      } else {
        const double lb = std::ceil(v - 1e-9 * (1 + std::fabs(v)));
        if (lb > p.lb[j] && lb <= p.ub[j]) {
          p.lb[j] = cur.lb[j] = lb;
          lower[j + 1] = to_stored_value(model, lb, k);
          bounds_moved++;
        }
      }
    }
    take.swap(rows_to_add);
    if (take.empty() && bounds_moved == 0) break;
    if (ms->cut_count == 0 && !take.empty()) ms->cut_first = model->n_rows + 1;
    for (const cut* c : take) {
      std::vector<int> colno(c->idx.size());
      for (size_t t = 0; t < c->idx.size(); ++t) colno[t] = c->idx[t] + 1;
      if (!add_constraintex(model, static_cast<int>(colno.size()), c->val.data(), colno.data(), ROW_LE, c->rhs)) {
        failed = true;
        break;
      }
      ms->cut_count++;
      ms->cuts_added_by_kind[c->kind]++;
      row_kind.push_back(c->kind);
      cut_row r;
      r.idx = c->idx;
      r.val = c->val;
      r.lo = -cur.inf;
      r.hi = c->rhs;
      cur.rows.push_back(std::move(r));
    }
    if (failed) break;
    ms->cut_rounds = round + 1;
    model->refactor_request = 1;
  }
  if (failed) {
    // The relaxation with cuts went wrong: the search runs without them.
    remove_cut_rows(model);
    ms->root_cut_bound = ms->root_lp_bound;
    restore_basis(model, heading0, basic0, lower0);
  } else if (ms->cut_count > 0) {
    // Cuts that the last LP leaves slack go again (their slack is basic,
    // so the basis stays valid).
    std::vector<int> slack;
    for (int r = ms->cut_first; r < ms->cut_first + ms->cut_count; ++r) {
      if (!model->is_basic[r]) continue;
      const double act = sol[r];
      const double rhs = to_user_value(model, model->orig_rhs[r], r);
      if (rhs - act > 1e-6 * (1 + std::fabs(rhs))) slack.push_back(r);
    }
    for (size_t q = 0; q < row_kind.size(); ++q)
      if (std::find(slack.begin(), slack.end(), ms->cut_first + static_cast<int>(q)) == slack.end())
        ms->cuts_by_kind[row_kind[q]]++;
    delete_rows(model, slack);
    ms->cut_count -= static_cast<int>(slack.size());
    if (ms->cut_count == 0) ms->cut_first = 0;
    // The search starts from this LP: it must still solve, or the search
    // goes without cuts.
    if (ms->cut_count > 0) {
      impose_root(model, lower, upper);
      model->refactor_request = 1;
      const int st = spx_run(model);
      if (st != STATUS_OPTIMAL) {
        report(model, 5, "Root cuts dropped: the LP with them ends with status %d\n", st);
        for (int& n : ms->cuts_by_kind) n = 0;
        remove_cut_rows(model);
        ms->root_cut_bound = ms->root_lp_bound;
        restore_basis(model, heading0, basic0, lower0);
      }
    }
  }
  model->refactor_request = 1;
  model->bounds_unshifted = 1;
  s->pending_actions = 23;
  if (ms->cut_rounds > 0) {
    // The search takes its base value from its first LP, which has the cuts:
    // an LP that reads a hair above the true bound there would, rounded to
    // the objective's integral step, give a bound above the optimum. The
    // value without cuts is a safe base.
    s->relaxed_objective = ms->root_lp_bound;
    s->best_bound = ms->root_lp_bound;
  }
  report(model, 5, "Root cuts: %d rows in %d rounds, bound %.12g -> %.12g\n", ms->cut_count, ms->cut_rounds,
         ms->root_lp_bound, ms->root_cut_bound);
  if (ms->cut_count > 0)
    report(model, 4, "Root cuts kept: %d %s, %d %s, %d %s, %d %s, %d %s, %d %s\n", ms->cuts_by_kind[CUT_GOMORY],
           cut_kind_name(CUT_GOMORY), ms->cuts_by_kind[CUT_MIR], cut_kind_name(CUT_MIR), ms->cuts_by_kind[CUT_COVER],
           cut_kind_name(CUT_COVER), ms->cuts_by_kind[CUT_CLIQUE], cut_kind_name(CUT_CLIQUE),
           ms->cuts_by_kind[CUT_IMPLIED], cut_kind_name(CUT_IMPLIED), ms->cuts_by_kind[CUT_FLOW],
           cut_kind_name(CUT_FLOW));
}

void record_search_summary(model_rec* model, long long iterations, double total, double t_cuts, double t_lp,
                           double t_branch) {
  mip_state* ms = mip_of(model);
  ms->search_summary.clear();
  int added = 0;
  for (int k = 0; k < CUT_KINDS; ++k) added += ms->cuts_added_by_kind[k];
  if (added == 0) return;
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "Search: %lld nodes, %lld LP iterations, %.2f s (root cuts %.2f s, node LPs %.2f s, branching %.2f s, "
                "heuristics %.2f s",
                static_cast<long long>(model->bb_node_count), iterations, total, t_cuts, t_lp, t_branch,
                ms->heur_time);
  std::string line = buf;
  // Node propagation runs within the node LPs' time.
  if (ms->prop_nodes > 0) {
    std::snprintf(buf, sizeof buf, ", propagation %.2f s of the node LPs", ms->prop_time);
    line += buf;
  }
  line += "); cuts added/kept:";
  const char* sep = " ";
  for (int k = 0; k < CUT_KINDS; ++k) {
    if (ms->cuts_added_by_kind[k] == 0) continue;
    std::snprintf(buf, sizeof buf, "%s%s %d/%d", sep, cut_kind_name(k), ms->cuts_added_by_kind[k],
                  ms->cuts_by_kind[k]);
    line += buf;
    sep = ", ";
  }
  ms->search_summary = line;
}

void apply_root_bounds(model_rec* model, bb_node* root, const std::vector<double>& lower,
                       const std::vector<double>& upper) {
  if (!root || lower.empty() || !root->upbo || !root->lowbo) return;
  const int rows = model->n_rows;
  for (int j = 1; j <= model->n_columns && rows + j < root->size; ++j) {
    root->lowbo[rows + j] = lower[j];
    root->upbo[rows + j] = upper[j];
  }
}

bool integer_columns_off(const model_rec* model) {
  if (!model->column_flags || !model->solution) return false;
  const int rows = model->n_rows;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (!(model->column_flags[j] & 1)) continue;
    const double v = model->solution[rows + j];
    if (std::fabs(v) < model->infinity_value && std::fabs(v - std::round(v)) > 1e-9 * (1 + std::fabs(v))) return true;
  }
  return false;
}

int solve_with_integers_fixed(model_rec* model, const double* upbo, const double* lowbo, bool fresh) {
  const int rows = model->n_rows, sum = model->n_total;
  // The node's bounds with every integer column fixed at its integer: the
  // LP over the continuous columns alone. The next node imposes its own
  // bounds afresh.
  std::memcpy(model->upbo, upbo ? upbo : model->orig_upbo, sizeof(double) * (sum + 1));
  std::memcpy(model->lowbo, lowbo ? lowbo : model->orig_lowbo, sizeof(double) * (sum + 1));
  for (int j = 1; j <= model->n_columns; ++j) {
    const int flags = model->column_flags[j], k = rows + j;
    const double v = model->solution[k];
    if (std::fabs(v) >= model->infinity_value) continue;
    if (flags & 1) {
      const double r = to_stored_value(model, std::round(v) + 0.0, k);
      model->lowbo[k] = model->upbo[k] = r;
    } else if (flags & (2 | 4)) {
      // Semi-continuous columns and set members keep the side of zero the
      // point has them on: the LP knows nothing of either restriction.
      if (std::fabs(v) <= 1e-7) {
        model->lowbo[k] = model->upbo[k] = 0;
      } else if ((flags & 2) && model->sc_bounds && v > 0) {
        model->lowbo[k] = std::min(model->upbo[k], std::max(model->lowbo[k], std::fabs(model->sc_bounds[j])));
      }
    }
  }
  if (fresh) {
    default_basis(model);
    model->refactor_request = 1;
  }
  model->bounds_unshifted = 1;
  spx_state(model)->pending_actions = 23;
  const int saved_status = model->solve_status;
  const int st = spx_run(model);
  model->solve_status = saved_status;
  if (st != STATUS_OPTIMAL) return st;  // the point stays as the node's LP left it
  build_solution(model, nullptr);
  if (model->mip) model->mip->settled_points++;
  return st;
}

void remove_cut_rows(model_rec* model) {
  mip_state* ms = model->mip;
  if (!ms || ms->cut_count <= 0) return;
  const int first = ms->cut_first, count = ms->cut_count;
  ms->cut_first = ms->cut_count = 0;
  const int sum = model->n_total;
  // Duals and ranges are indexed like the variables: close the gap.
  for (double* arr : {model->duals, model->dual_from, model->dual_till}) {
    if (!arr) continue;
    std::memmove(arr + first, arr + first + count, sizeof(double) * (sum + 1 - first - count));
  }
  std::vector<int> rows_to_go;
  for (int r = first; r < first + count; ++r) rows_to_go.push_back(r);
  delete_rows(model, rows_to_go);
  // The arrays kept now describe the caller's rows.
  if (model->duals || model->dual_from || model->obj_from) {
    model->sensitivity_rows = model->n_rows;
    model->sensitivity_columns = model->n_columns;
  }
  // A cut that was binding takes a basic variable with it that the caller's
  // rows have no place for: the next solve then starts from the slacks.
  if (!model->basis_is_valid) default_basis(model);
  model->refactor_request = 1;
}

}  // namespace vx

extern "C" const char* VX_CALL vx_get_search_summary(model_rec* lp) {
  if (!lp || !lp->mip) return "";
  return lp->mip->search_summary.c_str();
}
