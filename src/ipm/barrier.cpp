// The barrier as a start for the simplex: the caller's LP goes to the
// interior-point method; its point gives a start basis, the primal push
// (crossover.hpp) moves the point to a vertex of a nearby basis, and the
// primal simplex with the true costs takes that vertex to an optimal one.
// Duals, sensitivity, get_basis and warm starts are as after any simplex
// solve.
#include "ipm/barrier.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "frame/report.hpp"
#include "ipm/crossover.hpp"
#include "ipm/ipm.hpp"
#include "model/matrix.hpp"
#include "simplex/refactor.hpp"

namespace vx {

void free_spx_state(model_rec* model);
void free_sensitivity(model_rec* model);

namespace {

// VX_LP_AUTO takes the barrier where it measured faster than the simplex on
// the netlib set: many rows with many entries (80bau3b, dfl001, qap12,
// fit2p, maros-r7), or very many entries (fit2d); not few rows with dense
// columns (wood1p, d6cube), where the simplex is quick.
constexpr int kAutoRows = 2000;
constexpr int kAutoNonzeros = 20000;
constexpr int kAutoManyNonzeros = 100000;
// A barrier point that stalled this close to optimal still goes to the crossover.
constexpr double kNearOptimal = 1e-6;

double to_inf(double v, double infinity) {
  if (v >= infinity) return HUGE_VAL;
  if (v <= -infinity) return -HUGE_VAL;
  return v;
}

// The caller's model (signs, units, sense) as a minimisation.
ipm::problem caller_problem(model_rec* lp) {
  ipm::problem p;
  const int m = get_Nrows(lp), n = get_Ncolumns(lp);
  const double inf = get_infinite(lp);
  const double sense = is_maxim(lp) ? -1.0 : 1.0;
  p.m = m;
  p.n = n;
  p.c.assign(n, 0.0);
  p.start.push_back(0);
  const sparse_matrix* mat = lp->matrix;
  for (int j = 1; j <= n; j++) {
    for (int k = mat->column_ends[j - 1]; k < mat->column_ends[j]; k++) {
      const int i = mat->elem_row[k];
      if (i < 0 || i > m) continue;
      const double v = get_mat_byindex(lp, k, VX_FALSE, VX_TRUE);
      if (v == 0) continue;
      if (i == 0) {
        p.c[j - 1] = sense * v;
        continue;
      }
      p.index.push_back(i - 1);
      p.value.push_back(v);
    }
    p.start.push_back(static_cast<int>(p.index.size()));
    p.lo.push_back(to_inf(get_lowbo(lp, j), inf));
    p.hi.push_back(to_inf(get_upbo(lp, j), inf));
  }
  for (int i = 1; i <= m; i++) {
    const double rh = get_rh(lp, i), range = get_rh_range(lp, i);
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    const int type = get_constr_type(lp, i) & 3;
    if (type == ROW_EQ || range == 0) {
      lo = hi = rh;
    } else if (type == ROW_GE) {
      lo = to_inf(rh, inf);
      if (range < inf) hi = lo + range;
    } else if (type == ROW_LE) {
      hi = to_inf(rh, inf);
      if (range < inf) lo = hi - range;
    }
    p.rlo.push_back(lo);
    p.rhi.push_back(hi);
  }
  return p;
}

// Basis from the interior point. A variable well inside its bounds relative
// to its reduced cost is a basic candidate (score near 1); one at a bound with
// a clear reduced cost is nonbasic there (score near 0). Only clear candidates
// enter; slacks (best scores first) fill the rest, so that no doubtful column
// makes the start basis near-singular.
struct start_basis {
  std::vector<int> bascolumn;  // for set_basis, nonbasic part included
  std::vector<char> basic;     // over 1..sum
  std::vector<char> at_low;    // nonbasic at the lower end of its value (activity for rows)
};

start_basis choose_basis(model_rec* lp, const ipm::problem& p, const ipm::result& r) {
  const int m = p.m, n = p.n, sum = m + n;
  std::vector<double> score(sum + 1, 0.0);
  start_basis sb;
  sb.at_low.assign(sum + 1, 1);
  sb.basic.assign(sum + 1, 0);
  auto judge = [&](int v, double x, double lo, double hi, double d) {
    const double dl = std::isfinite(lo) ? x - lo : HUGE_VAL, du = std::isfinite(hi) ? hi - x : HUGE_VAL;
    const double dist = std::max(0.0, std::min(dl, du));
    const double scale = 1 + std::fabs(x);
    if (!std::isfinite(lo) && !std::isfinite(hi)) score[v] = 1;  // free: basic when it can be
    else score[v] = (dist / scale) / (dist / scale + std::fabs(d) + 1e-12);
    sb.at_low[v] = dl <= du;
  };
  for (int i = 0; i < m; i++) judge(i + 1, r.activity[i], p.rlo[i], p.rhi[i], r.y[i]);
  for (int j = 0; j < n; j++) judge(m + j + 1, r.x[j], p.lo[j], p.hi[j], r.z[j]);
  std::vector<int> order(sum);
  std::iota(order.begin(), order.end(), 1);
  // Structural columns first among equals: the slacks fill what is missing.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (score[a] != score[b]) return score[a] > score[b];
    return (a > m) > (b > m);
  });
  int count = 0;
  for (int k = 0; k < sum && count < m; k++)
    if (score[order[k]] > 0.5) sb.basic[order[k]] = 1, count++;
  for (int k = 0; k < sum && count < m; k++)
    if (order[k] <= m && !sb.basic[order[k]]) sb.basic[order[k]] = 1, count++;
  sb.bascolumn.assign(sum + 1, 0);
  int b = 1, nb = m + 1;
  for (int k = 0; k < sum; k++) {
    const int v = order[k];
    if (sb.basic[v]) {
      sb.bascolumn[b++] = v;
      continue;
    }
    // A row variable is internally rhs - activity in [0, range] (GE rows
    // negated): at its lower bound means the row at its right-hand side.
    bool lower = sb.at_low[v];
    if (v <= m) {
      const bool fixed = p.rlo[v - 1] == p.rhi[v - 1];
      lower = fixed || ((get_constr_type(lp, v) & 3) == ROW_GE ? sb.at_low[v] : !sb.at_low[v]);
    } else if (p.lo[v - m - 1] == p.hi[v - m - 1]) {
      lower = true;
    }
    sb.bascolumn[nb++] = lower ? -v : v;
  }
  return sb;
}

// Costs that make the start basis exactly dual feasible. With yhat the
// barrier's row duals, set to 0 where a slack is basic or its sign is wrong
// for the bound its row sits at, every basic column gets cost a_j'yhat (its
// reduced cost 0, so B'yhat = c_B and yhat is the basis's own dual) and so
// does every nonbasic column whose reduced cost has the wrong sign. Returns
// the columns changed with their caller's coefficients.
std::vector<std::pair<int, double>> shift_costs(model_rec* lp, const ipm::problem& p, const ipm::result& r,
                                                const start_basis& sb) {
  const int m = p.m;
  std::vector<double> y(r.y);
  for (int i = 0; i < m; i++) {
    const int v = i + 1;
    // A basic slack (also of an equality row, put in by the factorization)
    // has dual 0; an equality row's dual may have either sign.
    if (sb.basic[v] || (p.rlo[i] != p.rhi[i] && (sb.at_low[v] ? y[i] < 0 : y[i] > 0))) y[i] = 0;
  }
  const double sense = is_maxim(lp) ? -1.0 : 1.0;
  std::vector<std::pair<int, double>> changed;
  for (int j = 0; j < p.n; j++) {
    double ay = 0;
    for (int k = p.start[j]; k < p.start[j + 1]; k++) ay += p.value[k] * y[p.index[k]];
    const int v = m + j + 1;
    const double d = p.c[j] - ay;
    const bool free = !std::isfinite(p.lo[j]) && !std::isfinite(p.hi[j]);
    // Nonbasic reduced costs are kept clear of zero by a margin the
    // engine's own rounding cannot undo.
    const double margin = 1e-6 * (1 + std::fabs(p.c[j]));
    const bool wrong = sb.basic[v] || free || (sb.at_low[v] ? d < margin : d > -margin);
    if (!wrong) continue;
    changed.push_back({j + 1, get_mat(lp, 0, j + 1)});
    const double target = sb.basic[v] || free ? ay : ay + (sb.at_low[v] ? margin : -margin);
    set_mat(lp, 0, j + 1, sense * target);
  }
  return changed;
}

// The primal push from the model's current (factorized) basis over the
// barrier's point; on success the pushed basis is the model's, with sb
// describing it. False leaves the model's basis as it was.
bool push_to_vertex(model_rec* lp, const ipm::problem& p, const ipm::result& r, start_basis& sb) {
  const int m = p.m, sum = p.m + p.n;
  ipm::push_state ps;
  ps.value.resize(sum);
  ps.basic.resize(sum);
  ps.cost.resize(sum);
  for (int i = 0; i < m; i++) ps.value[i] = r.activity[i], ps.cost[i] = r.y[i];
  for (int j = 0; j < p.n; j++) ps.value[m + j] = r.x[j], ps.cost[m + j] = r.z[j];
  for (int v = 1; v <= sum; v++) ps.basic[v - 1] = lp->is_basic[v];
  ipm::push_stats stats;
  const double t0 = timer_now();
  bool ok = false;
  try {
    ok = ipm::primal_push(p, ps, stats, [lp]() { return poll_abort(lp, 0) != 0; });
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  report(lp, 4, "crossover: primal push %s, %d superbasic variables, %d pivots, %d left (%.2f s)\n",
         ok ? "done" : "failed", stats.superbasic, stats.pivots, stats.left, timer_now() - t0);
  if (!ok) return false;
  start_basis pushed;
  pushed.basic.assign(sum + 1, 0);
  pushed.at_low.assign(sum + 1, 1);
  pushed.bascolumn.assign(sum + 1, 0);
  int b = 1, nb = m + 1;
  for (int v = 1; v <= sum; v++) {
    const double x = ps.value[v - 1];
    const double lo = v <= m ? p.rlo[v - 1] : p.lo[v - m - 1], hi = v <= m ? p.rhi[v - 1] : p.hi[v - m - 1];
    pushed.basic[v] = ps.basic[v - 1];
    pushed.at_low[v] = !(std::isfinite(hi) && (!std::isfinite(lo) || std::fabs(x - hi) < std::fabs(x - lo)));
    if (pushed.basic[v]) {
      pushed.bascolumn[b++] = v;
      continue;
    }
    // Rows as in choose_basis: the engine's row variable is rhs - activity.
    bool lower = pushed.at_low[v];
    if (v <= m) lower = lo == hi || ((get_constr_type(lp, v) & 3) == ROW_GE ? lower : !lower);
    else if (lo == hi) lower = true;
    pushed.bascolumn[nb++] = lower ? -v : v;
  }
  if (!set_basis(lp, pushed.bascolumn.data(), VX_TRUE)) return false;
  sb = std::move(pushed);
  return true;
}

// The point's primal and dual infeasibilities in the caller's units (see
// vx_get_barrier_residuals); for rows the dual y_i is the reduced cost of
// the row's activity.
void measure(model_rec* lp, const ipm::problem& p, const ipm::result& r) {
  double primal = 0, dual = 0;
  auto judge = [&](double x, double lo, double hi, double d) {
    if (std::isfinite(lo)) primal = std::max(primal, lo - x);
    if (std::isfinite(hi)) primal = std::max(primal, x - hi);
    if (lo == hi) return;  // a fixed variable's reduced cost may have either sign
    if (!std::isfinite(hi)) dual = std::max(dual, -d);
    if (!std::isfinite(lo)) dual = std::max(dual, d);
  };
  for (int i = 0; i < p.m; i++) judge(r.activity[i], p.rlo[i], p.rhi[i], r.y[i]);
  for (int j = 0; j < p.n; j++) judge(r.x[j], p.lo[j], p.hi[j], r.z[j]);
  lp->barrier_measured = VX_TRUE;
  lp->barrier_primal_inf = primal;
  lp->barrier_dual_inf = dual;
  lp->barrier_gap = r.relative_gap;
}

// The interior point as the solve's result (no crossover): values, objective
// and duals from the point, infinite sensitivity ranges, and the start basis
// for a later warm start.
int store_interior(model_rec* lp, const ipm::problem& p, const ipm::result& r, start_basis& sb) {
  const int m = p.m, n = p.n, sum = m + n;
  const double inf = get_infinite(lp);
  const double sense = is_maxim(lp) ? -1.0 : 1.0;
  if (!set_basis(lp, sb.bascolumn.data(), VX_TRUE)) default_basis(lp);
  free_sensitivity(lp);
  auto filled = [&](double value) {
    double* a = static_cast<double*>(std::malloc(sizeof(double) * (sum + 1)));
    if (a) std::fill(a, a + sum + 1, value);
    return a;
  };
  lp->duals = filled(0.0);
  lp->dual_from = filled(-inf);
  lp->dual_till = filled(inf);
  lp->obj_from = filled(-inf);
  lp->obj_till = filled(inf);
  lp->obj_from_till_basic = filled(-inf);
  if (!lp->duals || !lp->dual_from || !lp->dual_till || !lp->obj_from || !lp->obj_till || !lp->obj_from_till_basic) {
    free_sensitivity(lp);
    return lp->solve_status = STATUS_OUT_OF_MEMORY;
  }
  lp->sensitivity_rows = m;
  lp->sensitivity_columns = n;
  // Arrays over 1..sum (objective at 0), in the caller's sense.
  double objective = get_rh(lp, 0);
  for (int j = 0; j < n; j++) objective += get_mat(lp, 0, j + 1) * r.x[j];
  lp->best_values[0] = objective;
  for (int i = 0; i < m; i++) {
    lp->best_values[i + 1] = r.activity[i];
    lp->duals[i + 1] = sense * r.y[i];
  }
  for (int j = 0; j < n; j++) {
    lp->best_values[m + j + 1] = r.x[j];
    lp->duals[m + j + 1] = sense * r.z[j];
  }
  lp->solution_count = 1;
  report(lp, 4, "barrier: the interior point is the result (no crossover)\n");
  return lp->solve_status = STATUS_OPTIMAL;
}

const char* outcome_text(ipm::outcome o) {
  switch (o) {
    case ipm::outcome::optimal: return "optimal";
    case ipm::outcome::stopped: return "stopped";
    case ipm::outcome::not_converged: return "not converged";
    case ipm::outcome::diverged: return "diverged (infeasible or unbounded?)";
    default: return "failed";
  }
}

}  // namespace

bool barrier_wanted(model_rec* lp) {
  if (lp->lp_method != VX_LP_BARRIER && lp->lp_method != VX_LP_AUTO) return false;
  // Pure LPs only, and only where no presolve reduction renumbers the model
  // between the two simplex runs of the crossover; a Lagrangean solve and a
  // search level are the simplex's.
  const int reductions = PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_SOS_CONVERT | PRE_LP;
  if (get_Nrows(lp) == 0 || lp->int_count > 0 || lp->sc_count > 0 || lp->sos_var_count > 0 ||
      (lp->presolve_mode & reductions) != 0 || mat_element_count(lp->matrix) == 0 || get_Lrows(lp) > 0 ||
      lp->bb_level > 1)
    return false;
  if (lp->lp_method == VX_LP_BARRIER) return true;
  const int entries = mat_element_count(lp->matrix);
  return (get_Nrows(lp) >= kAutoRows && entries >= kAutoNonzeros) || entries >= kAutoManyNonzeros;
}

int barrier_solve(model_rec* lp, int (*simplex)(model_rec*)) {
  const double t0 = timer_now();
  lp->barrier_measured = VX_FALSE;
  lp->time_started = t0;  // the limit counts from here; each simplex run below restarts it
  const ipm::problem p = caller_problem(lp);
  ipm::options opt;
  opt.threads = vx_get_barrier_threads(lp);
  opt.stop = [lp]() { return poll_abort(lp, 0); };
  if (get_verbose(lp) >= 5) opt.log = [lp](const std::string& line) { report(lp, 5, "barrier %s\n", line.c_str()); };
  ipm::result r;
  try {
    r = ipm::solve(p, opt);
  } catch (const std::bad_alloc&) {
    report(lp, 1, "solve: not enough memory for the barrier; the simplex solves alone\n");
    return simplex(lp);
  } catch (const std::exception& e) {
    report(lp, 3, "barrier: %s; the simplex solves alone\n", e.what());
    return simplex(lp);
  }
  measure(lp, p, r);
  report(lp, 4,
         "barrier: %s after %d iterations (%.2f s), objective %.12g, residuals %.1e/%.1e, gap %.1e; "
         "largest primal and dual infeasibility %.1e, %.1e\n",
         outcome_text(r.status), r.iterations, timer_now() - t0, r.objective * (is_maxim(lp) ? -1 : 1),
         r.primal_residual, r.dual_residual, r.relative_gap, lp->barrier_primal_inf, lp->barrier_dual_inf);
  if (r.status == ipm::outcome::stopped) {
    lp->solve_status = lp->solve_status == STATUS_USER_ABORT ? STATUS_USER_ABORT : STATUS_TIMEOUT;
    return lp->solve_status;
  }
  // A point short of the tolerance still seeds the crossover when it is
  // close (the simplex that ends it makes the vertex optimal); any other
  // seeds nothing reliable, and the simplex decides alone.
  const bool close = r.status == ipm::outcome::not_converged &&
                     std::max({r.primal_residual, r.dual_residual, r.relative_gap}) <= kNearOptimal;
  if (r.status != ipm::outcome::optimal && !(close && !lp->barrier_no_crossover)) return simplex(lp);

  // Crossover: a start basis from the point, the primal push to a vertex,
  // the primal simplex from it.
  start_basis sb = choose_basis(lp, p, r);
  if (lp->barrier_no_crossover) return store_interior(lp, p, r, sb);
  if (!set_basis(lp, sb.bascolumn.data(), VX_TRUE)) return simplex(lp);
  // The factorization puts slacks in place of dependent columns (a face of
  // optimal points has more interior columns than a vertex): the costs are
  // shifted for the basis it leaves.
  invert(lp, INIT_BOUNDS_SHIFTED, VX_FALSE);
  for (int v = 1; v <= p.m + p.n; v++) {
    if (sb.basic[v] == lp->is_basic[v]) continue;
    sb.basic[v] = lp->is_basic[v];
    if (sb.basic[v]) continue;
    const bool ge = v <= p.m && (get_constr_type(lp, v) & 3) == ROW_GE;
    sb.at_low[v] = v > p.m || ge ? lp->at_lower[v] != 0 : lp->at_lower[v] == 0;
  }
  // The crossover changes the simplex type, the time limit and some costs of
  // the caller's model; all go back on every way out, an exception included.
  struct restore {
    model_rec* lp;
    int type, limit;
    std::vector<std::pair<int, double>> costs;
    long long earlier = 0;  // simplex iterations of the runs before the current one
    bool ran = false;
    void put_costs_back() {
      for (const auto& [j, c] : costs) set_mat(lp, 0, j, c);
      costs.clear();
    }
    // Each simplex run restarts the count; the solve reports them all.
    int run(int (*simplex)(model_rec*)) {
      if (ran) earlier += get_total_iter(lp);
      ran = true;
      return simplex(lp);
    }
    ~restore() {
      if (ran) lp->total_iter += earlier;
      put_costs_back();
      lp->simplex_mode = type;
      lp->timeout_seconds = limit;
    }
  } saved{lp, lp->simplex_mode, lp->timeout_seconds, {}};
  const int limit = saved.limit;
  auto remaining = [&]() {
    if (limit <= 0) return 0;
    return std::max(1, static_cast<int>(std::ceil(limit - (timer_now() - t0))));
  };
  // Only an optimum is taken from the crossover: any other verdict is the
  // simplex's own, from the state a fresh solve has (no engine state, no
  // scaling, no basis) and the caller's simplex type.
  auto cold = [&]() {
    free_spx_state(lp);
    unscale(lp);
    reset_basis(lp);
    lp->simplex_mode = saved.type;
    lp->timeout_seconds = remaining();
    return saved.run(simplex);
  };
  // The primal push turns the point into a vertex of that basis's
  // neighbourhood that is primal feasible; the primal simplex with the true
  // costs takes it to the optimum, mostly in few iterations.
  if (push_to_vertex(lp, p, r, sb)) {
    lp->simplex_mode = SPX_PP;
    lp->timeout_seconds = remaining();
    int status = saved.run(simplex);
    report(lp, 4, "crossover: %lld primal simplex iterations after the push\n", get_total_iter(lp));
    if (status == STATUS_OPTIMAL || status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) return status;
    report(lp, 4, "crossover: status %d; the simplex solves from its own start\n", status);
    return cold();
  }
  // Without the push: the dual simplex from the start basis made dual
  // feasible by shifted costs, then the primal simplex with the true costs
  // from its (primal feasible) result.
  saved.costs = shift_costs(lp, p, r, sb);
  const size_t shifted = saved.costs.size();
  lp->simplex_mode = SPX_DD;
  lp->timeout_seconds = remaining();
  int status = saved.run(simplex);
  const long long first = get_total_iter(lp);
  saved.put_costs_back();
  if (status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) return status;  // the stop stands
  lp->simplex_mode = SPX_PP;
  lp->timeout_seconds = remaining();
  status = saved.run(simplex);
  report(lp, 4, "crossover: %lld dual and %lld primal simplex iterations, %zu costs shifted\n", first,
         get_total_iter(lp), shifted);
  if (status != STATUS_OPTIMAL && status != STATUS_USER_ABORT && status != STATUS_TIMEOUT) {
    report(lp, 4, "crossover: status %d; the simplex solves from its own start\n", status);
    status = cold();
  }
  return status;
}

}  // namespace vx
