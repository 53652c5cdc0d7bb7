// Implied bound cuts: x against the bounds that each side of a binary implies.
#include "mip/sep_implied.hpp"

#include <cmath>

namespace vx {

namespace {

// Significantly tighter, in the column's own scale.
bool tighter(double a, double b) { return a < b - 1e-6 * (1 + std::fabs(b)); }

}  // namespace

void record_implied(const cut_problem& p, int y, int x, const std::vector<double>& lb0, const std::vector<double>& ub0,
                    const std::vector<double>& lb1, const std::vector<double>& ub1, std::vector<implied_bound>& out) {
  implied_bound b;
  b.y = y;
  b.x = x;
  b.l0 = lb0[x];
  b.u0 = ub0[x];
  b.l1 = lb1[x];
  b.u1 = ub1[x];
  const bool upper = p.finite(b.u0) && p.finite(b.u1) && (tighter(b.u0, p.ub[x]) || tighter(b.u1, p.ub[x]));
  const bool lower = p.finite(b.l0) && p.finite(b.l1) && (tighter(p.lb[x], b.l0) || tighter(p.lb[x], b.l1));
  if (!upper) b.u0 = b.u1 = p.inf;
  if (!lower) b.l0 = b.l1 = -p.inf;
  // Bounds from long chains of arithmetic are not to be trusted far out.
  for (double v : {b.l0, b.l1, b.u0, b.u1})
    if (std::fabs(v) < p.inf && std::fabs(v) > 1e9) return;
  if (upper || lower) out.push_back(b);
}

void separate_implied(const cut_problem& p, const std::vector<implied_bound>& list, const std::vector<double>& x,
                      std::vector<cut>& out) {
  if (static_cast<int>(x.size()) != p.n) return;
  for (const implied_bound& b : list) {
    const double xv = x[b.x], yv = x[b.y];
    for (int side = 0; side < 2; ++side) {
      // side 0: x - (u1 - u0) y <= u0; side 1: -x + (l1 - l0) y <= -l0
      const bool up = side == 0;
      if (up ? !p.finite(b.u0) : !p.finite(b.l0)) continue;
      const double cy = up ? -(b.u1 - b.u0) : (b.l1 - b.l0);
      const double cx = up ? 1 : -1;
      const double rhs = up ? b.u0 : -b.l0;
      const double act = cx * xv + cy * yv;
      const double viol = act - rhs;
      if (!(viol > 1e-6 * (1 + std::fabs(rhs)))) continue;
      cut c;
      c.kind = CUT_IMPLIED;
      c.idx.push_back(b.x);
      c.val.push_back(cx);
      if (cy != 0) {
        c.idx.push_back(b.y);
        c.val.push_back(cy);
      }
      c.rhs = rhs;
      c.efficacy = viol / std::sqrt(cx * cx + cy * cy);
      if (c.efficacy > 1e-5 && cut_is_safe(c)) out.push_back(std::move(c));
    }
  }
}

}  // namespace vx
