// Lagrangean relaxation: the rows held in lag_matrix are moved into the
// objective with multipliers, the core model is re-solved, and the
// multipliers follow the subgradient (the rows' slack at the current
// solution) until the solution satisfies the rows and the slacks settle.
//
// The rows are stored in less-or-equal form (greater-or-equal rows negated),
// so a row is met when its slack b - a.x is not negative (zero for
// equalities), and its multiplier is kept non-positive.
#include <cmath>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"
#include "vexlin.h"

namespace vx {

// Sensitivity arrays, when the sensitivity code is linked in.
void free_sensitivity(model_rec* model) __attribute__((weak));

namespace {

// Row activities a_i.x of the Lagrangean rows at the column values x (over
// columns 1..n, stored at x[rows + j]).
void lag_activities(model_rec* model, const double* x, std::vector<double>& act) {
  sparse_matrix* lm = model->lag_matrix;
  const int m = lm->rows;
  act.assign(m + 1, 0.0);
  const int n = std::min(lm->columns, model->n_columns);
  for (int j = 1; j <= n; ++j) {
    const double xj = x[model->n_rows + j];
    if (xj == 0) continue;
    for (int e = lm->column_ends[j - 1]; e < lm->column_ends[j]; ++e) {
      const int i = lm->elem_row[e];
      if (i >= 1 && i <= m) act[i] += lm->value[e] * xj;
    }
  }
}

// The subgradient steps give multipliers, not a proof: the answer is the
// core model solved with the Lagrangean rows as ordinary rows, appended for
// the solve and taken out again. Each multiplier is minus the dual value of
// its row in the stored less-or-equal form (the price of relaxing the row,
// not negative for a binding inequality). Returns the solve's status, or
// STATUS_OUT_OF_MEMORY when the rows cannot be appended.
int settle_with_rows(model_rec* model) {
  sparse_matrix* lm = model->lag_matrix;
  const int m = lm->rows, n = model->n_columns, rows0 = model->n_rows;
  std::vector<std::vector<int>> idx(m + 1);
  std::vector<std::vector<double>> val(m + 1);
  for (int j = 1; j <= std::min(lm->columns, n); ++j)
    for (int e = lm->column_ends[j - 1]; e < lm->column_ends[j]; ++e) {
      const int i = lm->elem_row[e];
      if (i < 1 || i > m) continue;
      idx[i].push_back(j);
      val[i].push_back(lm->value[e]);
    }
  int added = 0, status = STATUS_OUT_OF_MEMORY;
  for (int i = 1; i <= m; ++i) {
    const int type = model->lag_row_type[i] == ROW_EQ ? ROW_EQ : ROW_LE;
    if (!add_constraintex(model, static_cast<int>(idx[i].size()), val[i].data(), idx[i].data(), type,
                          model->lag_rhs[i]))
      break;
    ++added;
  }
  std::vector<double> lambda(m + 1, 0.0);
  std::vector<double> kept;
  if (added == m) {
    const int saved_presolve = model->presolve_mode;
    model->presolve_mode = PRE_WANT_DUALS;
    if (free_sensitivity) free_sensitivity(model);
    status = spx_solve(model);
    model->presolve_mode = saved_presolve;
    if (status == STATUS_OPTIMAL || status == STATUS_SUBOPTIMAL) {
      double* d = nullptr;
      if (get_ptr_dual_solution(model, &d) && d)
        for (int i = 1; i <= m; ++i) lambda[i] = d[rows0 + i] == 0 ? 0.0 : -d[rows0 + i];
    }
    // The result over the core's rows and the columns.
    kept.assign(rows0 + n + 1, 0.0);
    for (int k = 0; k <= rows0; ++k) kept[k] = model->best_values[k];
    for (int j = 1; j <= n; ++j) kept[rows0 + j] = model->best_values[rows0 + added + j];
  }
  if (free_sensitivity) free_sensitivity(model);
  for (int r = rows0 + added; r > rows0; --r) del_constraint(model, r);
  if (!model->basis_is_valid) default_basis(model);
  model->refactor_request = 1;
  if (!kept.empty()) {
    for (int k = 0; k <= rows0 + n; ++k) model->best_values[k] = kept[k];
    if (model->solution)
      for (int k = 0; k <= rows0 + n; ++k) model->solution[k] = kept[k];
    for (int i = 1; i <= m; ++i) model->lag_multipliers[i] = lambda[i];
  }
  return status;
}

}  // namespace

int lag_solve(model_rec* model, double target, int max_iterations) {
  if (model->solve_status != STATUS_OPTIMAL) return -1;
  sparse_matrix* lm = model->lag_matrix;
  if (!lm || lm->rows == 0) return model->solve_status;
  const int m = lm->rows;
  const int n = model->n_columns;
  const int sum = model->n_rows + n;
  const bool maximise = is_maxim(model) != 0;
  const double eps = model->eps_primal;
  const double inf = model->infinity_value;

  const double saved_start = model->time_started;
  const int saved_presolve = model->presolve_mode;
  model->simplex_status = STATUS_RUNNING;
  model->presolve_mode = 0;
  save_basis(model);

  std::vector<double> f(n + 1, 0.0);
  get_row(model, 0, f.data());
  const double f0 = get_rh(model, 0);
  std::vector<double> s(m + 1, 0.0), s_prev(m + 1, 0.0), act;
  std::vector<double> best_solution(sum + 1, 0.0);
  for (int i = 1; i <= m; ++i) model->lag_multipliers[i] = 0;

  const double Zub = target, Zlb = model->best_values[0];
  double t = 0, phi = 0.9, B = Zub, P = inf, O = 0;
  int stall = 0, iteration = 0;
  bool found = false;

  // An infinite target gives infinite steps: nothing to iterate towards.
  while (std::fabs(Zub) < inf && model->simplex_status == STATUS_RUNNING && iteration < max_iterations) {
    ++iteration;
    // Subgradient at the current solution.
    lag_activities(model, model->best_values, act);
    bool feasible = true, settled = true;
    double norm = 0;
    for (int i = 1; i <= m; ++i) {
      s[i] = model->lag_rhs[i] - act[i];
      if (model->lag_row_type[i] == ROW_EQ ? std::fabs(s[i]) > eps : s[i] < -eps) feasible = false;
      if (std::fabs((s[i] - s_prev[i]) / (std::fabs(s_prev[i]) + 1)) > model->lag_tolerance) settled = false;
      s_prev[i] = s[i];
      norm += s[i] * s[i];
    }
    norm = std::sqrt(norm);
    if (feasible && settled) {
      // The point found is the answer: reported under the caller's
      // objective, not the one the multipliers changed.
      double value = f0;
      for (int j = 1; j <= n; ++j) value += f[j] * model->best_values[model->n_rows + j];
      model->best_values[0] = value;
      if (model->solution) model->solution[0] = value;
      if (found && (maximise ? B > value : B < value))
        for (int k = 0; k <= sum; ++k) model->best_values[k] = best_solution[k];
      else
        B = value;
      found = true;
      for (int k = 0; k <= sum; ++k) best_solution[k] = model->best_values[k];
      break;
    }

    const double Z = model->best_values[0] - O;
    if (Z <= Zub) {
      // A zero subgradient gives no direction to move the multipliers in.
      if (norm == 0) break;
      t = (Zub - Z) * 1.1 * phi / norm;
    } else {
      phi *= 0.9;
      if (Z - Zlb != 0) t = t * (Zub - Zlb) / (Z - Zlb);
    }
    for (int i = 1; i <= m; ++i) {
      double& lambda = model->lag_multipliers[i];
      lambda += t * s[i];
      if (model->lag_row_type[i] != ROW_EQ && lambda > 0 && Z < Zub) lambda = 0;
    }

    if (feasible && B > Z) {
      for (int k = 0; k <= sum; ++k) best_solution[k] = model->best_values[k];
      double value = f0;
      for (int j = 1; j <= n; ++j) value += f[j] * model->best_values[model->n_rows + j];
      best_solution[0] = value;
      if (model->lag_trace_on)
        report(model, 4, "lag_solve: Improved feasible solution at iteration %d of %g\n", iteration, value);
      B = value;
      found = true;
      stall = 0;
    } else if (Z == P) {
      if (++stall >= 6) {
        stall = 0;
        phi *= 0.5;
      }
    } else {
      stall = 0;
    }
    P = Z;

    // The objective with the rows moved into it.
    std::vector<double> d(n + 1, 0.0);
    for (int j = 1; j <= std::min(lm->columns, n); ++j)
      for (int e = lm->column_ends[j - 1]; e < lm->column_ends[j]; ++e) {
        const int i = lm->elem_row[e];
        if (i >= 1 && i <= m) d[j] += lm->value[e] * model->lag_multipliers[i];
      }
    for (int j = 1; j <= n; ++j) set_mat(model, 0, j, (maximise && d[j] != 0) ? f[j] + d[j] : f[j] - d[j]);
    O = (maximise && f0 != 0) ? -f0 : f0;
    for (int i = 1; i <= m; ++i) O += model->lag_rhs[i] * model->lag_multipliers[i];

    if (model->lag_trace_on) {
      report(model, 3, "Zub: %10g Zlb: %10g Stepsize: %10g Phi: %10g Feas %d\n", Zub, Zlb, t, phi, feasible ? 1 : 0);
      for (int i = 1; i <= m; ++i) report(model, 3, "%3d SubGrad %10g lambda %10g\n", i, s[i], model->lag_multipliers[i]);
      if (sum < 20) print_lp(model);
    }

    // Arrays of the previous solve describe another objective (and the
    // sizes before that solve's column splits): each sub-solve starts
    // without them, or turning them to the caller's signs runs past them.
    if (free_sensitivity) free_sensitivity(model);
    const int status = spx_solve(model);
    if (status == STATUS_UNBOUNDED) {
      if (model->lag_trace_on) {
        report(model, 4, "lag_solve: Unbounded solution encountered with this OF:\n");
        for (int j = 1; j <= n; ++j) report(model, 4, "%18g ", get_mat(model, 0, j));
      }
      break;
    }
    if (status == STATUS_INFEASIBLE || status == STATUS_NUMERIC_FAILURE || status == STATUS_USER_ABORT ||
        status == STATUS_TIMEOUT || status == STATUS_BB_FAILED)
      model->simplex_status = status;

    if (feasible && !same_as_saved_basis(model)) {
      drop_saved_basis(model, false);
      save_basis(model);
      phi *= 0.9;
    }
    if (model->lag_trace_on) {
      report(model, 5, "lag_solve: Simplex status code %d, same basis %s\n", model->solve_status,
             same_as_saved_basis(model) ? "TRUE" : "FALSE");
      print_solution(model, 1);
    }
  }

  for (int j = 1; j <= n; ++j) set_mat(model, 0, j, f[j]);
  drop_saved_basis(model, false);
  // What the steps found is settled by the exact solve (a user abort or a
  // time-out inside the steps stands).
  if (model->simplex_status != STATUS_USER_ABORT && model->simplex_status != STATUS_TIMEOUT)
    model->simplex_status = settle_with_rows(model);
  if ((model->simplex_status == STATUS_OPTIMAL || model->simplex_status == STATUS_SUBOPTIMAL) && model->best_values)
    mip_of(model)->lag_best_value = model->best_values[0];

  if (model->simplex_status == STATUS_OPTIMAL) {
    report(model, 4, "\nLagrangean convergence achieved in %d iterations\n", iteration);
    check_solution(model, n, model->best_values, model->orig_upbo, model->orig_lowbo, 1e-5);
  } else {
    report(model, 4, "\nUnsatisfactory convergence achieved over %d Lagrangean iterations.\n", iteration);
  }

  model->time_started = saved_start;
  model->time_finished = timer_now();
  model->presolve_mode = saved_presolve;
  model->solve_status = model->simplex_status;
  return model->simplex_status;
}

}  // namespace vx

// ---- the multipliers, 0-based by Lagrangean row ----

vbool VX_CALL get_lambda(model_rec* lp, double* lambda) {
  if (!lp || !lambda) return VX_FALSE;
  if (!lp->basis_is_valid) {
    vx::report(lp, 1, "get_lambda: Not a valid basis\n");
    return VX_FALSE;
  }
  const int m = lp->lag_matrix ? lp->lag_matrix->rows : 0;
  for (int i = 1; i <= m; ++i) lambda[i - 1] = lp->lag_multipliers[i];
  return VX_TRUE;
}

vbool VX_CALL get_ptr_lambda(model_rec* lp, double** lambda) {
  if (!lp || !lambda) return VX_FALSE;
  *lambda = lp->lag_multipliers ? lp->lag_multipliers + 1 : nullptr;
  return VX_TRUE;
}
