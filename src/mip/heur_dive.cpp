// Diving: from an optimal LP, round one fractional integer column at a time
// by a bound, re-solve the LP from its last basis and go on until the point
// is integral (or a rounding of it is), the LP fails or the dive cannot
// beat the incumbent. The kinds differ in which column they round and
// which way: fractional (the nearest integer of the least fractional),
// coefficient (the way fewest rows lock), pseudo-cost (the cheaper way by
// the pseudo-costs) and guided (towards the incumbent). One backtrack per
// dive: an infeasible LP tries the other way once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "mip/select.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {

namespace {

enum dive_kind { DIVE_COEFFICIENT, DIVE_FRACTIONAL, DIVE_PSEUDOCOST, DIVE_GUIDED, DIVE_KINDS };

struct choice {
  int column = -1;  // 0-based
  bool up = false;
};

choice pick(const model_rec* model, const heur_problem& p, int kind, const std::vector<double>& x) {
  choice best;
  double best_score = 0;
  const double* inc = model->best_values;
  const int rows = model->n_rows;
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    const double v = x[j], f = v - std::floor(v);
    if (f <= model->eps_int || f >= 1 - model->eps_int) continue;
    bool up = f > 0.5;
    double score = std::min(f, 1 - f);
    switch (kind) {
      case DIVE_COEFFICIENT: {
        const int dl = p.downlocks[j], ul = p.uplocks[j];
        up = ul < dl || (ul == dl && f > 0.5);
        score = (up ? ul : dl) + (up ? 1 - f : f);  // fewest locks, then the smaller move
        break;
      }
      case DIVE_PSEUDOCOST: {
        const pseudo_cost_rec* pc = model->pseudo_costs;
        const double cd = pc ? std::fabs(pc->floor_costs[j + 1].value) * f : f;
        const double cu = pc ? std::fabs(pc->ceiling_costs[j + 1].value) * (1 - f) : 1 - f;
        up = cu < cd || (cu == cd && f > 0.5);
        score = std::min(cd, cu);
        break;
      }
      case DIVE_GUIDED: {
        const double target = inc[rows + 1 + j];
        up = target > v;
        score = std::fabs(target - v);
        break;
      }
      default:
        break;
    }
    if (best.column < 0 || score < best_score) {
      best.column = j;
      best.up = up;
      best_score = score;
    }
  }
  return best;
}

}  // namespace

int dive(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo, double budget_seconds) {
  mip_state* ms = mip_of(model);
  const int rows = model->n_rows, sum = model->n_total;
  if (!model->basis_is_valid || !upbo || !lowbo) return 0;
  lp_probe probe(model, upbo, lowbo, budget_seconds);
  std::vector<double>& up = probe.up;
  std::vector<double>& lo = probe.lo;
  const std::vector<double>& solution = probe.solution;
  const long long iter_before = model->total_iter;
  int found = 0;
  auto solve_lp = [&]() {
    ms->dive_lps++;
    return probe.solve();
  };
  std::vector<double> x(p.cols), y, sol, full(sum + 1);
  for (int kind = 0; kind < DIVE_KINDS && !probe.stopped; ++kind) {
    if (kind == DIVE_GUIDED && model->solution_count == 0) continue;
    if (kind == DIVE_PSEUDOCOST && !model->pseudo_costs) continue;
    if (probe.over_budget() || model->search_break) break;
    probe.restart();
    for (int j = 0; j < p.cols; ++j) x[j] = solution[rows + 1 + j];
    bool backtracked = false;
    for (int depth = 0; depth <= p.cols; ++depth) {
      y = x;
      if (round_point(model, p, y) && complete_solution(model, p, y, sol)) {
        if (polish_and_offer(model, p, probe, y, sol)) ++found;
        break;
      }
      const choice c = pick(model, p, kind, x);
      if (c.column < 0) break;  // integral, yet no solution: numerically off
      const int k = rows + 1 + c.column;
      const double v = x[c.column];
      const double keep_lo = lo[k], keep_up = up[k];
      if (c.up) lo[k] = to_stored_value(model, std::ceil(v), k);
      else up[k] = to_stored_value(model, std::floor(v), k);
      int st = solve_lp();
      if (st == STATUS_INFEASIBLE && !backtracked && !probe.stopped) {
        backtracked = true;
        lo[k] = keep_lo;
        up[k] = keep_up;
        if (c.up) up[k] = to_stored_value(model, std::floor(v), k);
        else lo[k] = to_stored_value(model, std::ceil(v), k);
        st = solve_lp();
      }
      if (st != STATUS_OPTIMAL || probe.over_budget()) break;
      build_solution(model, full.data());
      // A dive whose bound cannot beat the incumbent is over.
      if (model->solution_count > 0 &&
          improvement_difference(model, full[0], model->best_values[0]) > -model->mip_gap_abs)
        break;
      for (int j = 0; j < p.cols; ++j) x[j] = full[rows + 1 + j];
    }
  }
  ms->dive_iters += model->total_iter - iter_before;
  probe.finish();
  return found;
}

}  // namespace vx
