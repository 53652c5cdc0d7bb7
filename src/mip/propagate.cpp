// Bound propagation over the rows' activity bounds, and probing on binary
// columns, for the root of the search.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "mip/cuts.hpp"
#include "mip/propagate.hpp"
#include "mip/sep_implied.hpp"

namespace vx {

namespace {

// Bounds held in two dense vectors.
struct dense_bounds {
  std::vector<double>& lb;
  std::vector<double>& ub;
  double lo(int j) const { return lb[j]; }
  double up(int j) const { return ub[j]; }
  void set_lo(int j, double v) { lb[j] = v; }
  void set_up(int j, double v) { ub[j] = v; }
};

// Works off a queue of rows until no bound moves, a row fails or the budget ends. The
// column-to-rows index is built once, so one object serves many runs over different bound vectors,
// provided the rows keep their columns meanwhile.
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
    // A row waits in the queue at most once; its mark is cleared when it is popped, so later moves
    // can queue it again.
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
      // Marks outlive the call: one left set would keep its row out of every later run. Running
      // out of budget still returns true, with bounds that are valid but perhaps not final.
      if (!ok || budget <= 0) continue;  // drain the marks
      // A row of 4 entries costs 5, so the budget may end below zero.
      budget -= static_cast<long long>(p_.rows[i].idx.size()) + 1;
      std::vector<int> moved;
      dense_bounds b{lb, ub};
      if (!propagate_row(p_, p_.rows[i], b, moved)) {
        ok = false;
        continue;
      }
      for (int j : moved) {
        // A column moved by several rows is listed several times; what a failing row moved is not
        // listed.
        if (changed) changed->push_back(j);
        for (int r : col_rows_[j])
          if (r != i) push(r);
      }
    }
    return ok;
  }

 private:
  const cut_problem& p_;
  std::vector<std::vector<int>> col_rows_;
  std::vector<char> queued_;
};

}  // namespace

// `passes` sets an allowance of work, not a loop count: with 3 passes and rows of 2 and 3 entries,
// nnz is 3 + 4 = 7 and the budget 12 * 7 = 84. On false, p may keep bounds already tightened.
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
    // Bounds are read afresh, so a binary fixed by an earlier probe is skipped.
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
    // A side that failed is a proof even with the budget spent, so only two open sides stop here.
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
      // If x_k <= 10 becomes 4 on one side and 7 on the other, 7 holds on both; a column moved on
      // one side only gains nothing.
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
    // An empty list would make run() start from all rows.
    if (!moved.empty()) {
      long long more = budget;
      if (!prop.run(p.lb, p.ub, moved, more)) return false;
      budget = more;
    }
  }
  return true;
}

}  // namespace vx
