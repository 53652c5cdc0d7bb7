// Branching variable selection (integer, semi-continuous, SOS), the
// pseudo-cost record, and the automatic branching priority.
#include "mip/select.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bfp/mdo.hpp"
#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "mip/sos.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/simplex.hpp"

namespace vx {

namespace {

constexpr unsigned char kColInt = 1;

bool is_int_column(const model_rec* m, int j) { return (m->column_flags[j] & kColInt) != 0; }

// Column j of the branching order (the priority list, else 1..columns).
int priority_column(const model_rec* m, int i) { return m->branch_priority ? m->branch_priority[i - 1] : i; }

// Objective coefficient of column j in the minimised (internal) sense, in
// the caller's units.
double objective_weight(model_rec* m, int j) {
  if (!m->matrix) return 0;
  double c = mat_get_value(m->matrix, 0, j);
  if (c == 0) return 0;
  return to_user_coef(m, c, 0, j);
}

double frac_part(double v) {
  double ip;
  double f = std::modf(v, &ip);
  return std::isnan(f) ? 0.0 : f;
}

double random_factor() { return std::exp(static_cast<double>(std::rand()) / 2147483647.0); }

int* branch_counts(model_rec* m) {
  mip_state* s = m->mip;
  return s ? s->column_branch_counts : nullptr;
}

// Semi-continuous bound of column j in the caller's units (0 when none, or
// while a node on the column is open and holds it negated).
// The search keeps the bound in working units, next to the column's other
// bounds; the solution it is compared with is in the caller's.
double sc_bound(const model_rec* m, int j) {
  if (!m->sc_bounds || m->sc_bounds[j] == 0) return 0.0;
  return to_user_value(m, m->sc_bounds[j], m->n_rows + j);
}

// Choice between two scored candidates within eps of each other: the value
// whose fractional part is nearer to 0.5 wins.
bool nearer_half(double f_new, double f_old) { return std::fabs(f_new - 0.5) < std::fabs(f_old - 0.5); }

// Score of a fractional part: f, or f - 1 when that is larger in magnitude.
double fraction_score(double f) { return std::fabs(f - 1) > f ? f - 1 : f; }

}  // namespace

double branching_unit(const model_rec* model, int column, int kind) {
  if (kind == BB_KIND_SC) {
    double s = std::fabs(sc_bound(model, column));
    return s > 0 ? s : 1.0;
  }
  return 1.0;
}

// ---- integer selection ----

// Reliability branching scores a candidate by the product of the objective
// degradations its two children are expected to cost (the pseudo-costs hold
// the parent's objective less the child's per unit, so a minimisation's
// degradation is their negation), each at least a small floor so that one
// cheap side does not hide the other.
static double product_score(model_rec* model, int j, double x) {
  const pseudo_cost_rec* pc = model->pseudo_costs;
  const double f = frac_part(x) < 0 ? frac_part(x) + 1 : frac_part(x);
  const double sign = is_chsign(model, 0) ? 1 : -1;
  const double down = std::max(0.0, sign * pc->floor_costs[j].value) * f;
  const double up = std::max(0.0, sign * pc->ceiling_costs[j].value) * (1 - f);
  const double floor = 1e-6;
  return std::max(down, floor) * std::max(up, floor);
}

static bool beyond_integral_bound(const model_rec* model, int k, double x, double lo, double up) {
  const double l = to_user_value(model, lo, k), u = to_user_value(model, up, k);
  auto near = [&](double b) { return std::fabs(x - b) <= 1e-6 * (1 + std::fabs(b)) && is_integral_value(model, b); };
  return (x < l && near(l)) || (x > u && near(u));
}

int find_int_bbvar(model_rec* model, int* count, bb_node* node) {
  if (model->int_count == 0 || *count > 0) return 0;
  const int rows = model->n_rows;
  const double eps = model->eps_primal;
  const double* x = model->solution;
  int* counts = branch_counts(model);
  const double* lowbo = node ? node->lowbo : model->lowbo;
  const double* upbo = node ? node->upbo : model->upbo;

  std::vector<int> cand;
  int m = 0;
  for (int i = 1; i <= model->n_columns; ++i) {
    const int j = priority_column(model, i);
    if (!is_int_column(model, j)) continue;
    const int k = rows + j;
    if (is_integral_value(model, x[k])) continue;
    // A point the LP leaves a hair beyond an integral bound of the node, within
    // its tolerance, sits at that bound: no branch would move it (the ceiling
    // branch of 3.9999999 at a lower bound of 4 is the node again, for ever).
    if (lowbo && upbo && beyond_integral_bound(model, k, x[k], lowbo[k], upbo[k])) continue;
    if (lowbo && upbo && lowbo[k] == upbo[k]) {
      // A column fixed at a fractional value: the node has no integer point.
      report(model, 3, "find_int_bbvar: INT var %d is already fixed at %d, but has non-INT value %18g\n", j,
             (int)lowbo[k], x[k]);
      *count = 0;
      return -1;
    }
    cand.push_back(j);
    if (counts && counts[j] > m) m = counts[j];
  }
  const int n = static_cast<int>(cand.size());
  *count = n;
  if (n == 0) return 0;

  const int rule = model->branch_rule;
  const bool frequent = (rule & BB_PREFER_FREQUENT) != 0;
  const bool rare = (rule & BB_PREFER_RARE) != 0 && model->int_count >= model->bb_level;
  if (model->bb_level > 1 && m > 0 && counts && (frequent || rare)) {
    std::vector<std::pair<long long, int>> keyed(n);
    for (int p = 1; p <= n; ++p) {
      const int j = cand[p - 1];
      keyed[p - 1] = {static_cast<long long>(n + 1) * counts[j] + (frequent ? n - p + 1 : p), j};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [frequent](const auto& a, const auto& b) {
      return frequent ? a.first > b.first : a.first < b.first;
    });
    for (int p = 0; p < n; ++p) cand[p] = keyed[p].second;
  }

  const int select = rule & 7;
  const bool reversed = (rule & BB_SELECT_REVERSED) != 0;
  if (select == BB_SELECT_FIRST) return rows + (reversed ? cand.back() : cand.front());

  const bool weighted = (rule & BB_WEIGHT_OBJECTIVE) != 0;
  const bool use_pc = (rule & BB_USE_PSEUDOCOSTS) != 0;
  const bool randomize = (rule & BB_RANDOMIZE) != 0;
  const bool reliability = (rule & BB_RELIABILITY) && model->pseudo_costs &&
                           (select == BB_SELECT_PSEUDOCOST || select == BB_SELECT_PSEUDOCOST_C);
  int choice = cand.front();
  double best = -model->infinity_value;
  double D = 0;
  double G = 1;
  for (int j : cand) {
    const int k = rows + j;
    const double xv = x[k];
    const double c = objective_weight(model, j);
    const double w = use_pc ? pseudo_cost_estimate(model, j, BB_KIND_INT, xv) : c;
    if (randomize) G = random_factor();
    if (reliability) {
      D = product_score(model, j, xv) * G;
    } else if (select >= BB_SELECT_PSEUDOCOST && select <= BB_SELECT_PSEUDOCOST_C) {
      D = (use_pc ? w : pseudo_cost_estimate(model, j, BB_KIND_INT, xv)) * G;
      if (weighted) D *= c;
      if (reversed && D != 0) D = -D;
    } else if (select >= BB_SELECT_GAP && select <= BB_SELECT_FRACTION) {
      if (select == BB_SELECT_GAP) {
        const double a = xv - to_user_value(model, lowbo[k], k);
        const double b = xv - to_user_value(model, upbo[k], k);
        D = std::fabs(b) > a ? b : a;
      } else if (select == BB_SELECT_RANGE) {
        D = to_user_value(model, upbo[k], k) - to_user_value(model, lowbo[k], k);
      } else {
        D = fraction_score(frac_part(xv));
      }
      if (weighted) D *= w;
      if (reversed && D != 0) D = -D;
      D *= G;
    }
    // rule 7: D keeps its previous value
    if (D > best + eps) {
      choice = j;
      best = D;
    } else if (std::fabs(D - best) <= eps) {
      if (nearer_half(frac_part(xv), frac_part(x[rows + choice]))) {
        choice = j;
        best = D;
      }
    }
  }
  return rows + choice;
}

// ---- semi-continuous selection ----

int select_sc_var(model_rec* model, int* count) {
  if (model->sc_count == 0 || *count > 0) return 0;
  const int rows = model->n_rows;
  const double eps = model->eps_primal;
  const double* x = model->solution;
  const int rule = model->branch_rule;
  const int select = rule & 7;
  const bool reversed = (rule & BB_SELECT_REVERSED) != 0;
  const bool scored = select >= BB_SELECT_FRACTION && select <= BB_SELECT_PSEUDOCOST_C;
  const bool weighted = (rule & BB_WEIGHT_OBJECTIVE) != 0;
  const bool use_pc = (rule & BB_USE_PSEUDOCOSTS) != 0;
  const bool randomize = (rule & BB_RANDOMIZE) != 0;

  int first = 0, last = 0, choice = 0;
  double best = -model->infinity_value;
  double G = 1;
  for (int i = 1; i <= model->n_columns; ++i) {
    const int j = priority_column(model, i);
    if (!(model->column_flags[j] & 2)) continue;
    // A column whose semi-continuous branch is on the stack has its bound
    // negated; one branched only as an integer above can still sit in the
    // gap between 0 and its lower bound, and must be branched again here.
    const double s = sc_bound(model, j);
    if (!(s > 0)) continue;
    const int k = rows + j;
    const double xv = x[k];
    // A member its set has marked still has to leave the gap: the set's
    // branch decided only whether it may be non-zero.
    if (!(xv > eps && xv < s - eps)) continue;
    ++*count;
    if (!first) first = j;
    last = j;
    if (!scored) continue;
    const double u = s;
    const double c = objective_weight(model, j);
    const double w = use_pc ? pseudo_cost_estimate(model, j, BB_KIND_SC, xv) : c;
    if (randomize) G = random_factor();
    double D;
    if (select == BB_SELECT_FRACTION) {
      D = fraction_score(frac_part(xv / u));
      if (weighted) D *= w;
      if (reversed && D != 0) D = -D;
      D = D * u * G;
    } else {
      D = (use_pc ? w : pseudo_cost_estimate(model, j, BB_KIND_SC, xv)) * G;
      if (weighted) D *= c;
      if (reversed && D != 0) D = -D;
    }
    if (std::isnan(D)) continue;
    if (D > best + eps || choice == 0) {
      choice = j;
      best = D;
    } else if (std::fabs(D - best) <= eps) {
      const double uc = branching_unit(model, choice, BB_KIND_SC);
      if (nearer_half(frac_part(xv / u), frac_part(x[rows + choice] / uc))) {
        choice = j;
        best = D;
      }
    }
  }
  if (!scored) choice = reversed ? last : first;
  return choice ? rows + choice : 0;
}

int find_sc_bbvar(model_rec* model, int* count) { return select_sc_var(model, count); }

// ---- SOS selection ----

int select_sos_var(model_rec* model, int* count, bool integers_only) {
  sos_group* group = model->sos_groups;
  if (!group || group->count == 0 || *count > 0) return 0;
  const int status = sos_solution_status(group, 0, model->solution);
  if (status == 0 || status == -1) return -1;
  for (int i = 0; i < model->sos_priority_count; ++i) {
    const int j = model->sos_priority_list[i];
    if (j < 1 || j > model->n_columns) continue;
    if (sos_is_marked(group, 0, j)) continue;
    if (sos_window_full(group, 0, j, true)) continue;
    if (integers_only && !is_int_column(model, j)) continue;
    ++*count;
    return model->n_rows + j;
  }
  return 0;
}

int find_sos_bbvar(model_rec* model, int* count) {
  int v = select_sos_var(model, count, false);
  return v < 0 ? 0 : v;
}

// ---- pseudo-costs ----

pseudo_cost_rec* create_pseudo_costs(model_rec* model) {
  free_pseudo_costs(model);
  const int n = model->n_columns;
  auto* pc = static_cast<pseudo_cost_rec*>(std::calloc(1, sizeof(pseudo_cost_rec)));
  if (!pc) {
    report(model, 1, "alloc of %d bytes failed\n", (int)sizeof(pseudo_cost_rec));
    return nullptr;
  }
  pc->ceiling_costs = static_cast<pseudo_cost_entry*>(std::calloc(n + 1, sizeof(pseudo_cost_entry)));
  pc->floor_costs = static_cast<pseudo_cost_entry*>(std::calloc(n + 1, sizeof(pseudo_cost_entry)));
  if (!pc->ceiling_costs || !pc->floor_costs) {
    std::free(pc->ceiling_costs);
    std::free(pc->floor_costs);
    std::free(pc);
    report(model, 1, "alloc of %d bytes failed\n", (int)((n + 1) * sizeof(pseudo_cost_entry)));
    return nullptr;
  }
  pc->update_limit = 7;
  pc->entries_at_limit = 0;
  pc->restart_threshold = 0.15;
  const bool rule5 = (model->branch_rule & 7) == BB_SELECT_PSEUDOCOST_B;
  for (int j = 0; j <= n; ++j) {
    const double c = (j == 0 || rule5) ? 0.0 : objective_weight(model, j);
    pc->ceiling_costs[j] = {1, c};
    pc->floor_costs[j] = {1, c == 0 ? 0.0 : -c};
  }
  model->pseudo_costs = pc;
  // The first observation is measured against the node that created the
  // record: the root relaxation.
  if (model->solution) spx_state(model)->last_bb_objective = model->solution[0];
  poll_abort(model, EVT_PSEUDOCOST_SETUP);
  return pc;
}

void free_pseudo_costs(model_rec* model) {
  pseudo_cost_rec* pc = model->pseudo_costs;
  if (!pc) return;
  std::free(pc->ceiling_costs);
  std::free(pc->floor_costs);
  std::free(pc);
  model->pseudo_costs = nullptr;
}

double pseudo_cost_estimate(model_rec* model, int column, int kind, double x) {
  pseudo_cost_rec* pc = model->pseudo_costs;
  if (!pc || column < 1 || column > model->n_columns) return 0;
  const double u = branching_unit(model, column, kind);
  const double f = frac_part(x / u);
  return ((1 - f) * pc->ceiling_costs[column].value + f * pc->floor_costs[column].value) * u;
}

void update_PseudoCost(model_rec* model, int column, int kind, bool is_floor, double x) {
  pseudo_cost_rec* pc = model->pseudo_costs;
  simplex_state* spx = spx_state(model);
  const int rule = model->branch_rule & 7;
  const double v = (rule == BB_SELECT_PSEUDOCOST_B && model->bb_stack)
                       ? static_cast<double>(model->bb_stack->candidate_count)
                       : model->solution[0];
  const double last = spx->last_bb_objective;
  const bool last_known = !std::isnan(last) && std::fabs(last) < model->infinity_value;
  if (pc && last_known && column >= 1 && column <= model->n_columns) {
    const double u = branching_unit(model, column, kind);
    double ip;
    const double f = std::modf(x / u, &ip);
    if (!std::isnan(f)) {
      pseudo_cost_entry& e = is_floor ? pc->floor_costs[column] : pc->ceiling_costs[column];
      double d = is_floor ? f : 1 - f;
      if (!is_floor && rule == BB_SELECT_PSEUDOCOST_C) d = 0;
      if ((pc->update_limit <= 0 || e.count < pc->update_limit) && std::fabs(d) > model->eps_pivot) {
        const int n = e.count;
        e.value = (n * e.value + (last - v) / (d * u)) / (n + 1);
        e.count = n + 1;
        if (e.count == pc->update_limit) {
          pc->entries_at_limit++;
          // Models with only semi-continuous columns count those instead.
          int entities = model->int_count > 0 ? model->int_count : model->sc_count;
          if (entities < 1) entities = 1;
          if ((model->branch_rule & BB_RESTART_PSEUDOCOSTS) &&
              pc->restart_threshold < static_cast<double>(pc->entries_at_limit) / (2.0 * entities)) {
            model->search_break = 2;
            pc->restart_threshold *= 2.681;
            if (pc->restart_threshold > 1) model->branch_rule &= ~BB_RESTART_PSEUDOCOSTS;
            report(model, 4, "update_PseudoCost: Restarting with updated pseudocosts\n");
          }
        }
      }
    }
  }
  spx->last_bb_objective = v;
}

// ---- automatic branching order ----

bool apply_auto_order(model_rec* model) {
  if (!(model->branch_rule & BB_AUTO_PRIORITY) || model->branch_priority || model->sos_count > 0) return false;
  const int n = model->n_columns;
  if (n < 1) return false;
  std::vector<int> list(n + 1);
  list[0] = n;
  for (int j = 1; j <= n; ++j) list[j] = model->n_rows + j;
  if (get_mdo_order(model, nullptr, list.data(), nullptr, false) != 0) return false;
  std::vector<double> weights(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) weights[list[i] - model->n_rows - 1] = -static_cast<double>(i);
  return set_var_weights(model, weights.data()) != 0;
}

}  // namespace vx

// ---- exported pseudo-cost access ----

vbool VX_CALL set_PseudoCosts(model_rec* lp, const double* clower, const double* cupper, const int* updatelimit) {
  VX_GUARD(lp, "set_PseudoCosts", VX_FALSE, {
    vx::pseudo_cost_rec* pc = lp ? lp->pseudo_costs : nullptr;
    if (!pc || (!clower && !cupper)) return VX_FALSE;
    for (int j = 1; j <= lp->n_columns; ++j) {
      if (clower) pc->floor_costs[j].value = clower[j];
      if (cupper) pc->ceiling_costs[j].value = cupper[j];
    }
    if (updatelimit) pc->update_limit = *updatelimit;
    return VX_TRUE;
  });
}

vbool VX_CALL get_PseudoCosts(model_rec* lp, double* clower, double* cupper, int* updatelimit) {
  VX_GUARD(lp, "get_PseudoCosts", VX_FALSE, {
    vx::pseudo_cost_rec* pc = lp ? lp->pseudo_costs : nullptr;
    if (!pc || (!clower && !cupper)) return VX_FALSE;
    for (int j = 1; j <= lp->n_columns; ++j) {
      if (clower) clower[j] = pc->floor_costs[j].value;
      if (cupper) cupper[j] = pc->ceiling_costs[j].value;
    }
    if (updatelimit) *updatelimit = pc->update_limit;
    return VX_TRUE;
  });
}

namespace vx {

// Every open node lies below some node of the stack: the unexplored
// branches of a node, and the branch being solved at the deepest one, are
// bounded by the relaxation of the node above them (its branch_objective).
// The incumbent bounds whatever the open nodes may still hold.
double open_nodes_bound(model_rec* model) {
  mip_state* ms = model->mip;
  const double inf = model->infinity_value;
  const bool maxim = is_chsign(model, 0);
  const double none = maxim ? -inf : inf;
  if (!ms) return none;
  if (ms->final_bound_known) return ms->final_bound;  // the search ended or is unwinding after a stop
  auto better = [&](double a, double b) { return maxim ? std::max(a, b) : std::min(a, b); };
  double bound = none;
  bool open = false;
  if (ms->queue) {
    // A best-first search: its queue holds every open node.
    open = best_first_open_bound(model, &bound);
    if (!open) bound = none;
    if (model->solution_count > 0 && model->best_values && std::fabs(model->best_values[0]) < inf)
      bound = open ? better(bound, model->best_values[0]) : model->best_values[0];
    return bound;
  }
  // Nodes dropped unexplored (depth limit, failed LPs) leave only the root's bound.
  if (!ms->root_node && (ms->depth_limited || ms->lp_failed)) {
    bound = spx_state(model)->best_bound;
    open = std::fabs(bound) < inf;
  }
  for (bb_node* n = ms->root_node ? ms->root_node->child : nullptr; n; n = n->child) {
    if (n->branches_left > 0 || (n == model->bb_stack && ms->solving_branch)) {
      bound = open ? better(bound, n->parent->branch_objective) : n->parent->branch_objective;
      open = true;
    }
  }
  // Nothing open below the root: only its own branch, while it is solved
  // (its relaxation is not known before); else the incumbent alone.
  if (model->solution_count > 0 && model->best_values && std::fabs(model->best_values[0]) < inf)
    bound = std::fabs(bound) < inf ? better(bound, model->best_values[0]) : model->best_values[0];
  return bound;
}

}  // namespace vx

extern "C" double VX_CALL vx_get_bb_bound(model_rec* lp) { return lp ? vx::open_nodes_bound(lp) : 0; }
