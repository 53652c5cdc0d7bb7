// Feasibility pump at the root: round the LP point, then solve the LP that
// minimises the L1 distance to the rounding, and again, until a point is
// integral. Binaries (and integers at a bound) enter the distance
// directly, other integers through an auxiliary column d >= |x - r|. The
// objective joins the distance with a weight that fades round by round,
// so the point found is not far from optimal. A rounding met again is a
// cycle: the columns farthest from their rounding flip, or, on a longer
// cycle, a random share of them. The pump's LPs run on a model of their
// own; the point found is settled by the search's LP with its integers
// fixed and offered.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "prep/prep.hpp"
#include "vexlin.h"

namespace vx {

namespace {

struct pump_limits {
  model_rec* parent = nullptr;
  double deadline = 0;
  long long iter_limit = 0;
};

int VX_CALL pump_abort(model_rec* lp, void* handle) {
  auto* lim = static_cast<pump_limits*>(handle);
  if (get_total_iter(lp) > lim->iter_limit || timer_now() > lim->deadline) return 1;
  // The caller's time-out and abort, polled as the search's own.
  return poll_abort(lim->parent, -1) ? 1 : 0;
}

// A small generator of our own: the pump's flips repeat run by run.
struct lcg {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
  }
};

uint64_t hash_point(const std::vector<double>& r, const std::vector<int>& ints) {
  uint64_t h = 1469598103934665603ull;
  for (int j : ints) {
    h ^= static_cast<uint64_t>(static_cast<int64_t>(r[j]));
    h *= 1099511628211ull;
  }
  return h;
}

// The pump's first LP starts from the root's optimal basis: the same rows
// and columns, the rows of the auxiliary columns basic on their slacks.
void start_from_root_basis(const model_rec* model, const heur_problem& p, model_rec* lp, int aux) {
  const int rows = p.rows, sub_rows = rows + 2 * aux, sub_sum = sub_rows + p.cols + aux;
  auto sub_index = [&](int k) { return k <= rows ? k : sub_rows + (k - rows); };
  std::vector<int> basis(sub_sum + 1, 0);
  for (int i = 1; i <= rows; ++i) basis[i] = sub_index(model->basis_heading[i]);
  for (int i = rows + 1; i <= sub_rows; ++i) basis[i] = i;
  int pos = sub_rows;
  for (int k = 1; k <= model->n_total; ++k)
    if (!model->is_basic[k]) basis[++pos] = model->at_lower[k] ? -sub_index(k) : sub_index(k);
  for (int d = 1; d <= aux; ++d) basis[++pos] = -(sub_rows + p.cols + d);
  if (pos == sub_sum) set_basis(lp, basis.data(), 1);
}

}  // namespace

int feasibility_pump(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo) {
  mip_state* ms = mip_of(model);
  if (model->search_break || model->solution_count > 0) return 0;
  const double started = timer_now();
  const int rows = model->n_rows;
  std::vector<double> lb, ub;
  user_bounds(model, p, upbo, lowbo, lb, ub);
  std::vector<int> ints, general;  // integer columns; those in the distance through an auxiliary column
  for (int j = 0; j < p.cols; ++j) {
    if (!p.is_int[j]) continue;
    if (lb[j] > ub[j]) return 0;
    ints.push_back(j);
    if (ub[j] - lb[j] > 1) general.push_back(j);
  }
  if (ints.empty()) return 0;
  model_rec* lp = build_submodel(model, p, lb, ub, false);
  if (!lp) return 0;
  ms->pump_calls++;
  // d_g >= x_j - r_j and d_g >= r_j - x_j for each general integer j.
  bool ok = true;
  const int ncols = p.cols + static_cast<int>(general.size());
  for (size_t g = 0; g < general.size() && ok; ++g) {
    const int d = p.cols + 1 + static_cast<int>(g), j = general[g] + 1;
    const double a1[2] = {1, -1}, a2[2] = {1, 1};
    const int cols[2] = {d, j};
    ok = add_columnex(lp, 0, nullptr, nullptr) && add_constraintex(lp, 2, a1, cols, ROW_GE, 0) &&
         add_constraintex(lp, 2, a2, cols, ROW_GE, 0);
  }
  set_simplextype(lp, SPX_PP);  // only the objective changes between rounds
  if (ok && model->basis_is_valid) start_from_root_basis(model, p, lp, static_cast<int>(general.size()));
  pump_limits lim;
  lim.parent = model;
  lim.deadline = started + std::max(0.5, 0.25 * (started - model->time_started));
  if (model->timeout_seconds > 0)
    lim.deadline = std::min(lim.deadline, started + 0.1 * model->timeout_seconds);
  // LP iterations: about as many as the root's LPs took (with the cut rounds).
  long long iters_left = std::max<long long>(1000, model->total_iter - ms->dive_iters);
  put_abortfunc(lp, pump_abort, &lim);

  double cnorm = 0;
  for (int j = 0; j < p.cols; ++j) cnorm += p.c[j] * p.c[j];
  cnorm = std::sqrt(cnorm);
  std::vector<double> x(p.cols), r(p.cols, 0.0), obj(ncols + 1, 0.0), vals(ncols);
  for (int j = 0; j < p.cols; ++j) x[j] = model->solution[rows + 1 + j];
  struct seen {
    uint64_t hash;
    double alpha;
  };
  std::vector<seen> history;
  lcg rng;
  double alpha = cnorm > 0 ? 1.0 : 0.0;
  int found = 0;
  const int max_rounds = 500;
  std::vector<int> order(ints.size());
  for (int round = 0; ok && round < max_rounds && !found; ++round) {
    // Rounding, then the cycle checks against the roundings before.
    std::vector<double> prev = r;
    for (int j : ints) r[j] = std::min(ub[j], std::max(lb[j], std::round(x[j])));
    uint64_t h = hash_point(r, ints);
    const bool same = round > 0 && h == history.back().hash && std::fabs(alpha - history.back().alpha) < 0.005;
    if (same) {
      // Flip the columns farthest from their rounding: 10 to 30 of them.
      std::iota(order.begin(), order.end(), 0);
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::fabs(x[ints[a]] - r[ints[a]]) > std::fabs(x[ints[b]] - r[ints[b]]);
      });
      const int flips = 10 + static_cast<int>(rng.next() * 21);
      for (int t = 0; t < flips && t < static_cast<int>(order.size()); ++t) {
        const int j = ints[order[t]];
        const double dist = x[j] - r[j];
        if (std::fabs(dist) < 1e-9) break;
        r[j] = std::min(ub[j], std::max(lb[j], r[j] + (dist > 0 ? 1.0 : -1.0)));
      }
      h = hash_point(r, ints);
    }
    bool cycle = false;
    for (size_t q = history.size() > 30 ? history.size() - 30 : 0; q < history.size() && !cycle; ++q)
      cycle = history[q].hash == h && std::fabs(alpha - history[q].alpha) < 0.005;
    if (cycle) {
      // A longer cycle: a random share of the columns moves.
      for (int j : ints) {
        const double rho = rng.next() - 0.3;
        if (std::fabs(x[j] - r[j]) + std::max(rho, 0.0) <= 0.5) continue;
        double to = r[j] + (x[j] > r[j] ? 1.0 : x[j] < r[j] ? -1.0 : (rng.next() < 0.5 ? -1.0 : 1.0));
        if (to < lb[j] || to > ub[j]) to = r[j] + (r[j] - to);
        r[j] = std::min(ub[j], std::max(lb[j], to));
      }
      h = hash_point(r, ints);
    }
    history.push_back({h, alpha});
    // The distance to r, joined with the objective.
    std::fill(obj.begin(), obj.end(), 0.0);
    int terms = 0;
    for (size_t g = 0; g < general.size(); ++g) {
      const int j = general[g];
      if (r[j] > lb[j] && r[j] < ub[j]) {
        obj[p.cols + 1 + g] = 1;
        ++terms;
      }
      const int row = p.rows + 1 + 2 * static_cast<int>(g);
      ok = ok && set_rh(lp, row, -r[j]) && set_rh(lp, row + 1, r[j]);
    }
    for (int j : ints) {
      if (obj[j + 1] != 0) continue;
      const bool interior = ub[j] - lb[j] > 1 && r[j] > lb[j] && r[j] < ub[j];
      if (interior) continue;
      if (r[j] <= lb[j]) obj[j + 1] = 1;
      else if (r[j] >= ub[j]) obj[j + 1] = -1;
      ++terms;
    }
    const double w = alpha > 0 ? alpha * std::sqrt(static_cast<double>(std::max(terms, 1))) / cnorm : 0;
    for (int k = 1; k <= ncols; ++k) obj[k] *= 1 - alpha;
    if (w > 0)
      for (int j = 0; j < p.cols; ++j) obj[j + 1] += w * p.c[j];
    if (!ok || !set_obj_fn(lp, obj.data())) break;
    lim.iter_limit = iters_left;
    const int st = solve(lp);
    ms->pump_lps++;
    iters_left -= get_total_iter(lp);
    if (st != STATUS_OPTIMAL) break;
    ok = get_variables(lp, vals.data()) != 0;
    if (!ok) break;
    std::copy(vals.begin(), vals.begin() + p.cols, x.begin());
    alpha *= 0.9;
    // Integral on every integer column: settled and offered.
    bool integral = true;
    for (int j : ints) integral = integral && std::fabs(x[j] - std::round(x[j])) <= model->eps_int;
    std::vector<double> y = x;
    if (integral || round_point(model, p, y)) {
      lp_probe probe(model, upbo, lowbo, 1.0);
      if (settle_and_offer(model, p, probe, integral ? x : y)) found = 1;
      probe.finish();
    }
    if (iters_left <= 0 || timer_now() > lim.deadline || model->search_break) break;
  }
  delete_lp(lp);
  ms->pump_found += found;
  ms->pump_time += timer_now() - started;
  return found;
}

}  // namespace vx
