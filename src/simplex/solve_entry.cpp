// The path from solve to the result getters: solve_entry, spx_solve with
// presolve, preprocess (sign flips and free-column splits), the search,
// postprocess and the final accuracy check, and the result store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/cuts.hpp"
#include "model/matrix.hpp"
#include "model/store.hpp"
#include "prep/lp_presolve.hpp"
#include "prep/prep.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"
#include "simplex/solve_entry.hpp"
#include "vexlin.h"

// Sensitivity analysis and the extended report are built elsewhere; they are
// referenced weakly so that a solve works without them.
namespace vx {
bool compute_duals(model_rec* model) __attribute__((weak));
bool compute_dual_ranges(model_rec* model) __attribute__((weak));
bool compute_objective_ranges(model_rec* model) __attribute__((weak));
void free_sensitivity(model_rec* model) __attribute__((weak));
void sensitivity_to_caller(model_rec* model, const std::vector<int>& split_map, int columns) __attribute__((weak));
void report_extended(model_rec* model) __attribute__((weak));
int lag_solve(model_rec* model, double start_bound, int iterations) __attribute__((weak));
}  // namespace vx

namespace vx {
namespace {

bool is_int_column(const model_rec* m, int j) { return m->column_flags && (m->column_flags[j] & 1); }
bool is_sc_column(const model_rec* m, int j) { return m->column_flags && (m->column_flags[j] & 2); }
bool is_sos_column(const model_rec* m, int j) { return m->column_flags && (m->column_flags[j] & 4); }

double plus_zero(double x) { return x == 0 ? 0.0 : x; }

// A column whose lower bound lies above its upper bound: no point meets
// both (semi-continuous columns read their bounds their own way). The
// simplex took such a model for a numerical failure.
int crossed_column(const model_rec* m) {
  for (int j = 1; j <= m->n_columns; j++) {
    if (is_sc_column(m, j)) continue;
    const double l = m->orig_lowbo[m->n_rows + j], u = m->orig_upbo[m->n_rows + j];
    if (l > u + m->eps_primal * (1 + std::fabs(u))) return j;
  }
  return 0;
}

// Objective step between two integer solutions (0 when none is known).
double compute_objective_step(model_rec* model) {
  if (model->int_count == 0 || model->solution_limit != 1) return 0;
  sparse_matrix* mat = model->matrix;
  if (!mat || !mat_prepare(mat)) return 0;
  const double epsp = model->eps_primal, epsm = model->eps_machine;
  // Entries of row 0 (the objective).
  std::vector<std::pair<int, double>> entries;
  for (int k = 0; k < mat->row_ends[0]; k++) {
    int pos = mat->row_order[k];
    entries.push_back({mat->elem_col[pos], mat->value[pos]});
  }
  int defining = 0;
  double c0 = 0, d0 = 1;
  int row = 0;
  if (entries.size() == 1 && !is_int_column(model, entries[0].first) && mat_col_count(mat, entries[0].first) == 2) {
    int j = entries[0].first;
    int b = mat->column_ends[j - 1];
    int other = mat->elem_row[b] == 0 ? mat->elem_row[b + 1] : mat->elem_row[b];
    if ((model->row_type[other] & 3) == 3) {
      defining = j;
      c0 = entries[0].second;
      row = other;
      entries.clear();
      for (int k = mat->row_ends[row - 1]; k < mat->row_ends[row]; k++) {
        int pos = mat->row_order[k];
        if (mat->elem_col[pos] == j) d0 = mat->value[pos];
        else entries.push_back({mat->elem_col[pos], mat->value[pos]});
      }
    }
  }
  if (entries.empty()) return 0;
  double m = 0;
  int integral = 0;
  for (auto& e : entries) {
    if (!is_int_column(model, e.first)) return 0;
    double a = std::fabs(e.second);
    if (m == 0 || a < m) m = a;
    double scaled = a * (1 + epsm);
    if (scaled - std::floor(scaled) < epsp) integral++;
  }
  for (auto& e : entries) {
    double q = std::fabs(e.second) / m + epsm;
    if (q - std::floor(q) > epsp) return integral == static_cast<int>(entries.size()) ? 1 : 0;
  }
  if (defining) return std::fabs(c0 / d0 * m);
  return m;
}

}  // namespace

// ---- preprocess / postprocess ----

bool preprocess(model_rec* model) {
  simplex_state* s = spx_state(model);
  if (s->preprocessed) return true;
  if (model->simplex_status != STATUS_RUNNING)
    report(model, 4, "Using %s simplex for phase 1 and %s simplex for phase 2.\n",
           (model->simplex_mode & SPX_PHASE1_DUAL) ? "DUAL" : "PRIMAL",
           (model->simplex_mode & SPX_PHASE2_DUAL) ? "DUAL" : "PRIMAL");
  s->objective_step = compute_objective_step(model);

  const int columns = model->n_columns;
  const double inf = model->infinity_value;
  const double neg = model->neg_range;
  const bool neg_finite = std::fabs(neg) < inf;
  s->columns_before_split = columns;
  s->split_columns = 0;
  s->split_map.assign(columns + 1, 0);
  std::vector<int> split;
  bool stopped = false;  // the time limit or the abort callback ended the pass
  for (int j = 1; j <= columns; j++) {
    if ((j & 4095) == 0 && poll_abort(model, -1)) {
      stopped = true;
      break;
    }
    const int k = model->n_rows + j;
    double l = model->orig_lowbo[k], u = model->orig_upbo[k];
    // neg_range is in the caller's units, the stored bounds are scaled.
    const double ul = to_user_value(model, l, k), uu = to_user_value(model, u, k);
    if (u <= 0 || (neg_finite && uu < -neg && ul <= neg)) {
      // Sign flip: the column is solved as -x in [-u, -l].
      sparse_matrix* mat = model->matrix;
      for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j]; p++) mat->value[p] = -mat->value[p];
      mat_invalidate(mat);
      model->orig_lowbo[k] = plus_zero(-u);
      model->orig_upbo[k] = plus_zero(-l);
      if (is_sc_column(model, j) && model->sc_bounds) {
        // x = 0 or x >= the semi-continuous lower bound: the search reads
        // that bound from sc_bounds while the relaxation starts at 0.
        // Bounds that hold 0 ask nothing of the search.
        if (model->orig_lowbo[k] > 0) {
          model->sc_bounds[j] = model->orig_lowbo[k];
          model->orig_lowbo[k] = 0;
        } else {
          model->sc_bounds[j] = 0;
        }
      }
      s->split_map[j] = -j;
      if (model->free_split_map) model->free_split_map[j] = -j;
      // A nonbasic column keeps its point: at -u when it was at u. One that
      // sat at an infinite lower bound (a default basis does that) goes to
      // the finite bound, never to the infinite upper one.
      if (model->basis_is_valid && !model->is_basic[k])
        model->at_lower[k] = !model->at_lower[k] || model->orig_upbo[k] >= inf;
    } else if (ul <= neg && uu >= -neg) {
      if (is_sos_column(model, j)) {
        model->orig_lowbo[k] = 0;
        report(model, 3, "preprocess: Converted negative bound for SOS variable %d to zero\n", j);
        continue;
      }
      // Split: x = x+ - x-, with x- held by an appended negated copy;
      // the copies are appended together below.
      // A semi-continuous column whose bounds hold 0 asks nothing more of
      // the search (the setter's marker would read as a lower bound of 1).
      if (is_sc_column(model, j) && model->sc_bounds) model->sc_bounds[j] = 0;
      split.push_back(j);
    } else if (is_sc_column(model, j) && model->sc_bounds) {
      // x = 0 or l <= x <= u: the relaxation starts at 0 and the search
      // reads l from sc_bounds. Bounds that hold 0 ask nothing of it.
      if (l > 0) {
        model->sc_bounds[j] = l;
        model->orig_lowbo[k] = 0;
      } else {
        model->sc_bounds[j] = 0;
      }
    }
  }
  // One growth for all negative parts keeps the split linear in the model.
  if (!split.empty() && !append_negated_columns(model, split)) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    s->preprocessed = true;  // postprocess turns the flips back
    return false;
  }
  s->split_map.resize(columns + split.size() + 1, 0);
  for (size_t t = 0; t < split.size(); t++) {
    const int j = split[t], k = model->n_rows + j;
    const int nc = columns + static_cast<int>(t) + 1, nk = model->n_rows + nc;
    model->orig_lowbo[nk] = 0;
    model->orig_upbo[nk] = plus_zero(-model->orig_lowbo[k]);
    model->orig_lowbo[k] = 0;
    // Naming a million columns takes a while: after a stop the rest stay
    // unnamed (the columns go again at once). After presolve a name slot is
    // an original column's, often one that presolve removed: naming the
    // part there would rename that column for good, so the part goes unnamed.
    if (model->names_in_use && !stopped && !model->presolved_flag) {
      if ((t & 4095) == 4095 && poll_abort(model, -1)) stopped = true;
      char buf[64];
      std::snprintf(buf, sizeof buf, "__AntiBodyOf(%d)__", j);
      if (!stopped) set_col_name(model, nc, buf);
    }
    if (is_int_column(model, j)) set_int(model, nc, 1);
    if (model->column_flags) model->column_flags[nc] |= model->column_flags[j] & 3;
    s->split_map[j] = nc;
    s->split_map[nc] = -j;
    if (model->free_split_map) {
      model->free_split_map[j] = nc;
      model->free_split_map[nc] = -j;
    }
    s->split_columns++;
  }
  s->preprocessed = true;
  return !stopped;
}

void postprocess(model_rec* model) {
  simplex_state* s = spx_state(model);
  if (!s->preprocessed) return;
  const bool mip = has_branching_entities(model);
  if (!mip && ((model->presolve_mode & PRE_WANT_DUALS) || s->split_columns > 0) && compute_duals &&
      model->basis_is_valid)
    compute_duals(model);
  // After branch-and-bound nodes the basis is the last node's, and after a
  // search with cut rows it has rows the caller's model lacks; the search
  // kept the ranges of the solution it reports.
  if ((model->presolve_mode & PRE_WANT_SENSITIVITY) && model->basis_is_valid &&
      !(mip && (model->bb_node_count > 0 || search_basis_foreign(model)))) {
    bool ok = true;
    if (compute_dual_ranges) ok = compute_dual_ranges(model) && ok;
    if (compute_objective_ranges) ok = compute_objective_ranges(model) && ok;
    if (!ok) report(model, 3, "postprocess: Unable to allocate working memory for duals.\n");
  }
  const int rows = model->n_rows;
  const int columns = s->columns_before_split;
  sparse_matrix* mat = model->matrix;
  std::vector<int> position;  // basis position by variable, built when first needed
  // Duals and ranges were computed on the flipped and split columns: give
  // them the caller's signs before the columns are turned back.
  if (sensitivity_to_caller) sensitivity_to_caller(model, s->split_map, columns);
  for (int j = 1; j <= columns; j++) {
    const int k = rows + j;
    int m = j < static_cast<int>(s->split_map.size()) ? s->split_map[j] : 0;
    if (m == 0 && is_sc_column(model, j) && model->sc_bounds) {
      // The semi-continuous lower bound was held in sc_bounds for the search.
      if (model->sc_bounds[j] > 0) model->orig_lowbo[k] = model->sc_bounds[j];
      model->sc_bounds[j] = 1;
    }
    if (m == -j) {
      for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j]; p++) mat->value[p] = -mat->value[p];
      mat_invalidate(mat);
      double l = model->orig_lowbo[k], u = model->orig_upbo[k];
      if (is_sc_column(model, j) && model->sc_bounds) {
        if (model->sc_bounds[j] > 0) l = model->sc_bounds[j];
        model->sc_bounds[j] = 1;
      }
      model->orig_lowbo[k] = plus_zero(-u);
      model->orig_upbo[k] = plus_zero(-l);
      model->best_values[k] = plus_zero(-model->best_values[k]);
      if (model->basis_is_valid && !model->is_basic[k])
        model->at_lower[k] = !model->at_lower[k] && model->orig_lowbo[k] > -model->infinity_value;
    } else if (m > 0) {
      const int nk = rows + m;
      if (is_sc_column(model, j) && model->sc_bounds) model->sc_bounds[j] = 1;
      model->best_values[k] -= model->best_values[nk];
      model->best_values[nk] = 0;
      model->orig_lowbo[k] = plus_zero(-model->orig_upbo[nk]);
      // The negative part and the column are parallel, so at most one of
      // them is basic; keep the basis by swapping the column in.
      if (model->is_basic[nk] && !model->is_basic[k]) {
        if (position.empty()) {
          position.assign(model->n_total + 1, 0);
          for (int i = 1; i <= rows; i++) position[model->basis_heading[i]] = i;
        }
        if (position[nk] > 0) {
          assign_basis_var(model, position[nk], k);
          model->at_lower[k] = 1;
        }
      }
    }
  }
  if (s->split_columns > 0) {
    const bool valid = model->basis_is_valid;
    delete_last_columns(model, model->n_columns - columns);
    if (valid) {
      model->basis_is_valid = check_basis_invariants(model) ? 1 : 0;
      model->refactor_request = 1;
    }
  }
  if (model->free_split_map)
    for (int j = 1; j <= columns; j++) model->free_split_map[j] = 0;
  s->split_map.clear();
  s->split_columns = 0;
  if (model->verbosity > 4 && report_extended) report_extended(model);
  s->preprocessed = false;
}

// ---- solution ----

void build_solution(model_rec* model, double* target) {
  simplex_state* s = spx_state(model);
  const int rows = model->n_rows, sum = model->n_total;
  double* sol = target ? target : model->solution;
  sol[0] = unscaled_value(model, -model->orig_rhs[0], 0);
  for (int i = 1; i <= rows; i++) sol[i] = removed_contribution(model, i);
  for (int k = rows + 1; k <= sum; k++) sol[k] = model->lowbo[k];
  for (int i = 1; i <= rows; i++) {
    int v = model->basis_heading[i];
    if (v > rows) sol[v] += model->rhs[i];
  }
  for (int k = rows + 1; k <= sum; k++) {
    if (!model->is_basic[k] && !model->at_lower[k]) sol[k] += model->upbo[k];
    sol[k] = unscaled_value(model, sol[k], k);
  }
  sparse_matrix* mat = model->matrix;
  for (int j = 1; j <= model->n_columns; j++) {
    double x = sol[rows + j];
    if (x == 0) continue;
    for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j]; p++) {
      int i = mat->elem_row[p];
      if (i < 0) continue;
      sol[i] += x * unscaled_coef(model, mat->value[p], i, j);
    }
  }
  for (int i = 0; i <= rows; i++) {
    if (std::fabs(sol[i]) < model->eps_primal) sol[i] = 0;
    if (is_chsign(model, i) && sol[i] != 0) sol[i] = -sol[i];
  }
  if (target) return;
  const double inf = model->infinity_value;
  if (std::fabs(s->relaxed_objective) >= inf) {
    s->relaxed_objective = sol[0];
    s->best_bound = sol[0];
  }
  if (model->int_count > 0 && mat) {
    bool integral = true;
    for (int j = 1; j <= model->n_columns && integral; j++) {
      int b = mat->column_ends[j - 1];
      if (b < mat->column_ends[j] && mat->elem_row[b] == 0) {
        double c = std::fabs(unscaled_coef(model, mat->value[b], 0, j));
        if (!is_int_column(model, j) || std::fabs(c + model->eps_int / 2 - std::floor(c + model->eps_int / 2)) > model->eps_int)
          integral = false;
      }
    }
    if (integral) {
      // Objective = (an integer) + k, k the constant in the caller's units
      // and sense (presolve moves fixed columns into it, at any value).
      // The LP's value carries round-off: round a little towards it.
      const bool maxim = is_chsign(model, 0);
      double k = unscaled_value(model, -model->orig_rhs[0], 0);
      if (maxim) k = -k;
      const double v = s->relaxed_objective - k;
      const double tol = std::max(model->eps_primal, std::max(1e-6, 1e-9 * std::fabs(v)));
      double b = (maxim ? std::floor(v + tol) : std::ceil(v - tol)) + k;
      if (b == 0) b = 0;
      s->best_bound = b;
    }
  }
  if (has_branching_entities(model) && model->solution_count == 0 &&
      relative_difference(model, model->best_values[0], s->best_bound) < -model->eps_primal) {
    model->solve_status = STATUS_INFEASIBLE;
    model->search_break = 1;
  }
}

void transfer_solution(model_rec* model, bool) {
  std::memcpy(model->best_values, model->solution, sizeof(double) * (model->n_total + 1));
}

int check_solution(model_rec* model, int columns, const double* values, const double* upbo, const double* lowbo,
                   double tol) {
  const int rows = model->n_rows;
  const double inf = model->infinity_value;
  report(model, 4, " \n");
  if (has_branching_entities(model)) {
    double rel = spx_state(model)->relaxed_objective;
    report(model, 4, "Final solution    %18g at iteration %8lld and %7lld nodes (gap %.1f%%).\n", values[0],
           model->total_iter, model->bb_node_count, 100 * std::fabs((values[0] - rel) / (std::fabs(rel) + 1)));
  } else {
    report(model, 4, "Final solution    %18g at iteration %8lld.\n", values[0], model->total_iter);
  }
  int printed = 0, violations = 0;
  double max_abs = 0, max_rel = 0;
  auto note = [&](double dev, double rel) {
    max_abs = std::max(max_abs, dev);
    max_rel = std::max(max_rel, rel);
  };
  char name[64];
  for (int j = 1; j <= columns; j++) {
    const int k = rows + j;
    double x = values[k];
    double l = lowbo[k], u = upbo[k];
    if (std::fabs(l) < inf) l = unscaled_value(model, l, k);
    if (std::fabs(u) < inf) u = unscaled_value(model, u, k);
    if (is_sc_column(model, j) && model->sc_bounds && model->sc_bounds[j] != 0 && x == 0) continue;
    if (l > -inf) {
      double rel = (x - l) / (std::fabs(l) + 1);
      if (rel < 0) note(l - x, -rel);
      if (rel < -tol && !(is_sc_column(model, j) && x < l / 2)) {
        violations++;
        if (printed++ < 10) {
          const char* nm = get_col_name(model, j);
          std::snprintf(name, sizeof name, "%s", nm ? nm : "");
          report(model, 3, "check_solution: Variable   %s = %18g is below its lower bound %18g\n", name, x, l);
        }
      }
    }
    if (u < inf) {
      double rel = (x - u) / (std::fabs(u) + 1);
      if (rel > 0) note(x - u, rel);
      if (rel > tol) {
        violations++;
        if (printed++ < 10) {
          const char* nm = get_col_name(model, j);
          std::snprintf(name, sizeof name, "%s", nm ? nm : "");
          report(model, 3, "check_solution: Variable   %s = %18g is above its upper bound %18g\n", name, x, u);
        }
      }
    }
  }
  for (int i = 1; i <= rows; i++) {
    const bool chs = is_chsign(model, i);
    double hi = model->orig_rhs[i];
    double range = model->orig_upbo[i];
    double lo = range >= inf ? -inf : hi - range;
    if (std::fabs(hi) < inf) hi = unscaled_value(model, hi, i);
    if (std::fabs(lo) < inf) lo = unscaled_value(model, lo, i);
    double upper = chs ? -lo : hi, lower = chs ? -hi : lo;
    if (upper >= inf) upper = inf;
    if (lower <= -inf) lower = -inf;
    double x = values[i];
    const bool eq = (model->row_type[i] & 3) == 3;
    if (upper < inf) {
      double rel = (x - upper) / (std::fabs(upper) + 1);
      if (rel > 0) note(x - upper, rel);
      if (rel > tol) {
        violations++;
        if (printed++ < 10) {
          const char* nm = get_row_name(model, i);
          std::snprintf(name, sizeof name, "%s", nm ? nm : "");
          report(model, 3, "check_solution: Constraint %s = %18g is above its %s %18g\n", name, x,
                 eq ? "equality of" : "upper bound", upper);
        }
      }
    }
    if (lower > -inf) {
      double rel = (x - lower) / (std::fabs(lower) + 1);
      if (rel < 0) note(lower - x, -rel);
      if (rel < -tol) {
        violations++;
        if (printed++ < 10) {
          const char* nm = get_row_name(model, i);
          std::snprintf(name, sizeof name, "%s", nm ? nm : "");
          report(model, 3, "check_solution: Constraint %s = %18g is below its %s %18g\n", name, x,
                 eq ? "equality of" : "lower bound", lower);
        }
      }
    }
  }
  if (violations > 0) {
    report(model, 3, "\nSeriously low accuracy found ||*|| = %g (rel. gap %g)\n", max_abs, max_rel);
    return STATUS_NUMERIC_FAILURE;
  }
  if (max_abs > 1e-7) report(model, 4, "\nMarginal numeric accuracy ||*|| = %g (rel. gap %g)\n", max_abs, max_rel);
  else if (max_abs > 1e-9) report(model, 4, "\nReasonable numeric accuracy ||*|| = %g (rel. gap %g)\n", max_abs, max_rel);
  else if (max_abs > 1e-11) report(model, 4, "\nVery good numeric accuracy ||*|| = %g\n", max_abs);
  else report(model, 4, "\nExcellent numeric accuracy ||*|| = %g\n", max_abs);
  return 0;
}

bool report_outcome(model_rec* model, int status) {
  simplex_state* s = spx_state(model);
  if (s->sub_run) return true;
  if (status > STATUS_SUBOPTIMAL || status < STATUS_OPTIMAL) {
    report(model, 4, "vexlin unsuccessful after %lld iterations and a last best value of %g\n", model->total_iter,
           model->best_values[0]);
    if (model->bb_node_count > 0) report(model, 4, "vexlin explored %lld nodes before termination\n", model->bb_node_count);
  } else {
    int r = check_solution(model, model->n_columns, model->best_values, model->orig_upbo, model->orig_lowbo, 1e-5);
    if (r != 0 && model->solve_status == STATUS_OPTIMAL) model->solve_status = r;
    else if (status == STATUS_SUBOPTIMAL) model->solve_status = STATUS_SUBOPTIMAL;
  }
  return true;
}

// ---- solve ----

namespace {

bool stored_point_integral(const model_rec* model) {
  if (model->sc_count > 0 || model->sos_count > 0) return false;
  const int rows = model->n_rows;
  for (int j = 1; j <= model->n_columns; j++) {
    if (!is_int_column(model, j)) continue;
    const double x = model->best_values[rows + j];
    if (std::fabs(x - std::floor(x + 0.5)) > model->eps_int) return false;
  }
  return true;
}

// After a time-out or abort: a point stored from the stopped LP stays only
// when it is a solution (primal feasible, and integral in a MIP); it makes
// the result sub-optimal. Otherwise nothing is stored and the result is the
// stop status.
int settle_stop(model_rec* model, int status) {
  simplex_state* s = spx_state(model);
  if (s->stop_had_incumbent) return status;
  if (model->solution_count > 0 && s->stop_point_feasible && stored_point_integral(model)) {
    model->solve_status = STATUS_SUBOPTIMAL;
    return STATUS_SUBOPTIMAL;
  }
  model->solution_count = 0;
  std::fill(model->best_values, model->best_values + model->n_total + 1, 0.0);
  model->solve_status = s->solve_stop;
  return s->solve_stop;
}

}  // namespace

int spx_solve(model_rec* model) {
  simplex_state* s = spx_state(model);
  model->total_iter = 0;
  model->total_bound_flips = 0;
  model->iter_count = 0;
  model->bound_flip_count = 0;
  model->time_finished = 0;
  s->bb_best_depth = 0;
  s->compressions = 0;
  model->time_started = timer_now();
  model->bb_max_depth = 1;
  model->bb_node_count = 0;
  model->search_break = 0;
  s->work_simplex_mode = model->simplex_mode;
  s->factor_warm = false;  // the model may have changed since the last solve
  s->solve_stop = 0;
  s->stop_had_incumbent = false;
  s->stop_point_feasible = false;
  s->search_ran = false;
  if (model->bfp && model->bfp_data) model->bfp->bfp_restart(model);

  const bool was_presolved = model->presolved_flag;
  model->solve_status = presolve(model);
  if (const int j = model->solve_status == STATUS_RUNNING ? crossed_column(model) : 0) {
    report(model, 4, "spx_solve: Column %s has its lower bound above its upper bound; the model is INFEASIBLE\n",
           get_col_name(model, j));
    model->solve_status = STATUS_INFEASIBLE;
  }
  if (model->solve_status == STATUS_RUNNING) {
    if (!preprocess(model)) {
      postprocess(model);
      model->time_finished = timer_now();
      return model->solve_status;
    }
    if (poll_abort(model, -1)) {
      postprocess(model);
      model->time_finished = timer_now();
      return model->solve_status;
    }
    model->solve_status = STATUS_RUNNING;
    if (mat_prepare(model->matrix)) {
      if (!model->basis_is_valid) default_basis(model);
      model->solution_count = 0;
      const double inf = model->infinity_value;
      s->relaxed_objective = inf;
      s->best_bound = inf;
      double start;
      if (!is_chsign(model, 0)) start = model->objective_bound <= -inf ? inf : model->objective_bound;
      else start = model->objective_bound >= inf ? -inf : model->objective_bound;
      model->best_values[0] = start;
      model->refactor_request = 1;
      s->pending_actions = 0;
      model->bounds_unshifted = 1;
      model->search_break = 0;
      s->search_ran = true;
      int status = run_search(model);
      (void)was_presolved;
      // Out of memory may strike in the middle of a basis exchange or a
      // factorization: the next solve starts from the slack basis.
      if (status == STATUS_OUT_OF_MEMORY) model->basis_is_valid = 0;
      // Flipped and split columns are turned back after every search.
      postprocess(model);
      if (model->solve_status == STATUS_RUNNING) model->solve_status = status;
      if (s->solve_stop) status = settle_stop(model, status);
      if (!report_outcome(model, status)) report(model, 2, "spx_solve: Failure during postsolve.\n");
      if (model->solve_status == STATUS_OPTIMAL && free_row_at_infinity(model)) {
        report(model, 4, "spx_solve: A free row stopped an unbounded ray; the model is UNBOUNDED\n");
        model->solve_status = STATUS_UNBOUNDED;
      }
      if (model->solution_count > 0) {
        add_removed_contributions(model);
        lp_postsolve(model);
      }
    } else {
      postprocess(model);
      if (model->trace_on || model->debug_on) report(model, 1, "spx_solve: The current LP seems to be invalid\n");
      model->solve_status = STATUS_NUMERIC_FAILURE;
    }
  }
  presolve_finish(model);
  // An unbounded model reports the objective it tends to: -infinity when
  // minimising, +infinity when maximising (not the untouched start bound,
  // which has the opposite sign).
  if (model->solve_status == STATUS_UNBOUNDED && model->best_values)
    model->best_values[0] = is_chsign(model, 0) ? model->infinity_value : -model->infinity_value;
  model->time_finished = timer_now();
  if (model->bfp && !s->sub_run && model->bfp_data) {
    const bfp_table* b = model->bfp;
    long long it = model->total_iter;
    long long fl = model->total_bound_flips;
    report(model, 4, "\nMemo: Largest [%s] inv(B) had %d NZ entries, %.1fx largest basis.\n", b->bfp_name(),
           b->bfp_nonzeros(model, 1), b->bfp_efficiency(model));
    report(model, 4, "      In the total iteration count %lld, %lld (%.1f%%) were minor/bound swaps.\n", it, fl,
           it > 0 ? 100.0 * fl / it : 100.0);
    report(model, 4, "      There were %d refactorizations, %d triggered by time and %d by density.\n",
           b->bfp_refactcount(model, 0), b->bfp_refactcount(model, 1), b->bfp_refactcount(model, 2));
    report(model, 4, "             ... on average %.1f major pivots per refactorization.\n",
           refactor_frequency(model, true));
    if (has_branching_entities(model)) {
      int entities = model->int_count + model->sc_count + model->sos_count;
      report(model, 4, "      The maximum B&B level was %d, %.1fx MIP order with %g compressions/node.\n",
             model->bb_max_depth, static_cast<double>(model->bb_max_depth) / std::max(1, entities),
             model->bb_node_count > 0 ? static_cast<double>(s->compressions) / model->bb_node_count : 0.0);
      if (s->bb_best_depth > 0) report(model, 4, "      The B&B level was %d at the optimal solution.\n", s->bb_best_depth);
    }
    report(model, 4, "      Total solver time was %.3f seconds.\n", model->time_finished - model->time_started);
  }
  return model->solve_status;
}

namespace {

// An unscaled LP whose solve broke down numerically, or that the simplex
// found infeasible, is solved once more on geometrically scaled data
// (factors rounded to powers of 2, so that taking them out afterwards gives
// back the caller's numbers exactly). Badly scaled models lose feasibility
// to round-off time and again without scaling, and their phase 1 may end
// short of a feasible point that exists. An infeasible verdict stands
// unless the scaled solve finds a point (one that passed the final check
// on the caller's model).
// A MIP gets the same second try when its search broke down, or when it
// was found infeasible, by its root relaxation or by the whole search: node
// LPs on scaled data under cut rows have called the branch that held the
// optimum infeasible. Only a point found by the second search overrules.
int solve_scaled_after_failure(model_rec* model, int status) {
  simplex_state* s = spx_state(model);
  const bool mip = has_branching_entities(model);
  const bool infeasible = status == STATUS_INFEASIBLE && s->search_ran;
  // Scale factors that are no powers of 2 change the caller's numbers by
  // round-off, which on ill-conditioned models is enough to lose the
  // feasible set: those models get the same second try.
  const bool rounded_scaling = is_scaled(model) && (model->scale_mode & SCL_ROUND_POW2) == 0;
  if ((status != STATUS_NUMERIC_FAILURE && !infeasible) || (is_scaled(model) && !rounded_scaling) || s->sub_run ||
      model->bb_level > 0)
    return status;
  // The time limit holds for both solves together.
  const int caller_timeout = model->timeout_seconds;
  if (caller_timeout > 0) {
    const double left = caller_timeout - (timer_now() - model->time_started);
    if (left < 1) return status;
    model->timeout_seconds = static_cast<int>(left);
  }
  const int caller_mode = model->scale_mode;
  if (rounded_scaling) unscale_model(model);
  model->scale_mode = SCL_TYPE_GEOMETRIC | SCL_ROUND_POW2 | SCL_FINAL_MAX_PASS;
  scale_model(model);
  if (!is_scaled(model)) {
    model->scale_mode = caller_mode;
    model->timeout_seconds = caller_timeout;
    return status;
  }
  const char* was = rounded_scaling ? "scaled" : "unscaled";
  if (infeasible)
    report(model, 5, "\nInfeasible on the %s model; solving it again with power-of-2 scaling.\n", was);
  else
    report(model, 4, "\nNumerical failure on the %s model; solving it again with power-of-2 scaling.\n", was);
  default_basis(model);
  int again = 0;
  try {
    again = spx_solve(model);
  } catch (const std::bad_alloc&) {
    // Out of memory: the solve is taken back on the scaled model, then the
    // caller's numbers and limits return.
    abandon_solve(model);
    unscale_model(model);
    model->scale_mode = caller_mode;
    model->timeout_seconds = caller_timeout;
    throw;
  }
  unscale_model(model);
  model->scale_mode = caller_mode;
  model->timeout_seconds = caller_timeout;
  model->refactor_request = 1;
  model->bounds_unshifted = 1;
  if (infeasible && again != STATUS_OPTIMAL && again != STATUS_UNBOUNDED &&
      !(mip && again == STATUS_SUBOPTIMAL && model->solution_count > 0)) {
    // No point found this way either: the first verdict holds.
    again = STATUS_INFEASIBLE;
    model->solve_status = again;
  }
  return again;
}

// A MIP whose relaxation is unbounded is unbounded only when it has an
// integer point at all; otherwise it is infeasible. The same model is
// searched once more without an objective (stopping at the first point it
// finds), from a fresh start: no incumbent, bound or start value of the
// unbounded run may prune it. The caller's objective, bound, breaks and
// time limit come back on every way out. (A verdict of presolve stands: it
// says unbounded only with a point in hand.)
class objective_hidden {
 public:
  explicit objective_hidden(model_rec* m)
      : m_(m), bound_(m->objective_bound), brk_value_(m->break_value), brk_first_(m->break_first),
        print_(m->print_mode), mask_(m->msg_mask), timeout_(m->timeout_seconds), presolve_(m->presolve_mode) {
    sparse_matrix* mat = m->matrix;
    for (int p = 0; p < mat->column_ends[mat->columns]; ++p)
      if (mat->elem_row[p] == 0 && mat->value[p] != 0) {
        saved_.push_back({mat->elem_col[p], mat->value[p]});
        mat->value[p] = 0;  // kept in place: the row's pattern, and so every index, stays as it was
      }
    m->objective_bound = is_chsign(m, 0) ? m->infinity_value : -m->infinity_value;
    m->break_value = -m->objective_bound;
    m->break_first = 1;
    m->print_mode = 0;  // the caller hears of no point of this search
    m->msg_mask = 0;
  }
  ~objective_hidden() {
    sparse_matrix* mat = m_->matrix;
    for (const auto& [col, v] : saved_) {
      const int p = mat_findelm(mat, 0, col);
      if (p >= 0) mat->value[p] = v;
    }
    mat_invalidate(mat);
    m_->objective_bound = bound_;
    m_->break_value = brk_value_;
    m_->break_first = brk_first_;
    m_->print_mode = print_;
    m_->msg_mask = mask_;
    m_->timeout_seconds = timeout_;
    m_->presolve_mode = presolve_;
    m_->refactor_request = 1;
    m_->bounds_unshifted = 1;
  }
  objective_hidden(const objective_hidden&) = delete;
  objective_hidden& operator=(const objective_hidden&) = delete;

 private:
  model_rec* m_;
  std::vector<std::pair<int, double>> saved_;
  double bound_, brk_value_;
  vbool brk_first_;
  int print_, mask_, timeout_, presolve_;
};

// A ray met from a crash basis is looked for once more from the slack
// basis: a crash basis has shown a ray where the relaxation is bounded.
// Returns the second search's status.
int search_again_from_slack_basis(model_rec* model) {
  const int caller_crash = model->crash_mode;
  model->crash_mode = CRASH_OFF;
  default_basis(model);
  int again = 0;
  try {
    again = spx_solve(model);
  } catch (const std::bad_alloc&) {
    model->crash_mode = caller_crash;
    throw;
  }
  model->crash_mode = caller_crash;
  return again;
}

int settle_unbounded_mip(model_rec* model, int status) {
  simplex_state* s = spx_state(model);
  if (status != STATUS_UNBOUNDED || !has_branching_entities(model) || s->sub_run || model->bb_level > 0 ||
      model->simplex_status == STATUS_RUNNING || !model->matrix || !s->search_ran)
    return status;
  const double started = model->time_started;
  if (model->crash_mode != CRASH_OFF) {
    const int caller_timeout = model->timeout_seconds;
    if (caller_timeout > 0) {
      const double left = caller_timeout - (timer_now() - started);
      if (left < 1) return model->solve_status = STATUS_TIMEOUT;
      model->timeout_seconds = static_cast<int>(left);
    }
    report(model, 5, "\nThe relaxation is unbounded; looking for the ray again from the slack basis.\n");
    // Its infeasible verdict, which contradicts the ray just found, gets the
    // same second try on power-of-2 scaled data as a first solve (mip 402532:
    // a feasible point pinned by rows whose round-off under plain scale
    // factors grows to 3e-2 in the last row).
    const int again = solve_scaled_after_failure(model, search_again_from_slack_basis(model));
    model->timeout_seconds = caller_timeout;
    model->time_started = started;
    // A finite answer, checked against the caller's model, overrules the ray.
    if (again == STATUS_OPTIMAL || again == STATUS_SUBOPTIMAL) return again;
    model->solve_status = status;
  }
  const long long iterations = model->total_iter, nodes = model->bb_node_count;
  const int caller_timeout = model->timeout_seconds;
  int found;
  {
    objective_hidden hidden(model);
    // The time left of the caller's limit; false when none is.
    auto time_left = [&]() {
      if (caller_timeout <= 0) return true;
      const double left = caller_timeout - (timer_now() - started);
      if (left < 1) return false;
      model->timeout_seconds = static_cast<int>(left);
      return true;
    };
    if (!time_left()) return model->solve_status = STATUS_TIMEOUT;
    report(model, 5, "\nThe relaxation is unbounded; looking for an integer point.\n");
    found = spx_solve(model);
    // Cut rows, tight at the points this search looks for, have made a
    // feasible branch read infeasible: that verdict is checked without them.
    if (found == STATUS_INFEASIBLE && model->mip && model->mip->searched_with_cuts) {
      if (!time_left()) return model->solve_status = STATUS_TIMEOUT;
      model->presolve_mode &= ~PRE_CUTS;
      found = spx_solve(model);
    }
  }
  model->time_started = started;
  model->total_iter += iterations;
  model->bb_node_count += nodes;
  if (found == STATUS_OPTIMAL || found == STATUS_SUBOPTIMAL) {
    // A point and a ray of the relaxation: the objective has no bound.
    found = STATUS_UNBOUNDED;
    model->best_values[0] = is_chsign(model, 0) ? model->infinity_value : -model->infinity_value;
  }
  // Otherwise infeasible, or whatever stopped the search for a point.
  model->solve_status = found;
  return found;
}

// A column in no row whose objective improves without limit makes the
// model unbounded exactly when the rest of it is feasible. The simplex has
// broken down on such models with the column in place (mip 403202: a
// primal ray met again and again at a basis that had drifted infeasible):
// after a numerical failure the rest is solved once more with those columns
// held at a finite value, and its verdict settles the model's.
int settle_failure_by_empty_rays(model_rec* model, int status) {
  simplex_state* s = spx_state(model);
  if (status != STATUS_NUMERIC_FAILURE || s->sub_run || model->bb_level > 0 || !model->matrix ||
      model->sos_count > 0 || !s->search_ran)
    return status;
  const sparse_matrix* mat = model->matrix;
  const double inf = model->infinity_value;
  const bool maximise = is_maxim(model) != 0;
  struct held { int col; double lower, upper; };
  std::vector<held> rays;
  for (int j = 1; j <= model->n_columns; ++j) {
    bool empty = true;
    for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j] && empty; ++p)
      empty = mat->elem_row[p] == 0 || mat->value[p] == 0;
    const double c = get_mat(model, 0, j);
    if (!empty || c == 0 || is_semicont(model, j)) continue;
    const double lo = get_lowbo(model, j), up = get_upbo(model, j);
    const bool rises = (c > 0) == maximise;  // the objective improves as the column grows
    if (rises ? up < inf : lo > -inf) continue;
    rays.push_back({j, lo, up});
  }
  if (rays.empty()) return status;
  const int caller_timeout = model->timeout_seconds;
  if (caller_timeout > 0) {
    const double left = caller_timeout - (timer_now() - model->time_started);
    if (left < 1) return status;
    model->timeout_seconds = static_cast<int>(left);
  }
  report(model, 5, "\nNumerical failure with %d unbounded empty column(s); solving the rest for feasibility.\n",
         static_cast<int>(rays.size()));
  for (const held& h : rays) {
    double v = h.lower > -inf ? h.lower : h.upper < inf ? h.upper : 0.0;
    if (is_int(model, h.col)) v = h.lower > -inf ? std::ceil(v) : std::floor(v);
    set_bounds(model, h.col, v, v);
  }
  default_basis(model);
  int again = 0;
  auto restore = [&] {
    for (const held& h : rays) set_bounds(model, h.col, h.lower, h.upper);
    model->timeout_seconds = caller_timeout;
  };
  try {
    again = spx_solve(model);
  } catch (const std::bad_alloc&) {
    restore();
    throw;
  }
  restore();
  if (again == STATUS_OPTIMAL || again == STATUS_UNBOUNDED || (again == STATUS_SUBOPTIMAL && model->solution_count > 0)) {
    again = STATUS_UNBOUNDED;
    if (model->best_values) model->best_values[0] = is_chsign(model, 0) ? inf : -inf;
  } else if (again != STATUS_INFEASIBLE) {
    again = status;
  }
  model->solve_status = again;
  return again;
}

}  // namespace

void abandon_solve(model_rec* model) {
  // Each step on its own: one that runs out of memory again must not keep
  // the others from running.
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
    }
  };
  model->search_break = 1;
  attempt([&] {
    while (model->bb_stack) close_bb_node(model->bb_stack);
  });
  attempt([&] {
    if (model->artificial_count > 0) remove_artificials(model);
  });
  model->artificial_count = 0;
  attempt([&] { remove_cut_rows(model); });
  // The basis may be caught in the middle of an exchange: the next solve
  // starts from the slack basis, and postprocess computes no duals from it.
  model->basis_is_valid = 0;
  attempt([&] { postprocess(model); });
  presolve_finish(model);
  if (model->spx) {
    model->spx->in_run = false;
    model->spx->factor_warm = false;
    model->spx->preprocessed = false;
  }
  model->refactor_request = 1;
  model->solve_status = STATUS_OUT_OF_MEMORY;
  model->time_finished = timer_now();
}

int solve_entry(model_rec* model) {
  model->simplex_status = -1;
  // Sensitivity arrays of an earlier solve are sized for the model as it was
  // then: they go before any early return, or the getters read past them.
  if (free_sensitivity) free_sensitivity(model);
  if (model->mip) model->mip->searched_with_cuts = false;
  if (model->bb_level > 1) return 2;
  int status = settle_failure_by_empty_rays(
      model, settle_unbounded_mip(model, solve_scaled_after_failure(model, spx_solve(model))));
  if (model->lag_matrix && model->lag_matrix->rows > 0 && model->simplex_status == -1) {
    if (status != 0) {
      report(model, 3, "\nCannot do Lagrangean optimization since core model was not solved.\n");
    } else if (lag_solve) {
      return lag_solve(model, model->objective_bound, 100);
    }
  }
  return status;
}

}  // namespace vx

// ---- result getters ----

namespace {

bool valid_basis(model_rec* lp, const char* fn) {
  if (!lp) return false;
  if (!lp->basis_is_valid) {
    vx::report(lp, 1, "%s: Not a valid basis\n", fn);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

VX_API double VX_CALL get_objective(model_rec* lp) {
  VX_GUARD(lp, "get_objective", 0.0, {
    if (!valid_basis(lp, "get_objective")) return 0.0;
    return lp->best_values[0];
  });
}

VX_API double VX_CALL get_working_objective(model_rec* lp) {
  VX_GUARD(lp, "get_working_objective", 0.0, {
    if (!valid_basis(lp, "get_working_objective")) return 0.0;
    // Inside the search the working solution is built after every node LP.
    if (lp->solve_status == STATUS_RUNNING && lp->bb_stack && lp->solution) return lp->solution[0];
    if (lp->solve_status == STATUS_RUNNING && lp->solution_count == 0)
      return vx::is_chsign(lp, 0) ? lp->rhs[0] : -lp->rhs[0];
    if (lp->solve_status == STATUS_RUNNING) return lp->solution[0];
    return lp->best_values[0];
  });
}

VX_API vbool VX_CALL get_variables(model_rec* lp, double* var) {
  VX_GUARD(lp, "get_variables", (vbool)0, {
    if (!valid_basis(lp, "get_variables") || !var) return (vbool)0;
    std::memcpy(var, lp->best_values + lp->n_rows + 1, sizeof(double) * lp->n_columns);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_ptr_variables(model_rec* lp, double** var) {
  VX_GUARD(lp, "get_ptr_variables", (vbool)0, {
    if (!valid_basis(lp, "get_ptr_variables") || !var) return (vbool)0;
    *var = lp->best_values + lp->n_rows + 1;
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_constraints(model_rec* lp, double* constr) {
  VX_GUARD(lp, "get_constraints", (vbool)0, {
    if (!valid_basis(lp, "get_constraints") || !constr) return (vbool)0;
    std::memcpy(constr, lp->best_values + 1, sizeof(double) * lp->n_rows);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_ptr_constraints(model_rec* lp, double** constr) {
  VX_GUARD(lp, "get_ptr_constraints", (vbool)0, {
    if (!valid_basis(lp, "get_ptr_constraints") || !constr) return (vbool)0;
    *constr = lp->best_values + 1;
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_primal_solution(model_rec* lp, double* pv) {
  VX_GUARD(lp, "get_primal_solution", (vbool)0, {
    if (!valid_basis(lp, "get_primal_solution") || !pv) return (vbool)0;
    std::memcpy(pv, lp->best_values, sizeof(double) * (lp->n_total + 1));
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_ptr_primal_solution(model_rec* lp, double** pv) {
  VX_GUARD(lp, "get_ptr_primal_solution", (vbool)0, {
    if (!valid_basis(lp, "get_ptr_primal_solution") || !pv) return (vbool)0;
    *pv = lp->best_values;
    return (vbool)1;
  });
}

VX_API int VX_CALL get_solutioncount(model_rec* lp) { return lp ? lp->solution_count : 0; }

}  // extern "C"
