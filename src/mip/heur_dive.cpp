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
#include <cstring>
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
  simplex_state* s = spx_state(model);
  const int rows = model->n_rows, sum = model->n_total;
  if (!model->basis_is_valid || !upbo || !lowbo) return 0;
  const std::vector<int> heading(model->basis_heading, model->basis_heading + rows + 1);
  const std::vector<unsigned char> basic(model->is_basic, model->is_basic + sum + 1);
  const std::vector<unsigned char> at_lower(model->at_lower, model->at_lower + sum + 1);
  const std::vector<double> solution(model->solution, model->solution + sum + 1);
  const double started = timer_now();
  const int saved_timeout = model->timeout_seconds;
  const long long iter_before = model->total_iter;
  const int solve_status = model->solve_status;
  int found = 0;
  bool stopped = false;  // the caller's time limit or abort
  // The dive's bounds, unshifted: the working arrays hold ranges once the
  // simplex has run, so every LP gets them afresh.
  std::vector<double> up(upbo, upbo + sum + 1), lo(lowbo, lowbo + sum + 1);
  auto restore_start = [&]() {
    up.assign(upbo, upbo + sum + 1);
    lo.assign(lowbo, lowbo + sum + 1);
    std::memcpy(model->upbo, upbo, sizeof(double) * (sum + 1));
    std::memcpy(model->lowbo, lowbo, sizeof(double) * (sum + 1));
    std::copy(heading.begin(), heading.end(), model->basis_heading);
    std::copy(basic.begin(), basic.end(), model->is_basic);
    std::copy(at_lower.begin(), at_lower.end(), model->at_lower);
    model->basis_is_valid = 1;
    model->refactor_request = 1;
    model->bounds_unshifted = 1;
    s->pending_actions = 23;
  };
  // One LP under the working bounds, within what is left of the budget.
  auto solve_lp = [&]() {
    const double left = std::max(0.2, budget_seconds - (timer_now() - started));
    int limit = static_cast<int>(std::ceil(timer_now() - model->time_started + left));
    if (saved_timeout > 0) limit = std::min(limit, saved_timeout);
    model->timeout_seconds = std::max(1, limit);
    std::memcpy(model->upbo, up.data(), sizeof(double) * (sum + 1));
    std::memcpy(model->lowbo, lo.data(), sizeof(double) * (sum + 1));
    model->bounds_unshifted = 1;
    s->pending_actions = 23;
    const int st = spx_run(model);
    model->timeout_seconds = saved_timeout;
    ms->dive_lps++;
    if (st == STATUS_TIMEOUT || st == STATUS_USER_ABORT) {
      if (st == STATUS_TIMEOUT && !(saved_timeout > 0 && timer_now() - model->time_started > saved_timeout)) {
        // Our own limit, not the caller's: the stop is forgotten.
        s->solve_stop = 0;
        s->run_stop = 0;
        s->stop_had_incumbent = false;
        s->stop_point_feasible = false;
        model->solve_status = STATUS_RUNNING;
      } else {
        stopped = true;
      }
    }
    return st;
  };
  std::vector<double> x(p.cols), y, sol, full(sum + 1);
  for (int kind = 0; kind < DIVE_KINDS && !stopped; ++kind) {
    if (kind == DIVE_GUIDED && model->solution_count == 0) continue;
    if (kind == DIVE_PSEUDOCOST && !model->pseudo_costs) continue;
    if (timer_now() - started > budget_seconds || model->search_break) break;
    restore_start();
    for (int j = 0; j < p.cols; ++j) x[j] = solution[rows + 1 + j];
    bool backtracked = false;
    for (int depth = 0; depth <= p.cols; ++depth) {
      y = x;
      if (round_point(model, p, y) && complete_solution(model, p, y, sol)) {
        if (offer_solution(model, sol)) ++found;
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
      if (st == STATUS_INFEASIBLE && !backtracked && !stopped) {
        backtracked = true;
        lo[k] = keep_lo;
        up[k] = keep_up;
        if (c.up) up[k] = to_stored_value(model, std::floor(v), k);
        else lo[k] = to_stored_value(model, std::ceil(v), k);
        st = solve_lp();
      }
      if (st != STATUS_OPTIMAL || timer_now() - started > budget_seconds) break;
      build_solution(model, full.data());
      // A dive whose bound cannot beat the incumbent is over.
      if (model->solution_count > 0 &&
          improvement_difference(model, full[0], model->best_values[0]) > -model->mip_gap_abs)
        break;
      for (int j = 0; j < p.cols; ++j) x[j] = full[rows + 1 + j];
    }
  }
  ms->dive_iters += model->total_iter - iter_before;
  // Back to the node's LP: its bounds, basis and solution, factorized anew
  // (reduced-cost fixing reads the factorization).
  restore_start();
  if (!stopped) spx_run(model);
  std::copy(solution.begin(), solution.end(), model->solution);
  if (!stopped) model->solve_status = solve_status;
  model->refactor_request = model->refactor_request || stopped;
  return found;
}

}  // namespace vx
