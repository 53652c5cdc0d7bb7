// One pass of bound propagation over a row's activity bounds, shared by the
// root propagator (dense bound vectors) and the propagation at the search's
// nodes (bounds read from the node's arrays as they are needed).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts.hpp"

namespace vx {

// Largest magnitude a derived bound may have: beyond it the arithmetic that
// produced it is no longer to be trusted.
constexpr double kBoundLimit = 1e9;

// Tightens the bounds of the columns of row r (lo <= a.x <= hi) from the
// activity bounds of the others; integer bounds are rounded with a safe
// tolerance, continuous ones moved out a little. `b` gives lo(j), up(j),
// set_lo(j, v), set_up(j, v) in the problem's units. Columns whose bounds
// moved go to `moved`. A continuous bound moves only by more than `step`
// of its range (or magnitude): smaller steps chase a limit row after row;
// with step = inf continuous bounds stay. False when the row cannot be met.
template <class Bounds>
bool propagate_row(const cut_problem& p, const cut_row& r, Bounds& b, std::vector<int>& moved, double step = 1e-3) {
  const double inf = p.inf;
  // Activity bounds as finite sums plus counts of infinite terms.
  double min_sum = 0, max_sum = 0;
  int min_inf = 0, max_inf = 0;
  const int len = static_cast<int>(r.idx.size());
  for (int t = 0; t < len; ++t) {
    const int j = r.idx[t];
    const double a = r.val[t];
    const double lo = a > 0 ? b.lo(j) : b.up(j);
    const double hi = a > 0 ? b.up(j) : b.lo(j);
    if (p.finite(lo)) min_sum += a * lo;
    else min_inf++;
    if (p.finite(hi)) max_sum += a * hi;
    else max_inf++;
  }
  const double scale = 1 + std::max(std::fabs(min_sum), std::fabs(max_sum));
  const double tol = 1e-6 * scale;
  const bool has_hi = p.finite(r.hi), has_lo = p.finite(r.lo);
  if (has_hi && min_inf == 0 && min_sum > r.hi + tol * (1 + std::fabs(r.hi) / scale)) return false;
  if (has_lo && max_inf == 0 && max_sum < r.lo - tol * (1 + std::fabs(r.lo) / scale)) return false;
  // Sums of this size lose the digits a bound would be read from.
  if (scale > 1e12) return true;
  // A term whose own range fits in the row's slack gets no bound from it
  // (unless it is the one infinite term): most are passed over at that.
  const double slack_hi = has_hi && min_inf == 0 ? r.hi - min_sum : inf;
  const double slack_lo = has_lo && max_inf == 0 ? max_sum - r.lo : inf;
  const bool hi_open = has_hi && min_inf <= 1, lo_open = has_lo && max_inf <= 1;
  if (!hi_open && !lo_open) return true;
  // The sums as the bounds move: the terms are judged against the sums they
  // started with (weaker, still valid), but a row the moves leave unmeetable
  // is caught at the end.
  double min_now = min_sum, max_now = max_sum;
  int min_inf_now = min_inf, max_inf_now = max_inf;
  auto shift = [&](double a, bool upper, double old_v, double new_v) {
    const bool max_side = (a > 0) == upper;
    double& sum = max_side ? max_now : min_now;
    int& count = max_side ? max_inf_now : min_inf_now;
    if (p.finite(old_v)) sum += a * (new_v - old_v);
    else {
      --count;
      sum += a * new_v;
    }
  };
  for (int t = 0; t < len; ++t) {
    const int j = r.idx[t];
    const double a = r.val[t];
    if (std::fabs(a) < 1e-9 || (!p.is_int[j] && !(step < inf))) continue;
    const double lb = b.lo(j), ub = b.up(j);
    const double lo = a > 0 ? lb : ub;
    const double hi = a > 0 ? ub : lb;
    if (p.finite(lb) && p.finite(ub) && (!p.is_int[j] || (lb == std::floor(lb) && ub == std::floor(ub)))) {
      const double width = std::fabs(a) * (ub - lb);
      if ((min_inf > 0 || width <= slack_hi) && (max_inf > 0 || width <= slack_lo)) continue;
    }
    double new_ub = inf, new_lb = -inf;
    // a x_j <= r.hi - (minimum activity of the others)
    if (has_hi) {
      double rest = 0;
      bool known = false;
      if (min_inf == 0) {
        rest = min_sum - a * lo;
        known = true;
      } else if (min_inf == 1 && !p.finite(lo)) {
        rest = min_sum;
        known = true;
      }
      if (known) {
        const double v = (r.hi - rest) / a;
        if (a > 0) new_ub = std::min(new_ub, v);
        else new_lb = std::max(new_lb, v);
      }
    }
    // a x_j >= r.lo - (maximum activity of the others)
    if (has_lo) {
      double rest = 0;
      bool known = false;
      if (max_inf == 0) {
        rest = max_sum - a * hi;
        known = true;
      } else if (max_inf == 1 && !p.finite(hi)) {
        rest = max_sum;
        known = true;
      }
      if (known) {
        const double v = (r.lo - rest) / a;
        if (a > 0) new_lb = std::max(new_lb, v);
        else new_ub = std::min(new_ub, v);
      }
    }
    bool changed = false;
    const double cur_lb = lb;
    double cur_ub = ub;
    if (new_ub < inf && std::fabs(new_ub) < kBoundLimit) {
      double v;
      if (p.is_int[j]) v = std::floor(new_ub + 1e-6 * (1 + std::fabs(new_ub)));
      else v = new_ub + 1e-9 * (1 + std::fabs(new_ub));
      const double range = p.finite(cur_ub) && p.finite(cur_lb) ? cur_ub - cur_lb : inf;
      const bool worth = p.is_int[j] ? v < cur_ub - 0.5
                                     : (!p.finite(cur_ub) || v < cur_ub - step * std::max(1.0, std::min(range, std::fabs(cur_ub) + 1)));
      if (worth) {
        if (v < cur_lb) {
          if (v < cur_lb - 1e-6 * (1 + std::fabs(cur_lb))) return false;
          v = cur_lb;
        }
        b.set_up(j, v);
        shift(a, true, cur_ub, v);
        cur_ub = v;
        changed = true;
      }
    }
    if (new_lb > -inf && std::fabs(new_lb) < kBoundLimit) {
      double v;
      if (p.is_int[j]) v = std::ceil(new_lb - 1e-6 * (1 + std::fabs(new_lb)));
      else v = new_lb - 1e-9 * (1 + std::fabs(new_lb));
      const double range = p.finite(cur_ub) && p.finite(cur_lb) ? cur_ub - cur_lb : inf;
      const bool worth = p.is_int[j] ? v > cur_lb + 0.5
                                     : (!p.finite(cur_lb) || v > cur_lb + step * std::max(1.0, std::min(range, std::fabs(cur_lb) + 1)));
      if (worth) {
        if (v > cur_ub) {
          if (v > cur_ub + 1e-6 * (1 + std::fabs(cur_ub))) return false;
          v = cur_ub;
        }
        b.set_lo(j, v);
        shift(a, false, cur_lb, v);
        changed = true;
      }
    }
    if (changed) moved.push_back(j);
  }
  if (has_hi && min_inf_now == 0 && min_now > r.hi + tol * (1 + std::fabs(r.hi) / scale)) return false;
  if (has_lo && max_inf_now == 0 && max_now < r.lo - tol * (1 + std::fabs(r.lo) / scale)) return false;
  return true;
}

}  // namespace vx
