// What the primal heuristics share: the model as they read it, the check
// and completion of a point into the solution the search stores, and the
// search's hook that runs them at a node.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"
#include "vexlin.h"

namespace vx {

void free_heur_problem(heur_problem* p) { delete p; }

bool heuristics_enabled(const model_rec* model) {
  return (model->presolve_mode & PRE_HEURISTICS) && model->int_count > 0 && model->sc_count == 0 &&
         model->sos_count == 0 && model->simplex_status != STATUS_RUNNING && model->matrix &&
         !model->matrix->row_mode;
}

bool build_heur_problem(model_rec* model, heur_problem& p) {
  const int rows = model->n_rows, cols = model->n_columns;
  sparse_matrix* mat = model->matrix;
  if (!mat || !mat_prepare(mat)) return false;
  p.rows = rows;
  p.cols = cols;
  p.inf = model->infinity_value;
  p.obj_const = to_user_value(model, -model->orig_rhs[0], 0);
  p.lb.assign(cols, 0);
  p.ub.assign(cols, 0);
  p.c.assign(cols, 0);
  p.is_int.assign(cols, 0);
  p.cbeg.assign(cols + 1, 0);
  p.crow.clear();
  p.cval.clear();
  for (int j = 1; j <= cols; ++j) {
    const int k = rows + j;
    const double lo = model->orig_lowbo[k], up = model->orig_upbo[k];
    p.lb[j - 1] = std::fabs(lo) >= p.inf ? -p.inf : to_user_value(model, lo, k);
    p.ub[j - 1] = std::fabs(up) >= p.inf ? p.inf : to_user_value(model, up, k);
    p.is_int[j - 1] = (model->column_flags && (model->column_flags[j] & 1)) ? 1 : 0;
    for (int q = mat->column_ends[j - 1]; q < mat->column_ends[j]; ++q) {
      const int i = mat->elem_row[q];
      if (i < 0 || i > rows) continue;
      const double v = to_user_coef(model, mat->value[q], i, j);
      if (i == 0) {
        p.c[j - 1] = v;
      } else if (v != 0) {
        p.crow.push_back(i - 1);
        p.cval.push_back(v);
      }
    }
    p.cbeg[j] = static_cast<int>(p.crow.size());
  }
  p.lo.assign(rows, -p.inf);
  p.hi.assign(rows, p.inf);
  for (int i = 1; i <= rows; ++i) {
    const double range = model->orig_upbo[i];
    if (std::fabs(model->orig_rhs[i]) < p.inf) {
      p.hi[i - 1] = to_user_value(model, model->orig_rhs[i], i);
      if (range < p.inf) p.lo[i - 1] = p.hi[i - 1] - to_user_value(model, range, i);
    }
  }
  p.uplocks.assign(cols, 0);
  p.downlocks.assign(cols, 0);
  for (int j = 0; j < cols; ++j)
    for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) {
      const int i = p.crow[q];
      const bool has_hi = p.hi[i] < p.inf, has_lo = p.lo[i] > -p.inf;
      if (p.cval[q] > 0) {
        p.uplocks[j] += has_hi;
        p.downlocks[j] += has_lo;
      } else {
        p.uplocks[j] += has_lo;
        p.downlocks[j] += has_hi;
      }
    }
  return true;
}

bool complete_solution(model_rec* model, const heur_problem& p, const std::vector<double>& x,
                       std::vector<double>& sol) {
  const int rows = p.rows;
  const double tol = 1e-6;
  sol.assign(model->n_total + 1, 0.0);
  std::vector<double> act(rows, 0.0);
  double z = p.obj_const;
  for (int j = 0; j < p.cols; ++j) {
    const double v = x[j];
    if (v < p.lb[j] - tol * (1 + std::fabs(p.lb[j])) || v > p.ub[j] + tol * (1 + std::fabs(p.ub[j]))) return false;
    if (p.is_int[j] && std::fabs(v - std::round(v)) > model->eps_int) return false;
    sol[rows + 1 + j] = v;
    if (v == 0) continue;
    z += p.c[j] * v;
    for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) act[p.crow[q]] += p.cval[q] * v;
  }
  for (int i = 0; i < rows; ++i) {
    const double scale = 1 + std::max(std::fabs(p.lo[i]) < p.inf ? std::fabs(p.lo[i]) : 0.0,
                                      std::fabs(p.hi[i]) < p.inf ? std::fabs(p.hi[i]) : 0.0);
    if (act[i] > p.hi[i] + tol * scale || act[i] < p.lo[i] - tol * scale) return false;
    double v = act[i] + removed_contribution(model, i + 1);
    if (std::fabs(v) < model->eps_primal) v = 0;
    sol[i + 1] = is_chsign(model, i + 1) && v != 0 ? -v : v;
  }
  sol[0] = is_chsign(model, 0) && z != 0 ? -z : z;
  return true;
}

namespace {

// Simple rounding: a fractional integer column that no row stops from
// moving one way is rounded that way; the rows stay as the LP left them.
bool simple_round(const model_rec* model, const heur_problem& p, std::vector<double>& x) {
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    const double v = x[j], f = v - std::floor(v);
    if (f <= model->eps_int || f >= 1 - model->eps_int) {
      x[j] = std::round(v);
      continue;
    }
    if (p.downlocks[j] == 0 && std::floor(v) >= p.lb[j]) x[j] = std::floor(v);
    else if (p.uplocks[j] == 0 && std::ceil(v) <= p.ub[j]) x[j] = std::ceil(v);
    else return false;
  }
  return true;
}

// ZI rounding: each fractional column moves towards the nearer integer as
// far as the slack of its rows allows, the activities following it; a few
// sweeps, since a move makes room for the next.
bool zi_round(const model_rec* model, const heur_problem& p, std::vector<double>& x) {
  std::vector<double> act(p.rows, 0.0);
  for (int j = 0; j < p.cols; ++j)
    if (x[j] != 0)
      for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) act[p.crow[q]] += p.cval[q] * x[j];
  const double eps = model->eps_int;
  bool all = false;
  for (int sweep = 0; sweep < 3 && !all; ++sweep) {
    all = true;
    for (int j = 0; j < p.cols; ++j) {
      if (!p.is_int[j]) continue;
      const double v = x[j], f = v - std::floor(v);
      if (f <= eps || f >= 1 - eps) continue;
      // Room to move up and down without breaking a row or a bound.
      double up = p.ub[j] - v, down = v - p.lb[j];
      for (int q = p.cbeg[j]; q < p.cbeg[j + 1] && (up > 0 || down > 0); ++q) {
        const int i = p.crow[q];
        const double a = p.cval[q];
        const double room_hi = p.hi[i] < p.inf ? std::max(0.0, p.hi[i] - act[i]) : p.inf;
        const double room_lo = p.lo[i] > -p.inf ? std::max(0.0, act[i] - p.lo[i]) : p.inf;
        if (a > 0) {
          up = std::min(up, room_hi / a);
          down = std::min(down, room_lo / a);
        } else {
          up = std::min(up, room_lo / -a);
          down = std::min(down, room_hi / -a);
        }
      }
      double step = 0;
      const bool can_down = down >= f - 1e-9, can_up = up >= 1 - f - 1e-9;
      if (can_down && (!can_up || f <= 0.5 || p.c[j] > 0)) step = -f;
      else if (can_up) step = 1 - f;
      else {
        all = false;
        continue;
      }
      x[j] = std::round(v + step);
      const double d = x[j] - v;
      for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) act[p.crow[q]] += p.cval[q] * d;
    }
  }
  return all;
}

}  // namespace

bool round_point(const model_rec* model, const heur_problem& p, std::vector<double>& x) {
  std::vector<double> y = x;
  if (simple_round(model, p, y)) {
    x = y;
    return true;
  }
  y = x;
  if (zi_round(model, p, y)) {
    x = y;
    return true;
  }
  return false;
}

lp_probe::lp_probe(model_rec* model, const double* upbo, const double* lowbo, double budget_seconds)
    : up(upbo, upbo + model->n_total + 1),
      lo(lowbo, lowbo + model->n_total + 1),
      solution(model->solution, model->solution + model->n_total + 1),
      model_(model),
      upbo_(upbo),
      lowbo_(lowbo),
      budget_(budget_seconds),
      started_(timer_now()),
      saved_timeout_(model->timeout_seconds),
      solve_status_(model->solve_status),
      heading_(model->basis_heading, model->basis_heading + model->n_rows + 1),
      basic_(model->is_basic, model->is_basic + model->n_total + 1),
      at_lower_(model->at_lower, model->at_lower + model->n_total + 1) {}

void lp_probe::restart() {
  model_rec* model = model_;
  const size_t n = sizeof(double) * (model->n_total + 1);
  up.assign(upbo_, upbo_ + model->n_total + 1);
  lo.assign(lowbo_, lowbo_ + model->n_total + 1);
  std::memcpy(model->upbo, upbo_, n);
  std::memcpy(model->lowbo, lowbo_, n);
  std::copy(heading_.begin(), heading_.end(), model->basis_heading);
  std::copy(basic_.begin(), basic_.end(), model->is_basic);
  std::copy(at_lower_.begin(), at_lower_.end(), model->at_lower);
  model->basis_is_valid = 1;
  model->refactor_request = 1;
  model->bounds_unshifted = 1;
  spx_state(model)->pending_actions = 23;
}

bool lp_probe::over_budget() const { return timer_now() - started_ > budget_; }

int lp_probe::solve() {
  model_rec* model = model_;
  simplex_state* s = spx_state(model);
  // The working arrays hold ranges once the simplex has run: every LP gets
  // the bounds afresh, and a time limit of what is left of the budget.
  const double left = std::max(0.2, budget_ - (timer_now() - started_));
  int limit = static_cast<int>(std::ceil(timer_now() - model->time_started + left));
  if (saved_timeout_ > 0) limit = std::min(limit, saved_timeout_);
  model->timeout_seconds = std::max(1, limit);
  const size_t n = sizeof(double) * (model->n_total + 1);
  std::memcpy(model->upbo, up.data(), n);
  std::memcpy(model->lowbo, lo.data(), n);
  model->bounds_unshifted = 1;
  s->pending_actions = 23;
  const int st = spx_run(model);
  model->timeout_seconds = saved_timeout_;
  if (st == STATUS_TIMEOUT || st == STATUS_USER_ABORT) {
    if (st == STATUS_TIMEOUT && !(saved_timeout_ > 0 && timer_now() - model->time_started > saved_timeout_)) {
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
}

void lp_probe::finish() {
  model_rec* model = model_;
  // Back to the node's LP, factorized anew (reduced-cost fixing reads the
  // factorization).
  restart();
  if (!stopped) {
    // A stop met here is the caller's (the probe's own limit is gone): its
    // status must reach the search, not be covered by the node's.
    const int st = spx_run(model);
    stopped = st == STATUS_USER_ABORT || st == STATUS_TIMEOUT;
  }
  std::copy(solution.begin(), solution.end(), model->solution);
  if (!stopped) model->solve_status = solve_status_;
  model->refactor_request = model->refactor_request || stopped;
}

bool polish_and_offer(model_rec* model, const heur_problem& p, lp_probe& probe, const std::vector<double>& x,
                      const std::vector<double>& sol) {
  // Only a point that would improve the incumbent is worth an LP.
  if (model->solution_count > 0 &&
      !(improvement_difference(model, sol[0], model->best_values[0]) < -model->mip_gap_abs))
    return false;
  if (model->solution_count == 0 && model->best_values &&
      std::fabs(model->best_values[0]) < model->infinity_value &&
      !(improvement_difference(model, sol[0], model->best_values[0]) < 0))
    return false;
  // At their integers, not where the rounding left them: ZI rounding keeps
  // a value within eps_int of an integer, and its fractional part can be
  // all that lets the point meet a row.
  const int rows = model->n_rows;
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    const int k = rows + 1 + j;
    probe.lo[k] = probe.up[k] = to_stored_value(model, std::round(x[j]) + 0.0, k);
  }
  if (probe.solve() != STATUS_OPTIMAL) return false;
  std::vector<double> full(model->n_total + 1);
  build_solution(model, full.data());
  // The warm start may keep an integer column basic a hair off the value
  // it is fixed at: from the slack basis the fixed columns sit at their values.
  bool off = false;
  for (int j = 0; j < p.cols && !off; ++j)
    off = p.is_int[j] && std::fabs(full[rows + 1 + j] - std::round(x[j])) > 1e-9 * (1 + std::fabs(x[j]));
  if (off) {
    default_basis(model);
    model->refactor_request = 1;
    if (probe.solve() != STATUS_OPTIMAL) return false;
    build_solution(model, full.data());
  }
  // Within the LP's tolerances only: once more with the primal tolerance
  // at round-off, where at these integers no point may meet the rows (and
  // then none is offered) or one far from this in the objective does.
  if (!meets_rows_to_roundoff(model, full)) {
    int st;
    bool refuted;
    {
      const tight_primal tight(model);
      st = probe.solve();
      refuted = tight.proved_infeasible(st);
    }
    if (refuted) return false;
    if (st == STATUS_OPTIMAL) build_solution(model, full.data());
  }
  return offer_solution(model, full);
}

void run_node_heuristics(model_rec* model, bb_node* node, const double* upbo, const double* lowbo) {
  if (!heuristics_enabled(model)) return;
  mip_state* ms = mip_of(model);
  const double started = timer_now();
  if (!ms->heur) {
    ms->heur = new heur_problem();
    if (!build_heur_problem(model, *ms->heur)) {
      free_heur_problem(ms->heur);
      ms->heur = nullptr;
      return;
    }
  }
  const heur_problem& p = *ms->heur;
  if (p.cols != model->n_columns || p.rows != model->n_rows) return;
  ms->heur_calls++;
  std::vector<double> x(p.cols), sol;
  for (int j = 0; j < p.cols; ++j) x[j] = model->solution[model->n_rows + 1 + j];
  if (round_point(model, p, x) && complete_solution(model, p, x, sol)) {
    lp_probe probe(model, upbo, lowbo, 1.0);
    if (polish_and_offer(model, p, probe, x, sol)) ms->heur_found++;
    probe.finish();
  }
  // Diving from the root, within a share of the time the root took; then
  // from nodes ever further apart (the node count doubling), within a
  // small share of the time so far: deeper nodes have more columns fixed.
  if (model->search_break == 0) {
    double budget = 0;
    if (node->var_index == 0) {
      budget = std::max(0.5, 0.5 * (started - model->time_started));
    } else if (model->bb_node_count >= ms->next_dive_node) {
      ms->next_dive_node = 2 * model->bb_node_count;
      budget = std::max(0.1, 0.05 * (started - model->time_started));
    }
    if (model->timeout_seconds > 0) budget = std::min(budget, 0.1 * model->timeout_seconds);
    if (budget > 0) ms->heur_found += dive(model, p, upbo, lowbo, budget);
  }
  // At the root: the pump when the dives found nothing, then RENS; at
  // nodes now and then RINS, while it takes a small share of the time.
  if (model->search_break == 0 && node->var_index == 0) {
    // Not inside a sub-search: its budget is too short for the pump.
    if (model->solution_count == 0 && !inside_submip()) ms->heur_found += feasibility_pump(model, p, upbo, lowbo);
    ms->heur_found += run_rens(model, p, upbo, lowbo);
  } else if (model->search_break == 0 && model->solution_count > 0 && model->bb_node_count >= ms->next_rins_node &&
             ms->rins_time <= 0.1 * (timer_now() - model->time_started)) {
    const int found = run_rins(model, p, upbo, lowbo);
    ms->heur_found += found;
    ms->next_rins_node = model->bb_node_count + (found ? 100 : std::max<long long>(100, model->bb_node_count / 2));
  }
  ms->heur_time += timer_now() - started;
}

}  // namespace vx
