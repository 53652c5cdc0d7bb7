// One step of the bounded revised simplex method, shared by the primal and
// the dual loop, plus the engine state and the phase-dependent costs.
#include <cmath>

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
  const int arts = std::abs(model->artificial_count);
  if (arts > 0) {
    // Primal phase 1: only the artificials are priced; true costs count as 0.
    if (varnr <= model->n_total - arts) *value = 0;
  } else if (model->spx && varnr > model->n_rows) {
    simplex_state* s = model->spx;
    if (s->phase1_cost_offset != 0) *value -= s->phase1_cost_offset;
    if (s->perturbed && varnr < static_cast<int>(s->cost_perturb.size())) *value += s->cost_perturb[varnr];
  }
  *value *= mult;
  if (std::fabs(*value) < model->eps_machine) *value = 0;
  return *value != 0 ? 1 : 0;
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

  if (!entering_fixed && !dual_p1_equality && ue - std::fabs(theta) < -eps) {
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
// The plain rules: every weight is 1. Devex and steepest-edge weights replace
// these four functions.
double getPricer(model_rec*, int, bool) { return 1.0; }
void reset_pricer_weights(model_rec* model, int mode) {
  if (model->pricer_weights && mode != 2) model->pricer_weights[0] = mode;
}
void updatePricer(model_rec*, int, int, double*, double*, int*) {}
void set_pricer_mode(model_rec* model, bool is_dual) {
  if (model->pricer_weights) model->pricer_weights[0] = is_dual ? 1.0 : 0.0;
}

}  // namespace vx
