// Bound perturbation of the primal simplex; see primal_perturb.hpp.
//
// Variable i <= rows is the row variable s_i of a_i x + s_i = b_i with
// 0 <= s_i <= upbo[i]: its lower bound moves down by d when b_i grows by d
// (and its range by d). A column's lower bound lowbo moves down by d and,
// while bounds are shifted, its finite range upbo grows by d. In both cases
// the basic value measured from the lower bound grows by exactly d, because
// the variable's own column of the basis maps to its own position.
#include "simplex/primal_perturb.hpp"

#include <algorithm>
#include <cmath>

#include "simplex/refactor.hpp"

namespace vx {
namespace {

double next_unit(unsigned& seed) {
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  return (seed >> 8) / 16777216.0;
}

// Size of one shift: between one and two times a tenth of eps_perturb (kept
// well above the feasibility tolerance and below 1e-2), growing slowly with
// the magnitude of the bound so that large bounds move visibly.
double shift_size(model_rec* model, unsigned& seed, double bound) {
  const double base = std::min(std::max(model->eps_perturb * 0.1, 10 * model->eps_primal), 1e-2);
  return base * (1 + next_unit(seed)) * (1 + std::min(std::fabs(bound), 1e3) * 1e-3);
}

}  // namespace

int perturb_basic_bounds(model_rec* model, bound_perturbation& p) {
  // The saved ranges are only meaningful while the bounds hold ranges.
  if (model->bounds_unshifted) return 0;
  const int rows = model->n_rows;
  const int last = model->n_total - std::abs(model->artificial_count);
  const double inf = model->infinity_value;
  if (static_cast<int>(p.mark.size()) < last + 1) p.mark.resize(last + 1, 0);
  int count = 0;
  for (int i = 1; i <= rows; i++) {
    const int v = model->basis_heading[i];
    if (v > last || p.mark[v]) continue;
    const double u = model->upbo[v];
    // A fixed variable is no source of stalling: the first step that meets it
    // takes it out of the basis for good.
    if (u < model->eps_primal) continue;
    const double lower = v <= rows ? model->orig_rhs[v] : model->lowbo[v];
    const double dl = shift_size(model, p.seed, lower);
    const bool finite = u < inf;
    const double du = finite ? shift_size(model, p.seed, u) : 0.0;
    p.mark[v] = 1;
    p.vars.push_back(v);
    p.saved_lower.push_back(lower);
    p.saved_upper.push_back(u);
    if (v <= rows) model->orig_rhs[v] += dl;
    else model->lowbo[v] -= dl;
    if (finite) model->upbo[v] = u + dl + du;
    model->rhs[i] += dl;
    count++;
  }
  if (count > 0) p.rounds++;
  return count;
}

bool remove_bound_perturbation(model_rec* model, bound_perturbation& p) {
  if (!p.active()) return false;
  const int rows = model->n_rows;
  for (size_t k = 0; k < p.vars.size(); k++) {
    const int v = p.vars[k];
    if (v <= rows) model->orig_rhs[v] = p.saved_lower[k];
    else model->lowbo[v] = p.saved_lower[k];
    model->upbo[v] = p.saved_upper[k];
    p.mark[v] = 0;
  }
  p.vars.clear();
  p.saved_lower.clear();
  p.saved_upper.clear();
  // The reduced costs do not depend on the bounds: only the basic solution
  // is recomputed.
  if (model->bfp_data) refresh_basic_solution(model, INIT_BOUNDS_SHIFTED);
  return true;
}

}  // namespace vx
