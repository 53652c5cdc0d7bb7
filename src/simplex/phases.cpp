// The phase drivers: spx_run chooses and sequences the primal and the dual
// loop; primloop runs the primal simplex (phase 1 over artificial columns
// when the start basis is infeasible), dualloop the dual simplex (phase 1 by
// lowering every column cost until the slack basis is dual feasible).
#include <algorithm>
#include <cmath>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/params.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/primal_perturb.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"

namespace vx {
namespace {

constexpr double feas_tol = 1e-9;   // primal feasibility of a start basis
constexpr int stall_limit_base = 50;

int shift_mode(const model_rec* m) { return m->bounds_unshifted ? INIT_SHIFT_BOUNDS : INIT_BOUNDS_SHIFTED; }

bool refactorize(model_rec* model) {
  // A low refactorization frequency is reported by invert as a numeric
  // failure although the factorization stands; the loops recover from
  // inaccuracy themselves, so the run goes on.
  const int saved = model->solve_status;
  if (model->spx) model->spx->dual_drow_valid = model->spx->primal_drow_valid = false;
  bool ok = invert(model, shift_mode(model), 1) != 0;
  // The loops take any failed refactorization for a singular basis; running
  // out of memory is remembered for spx_run to end the run with.
  if (!ok && model->solve_status == STATUS_OUT_OF_MEMORY && model->spx) model->spx->out_of_memory = true;
  // A poll inside invert that asks to stop is no singular basis: the stop
  // status stays and every loop leaves at once.
  if (note_stop(model)) return false;
  if (model->solve_status == STATUS_NUMERIC_FAILURE && saved != STATUS_NUMERIC_FAILURE) model->solve_status = saved;
  model->refactor_request = 0;
  return ok;
}

void size_work(model_rec* model) {
  simplex_state* s = spx_state(model);
  const size_t n = model->n_total + 1;
  s->drow.assign(n, 0.0);
  s->dual_drow_valid = s->primal_drow_valid = false;
  s->prow.assign(n, 0.0);
  s->pcol.assign(n, 0.0);
  s->nzdrow.assign(n + 1, 0);
  s->nzprow.assign(n + 1, 0);
}

bool is_artificial(const model_rec* m, int var) {
  return m->artificial_count > 0 && var > m->n_total - m->artificial_count;
}

// The infeasibility left in the artificials. A basic artificial a little
// below zero is a step of the Harris ratio test past its row's bound: the
// variable it copied has moved that far into its own range, which is
// feasible, so only positive values count.
double artificial_sum(const model_rec* m) {
  double sum = 0;
  for (int i = 1; i <= m->n_rows; i++)
    if (is_artificial(m, m->basis_heading[i]) && m->rhs[i] > 0) sum += m->rhs[i];
  return sum;
}

// The largest value of a basic artificial.
double largest_artificial(const model_rec* m) {
  double big = 0;
  for (int i = 1; i <= m->n_rows; i++)
    if (is_artificial(m, m->basis_heading[i])) big = std::max(big, m->rhs[i]);
  return big;
}

// Pivots every basic artificial out of the basis at value zero, replacing it
// by the nonbasic variable with the largest entry in its row of the tableau
// (free or boxed variables preferred over fixed ones). Such a variable always
// exists because [I A] has full row rank.
void drive_out_artificials(model_rec* model) {
  simplex_state* s = spx_state(model);
  const int rows = model->n_rows;
  std::vector<int> list(model->n_total + 2, 0);
  build_var_list(model, SCAN_USER_VARS | SCAN_SLACK_VARS | USE_NONBASIC_VARS, list.data(), false);
  std::vector<double> rho(model->n_total + 1, 0.0), alpha(model->n_total + 1, 0.0);
  std::vector<int> nz(model->n_total + 2, 0);
  for (int k = 1; k <= rows && model->solve_status == STATUS_RUNNING; k++) {
    if (!is_artificial(model, model->basis_heading[k])) continue;
    std::fill(rho.begin(), rho.end(), 0.0);
    rho[k] = 1;
    btran_row(model, -1, rho.data(), nullptr, 0.0, 1.0);
    rho[0] = 0;
    std::fill(alpha.begin(), alpha.end(), 0.0);
    row_times_columns(model, list.data(), rho.data(), nullptr, 0, 0.0, 1.0, alpha.data(), nz.data());
    int best = 0, best_fixed = 0;
    double big = 0, big_fixed = 0;
    for (int t = 1; t <= nz[0]; t++) {
      int j = nz[t];
      if (model->is_basic[j] || is_artificial(model, j)) continue;
      double a = std::fabs(alpha[j]);
      if (model->upbo[j] < model->eps_primal) {
        if (a > big_fixed) big_fixed = a, best_fixed = j;
      } else if (a > big) {
        big = a, best = j;
      }
    }
    if (best == 0 || big < 1e-7) {
      if (best_fixed && big_fixed > big) best = best_fixed;
    }
    if (best == 0) continue;
    ftran_column(model, best, s->pcol.data(), nullptr, 0.0, 1.0, true);
    if (!prepare_update(model, k, best, s->pcol.data())) return;
    performiteration(model, k, best, 0.0, true, nullptr, nullptr);
  }
}

void end_primal_phase1(model_rec* model) {
  drive_out_artificials(model);
  remove_artificials(model);
  model->artificial_count = 0;
  size_work(model);
}

struct stall_monitor {
  int saved_mode;
  int count = 0;
  bool fallback = false;
  double last = 0;
  int limit;
  explicit stall_monitor(model_rec* m) : saved_mode(m->pivot_mode), last(m->rhs[0]) {
    limit = stall_limit_base + m->n_rows / 20;
  }
  // Called after every step with the new objective.
  void step(model_rec* m, const char* loop) {
    double obj = m->rhs[0];
    bool moved = std::fabs(obj - last) > m->eps_pivot * (std::fabs(last) + 1) * 1e-3;
    last = obj;
    if ((m->pivot_mode & PRICE_STALL_FALLBACK) == 0 && !fallback) return;
    if (!moved) {
      if (++count > limit && !fallback) {
        fallback = true;
        m->pivot_mode = PRICE_RULE_FIRST;
        if (m->trace_on)
          report(m, 5, "%s: Detected cycling at iteration %lld; changed to FIRST INDEX rule!\n", loop,
                 m->iter_count + m->total_iter);
      }
    } else {
      count = 0;
      if (fallback) {
        fallback = false;
        m->pivot_mode = saved_mode;
        // The basis moved while the weights were not kept.
        restart_pricer_weights(m);
        if (m->trace_on)
          report(m, 5, "...returned to original pivot selection rule at iteration %lld.\n",
                 m->iter_count + m->total_iter);
      }
    }
  }
  void restore(model_rec* m) { m->pivot_mode = saved_mode; }
};

// Small random cost shifts that keep the current basis dual feasible; they
// break the ties that make the dual simplex stall on dual degenerate models.
// The phase that ends removes them and lets the primal clean up.
void perturb_costs(model_rec* model) {
  simplex_state* s = spx_state(model);
  const int sum = model->n_total;
  s->cost_perturb.assign(sum + 1, 0.0);
  sparse_matrix* mat = model->matrix;
  unsigned seed = 12345u;
  for (int j = 1; j <= model->n_columns; j++) {
    const int k = model->n_rows + j;
    if (model->is_basic[k] || model->upbo[k] < model->eps_primal) continue;
    seed = seed * 1103515245u + 12345u;
    double r = ((seed >> 8) & 0xFFFF) / 65536.0;
    double c = 0;
    int b = mat->column_ends[j - 1];
    if (b < mat->column_ends[j] && mat->elem_row[b] == 0) c = mat->value[b];
    double eps = (1 + r) * 5e-7 * (1 + std::fabs(c));
    s->cost_perturb[k] = model->at_lower[k] ? eps : -eps;
  }
  s->perturbed = true;
  s->dual_drow_valid = false;
}

// Search nodes start from an optimal basis and run a few dual steps: the
// perturbation would only cost two refactorizations and a primal clean-up,
// and would keep the objective from serving as the node's bound.
bool perturb_allowed(const model_rec* model) {
  return (model->improve_mode & IMPROVE_DUALLOOP) == 0 && model->bb_level <= 1;
}

// Whether no nonbasic variable's reduced cost has the wrong sign for the
// bound it sits at, beyond the dual loops' tolerance: then the objective is
// a bound on the LP's optimum.
static bool basis_dual_feasible(model_rec* model) {
  const int sum = model->n_total;
  std::vector<double> y(sum + 1, 0.0), d(sum + 1, 0.0);
  if (!btran_row(model, 0, y.data(), nullptr, 0.0, 1.0)) return false;
  row_times_columns(model, nullptr, y.data(), nullptr, 0, 0.0, 1.0, d.data(), nullptr);
  const double tol = std::max(model->eps_dual, 1e-11);
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v] || var_is_fixed(model, v)) continue;
    if ((model->at_lower[v] ? -d[v] : d[v]) > tol) return false;
  }
  return true;
}

// Dual phase 1 by cost shifting: the boxed nonbasic variables whose reduced
// cost has the wrong sign move to their other bound; every other such column
// gets its cost raised until its reduced cost is a little on the right side.
// The basis, warm or cold, is then dual feasible for the shifted costs and
// the dual phase 2 starts from it at once, instead of from the costs all
// lowered by one offset, which throws away what a warm basis knows. The
// shifts go with the perturbation, and the primal cleans up once they are
// removed. False (nothing changed) when a nonbasic slack without an upper
// bound is dual infeasible: a slack has no cost to shift.
bool shift_costs(model_rec* model) {
  simplex_state* s = spx_state(model);
  const int rows = model->n_rows, sum = model->n_total;
  if (!model->bfp_data || model->artificial_count != 0) return false;
  const double inf = model->infinity_value;
  const double tol = std::max(model->eps_dual, 1e-11);
  std::vector<double> y(sum + 1, 0.0), d(sum + 1, 0.0);
  auto price = [&]() {
    std::fill(y.begin(), y.end(), 0.0);
    std::fill(d.begin(), d.end(), 0.0);
    if (!btran_row(model, 0, y.data(), nullptr, 0.0, 1.0)) return false;
    row_times_columns(model, nullptr, y.data(), nullptr, 0, 0.0, 1.0, d.data(), nullptr);
    return y[0] != 0;
  };
  if (!price()) return false;
  // Shifts change the problem the dual phase solves; past a few the
  // primal cleanup costs more than the offset phase (a cold start, whose
  // reduced costs are the costs, needs one for every negative cost).
  const int shift_limit = std::max(25, rows / 10);
  int needed = 0;
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v] || model->upbo[v] < model->eps_primal || model->upbo[v] < inf) continue;
    if ((model->at_lower[v] ? -d[v] : d[v]) <= tol) continue;
    if (v <= rows || ++needed > shift_limit) return false;
  }
  const bool had = s->perturbed;
  if (!had) {
    // Where the loop would not perturb, the vector carries the shifts alone.
    if (perturb_allowed(model)) perturb_costs(model);
    else s->cost_perturb.assign(sum + 1, 0.0);
    s->perturbed = true;
  }
  if (!price()) {
    if (!had) s->perturbed = false;
    return false;
  }
  sparse_matrix* mat = model->matrix;
  int flips = 0, shifts = 0;
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v] || model->upbo[v] < model->eps_primal) continue;
    if ((model->at_lower[v] ? -d[v] : d[v]) <= tol) continue;
    if (model->upbo[v] < inf) {
      model->at_lower[v] = !model->at_lower[v];
      flips++;
      continue;
    }
    // At its lower bound (the only finite one): d_v goes up to a margin of
    // the size of the perturbation.
    const int j = v - rows;
    int b = mat->column_ends[j - 1];
    const double c = b < mat->column_ends[j] && mat->elem_row[b] == 0 ? mat->value[b] : 0;
    const double margin = 1e-6 * (1 + std::fabs(c));
    s->cost_perturb[v] += (margin - d[v]) / y[0];
    shifts++;
  }
  s->dual_drow_valid = false;
  model->refactor_request = 1;
  if (model->trace_on)
    report(model, 5, "dualloop: %d bound flips and %d cost shifts make the basis dual feasible\n", flips, shifts);
  return true;
}

bool unperturb_costs(model_rec* model) {
  simplex_state* s = spx_state(model);
  if (!s->perturbed) return false;
  s->perturbed = false;
  s->dual_drow_valid = false;
  model->refactor_request = 1;
  return true;
}

// The run was stopped by a time-out or an abort: that is its status whatever
// the loops made of the failed step. The first stop of a solve remembers
// whether the basis it leaves is a usable primal point.
int finish_stop(model_rec* model) {
  simplex_state* s = spx_state(model);
  model->solve_status = s->run_stop;
  if (s->solve_stop == 0) {
    s->solve_stop = s->run_stop;
    s->stop_had_incumbent = model->solution_count > 0;
    s->stop_point_feasible = model->phase_mode == SPX_PHASE2_PRIMAL && model->artificial_count == 0 &&
                             s->phase1_cost_offset == 0 && basis_feasible(model, model->eps_primal);
  }
  return model->solve_status;
}

// The basis of a run, to go back to after a failed cleanup.
class saved_basis {
 public:
  explicit saved_basis(const model_rec* m)
      : total_(m->n_total), heading_(m->basis_heading, m->basis_heading + m->n_rows + 1),
        basic_(m->is_basic, m->is_basic + m->n_total + 1), lower_(m->at_lower, m->at_lower + m->n_total + 1) {}
  // False when the model no longer has the shape it had.
  bool restore(model_rec* m) const {
    if (m->n_total != total_ || m->artificial_count != 0) return false;
    std::copy(heading_.begin(), heading_.end(), m->basis_heading);
    std::copy(basic_.begin(), basic_.end(), m->is_basic);
    std::copy(lower_.begin(), lower_.end(), m->at_lower);
    return true;
  }

 private:
  int total_;
  std::vector<int> heading_;
  std::vector<vbool> basic_, lower_;
};

// A basic variable past its bound by more than row_dual lets pass (the same
// measure as there): the cleanup below has something to do.
bool beyond_dual_tolerance(const model_rec* model) {
  const double inf = model->infinity_value;
  for (int i = 1; i <= model->n_rows; i++) {
    const double x = model->rhs[i], u = model->upbo[model->basis_heading[i]];
    const double tol = primal_tol_factor_for(model, model->basis_heading[i]) * 1e-9 * (1 + std::min(std::fabs(x), 1e3));
    if (x < -tol || (u < inf && x > u + tol)) return true;
  }
  return false;
}

// Candidates set aside at one basis when their column shows a ray that
// cannot be a true one.
constexpr int ray_reject_limit = 50;

long long iteration_cap(const model_rec* m) { return 200000LL + 200LL * (m->n_rows + m->n_columns); }

// Steps in a row without progress of the objective before the primal
// perturbs the bounds of its basic variables, and how often one loop may do
// so (each round covers the variables that became basic since the last).
int primal_degenerate_limit(const model_rec* m) { return std::max(30, m->n_rows / 20); }
constexpr int perturb_round_limit = 8;

// The primal reached the optimum for the perturbed bounds. The true bounds
// come back; a basis that violates them still has the true reduced costs, so
// it is dual feasible and a dual simplex from it restores feasibility. True
// when the primal loop goes on (status running, the dual left improving
// columns), false when the loop ends with the status as it stands.
bool finish_perturbed_optimum(model_rec* model, bound_perturbation& pert) {
  simplex_state* s = spx_state(model);
  remove_bound_perturbation(model, pert);
  if (basis_feasible(model, feas_tol)) return false;
  if (model->trace_on)
    report(model, 5, "primloop: Restoring the true bounds with the dual simplex at iteration %lld\n",
           model->iter_count + model->total_iter);
  model->solve_status = STATUS_RUNNING;
  {
    // This dual run restores the bounds; it is no phase the caller chose.
    const int mode = model->simplex_mode, work = s->work_simplex_mode;
    model->simplex_mode &= ~SPX_DUAL_TO_PRIMAL;
    s->work_simplex_mode &= ~SPX_DUAL_TO_PRIMAL;
    dualloop(model, true);
    model->simplex_mode = mode;
    s->work_simplex_mode = work;
  }
  if (model->solve_status != RUN_SWITCH_TO_PRIMAL) return false;
  model->solve_status = STATUS_RUNNING;
  size_work(model);
  if (model->refactor_request && !refactorize(model)) {
    model->solve_status = RUN_SINGULAR_BASIS;
    return false;
  }
  if (!basis_feasible(model, model->eps_pivot)) {
    model->solve_status = RUN_LOST_FEASIBILITY;
    return false;
  }
  reset_pricer_weights(model, 0);
  set_pricer_mode(model, false);
  model->phase_mode = SPX_PHASE2_PRIMAL;
  s->rejected.clear();
  s->step_found = false;
  return true;
}

}  // namespace

bool primloop(model_rec* model, bool primal_feasible) {
  simplex_state* s = spx_state(model);
  const bool at_root = model->bb_node_count < 1;
  model->artificial_count = 0;
  bool added = false;
  if (!primal_feasible) {
    for (int r = 1; r <= model->n_rows; r++)
      if (add_artificial(model, r)) added = true;
    if (!model->basis_is_valid) {
      model->solve_status = STATUS_NUMERIC_FAILURE;
      return true;
    }
    if (!added) primal_feasible = true;
  }
  if (model->trace_on) {
    report(model, 5, "Extrap count = %d\n", model->artificial_count);
    report(model, 5, "Entered primal simplex algorithm with feasibility %s\n", primal_feasible ? "TRUE" : "FALSE");
  }
  size_work(model);
  if (added || (s->pending_actions & ACTION_REFACTOR) || model->refactor_request || model->bounds_unshifted) {
    if (!refactorize(model)) {
      model->solve_status = RUN_SINGULAR_BASIS;
      if (model->artificial_count > 0) remove_artificials(model);
      return true;
    }
  } else if (s->pending_actions & ACTION_RECOMPUTE) {
    refresh_basic_solution(model, INIT_BOUNDS_SHIFTED);
  }
  // Weights start with the loop, on the factorized basis, and are kept over
  // its refactorizations.
  reset_pricer_weights(model, 0);
  s->pending_actions = 0;
  s->step_found = false;
  model->solve_status = STATUS_RUNNING;
  model->phase_mode = model->artificial_count > 0 ? SPX_PHASE1_PRIMAL : SPX_PHASE2_PRIMAL;
  set_pricer_mode(model, false);
  stall_monitor stall(model);
  s->rejected.clear();
  int no_leaving_retries = 0;
  int pivots_since_invert = 0;
  const long long cap = iteration_cap(model);
  // A primal that sits at one objective value for this long hands the run
  // to the dual simplex (once per run): round-off can make it circle there.
  const long long stall_window = std::max(5000LL, 10LL * model->n_rows);
  long long checkpoint_iter = model->iter_count;
  double checkpoint_obj = model->rhs[0];
  // Bound perturbation: at the start when the anti-degeneracy settings ask
  // for it in the primal loop, else once the objective has stood still for
  // a while. Removed before the loop ends; the true bounds are then restored
  // by a short dual simplex when the final basis violates them.
  bound_perturbation pert;
  if (model->anti_degen_mode & DEGEN_PRIMAL_LOOP) perturb_basic_bounds(model, pert);
  int degenerate_steps = 0;
  const int degenerate_limit = primal_degenerate_limit(model);
  // Columns set aside at this basis as blocked by degenerate rows.
  std::vector<int> degen_rejected;
  bool degen_gave_up = false;
  // Entering columns taken by the second look at small reduced costs.
  int fine_entries = 0;
  bool fine_pick = false;
  double verdict_infeas = model->infinity_value;
  const int fine_limit = std::max(100, model->n_rows);

  while (model->solve_status == STATUS_RUNNING) {
    if (degenerate_steps >= degenerate_limit) {
      degenerate_steps = 0;
      if (pert.rounds < perturb_round_limit && perturb_basic_bounds(model, pert) > 0 && model->trace_on)
        report(model, 5, "primloop: Perturbed the bounds of the basic variables at iteration %lld\n",
               model->iter_count + model->total_iter);
    }
    if (model->iter_count > cap) {
      report(model, 3, "primloop: Iteration limit reached (iteration %lld)\n", model->iter_count + model->total_iter);
      model->solve_status = STATUS_NUMERIC_FAILURE;
      break;
    }
    if (model->iter_count - checkpoint_iter >= stall_window) {
      if (std::fabs(model->rhs[0] - checkpoint_obj) <= 1e-9 * (1 + std::fabs(checkpoint_obj)) && !s->stall_handover) {
        s->stall_handover = true;
        report(model, 4, "primloop: No progress in %lld iterations; continuing with the dual simplex.\n", stall_window);
        model->solve_status = RUN_SWITCH_TO_DUAL;
        break;
      }
      checkpoint_iter = model->iter_count;
      checkpoint_obj = model->rhs[0];
    }
    // Reduced costs carried over from the last step (bound flip or update
    // along the pivot row) are used as they are.
    int e = col_prim(model, s->primal_drow_valid, s->drow.data(), s->nzdrow.data());
    s->primal_drow_valid = true;
    if (e == 0 && !degen_rejected.empty()) {
      // Only the columns set aside for degeneracy improve: one of them it is.
      for (int j : degen_rejected) s->rejected.erase(std::find(s->rejected.begin(), s->rejected.end(), j));
      degen_rejected.clear();
      degen_gave_up = true;
      model->solve_status = STATUS_RUNNING;
      report(model, 5, "Gave up trying to find a strictly improving entering column!\n");
      continue;
    }
    const double phase1_tol = std::max(feas_tol, model->eps_primal) * std::max(1, model->n_rows / 100);
    if (e == 0 && model->artificial_count > 0 && artificial_sum(model) >= phase1_tol && fine_entries < fine_limit) {
      // Infeasibility is judged on a fresh factorization, and only after a
      // look at the reduced costs below the tolerance that are no round-off.
      // (Once per level of infeasibility: round-off candidates of a fresh
      // factorization may take the loop back here without progress.)
      const double infeas = artificial_sum(model);
      if (pivots_since_invert > 0 && infeas < verdict_infeas * (1 - 1e-9)) {
        verdict_infeas = infeas;
        model->solve_status = STATUS_RUNNING;
        if (!refactorize(model)) {
          model->solve_status = RUN_SINGULAR_BASIS;
          break;
        }
        pivots_since_invert = 0;
        s->primal_drow_valid = false;
        continue;
      }
      e = col_prim_fine(model, s->drow.data(), s->nzdrow.data());
      if (e != 0) fine_entries++;
      fine_pick = e != 0;
    }
    if (e == 0) {
      if (model->artificial_count > 0) {
        double infeas = artificial_sum(model);
        // What is left in the artificials no larger than the distance at
        // which phase 1 would give a variable none is feasible: the optimum
        // is judged by that tolerance too (a node LP under scaling ended
        // with 1.3e-7 left and was called infeasible, its branch holding the
        // optimum).
        if (infeas < phase1_tol || largest_artificial(model) <= model->eps_pivot) {
          model->solve_status = STATUS_RUNNING;
          if (at_root) {
            report(model, 4, "Found feasibility by primal simplex at iteration  %8lld\n",
                   model->iter_count + model->total_iter);
            poll_abort(model, EVT_PHASE1_DONE);
            model->solve_status = STATUS_RUNNING;
          }
          end_primal_phase1(model);
          if (model->solve_status != STATUS_RUNNING) break;
          model->phase_mode = SPX_PHASE2_PRIMAL;
          if (!refactorize(model)) {
            model->solve_status = RUN_SINGULAR_BASIS;
            break;
          }
          pivots_since_invert = 0;
          stall.restore(model);
          stall = stall_monitor(model);
          continue;
        }
        model->solve_status = STATUS_INFEASIBLE;
        report(model, 4, "Model infeasible by primal simplex at iteration   %8lld\n",
               model->iter_count + model->total_iter);
        break;
      }
      if (pivots_since_invert > 0) {
        // The optimum is judged on a fresh factorization: updated solves
        // drift, and a basis they call optimal may be neither.
        model->solve_status = STATUS_RUNNING;
        if (!refactorize(model)) {
          model->solve_status = RUN_SINGULAR_BASIS;
          break;
        }
        pivots_since_invert = 0;
        if (!basis_feasible(model, model->eps_pivot)) {
          // Still dual feasible: spx_run cleans it up with the dual simplex
          // (a new phase 1 would come back to the same steps).
          model->solve_status = pert.active() || s->cleanup_spent ? RUN_LOST_FEASIBILITY : STATUS_OPTIMAL;
          break;
        }
        continue;
      }
      if (pert.active() && !finish_perturbed_optimum(model, pert)) break;
      if (model->solve_status != STATUS_RUNNING) break;
      // The dual left improving columns: the primal goes on from its basis.
      pivots_since_invert = 0;
      degenerate_steps = 0;
      checkpoint_iter = model->iter_count;
      checkpoint_obj = model->rhs[0];
      continue;
    }
    double* pcol = s->pcol.data();
    ftran_column(model, e, pcol, nullptr, 0.0, 1.0, true);
    // Asked for: a column whose step the degenerate rows would block is set
    // aside for another, up to three times at one basis.
    if ((model->anti_degen_mode & DEGEN_PRIMAL_LOOP) && !degen_gave_up && !degenerate_weight(model, pcol, nullptr)) {
      if (degen_rejected.size() < 3) {
        report(model, 5, "Entering column %d found to be non-improving due to degeneracy!\n", e);
        s->rejected.push_back(e);
        degen_rejected.push_back(e);
        continue;
      }
      for (int j : degen_rejected) s->rejected.erase(std::find(s->rejected.begin(), s->rejected.end(), j));
      degen_rejected.clear();
      degen_gave_up = true;
      report(model, 5, "Gave up trying to find a strictly improving entering column!\n");
    }
    double theta = 0;
    int r = row_prim(model, e, &theta, pcol);
    if (fine_pick) {
      // A small reduced cost is taken only for a step that removes a real
      // part of the infeasibility; round-off in large duals gives none.
      fine_pick = false;
      const double step = r == 0 && model->solve_status != STATUS_UNBOUNDED ? model->upbo[e] : theta;
      const double gain = std::fabs(s->drow[e]) * step;
      if (model->solve_status == STATUS_UNBOUNDED || !(gain > 1e-9 * std::max(1.0, artificial_sum(model)))) {
        model->solve_status = STATUS_RUNNING;
        s->rejected.push_back(e);
        continue;
      }
    }
    if (r == 0) {
      if (model->solve_status == STATUS_UNBOUNDED) {
        model->solve_status = STATUS_RUNNING;
        // A ray is only believed on a fresh factorization: the loop then
        // prices and solves the entering column again.
        if (pivots_since_invert > 0 && no_leaving_retries < 10) {
          no_leaving_retries++;
          if (!refactorize(model)) {
            model->solve_status = RUN_SINGULAR_BASIS;
            break;
          }
          pivots_since_invert = 0;
          continue;
        }
        // The phase-1 objective is bounded below, so a ray there (or a ray
        // along a reduced cost at noise level) says the candidate's reduced
        // cost is round-off: set it aside and price again.
        const bool noise = std::fabs(s->drow[e]) < 100 * std::max(model->eps_dual, 1e-11) ||
                           reduced_cost_is_roundoff(model, e, s->drow.data(), s->nzdrow.data());
        if ((model->artificial_count > 0 || noise) && static_cast<int>(s->rejected.size()) < ray_reject_limit) {
          s->rejected.push_back(e);
          continue;
        }
        if (model->artificial_count > 0) {
          model->solve_status = RUN_LOST_FEASIBILITY;
          break;
        }
        // A feasible basis without artificials and a verified ray: unbounded.
        // Feasible for the true bounds, that is: a perturbed basis need not be.
        remove_bound_perturbation(model, pert);
        // Judged as the phase 1 judges: what it would give no artificial for
        // is feasible (a tighter test sent the run back here, round after
        // round, and ended in a numerical failure).
        if (!basis_feasible(model, model->eps_pivot)) {
          model->solve_status = RUN_LOST_FEASIBILITY;
          break;
        }
        model->solve_status = STATUS_UNBOUNDED;
        if (model->trace_on) report(model, 5, "primloop: The model is primal unbounded.\n");
        break;
      }
      // Bound flip of the entering variable: no basis change.
      if (iteration_poll(model)) break;
      degenerate_steps = 0;
      for (int i = 0; i <= model->n_rows; i++) model->rhs[i] -= theta * pcol[i];
      model->at_lower[e] = !model->at_lower[e];
      model->iter_count++;
      model->bound_flip_count++;
      stall.step(model, "primloop");
      continue;
    }
    if (!prepare_update(model, r, e, pcol)) break;
    const int leaving = model->basis_heading[r];
    const double obj_before = model->rhs[0];
    // A fixed variable (an equality's slack, say) or an artificial that
    // leaves never returns: such a step is progress however degenerate.
    const bool leaves_for_good = model->upbo[leaving] < model->eps_primal || is_artificial(model, leaving);
    int res = performiteration(model, r, e, theta, true, nullptr, nullptr);
    if (model->solve_status != STATUS_RUNNING) break;
    const bool moved = std::fabs(model->rhs[0] - obj_before) > 1e-11 * (1 + std::fabs(obj_before));
    if (moved) degenerate_steps = 0;
    else if (!leaves_for_good) degenerate_steps++;
    if (res == 0) {
      pivots_since_invert++;
      no_leaving_retries = 0;
      s->rejected.clear();
      degen_rejected.clear();
      degen_gave_up = false;
      // A departed artificial is fixed at zero so that it never returns.
      if (is_artificial(model, leaving)) model->upbo[leaving] = 0;
      if (!update_primal_reduced_costs(model, leaving, e)) s->primal_drow_valid = false;
    }
    if (moved || !leaves_for_good) stall.step(model, "primloop");
    if (model->bfp->bfp_mustrefactorize(model)) {
      if (!refactorize(model)) {
        model->solve_status = RUN_SINGULAR_BASIS;
        break;
      }
      pivots_since_invert = 0;
      if (model->artificial_count == 0 && !basis_feasible(model, model->eps_pivot)) {
        model->solve_status = RUN_LOST_FEASIBILITY;
        break;
      }
    }
  }
  // A run that stops early (time-out, failure) leaves with the true bounds.
  remove_bound_perturbation(model, pert);
  stall.restore(model);
  s->rejected.clear();
  // Node relaxations below the root start from a dual feasible basis: the
  // search's working copy switches to the dual; the caller's setting stays.
  if (at_root && has_branching_entities(model) && !(model->simplex_mode & SPX_PHASE1_DUAL))
    s->work_simplex_mode = SPX_PHASE1_DUAL;
  if (model->artificial_count > 0) {
    remove_artificials(model);
    model->artificial_count = 0;
    size_work(model);
    refactorize(model);
  }
  return true;
}

bool dualloop(model_rec* model, bool dual_feasible) {
  simplex_state* s = spx_state(model);
  const bool at_root = model->bb_node_count < 1;
  if (model->trace_on) report(model, 5, "Entering dual simplex algorithm\n");
  double offset = 0;
  // Set while the shifted dual phase 2 works on a primal infeasible start:
  // the first primal feasible basis it reaches ends the phase 1.
  bool feasibility_pending = false;
  if (!dual_feasible &&
      (!(model->refactor_request || model->bounds_unshifted) || refactorize(model)) && shift_costs(model)) {
    dual_feasible = true;
    feasibility_pending = !basis_feasible(model, feas_tol);
  }
  if (!dual_feasible) {
    sparse_matrix* mat = model->matrix;
    for (int j = 1; j <= model->n_columns; j++) {
      int b = mat->column_ends[j - 1];
      if (b < mat->column_ends[j] && mat->elem_row[b] == 0 && mat->value[b] < offset) offset = mat->value[b];
    }
    if (model->trace_on) report(model, 5, "Extrad = %g\n", offset);
  }
  s->phase1_cost_offset = offset;
  size_work(model);
  if (offset != 0 || (s->pending_actions & ACTION_REFACTOR) || model->refactor_request || model->bounds_unshifted) {
    if (!refactorize(model)) {
      s->phase1_cost_offset = 0;
      model->solve_status = RUN_SINGULAR_BASIS;
      return true;
    }
  } else if (s->pending_actions & ACTION_RECOMPUTE) {
    refresh_basic_solution(model, INIT_BOUNDS_SHIFTED);
  }
  // Weights start with the loop, on the factorized basis, and are kept over
  // its refactorizations.
  reset_pricer_weights(model, 1);
  s->pending_actions = 0;
  if (!s->perturbed && !s->cleanup && perturb_allowed(model)) {
    perturb_costs(model);
    refactorize(model);
  }
  model->solve_status = STATUS_RUNNING;
  model->phase_mode = offset != 0 ? SPX_PHASE1_DUAL : SPX_PHASE2_DUAL;
  set_pricer_mode(model, true);
  stall_monitor stall(model);
  int pivots_since_invert = 0, retries = 0, rejections = 0;
  long long pivots = 0;
  const int run_mode = model->bb_level > 1 ? s->work_simplex_mode : model->simplex_mode;
  // The dual phase works on a basis that need not stay dual feasible after
  // bound flips; past this many iterations the primal takes over.
  const long long cap = 20000LL + 20LL * (model->n_rows + model->n_columns);
  const long long start_iter = model->iter_count;

  bool cutoff_armed = true;
  while (model->solve_status == STATUS_RUNNING) {
    // A search node whose dual bound passed the incumbent's cutoff is pruned;
    // the objective bounds the node only on a dual feasible basis, which a
    // warm start or the bound flips need not leave (a feasible node's better
    // point was lost that way): otherwise the loop runs on without the cutoff.
    if (cutoff_armed && s->phase1_cost_offset == 0 && !s->perturbed && -model->rhs[0] > s->cutoff) {
      if (basis_dual_feasible(model)) {
        s->cutoff_hit = true;
        model->solve_status = STATUS_INFEASIBLE;
        break;
      }
      cutoff_armed = false;
    }
    if (model->iter_count - start_iter > cap) {
      s->phase1_cost_offset = 0;
      model->solve_status = RUN_SWITCH_TO_PRIMAL;
      model->refactor_request = 1;
      break;
    }
    // Asked for: the dual phase 2 is left to the primal simplex while the
    // pricing rule is the caller's own (not the fallback of a stall).
    if ((run_mode & SPX_DUAL_TO_PRIMAL) && s->phase1_cost_offset == 0 && !stall.fallback) {
      model->solve_status = RUN_SWITCH_TO_PRIMAL;
      break;
    }
    // Asked for: in the dual phase 1 the fixed slacks still basic leave
    // first, their infeasibilities weighted up.
    const int row_mode =
        s->phase1_cost_offset != 0 && s->fixed_basic_rows > 0 && (model->anti_degen_mode & DEGEN_DUAL_LOOP) ? 2 : 0;
    int r = row_dual(model, row_mode);
    if (r == 0) {
      if (s->phase1_cost_offset != 0) {
        s->phase1_cost_offset = 0;
        model->refactor_request = 1;
        if (pivots == 0 && !basis_feasible(model, model->eps_primal)) {
          // The row selection saw no infeasibility beyond its tolerance
          // while the basis is off by more than eps_primal: no proof of
          // infeasibility, the primal phase 1 gives the verdict.
          model->solve_status = RUN_SWITCH_TO_PRIMAL;
          break;
        }
        if (at_root) {
          report(model, 4, "Found feasibility by dual simplex at iteration    %8lld\n",
                 model->iter_count + model->total_iter);
          poll_abort(model, EVT_PHASE1_DONE);
          model->solve_status = STATUS_RUNNING;
        }
        model->solve_status = RUN_SWITCH_TO_PRIMAL;
        break;
      }
      if (feasibility_pending && at_root) {
        report(model, 4, "Found feasibility by dual simplex at iteration    %8lld\n",
               model->iter_count + model->total_iter);
        poll_abort(model, EVT_PHASE1_DONE);
        model->solve_status = STATUS_RUNNING;
      }
      feasibility_pending = false;
      model->phase_mode = SPX_PHASE2_DUAL;
      if (unperturb_costs(model) && !refactorize(model)) {
        model->solve_status = RUN_SINGULAR_BASIS;
        break;
      }
      int e = col_prim(model, false, s->drow.data(), s->nzdrow.data());
      if (e != 0) {
        model->solve_status = RUN_SWITCH_TO_PRIMAL;
        if (at_root)
          report(model, 4, "Use primal simplex for finalization at iteration  %8lld\n",
                 model->iter_count + model->total_iter);
      } else {
        model->solve_status = STATUS_OPTIMAL;
        report(model, 4, "Optimal solution with dual simplex at iteration   %8lld\n",
               model->iter_count + model->total_iter);
      }
      break;
    }
    int e = col_dual(model, r, false, s->prow.data(), s->nzprow.data(), s->drow.data(), s->nzdrow.data());
    if (e == 0) {
      if (pivots_since_invert > 0 && retries < 10) {
        retries++;
        if (!refactorize(model)) {
          model->solve_status = RUN_SINGULAR_BASIS;
          break;
        }
        pivots_since_invert = 0;
        continue;
      }
      // In the search a row that proves the node infeasible settles it.
      // Asked down to round-off: the proof on a fresh factorization and a
      // basic solution refined once (an ill-conditioned basis leaves rows of
      // a vertex that meets them exactly 1e-10 off).
      if (s->primal_tol_factor < 1 && refactorize(model)) refresh_basic_solution_refined(model);
      if ((model->bb_level > 1 || s->primal_tol_factor < 1) && row_proves_infeasible(model, r)) {
        if (s->primal_tol_factor < 1) s->round_off_proof = true;
        model->solve_status = STATUS_INFEASIBLE;
        break;
      }
      if (model->trace_on || model->debug_on) report(model, 5, "Model lost dual feasibility.\n");
      // The dual ratio test proves infeasibility only up to its tolerances;
      // the primal phase 1 gives the verdict.
      s->phase1_cost_offset = 0;
      model->refactor_request = 1;
      model->solve_status = RUN_SWITCH_TO_PRIMAL;
      break;
    }
    double* pcol = s->pcol.data();
    // The bound the leaving variable violated when it was chosen (as the
    // ratio test read it): the flips below may carry it past that bound.
    const double x_selected = model->rhs[r];
    if (!s->flips.empty()) {
      // Move the passed-over boxed variables to their other bound first.
      std::vector<double>& w = s->work;
      w.assign(model->n_rows + 1, 0.0);
      std::vector<double>& col = s->flip_col;
      std::vector<int>& idx = s->flip_index;
      col.resize(model->n_rows + 2);
      idx.resize(model->n_rows + 2);
      for (int j : s->flips) {
        const int nz = fetch_var_column(model, j, col.data(), idx.data(), nullptr);
        const double uj = model->upbo[j];
        for (int k = 0; k < nz; k++) w[idx[k]] += uj * col[k];
        model->at_lower[j] = !model->at_lower[j];
        model->bound_flip_count++;
        model->iter_count++;
      }
      ftran_column(model, 0, w.data(), nullptr, 0.0, 1.0, false);
      for (int i = 0; i <= model->n_rows; i++) model->rhs[i] -= w[i];
      s->flips.clear();
    }
    ftran_column(model, e, pcol, nullptr, 0.0, 1.0, true);
    const double piv = pcol[r];
    const double expect = model->at_lower[e] ? s->prow[e] : -s->prow[e];
    const double mismatch = std::fabs(piv - expect) / (std::fabs(expect) + 1);
    if (std::fabs(piv) < model->eps_pivot * 1e-2 || mismatch > 1e-6) {
      report(model, 5, "dualloop: Attempt to divide by zero (pcol[%d])\n", r);
      if (pivots_since_invert > 0) {
        report(model, 5, "...trying to recover by reinverting!\n");
        if (!refactorize(model)) {
          model->solve_status = RUN_SINGULAR_BASIS;
          break;
        }
        pivots_since_invert = 0;
        continue;
      }
      if (++rejections <= 10) {
        report(model, 5, "...trying to recover via another pivot column!\n");
        s->rejected.push_back(e);
        continue;
      }
      report(model, 5, "...cannot recover by reinverting.\n");
      model->solve_status = STATUS_NUMERIC_FAILURE;
      break;
    }
    s->rejected.clear();
    rejections = 0;
    // Asked for: a pivot that drifted from its row value by more than the
    // pivot tolerance allows (the test above takes only gross mismatches
    // unless eps_pivot is very small) refactorizes after the step.
    bool accuracy_refactor = false;
    if ((model->improve_mode & IMPROVE_DUALLOOP) &&
        (std::fabs(piv) - std::fabs(expect)) / (std::fabs(expect) + 1) >
            10 * model->eps_pivot * std::log(50.0 * model->n_rows + 2)) {
      report(model, 5, "dualloop: Refactorizing at iteration %lld due to loss of accuracy.\n",
             model->iter_count + model->total_iter);
      accuracy_refactor = true;
    }
    const int leaving = model->basis_heading[r];
    const double x = model->rhs[r];
    const double ul = model->upbo[leaving];
    const double target = ul < model->infinity_value && x_selected >= ul - model->eps_primal && x_selected > 0 ? ul : 0.0;
    double theta = (x - target) / piv;
    if (!prepare_update(model, r, e, pcol)) break;
    int res = performiteration(model, r, e, theta, false, s->prow.data(), s->nzprow.data());
    if (model->solve_status != STATUS_RUNNING) break;
    if (res == 0) {
      update_dual_reduced_costs(model, leaving, e);
      pivots_since_invert++;
      pivots++;
      retries = 0;
      if (leaving <= model->n_rows && model->upbo[leaving] < model->eps_primal && s->fixed_basic_rows > 0)
        s->fixed_basic_rows--;
    }
    stall.step(model, "dualloop");
    if (accuracy_refactor || model->bfp->bfp_mustrefactorize(model)) {
      if (!refactorize(model)) {
        model->solve_status = RUN_SINGULAR_BASIS;
        break;
      }
      pivots_since_invert = 0;
    }
  }
  stall.restore(model);
  s->rejected.clear();
  unperturb_costs(model);
  if (s->phase1_cost_offset != 0) {
    s->phase1_cost_offset = 0;
    model->refactor_request = 1;
  }
  return model->solve_status != STATUS_INFEASIBLE && model->solve_status != STATUS_NUMERIC_FAILURE;
}

int spx_run(model_rec* model) {
  simplex_state* s = spx_state(model);
  // The row image is taken afresh in every run (the matrix or its scaling
  // may have changed since the last one) and used only inside it.
  struct run_scope {
    simplex_state* s;
    explicit run_scope(simplex_state* st) : s(st) {
      s->in_run = true;
      s->by_row.valid = s->by_row.failed = false;
    }
    ~run_scope() { s->in_run = false; }
  } scope(s);
  model->iter_count = 0;
  model->bound_flip_count = 0;
  if (model->partial_rows) model->partial_rows->current_block = 1;
  if (model->partial_cols) model->partial_cols->current_block = 1;
  model->solve_status = STATUS_RUNNING;
  model->artificial_count = 0;
  s->phase1_cost_offset = 0;
  model->phase_mode = 16;
  s->singular_count = 0;
  s->feasloss_count = 0;
  s->stall_handover = false;
  s->rejected.clear();
  s->run_stop = 0;
  s->out_of_memory = false;
  size_work(model);

  s->cutoff_hit = false;
  // A basis kept from an earlier solve may hold a nonbasic variable at an
  // upper bound that has since become infinite: its point would be 1e30.
  // It goes to its lower bound (finite here: columns without one are
  // flipped or split before the run), where the loops price it afresh.
  for (int v = 1; v <= model->n_total; v++)
    if (!model->is_basic[v] && !model->at_lower[v] && model->upbo[v] >= model->infinity_value &&
        model->lowbo[v] > -model->infinity_value)
      model->at_lower[v] = VX_TRUE;
  // The last run's factorization serves while the basis is the one it was
  // made for (a changed basis sets refactor_request) and the package does not
  // ask for a new one; new bounds then need only the basic solution.
  const bool warm = s->factor_warm && !model->refactor_request && model->basis_is_valid && model->bfp &&
                    model->bfp_data && s->factor_rows == model->n_rows && s->factor_columns == model->n_columns &&
                    !model->bfp->bfp_mustrefactorize(model);
  s->factor_warm = false;
  if (!(s->pending_actions & ACTION_NO_START_REFACTOR) || model->bounds_unshifted) {
    if (!warm) {
      if (!refactorize(model) && model->solve_status != STATUS_RUNNING) {
        int st = model->solve_status;
        if (s->run_stop) st = finish_stop(model);
        model->total_iter += model->iter_count;
        model->iter_count = 0;
        return st;
      }
      model->solve_status = STATUS_RUNNING;
    } else {
      refresh_basic_solution(model, shift_mode(model));
      s->dual_drow_valid = s->primal_drow_valid = false;
    }
    // Factorization and basic solution are fresh: the loops need not redo them.
    s->pending_actions &= ACTION_NO_START_REFACTOR;
  }
  // Below the root the basis comes from an optimal (or dual-proven
  // infeasible) parent: with its boxed variables put at the bound their
  // reduced cost asks for it is dual feasible, whatever the new bounds, and
  // the dual phase 2 starts at once.
  const int run_mode = model->bb_level > 1 ? s->work_simplex_mode : model->simplex_mode;
  const bool dual_start = model->bb_level > 1 && (run_mode & (SPX_PHASE1_DUAL | SPX_PHASE2_DUAL)) &&
                          !model->refactor_request && !model->bounds_unshifted && make_dual_feasible(model);
  bool feasible = basis_feasible(model, feas_tol);
  s->fixed_basic_rows = 0;
  for (int i = 1; i <= model->n_rows; i++) {
    int v = model->basis_heading[i];
    if (v <= model->n_rows && model->upbo[v] < model->eps_primal) s->fixed_basic_rows++;
  }
  bool first = true, after_loss = false;
  int cleanups = 0;
  s->cleanup = s->cleanup_spent = false;
  const int cleanup_limit = 3;
  while (model->solve_status == STATUS_RUNNING) {
    if (poll_abort(model, -1)) {
      note_stop(model);
      break;
    }
    const bool start_feasible = feasible && (!first || !(s->pending_actions & ACTION_NO_START_REFACTOR));
    if (model->trace_on)
      report(model, 4, "%s\n",
             start_feasible ? "Start at feasible basis"
                            : (after_loss ? "Continuing at infeasible basis" : "Start at infeasible basis"));
    const bool dual_phase2_start = first && dual_start;
    first = false;
    const int mode = model->bb_level > 1 ? s->work_simplex_mode : model->simplex_mode;
    // Asked for by PRE_IN_PHASES: the first LP of a search starts primal.
    const bool primal_first = !(mode & SPX_PHASE1_DUAL) || after_loss ||
                              (has_branching_entities(model) && model->total_iter == 0 &&
                               model->iter_count == 0 && (model->presolve_mode & PRE_IN_PHASES));
    if (dual_phase2_start) {
      dualloop(model, true);
      if (model->solve_status == RUN_SWITCH_TO_PRIMAL) {
        model->solve_status = STATUS_RUNNING;
        if (model->refactor_request) refactorize(model);
        primloop(model, basis_feasible(model, feas_tol));
      }
    } else if (primal_first) {
      if (!after_loss && start_feasible && (mode & SPX_PHASE2_DUAL)) model->solve_status = RUN_SWITCH_TO_DUAL;
      else primloop(model, start_feasible);
      if (model->solve_status == RUN_SWITCH_TO_DUAL) {
        model->solve_status = STATUS_RUNNING;
        // A stalled primal leaves a basis that need not be dual feasible.
        const bool handed = s->stall_handover;
        dualloop(model, !handed);
        if (model->solve_status == RUN_SWITCH_TO_PRIMAL) {
          model->solve_status = STATUS_RUNNING;
          primloop(model, basis_feasible(model, feas_tol));
        }
      }
    } else {
      if (start_feasible && (mode & SPX_PHASE2_PRIMAL)) model->solve_status = RUN_SWITCH_TO_PRIMAL;
      // A primal feasible start is no dual feasible one: the dual phase 2
      // asked for starts from it when bound flips and a few cost shifts
      // make it dual feasible (fit2d: 0.2 s against 2.5 s by the primal).
      else dualloop(model, false);
      if (model->solve_status == RUN_SWITCH_TO_PRIMAL) {
        model->solve_status = STATUS_RUNNING;
        if (model->refactor_request) refactorize(model);
        primloop(model, basis_feasible(model, feas_tol));
      }
    }
    after_loss = false;
    if (s->out_of_memory || model->solve_status == STATUS_OUT_OF_MEMORY) {
      model->solve_status = STATUS_OUT_OF_MEMORY;
      break;
    }
    // Polls inside the factorization package leave their status directly.
    if (s->run_stop || note_stop(model)) break;
    int st = model->solve_status;
    if (st == STATUS_OPTIMAL && !s->cleanup_spent && beyond_dual_tolerance(model)) {
      // Harris steps and entries passed over as too small leave basic
      // variables a little past their bounds. On thin feasible sets (duals
      // of 1e10) that little moves the objective far: the dual simplex
      // takes the basis, still dual feasible, back inside the true bounds.
      s->cleanup_spent = ++cleanups >= cleanup_limit;
      if (model->trace_on)
        report(model, 5, "spx_run: Cleaning up bound violations with the dual simplex at iteration %lld\n",
               model->iter_count + model->total_iter);
      const saved_basis before(model);
      const bool acceptable = s->primal_tol_factor >= 1 && basis_feasible(model, model->eps_pivot);
      model->solve_status = STATUS_RUNNING;
      s->cleanup = true;
      dualloop(model, true);
      s->cleanup = false;
      if (model->solve_status == RUN_SWITCH_TO_PRIMAL) {
        model->solve_status = STATUS_RUNNING;
        if (model->refactor_request) refactorize(model);
        primloop(model, basis_feasible(model, feas_tol));
      }
      // From an optimum that was acceptable as it stood (within the pivot
      // tolerance), a cleanup that ends anywhere else is taken back: small
      // pivots may move the basis further from its bounds (mip 21954 went
      // from 2e-7 to 3e-6 and on to a phase 1 that called it infeasible).
      if (acceptable && !s->out_of_memory && !s->run_stop && !s->cutoff_hit && !note_stop(model) &&
          !(model->solve_status == STATUS_OPTIMAL && basis_feasible(model, model->eps_pivot)) &&
          before.restore(model)) {
        model->solve_status = refactorize(model) ? STATUS_OPTIMAL : RUN_SINGULAR_BASIS;
      }
      st = model->solve_status;
    }
    if (st == STATUS_OPTIMAL) {
      feasible = basis_feasible(model, model->eps_pivot);
      if (!feasible) st = model->solve_status = RUN_LOST_FEASIBILITY;
    } else {
      feasible = false;
    }
    if (feasible || st == STATUS_UNBOUNDED) break;
    const int adm = model->anti_degen_mode;
    const bool may_stop = model->bb_level <= 1 || (adm & DEGEN_IN_SEARCH);
    if (may_stop && ((st == STATUS_INFEASIBLE && (adm & DEGEN_RETRY_INFEASIBLE)) ||
                     (st == RUN_LOST_FEASIBILITY && (adm & DEGEN_RETRY_FEASLOSS)) ||
                     (st == STATUS_NUMERIC_FAILURE && (adm & DEGEN_RETRY_NUMERIC)) ||
                     (st == STATUS_DEGENERATE && (adm & DEGEN_RETRY_DEGENERATE))))
      break;
    if (st == RUN_SINGULAR_BASIS) {
      if (++s->singular_count > 9) {
        report(model, 3, "spx_run: Failure due to too many singular bases.\n");
        model->solve_status = STATUS_NUMERIC_FAILURE;
        break;
      }
      if (model->trace_on || model->verbosity > 5) report(model, 4, "spx_run: Singular basis; attempting to recover.\n");
      model->solve_status = STATUS_RUNNING;
      refactorize(model);
      model->solve_status = STATUS_RUNNING;
      feasible = basis_feasible(model, feas_tol);
      continue;
    }
    if (st == RUN_LOST_FEASIBILITY) {
      if (++s->feasloss_count > 9) {
        report(model, 3, "Failure due to loss of feasibility %d times (iteration %lld).\n", s->feasloss_count,
               model->iter_count + model->total_iter);
        model->solve_status = STATUS_NUMERIC_FAILURE;
        break;
      }
      report(model, 5, "spx_run: Recovering from lost feasibility (iteration %lld).\n",
             model->iter_count + model->total_iter);
      model->solve_status = STATUS_RUNNING;
      refactorize(model);
      model->solve_status = STATUS_RUNNING;
      feasible = basis_feasible(model, feas_tol);
      after_loss = !feasible;
      continue;
    }
    break;
  }
  if (s->run_stop || note_stop(model)) finish_stop(model);
  // A stop on lost feasibility (DEGEN_RETRY_FEASLOSS) must not hand the
  // internal run code to the caller: it is a numerical failure there.
  if (model->solve_status >= RUN_SWITCH_TO_PRIMAL) model->solve_status = STATUS_NUMERIC_FAILURE;
  const int end = model->solve_status;
  s->factor_warm = (end == STATUS_OPTIMAL || end == STATUS_INFEASIBLE) && !model->refactor_request &&
                   model->basis_is_valid && model->artificial_count == 0 && s->phase1_cost_offset == 0 &&
                   !s->perturbed;
  s->factor_rows = model->n_rows;
  s->factor_columns = model->n_columns;
  model->total_iter += model->iter_count;
  model->total_bound_flips += model->bound_flip_count;
  model->iter_count = 0;
  model->bound_flip_count = 0;
  return model->solve_status;
}

}  // namespace vx
