// Large-neighbourhood heuristics: a model of its own over the search's
// columns and rows, with many integer columns fixed, searched by the same
// branch-and-bound within a node limit and a time budget. RENS fixes the
// integer columns that the root LP leaves integral and keeps the others
// between the floor and the ceiling of their LP values; RINS fixes those
// where the incumbent and a node's LP agree. What a sub-search finds is
// settled by the search's own LP (integers fixed) and offered.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/reentry.hpp"
#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/results.hpp"
#include "vexlin.h"

namespace vx {

namespace {

// Set while a sub-search runs on this thread: no sub-search inside one.
thread_local int submip_depth = 0;

struct sub_limits {
  model_rec* parent = nullptr;
  double deadline = 0;
  long long node_limit = 0;  // 0 = none
  long long iter_limit = 0;  // 0 = none
  bool parent_stop = false;  // the caller's abort function asked to stop
};

int VX_CALL sub_abort(model_rec* sub, void* handle) {
  auto* lim = static_cast<sub_limits*>(handle);
  if (lim->node_limit > 0 && get_total_nodes(sub) > lim->node_limit) return 1;
  if (lim->iter_limit > 0 && get_total_iter(sub) > lim->iter_limit) return 1;
  if (timer_now() > lim->deadline) return 1;
  // The caller's time-out and abort, polled as the search's own: a stop
  // asked for here holds for the rest of the caller's solve.
  if (poll_abort(lim->parent, -1)) {
    lim->parent_stop = true;
    return 1;
  }
  return 0;
}

}  // namespace

bool inside_submip() { return submip_depth > 0; }

model_rec* build_submodel(const model_rec* model, const heur_problem& p, const std::vector<double>& lb,
                          const std::vector<double>& ub, bool integers) {
  model_rec* sub = make_lp(p.rows, 0);
  if (!sub) return nullptr;
  set_verbose(sub, 0);
  set_infinite(sub, p.inf);
  bool ok = true;
  for (int i = 0; i < p.rows && ok; ++i) {
    const double lo = p.lo[i], hi = p.hi[i];
    if (hi >= p.inf) {
      ok = set_constr_type(sub, i + 1, ROW_GE) && set_rh(sub, i + 1, lo > -p.inf ? lo : -p.inf);
    } else if (lo <= -p.inf) {
      ok = set_constr_type(sub, i + 1, ROW_LE) && set_rh(sub, i + 1, hi);
    } else if (lo == hi) {
      ok = set_constr_type(sub, i + 1, ROW_EQ) && set_rh(sub, i + 1, hi);
    } else {
      ok = set_constr_type(sub, i + 1, ROW_LE) && set_rh(sub, i + 1, hi) && set_rh_range(sub, i + 1, hi - lo);
    }
  }
  std::vector<double> val;
  std::vector<int> idx;
  for (int j = 0; j < p.cols && ok; ++j) {
    val.clear();
    idx.clear();
    if (p.c[j] != 0) {
      val.push_back(p.c[j]);
      idx.push_back(0);
    }
    for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) {
      val.push_back(p.cval[q]);
      idx.push_back(p.crow[q] + 1);
    }
    ok = add_columnex(sub, static_cast<int>(val.size()), val.data(), idx.data()) &&
         set_bounds(sub, j + 1, lb[j], ub[j]) && (!integers || !p.is_int[j] || set_int(sub, j + 1, 1));
  }
  if (!ok) {
    delete_lp(sub);
    return nullptr;
  }
  // The search's tolerances and rules.
  set_epsint(sub, model->eps_int);
  set_epsb(sub, model->eps_primal);
  set_epsd(sub, model->eps_dual);
  set_epspivot(sub, model->eps_pivot);
  set_mip_gap(sub, 1, model->mip_gap_abs);
  set_mip_gap(sub, 0, model->mip_gap_rel);
  set_scaling(sub, model->scale_mode);
  set_improve(sub, model->improve_mode);
  set_pivoting(sub, model->pivot_mode);
  set_bb_rule(sub, model->branch_rule);
  set_bb_floorfirst(sub, model->branch_floor_default);
  set_bb_depthlimit(sub, model->bb_depth_limit);
  return sub;
}

// The root bounds of the search, or a node's, in the caller's units.
void user_bounds(const model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo,
                 std::vector<double>& lb, std::vector<double>& ub) {
  lb = p.lb;
  ub = p.ub;
  if (!upbo || !lowbo) return;
  for (int j = 0; j < p.cols; ++j) {
    const int k = model->n_rows + 1 + j;
    if (std::fabs(lowbo[k]) < p.inf) lb[j] = std::max(lb[j], to_user_value(model, lowbo[k], k));
    if (std::fabs(upbo[k]) < p.inf) ub[j] = std::min(ub[j], to_user_value(model, upbo[k], k));
    if (p.is_int[j]) {
      lb[j] = std::ceil(lb[j] - model->eps_int);
      ub[j] = std::floor(ub[j] + model->eps_int);
    }
  }
}

bool settle_and_offer(model_rec* model, const heur_problem& p, lp_probe& probe, std::vector<double> x) {
  double z = p.obj_const;
  for (int j = 0; j < p.cols; ++j) {
    if (p.is_int[j]) x[j] = std::round(x[j]);
    z += p.c[j] * x[j];
  }
  std::vector<double> sol;
  if (!complete_solution(model, p, x, sol)) {
    // Off a row by round-off of the other model: the LP settles it.
    sol.assign(model->n_total + 1, 0.0);
    sol[0] = is_chsign(model, 0) && z != 0 ? -z : z;
  }
  return polish_and_offer(model, p, probe, x, sol);
}

namespace {

const int SUB_PRESOLVE_KEEP = PRE_PROBE | PRE_CUTS | PRE_HEURISTICS | PRE_MIP_BOUNDS | PRE_MIP_COEFS |
                              PRE_CUTS_CLIQUE | PRE_CUTS_IMPLIED | PRE_CUTS_FLOW | PRE_NODE_PROPAGATE;

// Searches the model restricted to lb..ub within the limits; true and the
// columns of its best point in x when it found one. The sub-search must
// beat the incumbent (a cutoff).
bool search_submodel(model_rec* model, const heur_problem& p, const char* kind, int fixed, int ints,
                     const std::vector<double>& lb, const std::vector<double>& ub, long long node_limit,
                     double budget, std::vector<double>& x) {
  const double started = timer_now();
  model_rec* sub = build_submodel(model, p, lb, ub, true);
  if (!sub) return false;
  set_presolve(sub, (model->presolve_mode & SUB_PRESOLVE_KEEP) | PRE_ROWS | PRE_COLUMNS);
  if (model->solution_count > 0) {
    // Minimised, without the constant: the incumbent less a step.
    const double inc = is_chsign(model, 0) ? -model->best_values[0] : model->best_values[0];
    const double step = std::max(model->mip_gap_abs, 1e-6 * std::max(1.0, std::fabs(inc)));
    set_obj_bound(sub, inc - p.obj_const - step);
  }
  sub_limits lim;
  lim.parent = model;
  lim.deadline = timer_now() + budget;
  lim.node_limit = node_limit;
  put_abortfunc(sub, sub_abort, &lim);
  ++submip_depth;
  const int st = solve(sub);
  --submip_depth;
  bool found = false;
  if ((st == STATUS_OPTIMAL || st == STATUS_SUBOPTIMAL || st == STATUS_USER_ABORT) && get_solutioncount(sub) > 0) {
    const int rows = get_Norig_rows(sub);
    x.assign(p.cols, 0.0);
    for (int j = 0; j < p.cols; ++j) x[j] = get_var_primalresult(sub, rows + 1 + j);
    found = true;
  }
  report(model, 5, "%s: %d of %d integer columns fixed, sub-search status %d after %lld nodes, %.2f s%s\n", kind,
         fixed, ints, st, get_total_nodes(sub), timer_now() - started, found ? ", a solution" : "");
  delete_lp(sub);
  return found;
}

// The time a sub-search may take: a share of the time the search has run,
// at least a little, and never much of the caller's limit.
double sub_budget(const model_rec* model, double share, double least) {
  double budget = std::max(least, share * (timer_now() - model->time_started));
  if (model->timeout_seconds > 0) {
    budget = std::min(budget, 0.1 * model->timeout_seconds);
    budget = std::min(budget, model->timeout_seconds - (timer_now() - model->time_started));
  }
  return budget;
}

const double MIN_FIXED_SHARE = 0.3;
const long long SUB_NODE_LIMIT = 500;

}  // namespace

int run_rens(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo) {
  if (inside_submip() || model->search_break) return 0;
  mip_state* ms = mip_of(model);
  const double started = timer_now();
  const int rows = model->n_rows;
  std::vector<double> lb, ub;
  user_bounds(model, p, upbo, lowbo, lb, ub);
  int ints = 0, fixed = 0;
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    ++ints;
    const double v = model->solution[rows + 1 + j];
    const double r = std::round(v);
    if (std::fabs(v - r) <= model->eps_int) {
      lb[j] = ub[j] = std::min(std::max(r, lb[j]), ub[j]);
      ++fixed;
    } else {
      lb[j] = std::max(lb[j], std::floor(v));
      ub[j] = std::min(ub[j], std::ceil(v));
    }
  }
  if (ints == 0 || fixed < MIN_FIXED_SHARE * ints) return 0;
  const double budget = sub_budget(model, 0.25, 0.5);
  if (budget <= 0.1) return 0;
  ms->rens_calls++;
  std::vector<double> x;
  int found = 0;
  if (search_submodel(model, p, "RENS", fixed, ints, lb, ub, SUB_NODE_LIMIT, budget, x)) {
    lp_probe probe(model, upbo, lowbo, 1.0);
    if (settle_and_offer(model, p, probe, x)) found = 1;
    probe.finish();
  }
  ms->rens_found += found;
  ms->rens_time += timer_now() - started;
  return found;
}

int run_rins(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo) {
  if (inside_submip() || model->search_break || model->solution_count == 0) return 0;
  mip_state* ms = mip_of(model);
  const double started = timer_now();
  const int rows = model->n_rows;
  std::vector<double> lb = p.lb, ub = p.ub;
  int ints = 0, fixed = 0;
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    ++ints;
    const double v = model->solution[rows + 1 + j], inc = std::round(model->best_values[rows + 1 + j]);
    if (std::fabs(v - inc) <= model->eps_int && inc >= lb[j] && inc <= ub[j]) {
      lb[j] = ub[j] = inc;
      ++fixed;
    }
  }
  if (ints == 0 || fixed < MIN_FIXED_SHARE * ints || fixed == ints) return 0;
  const double budget = sub_budget(model, 0.1, 0.5);
  if (budget <= 0.1) return 0;
  ms->rins_calls++;
  std::vector<double> x;
  int found = 0;
  if (search_submodel(model, p, "RINS", fixed, ints, lb, ub, SUB_NODE_LIMIT, budget, x)) {
    // Settled under the search's root bounds: the node's own may cut the point off.
    lp_probe probe(model, upbo, lowbo, 1.0);
    probe.up.assign(model->orig_upbo, model->orig_upbo + model->n_total + 1);
    probe.lo.assign(model->orig_lowbo, model->orig_lowbo + model->n_total + 1);
    if (settle_and_offer(model, p, probe, x)) found = 1;
    probe.finish();
  }
  ms->rins_found += found;
  ms->rins_time += timer_now() - started;
  return found;
}

}  // namespace vx
