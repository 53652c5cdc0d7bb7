// Reliability branching (BB_RELIABILITY with pseudo-cost rule 4 or 6): at a node
// of the top levels, the fractional integer columns whose pseudo-costs have
// not been learnt yet on some side (the record starts every entry at count
// 1) get both child LPs solved from the node's basis, the most fractional
// first, within a work budget. What each child costs per unit becomes the
// entry, as the search's own update would have learnt it from that child;
// the selection rule then scores with it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "mip/select.hpp"
#include "prep/prep.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {

namespace {

constexpr int kMaxLevel = 8;        // nodes deeper than this use the pseudo-costs as they are
constexpr int kMaxCandidates = 8;   // child pairs solved at one node

}  // namespace

void strong_branch_pseudo_costs(model_rec* model, const double* upbo, const double* lowbo) {
  const int rule = model->branch_rule & 7;
  // Rule 5 learns from candidate counts, not from the objective.
  if (!(model->branch_rule & BB_RELIABILITY) || (rule != BB_SELECT_PSEUDOCOST && rule != BB_SELECT_PSEUDOCOST_C)) return;
  if (model->int_count == 0 || model->sc_count > 0 || model->sos_count > 0 || model->bb_level > kMaxLevel) return;
  if (model->search_break || !model->basis_is_valid || !upbo || !lowbo) return;
  mip_state* ms = mip_of(model);
  // Spend at most about a tenth of the search's time here.
  const double elapsed = timer_now() - model->time_started;
  if (ms->strong_time > 0.5 + 0.1 * elapsed) return;
  if (!model->pseudo_costs && !create_pseudo_costs(model)) return;
  pseudo_cost_rec* pc = model->pseudo_costs;
  const int rows = model->n_rows;
  const double* x = model->solution;
  struct cand {
    int column;
    double f;
  };
  std::vector<cand> cands;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (!(model->column_flags[j] & 1)) continue;
    const double v = x[rows + j], f = v - std::floor(v);
    if (f <= model->eps_int || f >= 1 - model->eps_int) continue;
    if (pc->floor_costs[j].count >= 2 && pc->ceiling_costs[j].count >= 2) continue;
    cands.push_back({j, f});
  }
  if (cands.empty()) return;
  std::stable_sort(cands.begin(), cands.end(),
                   [](const cand& a, const cand& b) { return std::fabs(a.f - 0.5) < std::fabs(b.f - 0.5); });
  if (static_cast<int>(cands.size()) > kMaxCandidates) cands.resize(kMaxCandidates);
  const double started = timer_now();
  const double z = x[0];
  lp_probe probe(model, upbo, lowbo, std::max(0.2, 0.5 + 0.1 * elapsed - ms->strong_time));
  std::vector<double> full(model->n_total + 1);
  for (const cand& c : cands) {
    const int k = rows + c.column;
    const double v = x[k];
    for (int side = 0; side < 2 && !probe.stopped && !probe.over_budget(); ++side) {
      const bool floor_side = side == 0;
      pseudo_cost_entry& e = floor_side ? pc->floor_costs[c.column] : pc->ceiling_costs[c.column];
      if (e.count >= 2) continue;
      probe.restart();
      if (floor_side) probe.up[k] = to_stored_value(model, std::floor(v), k);
      else probe.lo[k] = to_stored_value(model, std::ceil(v), k);
      const int st = probe.solve();
      ms->strong_lps++;
      if (st != STATUS_OPTIMAL) continue;  // an infeasible side teaches nothing per unit
      build_solution(model, full.data());
      const double d = floor_side ? c.f : 1 - c.f;
      e.value = (z - full[0]) / d;
      e.count = 2;
    }
  }
  probe.finish();
  ms->strong_time += timer_now() - started;
}

}  // namespace vx
