// Flow cover cuts (see sep_flow.hpp): each row side read as a single-node
// flow set, a few covers tried per side, the most efficacious cut kept.
#include "mip/sep_flow.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// A flow f = cf * x[col] + c0 >= 0 with f <= m y (y = -1: always on).
struct flow {
  int col;
  double cf, c0;
  double m;  // capacity, inf when none
  int y;
  bool in;
  double f, ys;  // values at the point
};


// The side sum(a x) <= b as flows; false when some column has no usable bound.
bool read_flows(const cut_problem& p, const std::vector<std::vector<vbound>>& vb, const std::vector<int>& idx,
                const std::vector<double>& val, double b, const std::vector<double>& x, std::vector<flow>& fl,
                double& room) {
  fl.clear();
  room = b;
  bool any_switch = false;
  for (size_t t = 0; t < idx.size(); ++t) {
    const int j = idx[t];
    const double a = val[t];
    if (a == 0) continue;
    const double aa = std::fabs(a);
    flow g{j, aa, 0, p.inf, -1, a > 0, 0, 1};
    if (p.is_binary(j)) {
      g.m = aa;
      g.y = j;
    } else if (!vb[j].empty()) {
      // The variable bound tightest at the point.
      const vbound* best = &vb[j][0];
      for (const vbound& w : vb[j])
        if (w.u * x[w.k] < best->u * x[best->k]) best = &w;
      g.m = aa * best->u;
      g.y = best->k;
    } else if (p.finite(p.lb[j])) {
      // a x = a l + a (x - l)
      g.c0 = -aa * p.lb[j];
      room -= a * p.lb[j];
      if (p.finite(p.ub[j])) g.m = aa * (p.ub[j] - p.lb[j]);
    } else if (p.finite(p.ub[j])) {
      // a x = a u - a (u - x): the flow runs the other way
      g.cf = -aa;
      g.c0 = aa * p.ub[j];
      g.in = a < 0;
      room -= a * p.ub[j];
    } else {
      return false;
    }
    if (g.y >= 0) any_switch = true;
    g.f = std::max(0.0, g.cf * x[j] + g.c0);
    g.ys = g.y >= 0 ? std::min(1.0, std::max(0.0, x[g.y])) : 1.0;
    fl.push_back(g);
  }
  return any_switch && fl.size() >= 2;
}

// The cut of cover (C+, C-) given as flags, into c; false when not violated.
bool flow_cover_cut(const cut_problem& p, const std::vector<flow>& fl, const std::vector<char>& cover, double room,
                    const std::vector<double>& x, cut& c) {
  double lambda = -room;
  for (size_t q = 0; q < fl.size(); ++q)
    if (cover[q]) lambda += fl[q].in ? fl[q].m : -fl[q].m;
  double scale = std::fabs(room);
  for (const flow& g : fl)
    if (p.finite(g.m)) scale = std::max(scale, g.m);
  if (!(lambda > 1e-6 * (1 + scale))) return false;
  // lhs terms over the columns, constants gathered into rhs
  std::map<int, double> coef;
  double rhs = room;
  auto add_flow = [&](const flow& g, double s) {  // s * f on the left side
    coef[g.col] += s * g.cf;
    rhs -= s * g.c0;
  };
  for (size_t q = 0; q < fl.size(); ++q) {
    const flow& g = fl[q];
    if (g.in) {
      if (!cover[q]) continue;
      add_flow(g, 1);
      if (g.y >= 0 && g.m > lambda) {  // + (m - lambda)(1 - y)
        rhs -= g.m - lambda;
        coef[g.y] -= g.m - lambda;
      }
    } else if (cover[q]) {
      rhs += g.m;
    } else if (g.y >= 0 && lambda * g.ys < g.f) {
      coef[g.y] -= lambda;  // in L-
    } else if (g.y < 0 && p.finite(lambda) && lambda < g.f) {
      rhs += lambda;  // in L-, always on
    } else {
      add_flow(g, -1);
    }
  }
  std::unordered_map<int, double> terms(coef.begin(), coef.end());
  c = cut();
  if (!finish_cut(p, x, terms, rhs, c)) return false;
  c.kind = CUT_FLOW;
  return true;
}

// Covers to try on one side: inflows by switch value (the most nearly on
// first) until their capacity passes the room, with no outflow, with the
// saturated outflows, and with every inflow that runs at all.
void side_cuts(const cut_problem& p, const std::vector<flow>& fl, double room, const std::vector<double>& x,
               std::vector<cut>& out) {
  std::vector<int> ins;
  for (size_t q = 0; q < fl.size(); ++q)
    if (fl[q].in && p.finite(fl[q].m) && fl[q].ys > 1e-6) ins.push_back(static_cast<int>(q));
  if (ins.empty()) return;
  std::sort(ins.begin(), ins.end(), [&](int u, int v) {
    if (fl[u].ys != fl[v].ys) return fl[u].ys > fl[v].ys;
    if (fl[u].m != fl[v].m) return fl[u].m > fl[v].m;
    return u < v;
  });
  cut best;
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<char> cover(fl.size(), 0);
    double need = room;
    if (variant == 1) {
      bool any = false;
      for (size_t q = 0; q < fl.size(); ++q)
        if (!fl[q].in && p.finite(fl[q].m) && fl[q].m > 0 && fl[q].f >= fl[q].m * (1 - 1e-9) && fl[q].ys > 1 - 1e-6) {
          cover[q] = 1;
          need += fl[q].m;
          any = true;
        }
      if (!any) continue;
    }
    double have = 0;
    for (int q : ins) {
      if (variant != 2 && have > need + 1e-9 * (1 + std::fabs(need))) break;
      cover[q] = 1;
      have += fl[q].m;
    }
    cut c;
    if (flow_cover_cut(p, fl, cover, room, x, c) && c.efficacy > best.efficacy) best = std::move(c);
  }
  if (best.efficacy > 0 && cut_is_safe(best)) out.push_back(std::move(best));
}

}  // namespace

void separate_flow_covers(const cut_problem& p, const std::vector<double>& x, std::vector<cut>& out) {
  const std::vector<std::vector<vbound>> vb = variable_bounds(p);
  std::vector<flow> fl;
  for (const cut_row& r : p.rows) {
    if (r.idx.size() < 3) continue;  // variable bounds themselves are no node
    bool continuous = false;
    for (int j : r.idx) continuous = continuous || !p.is_int[j];
    if (!continuous) continue;  // knapsack rows are the covers'
    for (int sidenum = 0; sidenum < 2; ++sidenum) {
      if (!p.finite(sidenum == 0 ? r.hi : r.lo)) continue;
      std::vector<double> val = r.val;
      double b = r.hi;
      if (sidenum == 1) {
        for (double& v : val) v = -v;
        b = -r.lo;
      }
      double room = 0;
      if (!read_flows(p, vb, r.idx, val, b, x, fl, room)) continue;
      side_cuts(p, fl, room, x, out);
    }
  }
}

}  // namespace vx
