// One step of the bounded revised simplex method, shared by the primal and
// the dual loop, plus the engine state and the phase-dependent costs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/report.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"

namespace vx {

simplex_state* spx_state(model_rec* model) {
  if (!model->spx) {
    model->spx = new simplex_state();
    model->spx->work_simplex_mode = model->simplex_mode;
  }
  return model->spx;
}

void free_spx_state(model_rec* model) {
  delete model->spx;
  model->spx = nullptr;
}

double dual_phase1_offset(const model_rec* model) {
  return model->spx ? model->spx->phase1_cost_offset : 0.0;
}

vbool VX_CALL adjust_objective_value(model_rec* model, int varnr, double* value, double mult) {
  return phase_cost(model, varnr, value, mult) ? 1 : 0;
}

bool note_stop(model_rec* model) {
  const int st = model->solve_status;
  if (st != STATUS_TIMEOUT && st != STATUS_USER_ABORT) return false;
  simplex_state* s = spx_state(model);
  s->run_stop = st;
  return true;
}

bool iteration_poll(model_rec* model) {
  if (!poll_abort(model, EVT_SIMPLEX_STEP)) return false;
  note_stop(model);
  return true;
}

bool prepare_update(model_rec* model, int r, int e, double* pcol) {
  const bfp_table* b = model->bfp;
  if (b->bfp_prepareupdate(model, r, e, pcol) != 0 || b->bfp_status(model) != VX_BFP_STATUS_NOMEMORY) return true;
  // Going on would exchange the basis without its factorization.
  report(model, 1, "The basis factorization has run out of memory at iteration %lld\n",
         model->iter_count + model->total_iter);
  model->solve_status = STATUS_OUT_OF_MEMORY;
  if (model->spx) model->spx->out_of_memory = true;
  return false;
}

int performiteration(model_rec* model, int r, int e, double theta, bool primal, double* prow, int* nzprow) {
  if (iteration_poll(model)) return 0;
  const double eps = model->eps_primal;
  const int leaving = model->basis_heading[r];
  model->iter_count++;

  const bool from_upper = !model->at_lower[e];
  const double ue = model->upbo[e];
  const double ul = model->upbo[leaving];
  const bool leaving_fixed = std::fabs(ul) < eps;
  const bool entering_fixed = std::fabs(ue) < eps;
  const bool dual_p1_equality =
      (model->phase_mode & SPX_PHASE1_DUAL) != 0 && leaving <= model->n_rows && std::fabs(ul) < eps;
  int result = 0;

  // The dual's entering variable always enters: its bound flips are the
  // ratio test's to choose, and one made here leaves the leaving row
  // infeasible with no change of the duals, so the next steps can flip it
  // back and forth for ever. A basic value beyond its bound is the dual's
  // next infeasibility to repair.
  const bool dual_enters = !primal;
  if (!entering_fixed && !dual_p1_equality && !dual_enters && ue - std::fabs(theta) < -eps) {
    // Minor iteration: the entering variable runs into its other bound first.
    theta = theta < 0 ? -std::min(std::fabs(theta), ue) : std::min(std::fabs(theta), ue);
    model->bfp->bfp_pivotRHS(model, theta, nullptr);
    model->at_lower[e] = !model->at_lower[e];
    model->bound_flip_count++;
    result = 2;
  } else {
    updatePricer(model, r, e, model->bfp->bfp_pivotvector(model), prow, nzprow);
    model->bfp->bfp_pivotRHS(model, theta, nullptr);
    const bool to_upper = !leaving_fixed && model->rhs[r] > 0.5 * ul && ul < model->infinity_value;
    model->at_lower[leaving] = !to_upper;
    if (from_upper) {
      model->rhs[r] = ue - theta;
      model->at_lower[e] = 1;
    } else {
      model->rhs[r] = theta;
    }
    if (std::fabs(model->rhs[r]) < eps) model->rhs[r] = 0;
    assign_basis_var(model, r, e);
    model->bfp->bfp_finishupdate(model, from_upper ? 1 : 0);
  }

  if (model->verbosity > 4 && !has_branching_entities(model)) {
    int k = std::max(2, model->n_rows / 10);
    if (model->iter_count % k == 0)
      report(model, 4, "Objective value %18g at iteration %8lld.\n", model->rhs[0],
             model->iter_count + model->total_iter);
  }
  if (model->trace_on) {
    const long long it = model->iter_count + model->total_iter;
    report(model, 5, "Theta = %18g\n", theta);
    if (result == 2) {
      if (model->at_lower[e])
        report(model, 5, "performiteration: Variable %d changed to its lower bound at iteration %lld (from %g)\n", e,
               it, ue);
      else
        report(model, 5, "performiteration: Variable %d changed to its upper bound at iteration %lld (to %g)\n", e,
               it, ue);
    } else {
      report(model, 4, "performiteration: Variable %d entered basis at iteration %lld at %18g\n", e, it,
             model->rhs[r]);
    }
    if (primal) {
      report(model, 4, "performiteration: Current objective function value at iteration %lld is %18g\n", it,
             model->rhs[0]);
    } else {
      double gap = 0;
      for (int i = 1; i <= model->n_rows; i++) {
        double x = model->rhs[i];
        double u = model->upbo[model->basis_heading[i]];
        if (x < 0) gap -= x;
        else if (x > u) gap += x - u;
      }
      report(model, 4, "performiteration: Feasibility gap at iteration %lld is %18g\n", it, gap);
    }
  }
  return result;
}

int ratio_of_position(model_rec* model, int r, double* pivot, bool flip, double harris, bool primal) {
  const double v = model->rhs[r];
  const int l = model->basis_heading[r];
  const double u = model->upbo[l];
  const double eps = model->eps_primal;
  const double inf = model->infinity_value;
  double p = *pivot;
  double t;
  if (primal) {
    if (p > 0) {
      t = v + harris * eps;
    } else if (u < inf) {
      t = v - u - harris * eps;
    } else {
      *pivot = p > 0 ? -inf : inf;
      return l;
    }
  } else {
    if (flip) p = -p;
    if (v < eps) {
      t = harris * eps + v;
    } else if (v > u - eps) {
      if (u >= inf) {
        *pivot = p > 0 ? -inf : inf;
        return l;
      }
      t = v - u - harris * eps;
    } else {
      t = v;
    }
  }
  if (std::fabs(t) < eps) t = 0;
  *pivot = p != 0 ? t / p : (t == 0 ? 0 : (t > 0 ? inf : -inf));
  return l;
}

bool degenerate_weight(model_rec* model, const double* weights, int* count) {
  double sum = 0;
  int n = 0;
  for (int i = 1; i <= model->n_rows; i++) {
    double x = model->rhs[i];
    if (std::fabs(x) < model->eps_primal) {
      sum += weights[i];
      n++;
    } else if (std::fabs(x - model->upbo[model->basis_heading[i]]) < model->eps_primal) {
      sum -= weights[i];
      n++;
    }
  }
  if (count) *count = n;
  return sum <= 0;
}

// ---- reference weights ----
// Devex and steepest edge divide each candidate's score by the square root of
// a reference weight: the primal keeps one per nonbasic variable (the norm of
// its tableau column), the dual one per basic variable (the norm of its row of
// the inverse). Steepest edge keeps the exact norms up to date; Devex, and
// steepest edge started from unit weights, keep only the growth terms. The
// weights start again at every refactorization and when an update fails.
namespace {

bool weighted_rule(const model_rec* model) {
  const int rule = model->pivot_mode % 4;
  return rule == PRICE_RULE_DEVEX || rule == PRICE_RULE_STEEPEST;
}

bool exact_weights(const model_rec* model) {
  return model->pivot_mode % 4 == PRICE_RULE_STEEPEST && (model->pivot_mode & PRICE_UNIT_START_WEIGHTS) == 0;
}

constexpr double devex_limit = 1e9;

}  // namespace

double getPricer(model_rec* model, int i, bool is_dual) {
  const double* w = model->pricer_weights;
  if (!w || !weighted_rule(model) || w[0] < 0 || w[0] != (is_dual ? 1.0 : 0.0)) return 1.0;
  const int v = is_dual ? model->basis_heading[i] : i;
  double value = w[v];
  if (value == 0) {
    report(model, 2, "getPricer: Detected a zero-valued price at index %d\n", i);
    return 1.0;
  }
  return std::sqrt(value);
}

namespace {

void start_weights(model_rec* model, int mode) {
  double* w = model->pricer_weights;
  if (!w) return;
  if (mode == 2) mode = w[0] > 0 ? 1 : (w[0] < 0 ? -1 : 0);
  else w[0] = mode;
  if (mode < 0 || !weighted_rule(model)) return;
  const int rows = model->n_rows, sum = model->n_total;
  const bool dual = mode == 1;
  // Exact initial norms for steepest edge: always in the dual (unit start
  // weights there are no norms of anything), in the primal unless unit start
  // weights are asked for.
  const bool exact = model->pivot_mode % 4 == PRICE_RULE_STEEPEST &&
                     (dual || (model->pivot_mode & PRICE_UNIT_START_WEIGHTS) == 0);
  for (int v = 1; v <= sum; v++) w[v] = 1.0;
  if (!exact || !model->bfp_data) return;
  simplex_state* s = spx_state(model);
  std::vector<double>& vec = s->weight_work;
  vec.assign(sum + 1, 0.0);
  if (dual) {
    // A basis of slacks alone is the identity: every row norm is 1.
    bool all_slack = true;
    for (int i = 1; i <= rows && all_slack; i++) all_slack = model->basis_heading[i] <= rows;
    if (all_slack) return;
    for (int i = 1; i <= rows; i++) {
      std::fill(vec.begin(), vec.begin() + rows + 1, 0.0);
      vec[i] = 1;
      btran_row(model, -1, vec.data(), nullptr, 0.0, 1.0);
      double norm = 0;
      for (int k = 1; k <= rows; k++) norm += vec[k] * vec[k];
      w[model->basis_heading[i]] = norm > 0 ? norm : 1.0;
    }
  } else {
    for (int j = 1; j <= sum; j++) {
      if (model->is_basic[j]) continue;
      ftran_column(model, j, vec.data(), nullptr, 0.0, 1.0, false);
      double norm = 1;
      for (int k = 1; k <= rows; k++) norm += vec[k] * vec[k];
      w[j] = norm;
    }
  }
}

}  // namespace

void restart_pricer_weights(model_rec* model) { start_weights(model, 2); }

// Mode 2 (the refactorization's call) keeps the weights: they belong to the
// basis, not to its factorization, and the loops start them themselves.
void reset_pricer_weights(model_rec* model, int mode) {
  if (mode == 2) return;
  start_weights(model, mode);
}

void updatePricer(model_rec* model, int r, int e, double* pcol, double*, int*) {
  simplex_state* s = spx_state(model);
  s->pi_ready = false;
  double* w = model->pricer_weights;
  if (!w || !weighted_rule(model) || w[0] < 0) return;
  const int rows = model->n_rows, sum = model->n_total;
  const bool exact = exact_weights(model);
  const double eps = model->eps_machine;
  std::vector<double>& col = s->weight_col;
  if (!pcol) {
    col.assign(rows + 1, 0.0);
    ftran_column(model, e, col.data(), nullptr, 0.0, 1.0, false);
    pcol = col.data();
  }
  bool restart = false;
  if (w[0] > 0) {
    // Dual: weights of the basic variables by position.
    const double alpha = pcol[r];
    if (std::fabs(alpha) < eps) return;
    double wr = w[model->basis_heading[r]];
    std::vector<double>& tau = s->weight_work;
    if (exact && static_cast<int>(s->rho.size()) > rows) {
      // The leaving row's norm is at hand exactly: no drift enters from it.
      double norm = 0;
      for (int k = 1; k <= rows; k++) norm += s->rho[k] * s->rho[k];
      if (norm > 0) wr = norm;
    }
    if (exact) {
      // tau = B^-1 rho_r, rho_r = row r of the inverse (kept by col_dual).
      tau.assign(rows + 1, 0.0);
      if (static_cast<int>(s->rho.size()) > rows)
        std::copy(s->rho.begin(), s->rho.begin() + rows + 1, tau.begin());
      tau[0] = 0;
      ftran_column(model, 0, tau.data(), nullptr, 0.0, 1.0, false);
    }
    for (int i = 1; i <= rows && !restart; i++) {
      if (i == r || pcol[i] == 0) continue;
      const double rho = pcol[i] / alpha;
      if (std::fabs(rho) < eps) continue;
      const int v = model->basis_heading[i];
      double nw;
      if (exact) {
        nw = w[v] + wr * rho * rho - 2 * rho * tau[i];
        if (nw <= 0) {
          // Round-off in the update: the row keeps an estimate instead
          // of starting every norm again, which costs a solve per row.
          report(model, 6, "updatePricer: Invalid dual norm %g at index %d - iteration %lld\n", nw, i,
                 model->total_iter + model->iter_count);
          nw = std::max(w[v], wr * rho * rho);
        }
      } else {
        nw = w[v] + wr * rho * rho;
        if (nw > devex_limit) {
          restart = true;
          break;
        }
      }
      w[v] = nw;
    }
    if (!restart) {
      double we = wr / (alpha * alpha);
      if (!exact && we < 0) we = 0;
      w[e] = we;
    }
  } else {
    // Primal: weights of the nonbasic variables, updated along the pivot row.
    std::vector<int>& list = s->weight_list;
    list.resize(sum + 2);
    if (!build_var_list(model, SCAN_USER_VARS | SCAN_SLACK_VARS | SCAN_ARTIFICIAL_VARS | USE_NONBASIC_VARS,
                        list.data(), false))
      return;
    std::vector<double>& rho = s->weight_work;
    std::vector<double>& pi = s->weight_row;
    // rho lives in row space; the products below clear pi themselves.
    rho.assign(rows + 1, 0.0);
    pi.resize(sum + 1);
    rho[r] = 1;
    btran_row(model, -1, rho.data(), nullptr, 0.0, 1.0);
    rho[0] = 0;
    std::vector<double>& v = s->weight_col2;
    if (exact) {
      // v = (B^-T pcol) . columns; pcol carries the entering variable's bound
      // sign, the pivot row does not.
      std::vector<double>& y = s->weight_y;
      y.assign(sum + 1, 0.0);
      std::copy(pcol, pcol + rows + 1, y.begin());
      const double sign = model->at_lower[e] ? 1.0 : -1.0;
      for (int i = 1; i <= rows; i++) y[i] *= sign;
      y[0] = 0;
      btran_row(model, -1, y.data(), nullptr, 0.0, 1.0);
      y[0] = 0;
      v.assign(sum + 1, 0.0);
      two_rows_times_columns(model, list.data(), rho.data(), nullptr, eps, pi.data(), nullptr, y.data(), nullptr,
                             eps, v.data(), nullptr, 1.0);
    } else {
      row_times_columns(model, list.data(), rho.data(), nullptr, 0, eps, 1.0, pi.data(), nullptr);
    }
    s->pi_ready = true;
    double alpha = e <= sum ? pi[e] : 0;
    if (model->is_basic[e] || alpha == 0) {
      // The entering variable's own entry: the pivot of its column.
      alpha = pcol[r] * (model->at_lower[e] ? 1.0 : -1.0);
    }
    if (std::fabs(alpha) < eps) return;
    double we = w[e];
    if (exact) {
      // The entering column's norm is at hand exactly: no drift enters from it.
      we = 1;
      for (int i = 1; i <= rows; i++) we += pcol[i] * pcol[i];
    }
    for (int k = 1; k <= list[0] && !restart; k++) {
      const int i = list[k];
      if (i == e || pi[i] == 0) continue;
      const double ratio = pi[i] / alpha;
      if (std::fabs(ratio) < eps) continue;
      double nw;
      if (exact) {
        nw = std::max(w[i] + we * ratio * ratio - 2 * ratio * v[i], ratio * ratio + 1);
      } else {
        nw = w[i] + we * ratio * ratio;
        if (nw > devex_limit) {
          restart = true;
          break;
        }
      }
      w[i] = nw;
    }
    if (!restart) {
      double wl = we / (alpha * alpha);
      if (!exact && wl < 0) wl = 0;
      if (exact) wl = std::max(wl, 1.0);
      w[model->basis_heading[r]] = wl;
    }
  }
  if (restart) start_weights(model, 2);
}

void set_pricer_mode(model_rec* model, bool is_dual) {
  if (model->pricer_weights) model->pricer_weights[0] = is_dual ? 1.0 : 0.0;
}

}  // namespace vx
