// Duals and sensitivity analysis from the final basis, and their getters.
//
// All three routines read the basis as the simplex left it: rhs holds the
// basic values measured from their lower bounds, upbo holds column ranges
// (bounds shifted), and the factorization in the package is current. The
// products are those of refactor.hpp over the extended basis whose row 0 is
// the objective, so y = e_0^T B^-1 priced against [I A] gives every
// variable's reduced cost in the stored (minimised, scaled) form; the signs
// and units are turned into the caller's at the end.
#include "simplex/sensitivity.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "model/matrix.hpp"
#include "prep/lp_presolve.hpp"
#include "prep/prep.hpp"
#include "simplex/refactor.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {
namespace {

// Work arrays are owned until handed to the model, so that an exception from
// a solve with the basis (out of memory) cannot leak them.
struct free_deleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using owned_array = std::unique_ptr<T[], free_deleter>;

template <class T>
owned_array<T> alloc_array(model_rec* model, int count) {
  size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(T);
  owned_array<T> block(static_cast<T*>(std::calloc(1, bytes)));
  if (block == nullptr) report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(bytes));
  return block;
}

void release(double*& p) {
  std::free(p);
  p = nullptr;
}

bool is_maximising(const model_rec* m) { return m->row_type && (m->row_type[0] & ROW_GE) != 0; }

bool has_entities(const model_rec* m) { return m->int_count > 0 || m->sc_count > 0 || m->sos_count > 0; }

// Ranging costs a solve with the basis per variable. Inside a solve (while
// the columns are still preprocessed) poll the time limit and the abort
// callback every few variables; a stop abandons the ranges (their getters
// compute them on demand where the basis still allows) and keeps the
// solve's result.
bool ranging_stopped(model_rec* m, int step) {
  if ((step & 15) != 0 || !spx_state(m)->preprocessed) return false;
  const int status = m->solve_status;
  if (!poll_abort(m, -1)) return false;
  m->solve_status = status;
  report(m, 4, "Sensitivity analysis stopped by the time limit or the abort callback.\n");
  return true;
}

double plus_zero(double x) { return x == 0 ? 0.0 : x; }

// Raw reduced costs of all variables over 0..sum into d (stored form): the
// row part holds y = e_0^T B^-1, the nonbasic columns y . a_j, basic ones 0.
bool raw_reduced_costs(model_rec* model, double* d) {
  const int sum = model->n_rows + model->n_columns;
  owned_array<int> list = alloc_array<int>(model, sum + 1);
  if (list == nullptr) return false;
  const double eps = model->eps_machine;
  btran_row(model, 0, d, nullptr, eps, 1.0);
  build_var_list(model, SCAN_USER_VARS | USE_NONBASIC_VARS, list.get(), false);
  row_times_columns(model, list.get(), d, nullptr, 0, eps, 1.0, d, nullptr);
  return true;
}

}  // namespace

void free_sensitivity(model_rec* model) {
  if (model == nullptr) return;
  release(model->duals);
  release(model->dual_from);
  release(model->dual_till);
  release(model->obj_from);
  release(model->obj_till);
  release(model->obj_from_till_basic);
}

bool compute_duals(model_rec* model) {
  release(model->duals);
  if (!model->basis_is_valid || model->refactor_request || model->bounds_unshifted || model->bfp == nullptr ||
      model->bfp_data == nullptr)
    return false;
  const int rows = model->n_rows, sum = model->n_rows + model->n_columns;
  owned_array<double> held = alloc_array<double>(model, sum + 1);
  double* d = held.get();
  if (d == nullptr || !raw_reduced_costs(model, d)) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  const bool obj_chsign = is_chsign(model, 0);
  for (int i = 1; i <= rows; i++) {
    if (model->is_basic[i])
      d[i] = 0;
    else if (is_chsign(model, i) == obj_chsign)
      d[i] = plus_zero(-d[i]);
  }
  if (obj_chsign)
    for (int v = rows + 1; v <= sum; v++) d[v] = plus_zero(-d[v]);
  const double s0 = row_scale(model, 0);
  for (int v = 1; v <= sum; v++) {
    double x = to_stored_value(model, d[v] / s0, v);
    d[v] = std::fabs(x) < model->eps_primal ? 0.0 : x;
  }
  d[0] = 0;
  model->duals = held.release();
  model->sensitivity_rows = rows;
  model->sensitivity_columns = model->n_columns;
  return true;
}

bool compute_dual_ranges(model_rec* model) {
  release(model->dual_from);
  release(model->dual_till);
  release(model->obj_from_till_basic);
  // A factorization waiting to be redone may hold another row count.
  if (!model->basis_is_valid || model->refactor_request || model->bfp == nullptr || model->bfp_data == nullptr)
    return false;
  const int rows = model->n_rows, columns = model->n_columns, sum = rows + columns;
  const double inf = model->infinity_value, eps = model->eps_machine;
  owned_array<double> col_held = alloc_array<double>(model, rows + 1);
  owned_array<double> from_held = alloc_array<double>(model, sum + 1);
  owned_array<double> till_held = alloc_array<double>(model, sum + 1);
  owned_array<double> basic_held = alloc_array<double>(model, columns + 1);
  if (!col_held || !from_held || !till_held || !basic_held) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  double* col = col_held.get();
  double* from_a = from_held.get();
  double* till_a = till_held.get();
  double* basic_a = basic_held.get();
  model->dual_from = from_held.release();
  model->dual_till = till_held.release();
  model->obj_from_till_basic = basic_held.release();
  model->sensitivity_rows = rows;
  model->sensitivity_columns = columns;
  const double* sol = model->solution;
  bool ok = true;
  for (int v = 1; v <= sum; v++) {
    if (ranging_stopped(model, v)) {
      release(model->dual_from);
      release(model->dual_till);
      release(model->obj_from_till_basic);
      break;
    }
    double from = inf, till = inf, value = inf;
    if (!model->is_basic[v]) {
      if (!ftran_column(model, v, col, nullptr, eps, 1.0, false)) {
        ok = false;
        break;
      }
      const bool zero_value = std::fabs(sol[v]) <= eps;
      for (int k = 1; k <= rows; k++) {
        const double a = col[k];
        if (std::fabs(a) <= eps) continue;
        // Step to the basic variable's lower bound...
        double t = to_user_value(model, model->rhs[k] / a, v);
        if (v > rows && zero_value && model->lowbo[v] <= t && t < value) value = t;
        if (t <= 0 && a < 0 && -t < from) from = plus_zero(-t);
        if (t >= 0 && a > 0 && t < till) till = t;
        // ... and to its upper bound when it has one.
        const double u = model->upbo[model->basis_heading[k]];
        if (u < inf) {
          t = to_user_value(model, (model->rhs[k] - u) / a, v);
          if (v > rows && zero_value && model->lowbo[v] <= t && t < value) value = t;
          if (t <= 0 && a > 0 && -t < from) from = plus_zero(-t);
          if (t >= 0 && a < 0 && t < till) till = t;
        }
      }
      if (!model->at_lower[v]) std::swap(from, till);
      if (v <= rows && !is_chsign(model, v)) std::swap(from, till);
    }
    from_a[v] = from >= inf ? -inf : sol[v] - from;
    till_a[v] = till >= inf ? inf : sol[v] + till;
    if (v > rows) {
      if (value < inf) {
        const double u = model->upbo[v];
        if (!model->at_lower[v]) value = u - value;
        if (u < inf && value > u) value = u;
        value += model->lowbo[v];
      } else {
        value = -inf;
      }
      basic_a[v - rows] = value;
    }
  }
  return ok;
}

bool compute_objective_ranges(model_rec* model) {
  release(model->obj_from);
  release(model->obj_till);
  if (!model->basis_is_valid || model->refactor_request || model->bfp == nullptr || model->bfp_data == nullptr)
    return false;
  const int rows = model->n_rows, columns = model->n_columns, sum = rows + columns;
  const double inf = model->infinity_value, eps = model->eps_machine;
  const bool maxim = is_maximising(model);
  owned_array<double> d_held = alloc_array<double>(model, sum + 1);
  owned_array<double> cost_held = alloc_array<double>(model, columns + 1);
  owned_array<double> prow_held = alloc_array<double>(model, sum + 1);
  owned_array<int> list_held = alloc_array<int>(model, sum + 1);
  owned_array<double> from_held = alloc_array<double>(model, columns + 1);
  owned_array<double> till_held = alloc_array<double>(model, columns + 1);
  double* d = d_held.get();
  double* cost = cost_held.get();
  double* prow = prow_held.get();
  int* list = list_held.get();
  double* from_a = from_held.get();
  double* till_a = till_held.get();
  if (!d || !cost || !prow || !list || !from_a || !till_a || !raw_reduced_costs(model, d) ||
      !get_row(model, 0, cost)) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  build_var_list(model, SCAN_USER_VARS | SCAN_SLACK_VARS | USE_NONBASIC_VARS, list, false);
  // Basis position of every basic variable.
  std::vector<int> position(sum + 1, 0);
  for (int k = 1; k <= rows; k++) position[model->basis_heading[k]] = k;
  for (int j = 1; j <= columns; j++) {
    if (ranging_stopped(model, j)) return true;  // the work arrays go with their holders
    const int v = rows + j;
    double from = -inf, till = inf;
    if (!model->is_basic[v]) {
      double r = unscaled_coef(model, d[v], 0, j);
      if (maxim) r = -r;
      if (model->upbo[v] != 0) {
        if ((model->at_lower[v] != 0) != !maxim)
          till = cost[j] - r;
        else
          from = cost[j] - r;
      }
    } else if (position[v] > 0) {
      const int k = position[v];
      // Row k of B^-1 [I A]: a unit vector through the inverse, then priced.
      for (int i = 0; i <= rows; i++) prow[i] = 0;
      prow[k] = 1;
      btran_row(model, -1, prow, nullptr, eps, 1.0);
      row_times_columns(model, list, prow, nullptr, 0, eps, 1.0, prow, nullptr);
      double min1 = inf, min2 = inf;
      for (int p = 1; p <= list[0]; p++) {
        const int i = list[p];
        if (model->upbo[i] <= 0 || std::fabs(prow[i]) <= eps) continue;
        const double e = model->at_lower[i] ? -d[i] : d[i];
        if (e >= eps) continue;
        const double q = unscaled_coef(model, std::fabs(d[i] / prow[i]), 0, j);
        double s = prow[i];
        if (!model->at_lower[i]) s = -s;
        if (s < 0)
          min1 = std::fmin(min1, q);
        else
          min2 = std::fmin(min2, q);
      }
      if (model->at_lower[v] == maxim) std::swap(min1, min2);
      if (min1 < inf) from = cost[j] - min1;
      if (min2 < inf) till = cost[j] + min2;
      const double x = model->solution[v];
      const double l = model->lowbo[v], u = model->upbo[v];
      const double lu = to_user_value(model, l, v), uu = to_user_value(model, l + u, v);
      if (!maxim) {
        if (x - lu < eps)
          till = inf;
        else if (uu - x < eps)
          from = -inf;
      } else {
        if (x - lu < eps)
          from = -inf;
        else if (uu - x < eps)
          till = inf;
      }
    }
    from_a[j] = from;
    till_a[j] = till;
  }
  model->obj_from = from_held.release();
  model->obj_till = till_held.release();
  model->sensitivity_rows = rows;
  model->sensitivity_columns = columns;
  return true;
}

void sensitivity_to_caller(model_rec* model, const std::vector<int>& split_map, int columns) {
  const int rows = model->n_rows;
  const double inf = model->infinity_value;
  auto neg = [](double x) { return plus_zero(-x); };
  // Value range [from, till] of x' = -x is [-till, -from] for x.
  auto flip_pair = [&](double* from, double* till, int ia, int ib) {
    if (!from || !till) return;
    double f = from[ia], t = till[ia];
    from[ib] = t >= inf ? -inf : neg(t);
    till[ib] = f <= -inf ? inf : neg(f);
  };
  const int limit = static_cast<int>(split_map.size()) - 1;
  bool changed = false;
  for (int j = 1; j <= columns && j <= limit; j++) {
    const int m = split_map[j];
    const int v = rows + j;
    if (m != 0) changed = true;
    if (m == -j) {
      if (model->duals) model->duals[v] = neg(model->duals[v]);
      flip_pair(model->dual_from, model->dual_till, v, v);
      flip_pair(model->obj_from, model->obj_till, j, j);
      if (model->obj_from_till_basic && model->obj_from_till_basic[j] > -inf)
        model->obj_from_till_basic[j] = neg(model->obj_from_till_basic[j]);
    } else if (m > 0 && m <= model->n_columns && model->is_basic && model->is_basic[rows + m] &&
               !model->is_basic[v]) {
      // The negative part carries the value: its ranges, mirrored, are the column's.
      const int n = rows + m;
      if (model->duals) model->duals[v] = neg(model->duals[n]);
      flip_pair(model->dual_from, model->dual_till, n, v);
      flip_pair(model->obj_from, model->obj_till, m, j);
      if (model->obj_from_till_basic) model->obj_from_till_basic[j] = -inf;
    }
  }
  // The negative-part columns are about to go; the arrays keep their
  // length but now describe the caller's columns only. The solved size is
  // kept even without arrays, for the getters computing on first use.
  model->sensitivity_rows = rows;
  model->sensitivity_columns = columns;
  // The factorization holds the flipped columns: whatever is computed later
  // from this basis must refactorize first.
  if (changed && model->basis_is_valid) model->refactor_request = 1;
}

bool refresh_for_sensitivity(model_rec* model) {
  if (!model->basis_is_valid || model->bfp == nullptr) return false;
  if (!model->refactor_request && !model->bounds_unshifted && model->bfp_data != nullptr) return true;
  // Back to the caller's bounds (the search may have left its own in the
  // working copies), then factorize and rebuild the basic solution.
  const int sum = model->n_rows + model->n_columns;
  for (int v = 0; v <= sum; v++) {
    model->upbo[v] = model->orig_upbo[v];
    model->lowbo[v] = model->orig_lowbo[v];
  }
  model->bounds_unshifted = VX_TRUE;
  if (!invert(model, INIT_SHIFT_BOUNDS, VX_TRUE)) return false;
  model->refactor_request = 0;
  build_solution(model, model->solution);
  return true;
}

}  // namespace vx

// ---- getters ----

namespace {

using vx::report;

bool valid_basis(model_rec* lp, const char* fn) {
  if (!lp->basis_is_valid) {
    report(lp, 1, "%s: Not a valid basis\n", fn);
    return false;
  }
  return true;
}

bool any_sensitivity(const model_rec* lp) {
  return lp->duals || lp->dual_from || lp->dual_till || lp->obj_from || lp->obj_till || lp->obj_from_till_basic;
}

// Rows or columns added or deleted since the arrays were computed: they no
// longer fit the model (and the basis is no longer the solved one).
bool resized_since(const model_rec* lp) {
  return lp->sensitivity_rows != lp->n_rows || lp->sensitivity_columns != lp->n_columns;
}

// After branch-and-bound nodes the basis is that of the last node, so
// arrays that were not kept during the search cannot be rebuilt; neither
// can arrays of a model resized since its solve.
bool unknown_after_search(model_rec* lp, const char* fn) {
  if (resized_since(lp)) {
    if (any_sensitivity(lp)) vx::free_sensitivity(lp);
    report(lp, 1, "%s: Sensitivity unknown\n", fn);
    return true;
  }
  if (vx::has_entities(lp) && (lp->bb_node_count > 0 || vx::search_basis_foreign(lp))) {
    report(lp, 1, "%s: Sensitivity unknown\n", fn);
    return true;
  }
  return false;
}

// A column the solve split into two parts (negative lower and positive
// upper bound) leaves a final basis that, once the parts are merged back,
// no longer describes a vertex the ranging can read; its ranges are only
// known when computed during the solve (PRE_WANT_SENSITIVITY).
bool had_split_columns(const model_rec* lp) {
  const double neg = lp->neg_range, inf = lp->infinity_value;
  for (int j = 1; j <= lp->n_columns; j++) {
    // neg_range is in the caller's units, the stored bounds are scaled.
    const int k = lp->n_rows + j;
    const double l = vx::to_user_value(lp, lp->orig_lowbo[k], k), u = vx::to_user_value(lp, lp->orig_upbo[k], k);
    const bool flipped = u <= 0 || (std::fabs(neg) < inf && u < -neg && l <= neg);
    if (!flipped && l <= neg && u >= -neg && l < 0) return true;
  }
  return false;
}

bool ranges_unknown(model_rec* lp, const char* fn) {
  if (unknown_after_search(lp, fn)) return true;
  if (had_split_columns(lp)) {
    report(lp, 1, "%s: Sensitivity unknown\n", fn);
    return true;
  }
  return false;
}

bool ensure_duals(model_rec* lp, const char* fn) {
  if (lp->duals && !resized_since(lp)) return true;
  if (unknown_after_search(lp, fn) || !vx::refresh_for_sensitivity(lp)) return false;
  return vx::compute_duals(lp) && lp->duals;
}

bool ensure_dual_ranges(model_rec* lp, const char* fn) {
  if (lp->dual_from && lp->dual_till && lp->obj_from_till_basic && !resized_since(lp)) return true;
  if (ranges_unknown(lp, fn) || !vx::refresh_for_sensitivity(lp)) return false;
  return vx::compute_dual_ranges(lp) && lp->dual_from && lp->dual_till && lp->obj_from_till_basic;
}

bool ensure_objective_ranges(model_rec* lp, const char* fn) {
  if (lp->obj_from && lp->obj_till && !resized_since(lp)) return true;
  if (ranges_unknown(lp, fn) || !vx::refresh_for_sensitivity(lp)) return false;
  return vx::compute_objective_ranges(lp) && lp->obj_from && lp->obj_till;
}

bool ptr_sensitivity_rhs(model_rec* lp, const char* fn, double** duals, double** from, double** till) {
  if (!valid_basis(lp, fn)) return false;
  if (duals) {
    if (!ensure_duals(lp, fn)) return false;
    *duals = lp->duals + 1;
  }
  if (from || till) {
    if (!ensure_dual_ranges(lp, fn)) return false;
    if (from) *from = lp->dual_from + 1;
    if (till) *till = lp->dual_till + 1;
  }
  return true;
}

bool ptr_sensitivity_objex(model_rec* lp, const char* fn, double** from, double** till, double** value) {
  if (!valid_basis(lp, fn)) return false;
  if (from || till) {
    if (!ensure_objective_ranges(lp, fn)) return false;
    if (from) *from = lp->obj_from + 1;
    if (till) *till = lp->obj_till + 1;
  }
  if (value) {
    if (!ensure_dual_ranges(lp, fn)) return false;
    *value = lp->obj_from_till_basic + 1;
  }
  return true;
}

void copy_out(double* dst, const double* src, int n) {
  if (dst && src && n > 0) std::memcpy(dst, src, sizeof(double) * static_cast<size_t>(n));
}

}  // namespace

extern "C" {

VX_API vbool VX_CALL get_ptr_sensitivity_rhs(model_rec* lp, double** duals, double** dualsfrom,
                                             double** dualstill) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_ptr_sensitivity_rhs", (vbool)0, {
    return ptr_sensitivity_rhs(lp, "get_ptr_sensitivity_rhs", duals, dualsfrom, dualstill) ? (vbool)1 : (vbool)0;
  });
}

VX_API vbool VX_CALL get_sensitivity_rhs(model_rec* lp, double* duals, double* dualsfrom, double* dualstill) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_sensitivity_rhs", (vbool)0, {
    double *d = nullptr, *f = nullptr, *t = nullptr;
    if (!ptr_sensitivity_rhs(lp, "get_sensitivity_rhs", duals ? &d : nullptr, dualsfrom ? &f : nullptr,
                             dualstill ? &t : nullptr))
      return (vbool)0;
    const int n = lp->n_rows + lp->n_columns;
    copy_out(duals, d, n);
    copy_out(dualsfrom, f, n);
    copy_out(dualstill, t, n);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_ptr_sensitivity_objex(model_rec* lp, double** objfrom, double** objtill,
                                               double** objfromvalue, double** /*unused*/) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_ptr_sensitivity_objex", (vbool)0, {
    return ptr_sensitivity_objex(lp, "get_ptr_sensitivity_objex", objfrom, objtill, objfromvalue) ? (vbool)1
                                                                                                  : (vbool)0;
  });
}

VX_API vbool VX_CALL get_ptr_sensitivity_obj(model_rec* lp, double** objfrom, double** objtill) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_ptr_sensitivity_obj", (vbool)0, {
    return ptr_sensitivity_objex(lp, "get_ptr_sensitivity_obj", objfrom, objtill, nullptr) ? (vbool)1 : (vbool)0;
  });
}

// The fourth array has no data behind it; a non-null one is left untouched.
VX_API vbool VX_CALL get_sensitivity_objex(model_rec* lp, double* objfrom, double* objtill, double* objfromvalue,
                                           double* /*unused*/) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_sensitivity_objex", (vbool)0, {
    double *f = nullptr, *t = nullptr, *v = nullptr;
    if (!ptr_sensitivity_objex(lp, "get_sensitivity_objex", objfrom ? &f : nullptr, objtill ? &t : nullptr,
                               objfromvalue ? &v : nullptr))
      return (vbool)0;
    copy_out(objfrom, f, lp->n_columns);
    copy_out(objtill, t, lp->n_columns);
    copy_out(objfromvalue, v, lp->n_columns);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_sensitivity_obj(model_rec* lp, double* objfrom, double* objtill) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_sensitivity_obj", (vbool)0, {
    double *f = nullptr, *t = nullptr;
    if (!ptr_sensitivity_objex(lp, "get_sensitivity_obj", objfrom ? &f : nullptr, objtill ? &t : nullptr,
                               nullptr))
      return (vbool)0;
    copy_out(objfrom, f, lp->n_columns);
    copy_out(objtill, t, lp->n_columns);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_ptr_dual_solution(model_rec* lp, double** duals) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_ptr_dual_solution", (vbool)0, {
    if (!valid_basis(lp, "get_ptr_dual_solution") || !duals) return (vbool)0;
    if (!ensure_duals(lp, "get_ptr_dual_solution")) return (vbool)0;
    *duals = lp->duals;
    return (vbool)1;
  });
}

VX_API vbool VX_CALL get_dual_solution(model_rec* lp, double* duals) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_dual_solution", (vbool)0, {
    if (!valid_basis(lp, "get_dual_solution") || !duals) return (vbool)0;
    if (!ensure_duals(lp, "get_dual_solution")) return (vbool)0;
    copy_out(duals, lp->duals, lp->n_rows + lp->n_columns + 1);
    return (vbool)1;
  });
}

VX_API double VX_CALL get_var_dualresult(model_rec* lp, int index) {
  if (!lp) return 0;
  VX_GUARD(lp, "get_var_dualresult", 0.0, {
    const bool mapped = lp->presolved_flag && lp->index_map;
    const int orows = vx::norig_rows(lp);
    const int limit = mapped ? orows + vx::norig_columns(lp) : lp->n_rows + lp->n_columns;
    if (index < 0 || index > limit) {
      report(lp, 1, "get_var_dualresult: Index %d out of range\n", index);
      return 0.0;
    }
    if (index == 0) return lp->best_values ? lp->best_values[0] : 0.0;
    if (!lp->duals || resized_since(lp)) return 0.0;
    int cur = index;
    if (mapped) {
      double postsolved = 0;
      if (vx::lp_dual(lp, index, &postsolved)) return postsolved;
      const int c = vx::lp_index(lp, index);
      if (c <= 0) return 0.0;
      cur = index > orows ? lp->n_rows + c : c;
    }
    if (cur > lp->n_rows + lp->n_columns) return 0.0;
    return lp->duals[cur];
  });
}

}  // extern "C"
