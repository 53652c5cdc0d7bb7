// Bound propagation over the rows' activity bounds, and probing on binary
// columns, for the root of the search.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "mip/cuts.hpp"
#include "mip/sep_implied.hpp"

namespace vx {

namespace {

// Largest magnitude a derived bound may have: beyond it the arithmetic that
// produced it is no longer to be trusted.
constexpr double kBoundLimit = 1e9;

class propagator {
 public:
  explicit propagator(const cut_problem& p) : p_(p), col_rows_(p.n) {
    for (int i = 0; i < static_cast<int>(p.rows.size()); ++i)
      for (int j : p.rows[i].idx) col_rows_[j].push_back(i);
    queued_.assign(p.rows.size(), 0);
  }

  // Propagates from the rows in `start` (all rows when empty) over lb/ub;
  // false when a row cannot be met. `budget` counts row visits.
  bool run(std::vector<double>& lb, std::vector<double>& ub, const std::vector<int>& start, long long& budget,
           std::vector<int>* changed = nullptr) {
    std::deque<int> queue;
    auto push = [&](int i) {
      if (!queued_[i]) {
        queued_[i] = 1;
        queue.push_back(i);
      }
    };
    if (start.empty()) {
      for (int i = 0; i < static_cast<int>(p_.rows.size()); ++i) push(i);
    } else {
      for (int j : start)
        for (int i : col_rows_[j]) push(i);
    }
    bool ok = true;
    while (!queue.empty()) {
      const int i = queue.front();
      queue.pop_front();
      queued_[i] = 0;
      if (!ok || budget <= 0) continue;  // drain the marks
      budget -= static_cast<long long>(p_.rows[i].idx.size()) + 1;
      std::vector<int> moved;
      if (!row_pass(p_.rows[i], lb, ub, moved)) {
        ok = false;
        continue;
      }
      for (int j : moved) {
        if (changed) changed->push_back(j);
        for (int r : col_rows_[j])
          if (r != i) push(r);
      }
    }
    return ok;
  }

 private:
  bool row_pass(const cut_row& r, std::vector<double>& lb, std::vector<double>& ub, std::vector<int>& moved) const {
    const double inf = p_.inf;
    // Activity bounds as finite sums plus counts of infinite terms.
    double min_sum = 0, max_sum = 0;
    int min_inf = 0, max_inf = 0;
    const int len = static_cast<int>(r.idx.size());
    for (int t = 0; t < len; ++t) {
      const int j = r.idx[t];
      const double a = r.val[t];
      const double lo = a > 0 ? lb[j] : ub[j];
      const double hi = a > 0 ? ub[j] : lb[j];
      if (p_.finite(lo)) min_sum += a * lo;
      else min_inf++;
      if (p_.finite(hi)) max_sum += a * hi;
      else max_inf++;
    }
    const double scale = 1 + std::max(std::fabs(min_sum), std::fabs(max_sum));
    const double tol = 1e-6 * scale;
    const bool has_hi = p_.finite(r.hi), has_lo = p_.finite(r.lo);
    if (has_hi && min_inf == 0 && min_sum > r.hi + tol * (1 + std::fabs(r.hi) / scale)) return false;
    if (has_lo && max_inf == 0 && max_sum < r.lo - tol * (1 + std::fabs(r.lo) / scale)) return false;
    // Sums of this size lose the digits a bound would be read from.
    if (scale > 1e12) return true;
    for (int t = 0; t < len; ++t) {
      const int j = r.idx[t];
      const double a = r.val[t];
      if (std::fabs(a) < 1e-9) continue;
      const double lo = a > 0 ? lb[j] : ub[j];
      const double hi = a > 0 ? ub[j] : lb[j];
      double new_ub = inf, new_lb = -inf;
      // a x_j <= r.hi - (minimum activity of the others)
      if (has_hi) {
        double rest;
        bool known = false;
        if (min_inf == 0) {
          rest = min_sum - a * lo;
          known = true;
        } else if (min_inf == 1 && !p_.finite(lo)) {
          rest = min_sum;
          known = true;
        } else {
          rest = 0;
        }
        if (known) {
          const double v = (r.hi - rest) / a;
          if (a > 0) new_ub = std::min(new_ub, v);
          else new_lb = std::max(new_lb, v);
        }
      }
      // a x_j >= r.lo - (maximum activity of the others)
      if (has_lo) {
        double rest;
        bool known = false;
        if (max_inf == 0) {
          rest = max_sum - a * hi;
          known = true;
        } else if (max_inf == 1 && !p_.finite(hi)) {
          rest = max_sum;
          known = true;
        } else {
          rest = 0;
        }
        if (known) {
          const double v = (r.lo - rest) / a;
          if (a > 0) new_lb = std::max(new_lb, v);
          else new_ub = std::min(new_ub, v);
        }
      }
      bool changed = false;
      if (new_ub < inf && std::fabs(new_ub) < kBoundLimit) {
        double v;
        if (p_.is_int[j]) v = std::floor(new_ub + 1e-6 * (1 + std::fabs(new_ub)));
        else v = new_ub + 1e-9 * (1 + std::fabs(new_ub));
        const double range = p_.finite(ub[j]) && p_.finite(lb[j]) ? ub[j] - lb[j] : inf;
        const bool worth = p_.is_int[j] ? v < ub[j] - 0.5
                                        : (!p_.finite(ub[j]) || v < ub[j] - 1e-3 * std::max(1.0, std::min(range, std::fabs(ub[j]) + 1)));
        if (worth) {
          if (v < lb[j]) {
            if (v < lb[j] - 1e-6 * (1 + std::fabs(lb[j]))) return false;
            v = lb[j];
          }
          ub[j] = v;
          changed = true;
        }
      }
      if (new_lb > -inf && std::fabs(new_lb) < kBoundLimit) {
        double v;
        if (p_.is_int[j]) v = std::ceil(new_lb - 1e-6 * (1 + std::fabs(new_lb)));
        else v = new_lb - 1e-9 * (1 + std::fabs(new_lb));
        const double range = p_.finite(ub[j]) && p_.finite(lb[j]) ? ub[j] - lb[j] : inf;
        const bool worth = p_.is_int[j] ? v > lb[j] + 0.5
                                        : (!p_.finite(lb[j]) || v > lb[j] + 1e-3 * std::max(1.0, std::min(range, std::fabs(lb[j]) + 1)));
        if (worth) {
          if (v > ub[j]) {
            if (v > ub[j] + 1e-6 * (1 + std::fabs(ub[j]))) return false;
            v = ub[j];
          }
          lb[j] = v;
          changed = true;
        }
      }
      if (changed) {
        moved.push_back(j);
        // The sums change with the bound; the remaining terms are judged
        // against the old sums, which are weaker but still valid.
      }
    }
    return true;
  }

  const cut_problem& p_;
  std::vector<std::vector<int>> col_rows_;
  std::vector<char> queued_;
};

}  // namespace

bool propagate_bounds(cut_problem& p, int passes) {
  propagator prop(p);
  long long budget = static_cast<long long>(passes) * 4;
  long long nnz = 0;
  for (const cut_row& r : p.rows) nnz += static_cast<long long>(r.idx.size()) + 1;
  budget *= std::max(1LL, nnz);
  return prop.run(p.lb, p.ub, {}, budget);
}

bool probe_binaries(cut_problem& p, long long budget, std::vector<implied_bound>* implied) {
  const size_t max_implied = static_cast<size_t>(std::max(1000, 20 * p.n));
  propagator prop(p);
  std::vector<double> lb0, ub0, lb1, ub1;
  for (int j = 0; j < p.n && budget > 0; ++j) {
    if (!p.is_int[j] || p.lb[j] != 0 || p.ub[j] != 1) continue;
    std::vector<int> start{j};
    std::vector<int> ch0, ch1;
    lb0 = p.lb;
    ub0 = p.ub;
    ub0[j] = 0;
    const bool ok0 = prop.run(lb0, ub0, start, budget, &ch0);
    if (budget <= 0) break;
    lb1 = p.lb;
    ub1 = p.ub;
    lb1[j] = 1;
    const bool ok1 = prop.run(lb1, ub1, start, budget, &ch1);
    if (budget <= 0 && ok0 && ok1) break;
    if (!ok0 && !ok1) return false;
    if (!ok0 || !ok1) {
      // One side is impossible: the column takes the other, and what that
      // side implies holds everywhere.
      const std::vector<double>& l = ok0 ? lb0 : lb1;
      const std::vector<double>& u = ok0 ? ub0 : ub1;
      p.lb = l;
      p.ub = u;
      long long more = budget;
      if (!prop.run(p.lb, p.ub, start, more)) return false;
      budget = more;
      continue;
    }
    // Both sides possible: a bound that holds on both holds.
    std::vector<int> touched = ch0;
    touched.insert(touched.end(), ch1.begin(), ch1.end());
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    std::vector<int> moved;
    for (int k : touched) {
      if (k == j) continue;
      if (implied && implied->size() < max_implied && !p.is_binary(k)) record_implied(p, j, k, lb0, ub0, lb1, ub1, *implied);
      const double l = std::min(lb0[k], lb1[k]);
      const double u = std::max(ub0[k], ub1[k]);
      if (l > p.lb[k]) {
        p.lb[k] = l;
        moved.push_back(k);
      }
      if (u < p.ub[k]) {
        p.ub[k] = u;
        moved.push_back(k);
      }
    }
    if (!moved.empty()) {
      long long more = budget;
      if (!prop.run(p.lb, p.ub, moved, more)) return false;
      budget = more;
    }
  }
  return true;
}

}  // namespace vx
