// The depth-first branch-and-bound driver and its nodes. A pure LP runs the
// root node alone; integer columns are branched on by floor and ceiling
// bounds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "mip/node_propagate.hpp"
#include "mip/cuts.hpp"
#include "mip/select.hpp"
#include "mip/sos.hpp"
#include "prep/prep.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {

// Duals of an improved solution, when the sensitivity code is linked in.
bool compute_duals(model_rec* model) __attribute__((weak));
bool compute_dual_ranges(model_rec* model) __attribute__((weak));
bool compute_objective_ranges(model_rec* model) __attribute__((weak));

mip_state* mip_of(model_rec* model) {
  if (!model->mip) model->mip = new mip_state();
  return model->mip;
}

void free_mip_state(model_rec* model) {
  if (!model->mip) return;
  std::free(model->mip->column_branch_counts);
  free_heur_problem(model->mip->heur);
  free_node_propagator(model->mip->node_prop);
  delete model->mip;
  model->mip = nullptr;
}

double improvement_difference(const model_rec* model, double a, double b) {
  double d = a - b;
  if (is_chsign(model, 0) && d != 0) d = -d;
  return d;
}

double relative_difference(const model_rec* model, double a, double b) {
  return improvement_difference(model, a, b) / (1 + std::fabs(b));
}

// Tells the host of a search event; while it looks, the model reads as
// running, so get_working_objective gives the solution being worked on.
static void send_event(model_rec* model, int code) {
  const int saved = model->solve_status;
  model->solve_status = STATUS_RUNNING;
  call_msg_fn(model, code);
  model->solve_status = saved;
}

// ---- nodes ----

// Integer columns, semi-continuous columns and sets: what the search branches on.
static int branching_entities(const model_rec* model) {
  return model->int_count + model->sc_count + model->sos_count;
}

static bool is_int_col(const model_rec* model, int j) { return model->column_flags && (model->column_flags[j] & 1); }

// Packs the parent's own bound arrays while a child works below it (deep
// searches on large models would otherwise keep two full arrays per level).
static void compress_parent(model_rec* model, bb_node* parent, const double* upbo_src, const double* lowbo_src) {
  mip_state* ms = mip_of(model);
  if (!parent || parent == ms->root_node || parent->in_place || branching_entities(model) <= 100) return;
  const int n = parent->size - 1;
  if (parent->lowbo && parent->lowbo != lowbo_src && !parent->lowbo_packed) {
    packed_vector* pv = pv_create(n, parent->lowbo);
    if (pv) {
      parent->lowbo0 = parent->lowbo[0];
      parent->lowbo_packed = pv;
      std::free(parent->lowbo);
      parent->lowbo = nullptr;
      ms->bound_compressions++;
    }
  }
  if (parent->upbo && parent->upbo != upbo_src && !parent->upbo_packed) {
    packed_vector* pv = pv_create(n, parent->upbo);
    if (pv) {
      parent->upbo0 = parent->upbo[0];
      parent->upbo_packed = pv;
      std::free(parent->upbo);
      parent->upbo = nullptr;
      ms->bound_compressions++;
    }
  }
  spx_state(model)->compressions = ms->bound_compressions;
}

static void expand_node(bb_node* node) {
  if (!node) return;
  if (node->lowbo_packed) {
    double* dense = nullptr;
    if (pv_unpack(node->lowbo_packed, &dense)) {
      dense[0] = node->lowbo0;
      node->lowbo = dense;
      pv_free(&node->lowbo_packed);
    }
  }
  if (node->upbo_packed) {
    double* dense = nullptr;
    if (pv_unpack(node->upbo_packed, &dense)) {
      dense[0] = node->upbo0;
      node->upbo = dense;
      pv_free(&node->upbo_packed);
    }
  }
}

bb_node* new_bb_node(model_rec* model, bb_node* parent, double* upbo_src, double* lowbo_src) {
  auto* node = static_cast<bb_node*>(std::calloc(1, sizeof(bb_node)));
  if (!node) return nullptr;
  const int n = model->n_total + 1;
  node->size = n;
  node->upbo = static_cast<double*>(std::malloc(sizeof(double) * n));
  node->lowbo = static_cast<double*>(std::malloc(sizeof(double) * n));
  if (!node->upbo || !node->lowbo) {
    std::free(node->upbo);
    std::free(node->lowbo);
    std::free(node);
    return nullptr;
  }
  if (!parent || !upbo_src || !lowbo_src) {
    upbo_src = model->orig_upbo;
    lowbo_src = model->orig_lowbo;
  }
  node->upbo_inherited = upbo_src;
  node->lowbo_inherited = lowbo_src;
  std::memcpy(node->upbo, upbo_src, sizeof(double) * n);
  std::memcpy(node->lowbo, lowbo_src, sizeof(double) * n);
  node->model = model;
  node->parent = parent;
  compress_parent(model, parent, upbo_src, lowbo_src);
  return node;
}

// An in-place integer node: the arrays are its parent's (or an ancestor's).
static bb_node* new_in_place_node(model_rec* model, bb_node* parent, double* upbo_src, double* lowbo_src) {
  auto* node = static_cast<bb_node*>(std::calloc(1, sizeof(bb_node)));
  if (!node) return nullptr;
  node->size = model->n_total + 1;
  node->upbo = node->upbo_inherited = upbo_src;
  node->lowbo = node->lowbo_inherited = lowbo_src;
  node->in_place = 1;
  node->model = model;
  node->parent = parent;
  return node;
}

// Sets bound k of an in-place node, remembering the old values.
bool set_node_bounds(bb_node* node, int k, double lo, double up) {
  if (node->undo_count == node->undo_capacity) {
    const int cap = node->undo_capacity > 0 ? 2 * node->undo_capacity : 4;
    auto* grown = static_cast<bound_undo*>(std::realloc(node->undo, sizeof(bound_undo) * cap));
    if (!grown) {
      report(node->model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(bound_undo) * cap));
      return false;
    }
    node->undo = grown;
    node->undo_capacity = cap;
  }
  node->undo[node->undo_count++] = {k, node->lowbo[k], node->upbo[k]};
  node->lowbo[k] = lo;
  node->upbo[k] = up;
  return true;
}

// Gives the inherited arrays back the values they had when the node opened.
static void undo_node_bounds(bb_node* node) {
  for (int p = node->undo_count - 1; p >= 0; --p) {
    const bound_undo& u = node->undo[p];
    node->lowbo[u.index] = u.lowbo;
    node->upbo[u.index] = u.upbo;
  }
  node->undo_count = 0;
}

static void free_node_arrays(bb_node* node) {
  if (node->in_place) {
    undo_node_bounds(node);
    std::free(node->undo);
    node->undo = nullptr;
    node->undo_count = node->undo_capacity = 0;
    node->upbo = node->lowbo = nullptr;
    return;
  }
  std::free(node->upbo);
  std::free(node->lowbo);
  node->upbo = node->lowbo = nullptr;
  pv_free(&node->upbo_packed);
  pv_free(&node->lowbo_packed);
}

// A node made by new_bb_node that never went on the stack (the relaxation
// copy of solve_LP): its arrays go and whatever it packed comes back.
void discard_bb_node(bb_node* node) {
  if (!node) return;
  free_node_arrays(node);
  expand_node(node->parent);
  std::free(node);
}

// ---- rounding of branch bounds ----

// Working units of a caller's value of variable k (scaled models).
static double to_work(const model_rec* model, double v, int k) {
  return is_scaled(model) ? to_stored_value(model, v, k) : v;
}
static double from_work(const model_rec* model, double v, int k) {
  return is_scaled(model) ? to_user_value(model, v, k) : v;
}
static double int_floor(const model_rec* model, double x, int k, double factor) {
  double r = std::floor(x);
  if (r != 0 && is_scaled(model) && col_scale(model, k - model->n_rows) != 1) {
    r = to_stored_value(model, r, k);
    r += factor * model->eps_machine;
  }
  return r;
}
static double int_ceil(const model_rec* model, double x, int k, double factor) {
  double r = std::ceil(x);
  if (r != 0 && is_scaled(model) && col_scale(model, k - model->n_rows) != 1) {
    r = to_stored_value(model, r, k);
    r -= factor * model->eps_machine;
  }
  return r;
}

// A bound of integer column k in the caller's units, snapped to the integer
// it was before scaling.
static double user_bound(const model_rec* model, double v, int k) {
  const double u = from_work(model, v, k);
  const double r = std::round(u);
  return std::fabs(u - r) <= 1e-9 * (1 + std::fabs(u)) ? r : u;
}

static bool fillbranches_BB(bb_node* node);

// The other part of a split free column (0 when the column is not split).
static int split_partner(const model_rec* model, int j) {
  const std::vector<int>& map = spx_state(const_cast<model_rec*>(model))->split_map;
  if (j < 0 || j >= static_cast<int>(map.size())) return 0;
  const int m = map[j];
  if (m > 0) return m;
  if (m < 0 && m != -j) return -m;
  return 0;
}

// The branches of an integer node on one part of a split free column
// x = x+ - x-. Both parts may be positive in an LP point, and bounding the
// part alone then lets the LP slide both parts down by one per level (a
// search 800 levels deep). The branches bound x itself, read in the part's
// own sense as v = p - q over the node's box p in [lp, up], q in [lq, uq],
// which holds every v in [lp - uq, up - lq] (rows and objective see only v).
// v <= f: p <= f + lq, or where that is below lp, p at lp and q >= lp - f;
// v >= f + 1 likewise with the parts' roles swapped. Each branch holds
// every v of the node on its side, leaves out the node's point and only
// tightens bounds.
static void split_branches(bb_node* node, int q) {
  model_rec* model = node->model;
  const int k = node->var_index;
  const double eps = model->eps_primal, inf = model->infinity_value;
  const double* up = node->upbo_inherited;
  const double* lo = node->lowbo_inherited;
  const double v = model->solution[k] - model->solution[q];
  const double f = std::floor(v), c = f + 1;
  const double lp = user_bound(model, lo[k], k), lq = user_bound(model, lo[q], q);
  node->partner_index = q;
  node->floor_partner_lowbo = -inf;
  node->ceil_partner_upbo = inf;
  // Floor branch.
  bool valid = true;
  if (f + lq >= lp) {
    node->floor_upbo = std::min(up[k], int_floor(model, f + lq, k, 1));
  } else {
    node->floor_upbo = lo[k];
    node->floor_partner_lowbo = std::max(lo[q], int_ceil(model, lp - f, q, 1));
    valid = node->floor_partner_lowbo <= up[q] + eps;
  }
  if (valid && node->floor_upbo < lo[k] - eps) valid = false;
  if (valid) {
    if (std::fabs(node->floor_upbo - lo[k]) < 1.6 * eps) node->floor_upbo = lo[k];
  } else {
    node->floor_upbo = inf;
    node->branches_left--;
  }
  // Ceiling branch: q - p <= -c.
  valid = true;
  if (lp - c >= lq) {
    node->ceil_lowbo = lo[k];
    node->ceil_partner_upbo = std::min(up[q], int_floor(model, lp - c, q, 1));
  } else {
    node->ceil_lowbo = std::max(lo[k], int_ceil(model, lq + c, k, 1));
    node->ceil_partner_upbo = lo[q];
    valid = node->ceil_lowbo <= up[k] + eps;
  }
  if (valid && node->ceil_partner_upbo < lo[q] - eps) valid = false;
  if (valid) {
    if (std::fabs(up[k] - node->ceil_lowbo) < 1.6 * eps) node->ceil_lowbo = up[k];
  } else {
    node->ceil_lowbo = -inf;
    node->branches_left--;
  }
}

static bool prepare_branches(bb_node* node) {
  model_rec* model = node->model;
  node->branch_status = -1;
  node->branch_objective = model->infinity_value;
  if (node->branch_kind == BB_KIND_ROOT) {
    node->branches_left = 1;
    return fillbranches_BB(node);
  }
  const int k = node->var_index;
  const int j = k - model->n_rows;
  node->branches_left = 2;
  node->last_value = model->solution[k];
  // A semi-continuous branch on a member also decides it for its sets, unless
  // a set's branch above already has (closing this node would undo that mark).
  node->sos_branch = node->branch_kind == BB_KIND_SOS ||
                     (model->sos_groups && sos_is_member(model->sos_groups, 0, j) == 1);
  node->sc_limit = model->sc_bounds ? std::fabs(model->sc_bounds[j]) : 0;
  node->sc_branch = node->sc_limit != 0;
  if (node->branch_kind == BB_KIND_SOS) {
    if (!SOS_can_activate(model->sos_groups, 0, j)) {
      node->branches_left--;
      node->floor_branch = 1;
    } else {
      node->floor_branch = node->last_value == 0;
    }
  } else {
    int dir = model->branch_floor_default;
    if (model->branch_modes && model->branch_modes[j] != 3) dir = model->branch_modes[j];
    if (dir == DIR_AUTOMATIC) {
      const double u =
          node->branch_kind == BB_KIND_SC && node->sc_limit > 0 ? from_work(model, node->sc_limit, k) : 1.0;
      double ip;
      double f = std::modf(node->last_value / u, &ip);
      if (std::isnan(f)) f = 0;
      if (f < 0) f += 1;
      bool floor_first = f <= 0.5;
      if (model->branch_rule & BB_WEIGHT_OBJECTIVE) {
        double v;
        if (model->branch_rule & BB_USE_PSEUDOCOSTS)
          v = pseudo_cost_estimate(model, j, node->branch_kind, node->last_value);
        else
          v = mat_get_value(model->matrix, 0, j);
        floor_first = (f - 0.5) * v > 0;
      }
      if (model->branch_rule & BB_DIRECTION_REVERSED) floor_first = !floor_first;
      node->floor_branch = floor_first;
    } else {
      node->floor_branch = dir != DIR_CEILING_FIRST;
    }
  }
  return fillbranches_BB(node);
}

static bool fillbranches_BB(bb_node* node) {
  model_rec* model = node->model;
  if (model->search_break || poll_abort(model, EVT_NEW_BRANCH)) {
    mip_of(model)->stopped = true;
    return false;
  }
  if (node->branch_kind == BB_KIND_ROOT) {
    node->branches_left--;
    return true;
  }
  const int k = node->var_index;
  const int j = k - model->n_rows;
  const double eps = model->eps_primal;
  const double x = node->last_value;
  const double L = model->orig_lowbo[k], U = model->orig_upbo[k];
  const double inf = model->infinity_value;
  const bool is_int = is_int_col(model, j);
  const bool sos_node = node->branch_kind == BB_KIND_SOS;
  const double s_work = node->sc_limit;     // working units, like the column's bounds
  const double s = from_work(model, s_work, k);
  const bool sc_inside = node->sc_branch && std::fabs(x) > 0 && std::fabs(x) < s;
  node->floor_upbo = inf;
  node->ceil_lowbo = -inf;
  node->partner_index = 0;
  const int partner = is_int ? split_partner(model, j) : 0;
  if (node->branch_kind == BB_KIND_INT && partner > 0 && !node->sc_branch && !sos_node) {
    split_branches(node, model->n_rows + partner);
  } else {
    // Floor branch: a new upper bound.
    {
      bool valid = true;
      double ub = inf;
      if (sc_inside) {
        ub = 0;
      } else if (node->branch_kind == BB_KIND_INT) {
        // Below a semi-continuous lower bound only 0 is left.
        const double sc = node->sc_branch ? s : 0.0;
        const double need = sc > 0 ? std::max(from_work(model, L, k), sc) : from_work(model, L, k);
        if (need - eps <= std::floor(x))
          ub = int_floor(model, x, k, sos_node && is_int ? -1 : 1);
        else if (sc > 0)
          ub = 0;
        else
          valid = false;
      } else if (!sos_node) {
        ub = s_work;
      } else if (from_work(model, L, k) > eps) {
        // The floor branch of a set keeps the member at zero, which its own
        // positive lower bound forbids: only the ceiling branch is left.
        valid = false;
      } else {
        ub = is_int ? int_ceil(model, user_bound(model, L, k), k, 1) : L;
      }
      if (valid && ub < node->lowbo_inherited[k] - eps) valid = false;
      if (valid) {
        if (std::fabs(ub - node->lowbo_inherited[k]) < 1.6 * eps) ub = node->lowbo_inherited[k];
        node->floor_upbo = ub;
      } else {
        node->branches_left--;
      }
    }
    // Ceiling branch: a new lower bound.
    {
      bool valid = true;
      double lb = -inf;
      if (sc_inside) {
        lb = is_int ? int_ceil(model, user_bound(model, s_work, k), k, 1) : s_work;
      } else if (node->branch_kind == BB_KIND_INT) {
        const double c = std::ceil(x);
        if (c == x || c > from_work(model, U, k) + eps || (sos_node && x == 0))
          valid = false;
        else
          lb = int_ceil(model, x, k, 1);
      } else if (!sos_node) {
        lb = s_work;
      } else {
        // The member's own lower bound, rounded up: an integer column's bound
        // read back from working units may land a hair below its integer.
        lb = is_int ? int_ceil(model, user_bound(model, L, k), k, 1) : L;
      }
      if (valid && lb > node->upbo_inherited[k] + eps) valid = false;
      if (valid) {
        if (std::fabs(node->upbo_inherited[k] - lb) < 1.6 * eps) lb = node->upbo_inherited[k];
        node->ceil_lowbo = lb;
      } else {
        node->branches_left--;
      }
    }
    // Two branches that impose the same value are one.
    if (node->branches_left > 1 && !sos_node && std::fabs(node->ceil_lowbo - node->floor_upbo) < eps) {
      node->branches_left--;
      if (node->ceil_lowbo >= node->lowbo_inherited[k] + eps) {
        if (node->floor_upbo <= node->upbo_inherited[k] - eps)
          report(model, 3, "fillbranches_BB: Inconsistent equal-valued bounds for %s\n", get_col_name(model, j));
        node->floor_branch = 1;
        node->ceil_lowbo = -inf;
      } else if (std::fabs(node->ceil_lowbo - node->lowbo_inherited[k]) < eps) {
        node->floor_branch = 0;
        node->floor_upbo = inf;
      }
    }
  }
  if (node->branches_left == 1) {
    if (node->floor_branch && !(node->floor_upbo < inf))
      node->floor_branch = 0;
    else if (!node->floor_branch && !(node->ceil_lowbo > -inf))
      node->floor_branch = 1;
  }
  // advance_branch switches the direction before beginning a branch.
  node->floor_branch = !node->floor_branch;
  bool begun = false;
  // A time-out or abort seen by advance_branch stops it without a break:
  // the loop must end on it too, or it spins until the stop goes away.
  while (!model->search_break && !mip_of(model)->stopped && node->branches_left > 0) {
    if (advance_branch(node)) {
      begun = true;
      break;
    }
  }
  if (node->branch_kind == BB_KIND_SC && model->sc_bounds) {
    model->sc_bounds[j] = -model->sc_bounds[j];
    node->sc_negated = 1;
  }
  return begun;
}

bool advance_branch(bb_node* node) {
  model_rec* model = node->model;
  if (model->search_break || poll_abort(model, EVT_NEW_BRANCH)) {
    if (model->bb_level == 1 && model->search_break == 2) {
      model->search_break = 0;
      return true;
    }
    mip_of(model)->stopped = true;
    return false;
  }
  if (node->branches_left < 1) return false;
  node->floor_branch = !node->floor_branch;
  node->branches_left--;
  if (node->sos_branch && node->branch_kind != BB_KIND_INT && model->sos_groups) {
    const int k = node->var_index;
    const int j = k - model->n_rows;
    sos_group* group = model->sos_groups;
    if (node->branches_solved > 0 || node->branches_left == 0) {
      if (node->floor_branch && node->branches_left == 0 && node->branches_solved == 0 && model->orig_lowbo[k] != 0)
        return false;
      // The other branch's fixings and bound are not this branch's.
      std::memcpy(node->upbo, node->upbo_inherited, sizeof(double) * node->size);
      sos_clear_mark(group, 0, j);
    }
    if (!node->floor_branch) {
      sos_set_mark(group, 0, j, true);
      if (sos_fix_outside_window(group, j, 0, node->upbo, 0, true, nullptr) < 0) return false;
    } else {
      sos_set_mark(group, 0, j, node->floor_upbo != 0);
    }
  }
  model->bb_node_count++;
  node->branch_status = -1;
  node->branch_objective = model->infinity_value;
  return true;
}

bb_node* open_bb_node(model_rec* model, bb_node* parent, int var_index, int branch_kind, double* upbo_src,
                      double* lowbo_src, int candidate_count) {
  if (!parent) parent = model->bb_stack;
  const bool in_place = parent && branch_kind == BB_KIND_INT && upbo_src && lowbo_src;
  // Every node owns one saved basis, which closing it drops: without it the
  // node is not opened at all.
  if (!save_basis(model)) return nullptr;
  bb_node* node = in_place ? new_in_place_node(model, parent, upbo_src, lowbo_src)
                           : new_bb_node(model, parent, upbo_src, lowbo_src);
  if (!node) {
    drop_saved_basis(model, false);
    return nullptr;
  }
  node->var_index = var_index;
  node->branch_kind = branch_kind;
  node->candidate_count = candidate_count;
  if (parent) {
    node->child = parent->child == model->bb_stack ? nullptr : parent->child;
    parent->child = node;
  }
  model->bb_stack = node;
  model->bb_level++;
  if (model->bb_level > model->bb_max_depth) model->bb_max_depth = model->bb_level;
  mip_state* ms = mip_of(model);
  if (!prepare_branches(node)) return close_bb_node(node);
  if (branching_entities(model) > 0) {
    if (model->bb_level < 2 && !ms->column_branch_counts) {
      ms->column_branch_counts = static_cast<int*>(std::calloc(model->n_columns + 1, sizeof(int)));
      if (!ms->column_branch_counts) return close_bb_node(node);
    }
    if (ms->column_branch_counts && var_index > model->n_rows) {
      ms->column_branch_counts[var_index - model->n_rows]++;
      node->counted = 1;
    }
  }
  return node;
}

bb_node* close_bb_node(bb_node* node) {
  model_rec* model = node->model;
  bb_node* parent = node->parent;
  if (model->bb_stack == node) {
    model->bb_stack = parent;
    if (parent) parent->child = nullptr;
  } else {
    if (parent) parent->child = node->child;
    if (node->child) node->child->parent = parent;
  }
  model->bb_level--;
  mip_state* ms = mip_of(model);
  const int j = node->var_index - model->n_rows;
  if (model->bb_level == 0) {
    std::free(ms->column_branch_counts);
    ms->column_branch_counts = nullptr;
    if (model->int_count + model->sc_count > 0) free_pseudo_costs(model);
    ms->root_node = nullptr;
  } else if (ms->column_branch_counts && node->counted) {
    ms->column_branch_counts[j]--;
  }
  if (node->sos_branch && node->branch_kind != BB_KIND_INT && model->sos_groups)
    sos_clear_mark(model->sos_groups, 0, j);
  if (node->sc_negated && model->sc_bounds) model->sc_bounds[j] = -model->sc_bounds[j];
  drop_saved_basis(model, false);
  free_node_arrays(node);
  expand_node(parent);
  std::free(node);
  return parent;
}

// ---- solving ----

// ---- bound relaxation ----

// Widens the bounds of the copy that the current point presses against
// (all columns, or only those not fixed unless `always`), by a random
// small multiple of eps_perturb. Row bounds are kept: they hold ranges here.
static int relax_bounds(model_rec* model, bb_node* copy, bool always) {
  const int rows = model->n_rows, sum = model->n_total;
  std::vector<double> point(sum + 1, 0.0);
  build_solution(model, point.data());
  const double delta = model->eps_perturb;
  int moved = 0;
  for (int k = sum; k > rows; --k) {
    double& lo = copy->lowbo[k];
    double& up = copy->upbo[k];
    if (!always && up == lo) continue;
    const double x = to_work(model, point[k], k);
    if (x - lo < 100 * delta) {
      lo -= (std::rand() % 100 + 1) * delta;
      ++moved;
    }
    if (up < model->infinity_value && x - up > -100 * delta) {
      up += (std::rand() % 100 + 1) * delta;
      ++moved;
    }
  }
  model->bounds_unshifted = 1;
  model->refactor_request = 1;
  return moved;
}

static void impose_bounds(model_rec* model, const double* upbo, const double* lowbo, int n) {
  if (upbo != model->upbo) std::memcpy(model->upbo, upbo, sizeof(double) * n);
  if (lowbo != model->lowbo) std::memcpy(model->lowbo, lowbo, sizeof(double) * n);
  if (model->bb_stack) model->bb_stack->solution_initialized = 0;
  model->bounds_unshifted = 1;
  spx_state(model)->pending_actions = 23;
}

// With the anti-degeneracy retry modes, a failed LP is solved again under
// slightly relaxed bounds, and then once more under its own.
static int relax_and_retry(model_rec* model, bb_node* node, double* upbo, double* lowbo, int status) {
  const int mode = model->anti_degen_mode;
  if (!(model->bb_level < 2 || (mode & DEGEN_IN_SEARCH))) return status;
  auto wants_retry = [&](int st) {
    return (st == RUN_LOST_FEASIBILITY && (mode & DEGEN_RETRY_FEASLOSS)) ||
           (st == STATUS_INFEASIBLE && (mode & DEGEN_RETRY_INFEASIBLE)) ||
           (st == STATUS_NUMERIC_FAILURE && (mode & DEGEN_RETRY_NUMERIC)) ||
           (st == STATUS_DEGENERATE && (mode & DEGEN_RETRY_DEGENERATE));
  };
  const int n = std::min(node->size, model->n_total + 1);
  bb_node* copy = nullptr;
  int r = 0, q = 0;
  for (;;) {
    if (r > 0 && status == STATUS_OPTIMAL) {
      discard_bb_node(copy);
      copy = nullptr;
      if (model->trace_on) report(model, 5, "solve_LP: Restoring relaxed bounds.\n");
      impose_bounds(model, upbo, lowbo, n);
      if (model->bb_node_count == 0) spx_state(model)->relaxed_objective = model->infinity_value;
      ++q;
      r = 0;
      status = spx_run(model);
      continue;
    }
    if (!wants_retry(status)) break;
    if (r >= 5 || q >= 5) {
      if (model->trace_on) report(model, 5, "solve_LP: Relaxation limit exceeded in resolving infeasibility\n");
      break;
    }
    if (!copy) copy = new_bb_node(model, node, upbo, lowbo);
    if (!copy) break;
    relax_bounds(model, copy, r > 0);
    impose_bounds(model, copy->upbo, copy->lowbo, n);
    ++r;
    if (model->trace_on) report(model, 5, "solve_LP: Starting bound relaxation number %d (reason=%d)\n", r, status);
    status = spx_run(model);
  }
  if (copy) {
    discard_bb_node(copy);
    impose_bounds(model, upbo, lowbo, n);
  }
  if (q > 0 && model->bb_level <= 1 && status == STATUS_OPTIMAL)
    report(model, 4, "%s numerics encountered; validate accuracy\n", q == 1 ? "Difficult" : "Severe");
  return status;
}

static double improvement_threshold(model_rec* model);

// The objective value (stored units of the minimised form, as the dual
// phase reads it) beyond which a node's LP cannot give a solution the search
// would take: the prune test of findnode_BB, with a little room for the
// tolerances of the dual bound. +inf without an incumbent.
static double node_cutoff(model_rec* model) {
  const double none = 1e300;
  if (model->solution_count == 0 || !model->best_values || model->bb_level < 2) return none;
  const double inf = model->infinity_value;
  const double best = model->best_values[0];
  if (std::fabs(best) >= inf) return none;
  const double zmin = is_chsign(model, 0) ? -best : best;  // incumbent, minimised form
  const double g = improvement_threshold(model);
  const double t = zmin - std::max(g, model->mip_gap_rel * (1 + std::fabs(best)));
  const double room = 1e-7 * (1 + std::fabs(t));
  return to_stored_value(model, t + room, 0);
}

// The node's LP solved apart, on a copy in the caller's units under
// power-of-2 scaling, from the slack basis: for a node LP that broke down on
// the working model with every simplex. The copy has the working model's
// rows (stored signs, cut rows too) and columns (split parts too), so its
// final basis is one of the working model; an optimal one is installed and
// the working model solves from it. Returns the working model's status, or
// STATUS_INFEASIBLE when the copy proves the node so.
static int solve_node_apart(model_rec* model, const double* upbo, const double* lowbo, int failed) {
  heur_problem p;
  if (!build_heur_problem(model, p)) return failed;
  const int rows = p.rows, cols = p.cols;
  const double inf = model->infinity_value;
  for (int i = 0; i < rows; ++i)
    if (!(p.hi[i] < inf)) return failed;  // a free row: its basis status would not carry over
  model_rec* lp = make_lp(rows, 0);
  if (!lp) return failed;
  set_verbose(lp, 0);
  set_infinite(lp, inf);
  bool ok = true;
  std::vector<double> val;
  std::vector<int> idx;
  for (int j = 0; j < cols && ok; ++j) {
    val.assign(1, p.c[j]);
    idx.assign(1, 0);
    for (int q = p.cbeg[j]; q < p.cbeg[j + 1]; ++q) {
      val.push_back(p.cval[q]);
      idx.push_back(p.crow[q] + 1);
    }
    const int k = rows + j + 1;
    const double lo = lowbo[k] <= -inf ? -inf : to_user_value(model, lowbo[k], k);
    const double up = upbo[k] >= inf ? inf : to_user_value(model, upbo[k], k);
    ok = add_columnex(lp, static_cast<int>(val.size()), val.data(), idx.data()) && set_bounds(lp, j + 1, lo, up);
  }
  for (int i = 0; i < rows && ok; ++i) {
    ok = set_rh(lp, i + 1, p.hi[i]);
    if (ok && p.lo[i] > -inf) ok = set_rh_range(lp, i + 1, p.hi[i] - p.lo[i]);
  }
  int status = failed;
  if (ok) {
    set_minim(lp);
    set_scaling(lp, SCL_TYPE_GEOMETRIC | SCL_ROUND_POW2 | SCL_FINAL_MAX_PASS);
    set_epsb(lp, model->eps_primal);
    set_epsd(lp, model->eps_dual);
    if (model->timeout_seconds > 0)
      set_timeout(lp, std::max(1, static_cast<int>(std::ceil(model->timeout_seconds - (timer_now() - model->time_started)))));
    const int st = solve(lp);
    std::vector<int> basis(rows + cols + 1, 0);
    if (st == STATUS_INFEASIBLE || st == STATUS_TIMEOUT) {
      status = st;  // a time-out is the search's own
    } else if (st == STATUS_OPTIMAL && get_basis(lp, basis.data(), 1)) {
      const int sum = model->n_total;
      std::vector<char> basic(sum + 1, 0), lower(sum + 1, 1);
      bool whole = sum == rows + cols;
      for (int i = 1; i <= sum && whole; ++i) {
        const int m = std::abs(basis[i]);
        whole = m >= 1 && m <= sum && !(i <= rows && basic[m]);
        if (!whole) break;
        if (i <= rows) basic[m] = 1;
        else if (basis[i] > 0) lower[m] = 0;
      }
      if (whole) {
        for (int i = 1; i <= rows; ++i) model->basis_heading[i] = std::abs(basis[i]);
        for (int k = 1; k <= sum; ++k) {
          model->is_basic[k] = basic[k];
          model->at_lower[k] = lower[k];
        }
        model->basis_is_valid = 1;
        impose_bounds(model, upbo, lowbo, sum + 1);
        model->refactor_request = 1;
        // Anything but the copy's optimum from its optimal basis is the
        // breakdown again, never a verdict on the node.
        if (spx_run(model) == STATUS_OPTIMAL) status = STATUS_OPTIMAL;
      }
    }
  }
  delete_lp(lp);
  return status;
}

// Cuts are tight at integer points, and computed with round-off one can cut
// such a point off by a hair (1e-15 to 1e-11 were seen): a branch that the
// cuts narrow down to it then reads infeasible. Gives the cut rows of the
// search a part in 1e11 of their right-hand side (at least 1e-11), once;
// false when there is nothing to do. Not more: a cut row that fixes a node's
// point moves the model's rows by its room, and at 1e-9 an optimum moved by
// 1e-6; below 1e-12 the branches stayed infeasible.
static bool ease_cut_rows(model_rec* model) {
  mip_state* ms = mip_of(model);
  if (ms->cut_count <= 0 || ms->cuts_eased) return false;
  ms->cuts_eased = true;
  for (int r = ms->cut_first; r < ms->cut_first + ms->cut_count; ++r) {
    const double v = to_user_value(model, model->orig_rhs[r], r);
    model->orig_rhs[r] = to_stored_value(model, v + 1e-11 * std::max(1.0, std::fabs(v)), r);
  }
  return true;
}

int solve_LP(model_rec* model, bb_node* node, double* upbo, double* lowbo) {
  simplex_state* s = spx_state(model);
  if (model->search_break) return STATUS_BB_BREAK;
  const int n = std::min(node->size, model->n_total + 1);
  if (upbo != model->upbo) std::memcpy(model->upbo, upbo, sizeof(double) * n);
  if (lowbo != model->lowbo) std::memcpy(model->lowbo, lowbo, sizeof(double) * n);
  if (model->bb_stack) model->bb_stack->solution_initialized = 0;
  model->bounds_unshifted = 1;
  if (node->branches_solved > 1 && (s->pending_actions & ACTION_REFACTOR)) restore_saved_basis(model);

  s->cutoff = node_cutoff(model);
  int status = spx_run(model);
  s->cutoff = 1e300;
  // No retry can help when memory ran out.
  if (status == STATUS_OUT_OF_MEMORY) return model->solve_status = status;
  // A node stopped at the cutoff is pruned, not in trouble.
  if (!s->cutoff_hit) status = relax_and_retry(model, node, upbo, lowbo, status);
  // Below a bounded root no branch can be unbounded: that too is a breakdown.
  auto broke_down = [&](int st) {
    return st == STATUS_NUMERIC_FAILURE || st == STATUS_DEGENERATE || !model->basis_is_valid ||
           (st == STATUS_UNBOUNDED && model->bb_node_count > 0);
  };
  // Set branches move many bounds at once, and the warm-started dual simplex
  // has been seen to end their LPs with a stale point (an optimum that is
  // none): in models with sets an optimum is read again from a fresh
  // factorization of the final basis.
  if (status == STATUS_OPTIMAL && model->sos_groups && model->bb_level > 1) {
    model->refactor_request = 1;
    s->pending_actions = 23;
    status = spx_run(model);
  }
  // The warm-started dual simplex has been seen to call feasible LPs of set
  // branches (whose fixings move many bounds at once) infeasible: in models
  // with sets that verdict is checked from the slack basis.
  const bool check_infeasible = status == STATUS_INFEASIBLE && !s->cutoff_hit && model->sos_groups &&
                                model->bb_level > 1;
  if (broke_down(status) || check_infeasible) {
    // A warm start that broke down gets one more try from the slack basis.
    // The failed run left the working bounds shifted: they are imposed anew,
    // or the next shift would subtract the lower bounds twice.
    impose_bounds(model, upbo, lowbo, n);
    default_basis(model);
    model->refactor_request = 1;
    s->pending_actions = 23;
    status = spx_run(model);
    if (broke_down(status)) {
      // then with the other simplex in phase 1 (primal in both phases after
      // a dual phase 1, dual in both after a primal one); the root reads the
      // caller's mode, which comes back after this run
      const int mode = s->work_simplex_mode, caller_mode = model->simplex_mode;
      const int used = model->bb_level > 1 ? mode : caller_mode;
      impose_bounds(model, upbo, lowbo, n);
      default_basis(model);
      model->refactor_request = 1;
      s->pending_actions = 23;
      s->work_simplex_mode = (used & SPX_PHASE1_DUAL) ? SPX_PP : SPX_DD;
      if (model->bb_level <= 1) model->simplex_mode = s->work_simplex_mode;
      status = spx_run(model);
      s->work_simplex_mode = mode;
      model->simplex_mode = caller_mode;
    }
    // and last on a copy of the node's LP under power-of-2 scaling
    if (broke_down(status) && model->bb_level > 1) {
      impose_bounds(model, upbo, lowbo, n);
      status = solve_node_apart(model, upbo, lowbo, status);
      if (status != STATUS_OPTIMAL) {
        impose_bounds(model, upbo, lowbo, n);
        default_basis(model);
      }
    }
  }
  // An infeasible branch under cut rows is solved again with the cut rows
  // eased, and the search goes on with them so.
  if (status == STATUS_INFEASIBLE && !s->cutoff_hit && model->bb_level > 1 && ease_cut_rows(model)) {
    // From the slack basis, as the retries above: the failed run's basis
    // and shifted bounds are no start (a warm one gave a sibling an LP 512
    // below the root's).
    impose_bounds(model, upbo, lowbo, n);
    default_basis(model);
    model->refactor_request = 1;
    status = spx_run(model);
  }
  s->last_lp_status = status;
  if (status == STATUS_OPTIMAL && model->bb_node_count == 0 && model->bfp) {
    int limit = std::min(10, model->bfp->bfp_pivotmax(model) / 4);
    if (model->bfp->bfp_pivotcount(model) > limit) invert(model, INIT_BOUNDS_SHIFTED, 1);
    model->solve_status = status;
  }
  if (status != STATUS_OPTIMAL) {
    s->last_bb_objective = model->infinity_value;
    if (status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) {
      // Only a plain LP may hand out the point it was stopped at: in a search
      // that point satisfies none of the restrictions.
      if (model->solution_count == 0 && !has_branching_entities(model) &&
          (model->phase_mode & (SPX_PHASE2_PRIMAL | SPX_PHASE2_DUAL))) {
        build_solution(model, nullptr);
        transfer_solution(model, (model->presolve_mode & 127) != 0);
        model->solution_count = 1;
      }
      report(model, 4, "\nvexlin optimization was stopped %s.\n",
             status == STATUS_USER_ABORT ? "by the user" : "due to time-out");
    } else if (node->var_index == 0) {
      report(model, 4, "The model %s\n",
             status == STATUS_UNBOUNDED ? "is UNBOUNDED" : (status == STATUS_INFEASIBLE ? "is INFEASIBLE" : "FAILED"));
    }
    model->solve_status = status;
    return status;
  }
  build_solution(model, nullptr);
  int result = model->solve_status;
  if (result == STATUS_OPTIMAL && model->bb_node_count == 0 && has_branching_entities(model)) {
    if (model->simplex_status != STATUS_RUNNING)
      report(model, 4, "\nRelaxed solution  %18g found as B&B basis.\n \n", model->solution[0]);
    if (model->msg_fn && (model->msg_mask & EVT_ROOT_RELAXATION))
      send_event(model, EVT_ROOT_RELAXATION);
    apply_auto_order(model);
  }
  double d = relative_difference(model, model->solution[0], s->relaxed_objective);
  // A node's LP cannot beat the root's but by round-off; differences at the
  // LP's own accuracy (a child 1.8e-9 better than the root was pruned as
  // infeasible, and the search lost its optimum) count as equal. Basic
  // values held to the pivot tolerance move an objective with large duals
  // by more than 1e-7 relative (mipx 100278: a root 1.4e-7 short of its
  // only point lost the child that reached it).
  constexpr double beyond_roundoff = 1e-6;
  const double beyond = std::max(model->eps_primal, beyond_roundoff);
  if (d < -beyond && has_branching_entities(model) && model->bb_level > 1) {
    // A warm start has been seen to end at a point past a ranged row by its
    // range (mipx 303466: 565 above a root of 520 in a maximum, and the
    // branch that held the optimum dropped): once more from the slack basis.
    impose_bounds(model, upbo, lowbo, n);
    default_basis(model);
    model->refactor_request = 1;
    s->pending_actions = 23;
    const int again = spx_run(model);
    if (again == STATUS_USER_ABORT || again == STATUS_TIMEOUT) return model->solve_status = again;
    if (again == STATUS_OPTIMAL) {
      build_solution(model, nullptr);
      result = model->solve_status;
      d = relative_difference(model, model->solution[0], s->relaxed_objective);
    }
  }
  if (d < -beyond && has_branching_entities(model)) {
    if (model->trace_on) report(model, 5, "solve_LP: A MIP subproblem returned a value better than the base\n");
    result = model->solve_status = STATUS_INFEASIBLE;
    mip_of(model)->node_lp_failed = true;  // numerical trouble, not a proof
    model->bounds_unshifted = 1;
    model->refactor_request = 1;
  } else if (d < 0) {
    model->solution[0] = s->relaxed_objective;
  }
  return result;
}

// A node left unexplored, with the bound of its relaxation (the caller's
// sense; an unknown one is the best there is).
void give_up_node(model_rec* model, double bound) {
  mip_state* ms = mip_of(model);
  if (!ms->given_up || improvement_difference(model, bound, ms->given_up_bound) < 0) ms->given_up_bound = bound;
  ms->given_up = true;
}

// The bound of the branch being solved at `node`: its parent's relaxation.
static double branch_bound(model_rec* model, const bb_node* node) {
  if (node && node->parent) return node->parent->branch_objective;
  return is_chsign(model, 0) ? model->infinity_value : -model->infinity_value;
}

// Whether some column's lower bound lies above its upper bound.
static bool crossed_bounds(const model_rec* model, const double* up, const double* lo) {
  for (int k = model->n_rows + 1; k <= model->n_total; ++k)
    if (lo[k] - up[k] > model->eps_primal * (1 + std::fabs(up[k]))) return true;
  return false;
}

int solve_current_branch(bb_node* node, double** upbo_used, double** lowbo_used) {
  model_rec* model = node->model;
  double* up = node->upbo;
  double* lo = node->lowbo;
  if (node->in_place) {
    // Back to the bounds the node opened with, then this branch's bound.
    spx_state(model)->pending_actions = 23;
    undo_node_bounds(node);
    const int k = node->var_index, q = node->partner_index;
    bool ok = node->floor_branch ? set_node_bounds(node, k, node->lowbo[k], node->floor_upbo)
                                 : set_node_bounds(node, k, node->ceil_lowbo, node->upbo[k]);
    if (ok && q > 0 && node->floor_branch && node->floor_partner_lowbo > -model->infinity_value)
      ok = set_node_bounds(node, q, node->floor_partner_lowbo, node->upbo[q]);
    if (ok && q > 0 && !node->floor_branch && node->ceil_partner_upbo < model->infinity_value)
      ok = set_node_bounds(node, q, node->lowbo[q], node->ceil_partner_upbo);
    node->branches_solved++;
    if (!ok) {
      model->search_break = 1;
      return model->solve_status = STATUS_OUT_OF_MEMORY;
    }
  } else if (node->var_index > 0 && node->branch_kind == BB_KIND_INT && node->upbo && node->lowbo &&
      node->upbo_inherited && node->lowbo_inherited) {
    // An integer branch works on the node's own copies of both bound arrays,
    // made afresh from the parent's for each branch: reduced-cost fixing
    // tightens them for the branch's children alone.
    spx_state(model)->pending_actions = 23;
    std::memcpy(node->upbo, node->upbo_inherited, sizeof(double) * node->size);
    std::memcpy(node->lowbo, node->lowbo_inherited, sizeof(double) * node->size);
    const int q = node->partner_index;
    if (node->floor_branch) {
      node->upbo[node->var_index] = node->floor_upbo;
      if (q > 0 && node->floor_partner_lowbo > -model->infinity_value) node->lowbo[q] = node->floor_partner_lowbo;
    } else {
      node->lowbo[node->var_index] = node->ceil_lowbo;
      if (q > 0 && node->ceil_partner_upbo < model->infinity_value) node->upbo[q] = node->ceil_partner_upbo;
    }
    node->branches_solved++;
  } else if (node->var_index > 0) {
    spx_state(model)->pending_actions = 23;
    if (node->floor_branch) {
      node->upbo[node->var_index] = node->floor_upbo;
      lo = node->lowbo_inherited;
    } else {
      node->lowbo[node->var_index] = node->ceil_lowbo;
      // An SOS branch keeps its window fixings in the node's own upper bounds.
      if (!(node->sos_branch && node->branch_kind != BB_KIND_INT)) up = node->upbo_inherited;
    }
    node->branches_solved++;
  }
  *upbo_used = up;
  *lowbo_used = lo;
  // What the branch implies through the rows and the incumbent's cutoff:
  // a branch left without room is closed here.
  if (node->branch_kind == BB_KIND_INT && up == node->upbo && lo == node->lowbo) {
    const int prop = propagate_node(node, up, lo, node_cutoff(model), set_node_bounds);
    if (prop == NODE_PROP_EMPTY) return model->solve_status = STATUS_INFEASIBLE;
    if (prop == NODE_PROP_NO_MEMORY) {
      model->search_break = 1;
      return model->solve_status = STATUS_OUT_OF_MEMORY;
    }
  }
  // A set's window fixes members at 0 whatever lower bound a branch above
  // gave them; the simplex does not judge crossed bounds, so it is done here.
  if (node->branch_kind == BB_KIND_SOS && crossed_bounds(model, up, lo)) {
    return model->solve_status = STATUS_INFEASIBLE;
  }
  int status = solve_LP(model, node, up, lo);
  if (status == STATUS_OPTIMAL && node->branch_kind == BB_KIND_SOS && model->sos_groups &&
      !sos_check_satisfied(model->sos_groups, 0, model->solution))
    status = STATUS_INFEASIBLE;
  return status;
}

// The selectors (find_sc_bbvar, find_sos_bbvar, find_int_bbvar) are in select.cpp.

// Depth beyond which a node is not branched (0 = no limit).
static int depth_limit(const model_rec* model) {
  const int limit = model->bb_depth_limit;
  const int S = model->sc_count, P = model->sos_priority_count, I = model->int_count;
  if (limit == 0) return 0;
  // Any depth limit the caller sets must not overflow the arithmetic here.
  const long long depth = limit > 1 ? static_cast<long long>(S) + P + limit : 2LL * -static_cast<long long>(limit) * (S + P + I);
  return static_cast<int>(std::min<long long>(depth, INT_MAX));
}

// An integer column that the LP leaves within eps_int of an integer is
// reported at that integer (a binary at -3e-16 is 0); the objective and the
// row activities move with it so that the point stays self-consistent. With
// only_small, only within eps_int and where no row moves beyond the
// feasibility tolerance: with large coefficients an eps_int step breaks rows
// the solution met. Without, every integer column is rounded (the search's
// integrality test is relative).
static void round_integer_columns(model_rec* model, double* x, bool only_small) {
  sparse_matrix* mat = model->matrix;
  if (model->int_count == 0 || !x || !mat) return;
  const int rows = model->n_rows;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (!is_int_col(model, j)) continue;
    const double v = x[rows + j];
    if (std::fabs(v) >= model->infinity_value) continue;
    const double r = std::round(v) + 0.0;  // no negative zero
    const double delta = r - v;
    if (delta == 0 && !(v == 0 && std::signbit(v))) continue;
    if (only_small && std::fabs(delta) > model->eps_int) continue;
    bool small = true;
    const double tol = std::max(model->eps_primal, 1e-9);
    for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j] && small && only_small; ++p) {
      const int i = mat->elem_row[p];
      if (i < 1 || i > rows) continue;
      small = std::fabs(to_user_coef(model, mat->value[p], i, j) * delta) <= tol * (1 + std::fabs(x[i]));
    }
    if (!small) continue;
    x[rows + j] = r;
    if (delta == 0) continue;
    for (int p = mat->column_ends[j - 1]; p < mat->column_ends[j]; ++p) {
      const int i = mat->elem_row[p];
      if (i < 0 || i > rows) continue;
      const double a = to_user_coef(model, mat->value[p], i, j);
      x[i] += is_chsign(model, i) ? -a * delta : a * delta;
    }
  }
}

// Stores the working solution as the best one, with the duals of the
// search's solution and the printing the caller asked for.
// A solution the heuristics hand over at the root has duals too: the
// search may end there.
static void accept_solution(model_rec* model, bool with_duals, bool from_heuristic = false) {
  transfer_solution(model, (model->presolve_mode & 127) != 0);
  round_integer_columns(model, model->best_values, true);
  // With cut rows in the model, or once an LP with the integers fixed has
  // run, even the root's basis is not the caller's:
  // what the caller may ask for later is taken now, cuts and all.
  if (with_duals && branching_entities(model) > 0 &&
      (model->bb_node_count > 0 || mip_of(model)->cut_count > 0 || mip_of(model)->settled_points > 0 ||
       from_heuristic)) {
    bool ok = true;
    if (compute_duals) ok = compute_duals(model) && ok;
    if ((model->presolve_mode & PRE_WANT_SENSITIVITY) && compute_dual_ranges) ok = compute_dual_ranges(model) && ok;
    if ((model->presolve_mode & PRE_WANT_SENSITIVITY) && compute_objective_ranges)
      ok = compute_objective_ranges(model) && ok;
    if (!ok) report(model, 3, "findnode_BB: Unable to allocate working memory for duals.\n");
  }
  if (model->print_mode != 0) {
    print_objective(model);
    print_solution(model, 1);
  }
}

// Whether the working solution really meets the model's bounds, rows and
// sets: an incumbent from an LP that went wrong must not be kept. A row's
// violation is measured against 1 + |rhs|; with by_terms it may also be the
// round-off of its largest term |a x|.
static bool solution_holds(model_rec* model, double tol = 1e-5, bool by_terms = false) {
  const int rows = model->n_rows;
  const double* x = model->solution;
  for (int j = 1; j <= model->n_columns; ++j) {
    const int k = rows + j;
    const double v = x[k];
    const double lo = to_user_value(model, model->orig_lowbo[k], k), up = to_user_value(model, model->orig_upbo[k], k);
    if ((v - lo) / (1 + std::fabs(lo)) < -tol || (up < model->infinity_value && (v - up) / (1 + std::fabs(up)) > tol))
      return false;
    if (model->sc_bounds && model->column_flags && (model->column_flags[j] & 2)) {
      const double sc = std::fabs(to_user_value(model, model->sc_bounds[j], k));
      if (sc > 0 && std::fabs(v) > tol && (v - sc) / (1 + sc) < -tol) return false;
    }
  }
  sparse_matrix* m = model->matrix;
  std::vector<double> act(rows + 1, 0.0), term(rows + 1, 0.0);
  for (int j = 1; j <= model->n_columns; ++j) {
    const double v = x[rows + j];
    if (v == 0) continue;
    for (int p = m->column_ends[j - 1]; p < m->column_ends[j]; ++p) {
      const int i = m->elem_row[p];
      if (i < 1 || i > rows) continue;
      const double t = to_user_coef(model, m->value[p], i, j) * v;
      act[i] += t;
      term[i] = std::max(term[i], std::fabs(t));
    }
  }
  for (int i = 1; i <= rows; ++i) {
    const double rhs = to_user_value(model, model->orig_rhs[i], i);
    const double scale = 1 + std::fabs(rhs);
    // The activity's own round-off: a few units in the last place of its terms.
    const double slack = by_terms ? 1e-12 * term[i] / scale : 0;
    const double d = (rhs - act[i]) / scale;
    if (d < -tol - slack) return false;
    const double range = model->orig_upbo[i];
    if (range < model->infinity_value && d - to_user_value(model, range, i) / scale > tol + slack) return false;
  }
  if (model->sos_groups) {
    sos_group* g = model->sos_groups;
    for (int q = 0; q < g->count; ++q) {
      const sos_set* set = g->sets[q];
      const int n = set->members ? set->members[0] : 0;
      int first = 0, last = 0;
      for (int p = 1; p <= n; ++p) {
        const int c = std::abs(set->members[p]);
        if (c >= 1 && c <= model->n_columns && std::fabs(x[rows + c]) > tol) {
          if (!first) first = p;
          last = p;
        }
      }
      if (first && last - first >= std::abs(set->type)) return false;
    }
  }
  return true;
}

// Feasibility tolerance of a candidate solution, caller's units, relative
// to 1 + |rhs|: of the node LP's point with its integer columns rounded,
// and (looser: what is left is the LP's own round-off, 1.3e-9 in an
// equality of small terms on dsbmip) of the point of an LP that had them
// fixed. An integral value of 1.4e9 may be 280 off its integer, and rounded
// move a row by far more than the terms' round-off.
static double candidate_tolerance(const model_rec* model) { return std::max(model->eps_primal, 1e-9); }
constexpr double settled_tolerance = 1e-7;
// What a point whose integers sit exactly at their values and whose
// continuous part is solved cleanly meets: round-off only. Within the LP's
// tolerances is not enough where the rows are steep: 6.6e-9 of a continuous
// column off a row of 301 moved a column beside a ratio of 2^17 by 8.7e-4
// and the objective by 4e-3 (mip 110974); a column 7.2e-9 off its integer
// met a row that at the integer no point meets (mipx 3892).
constexpr double exact_tolerance = 1e-12;

// How closely the working point, its integer columns rounded, meets the
// model: 0 to round-off, each step a decade looser, 6 not within 1e-7.
static int closeness(model_rec* model) {
  if (integer_columns_off(model)) return 6;
  const std::vector<double> kept(model->solution, model->solution + model->n_total + 1);
  round_integer_columns(model, model->solution, false);
  int level = 0;
  for (double tol = exact_tolerance; level < 6 && !solution_holds(model, tol, true); tol *= 10) ++level;
  std::copy(kept.begin(), kept.end(), model->solution);
  return level;
}

tight_primal::tight_primal(model_rec* model) : model_(model) {
  simplex_state* s = spx_state(model);
  const mip_state* ms = mip_of(model);
  s->primal_tol_factor = 1e-3;
  s->inexact_rows_from = ms->cut_count > 0 ? ms->cut_first : 0;
  s->round_off_proof = false;
}

bool tight_primal::proved_infeasible(int status) const {
  return status == STATUS_INFEASIBLE && spx_state(model_)->round_off_proof;
}

tight_primal::~tight_primal() {
  simplex_state* s = spx_state(model_);
  s->primal_tol_factor = 1.0;
  s->inexact_rows_from = 0;
}

// Whether some integer column of the working point is off its integer by
// more than the round-off of the scaling.
static bool integers_a_hair_off(const model_rec* model) {
  const int rows = model->n_rows;
  for (int j = 1; j <= model->n_columns; ++j) {
    const double v = model->solution[rows + j];
    if (is_int_col(model, j) && std::fabs(v) < model->infinity_value &&
        std::fabs(v - std::round(v)) > 1e-12 * (1 + std::fabs(v)))
      return true;
  }
  return false;
}

// The LP with the integer columns fixed once more, its primal tolerance
// down to round-off: from the basis at hand, and a verdict of infeasible
// only on a proof beyond round-off that a start from the slack basis
// repeats (other verdicts of such runs may hang on small pivots: the point
// stands as it was). An optimum still off round-off is sought from the
// slack basis too, and the closer of the two points kept: the basis at hand
// may keep a column basic a hair off behind a pivot too small to take
// (3 + 6.6e-10 in a row of 448 beside 0.03125 moved the objective by 0.3,
// mip 303120; 4.6e-9 off a row beside a ratio of 40960, mipx 301815). True
// when the working point is then that LP's and meets the rows; *refuted
// when no point does. Otherwise the working point is left as it was.
static bool settle_exactly(model_rec* model, const double* up, const double* lo, bool* refuted) {
  const std::vector<double> point(model->solution, model->solution + model->n_total + 1);
  int st;
  *refuted = false;
  {
    const tight_primal tight(model);
    st = solve_with_integers_fixed(model, up, lo, false);
    const bool proved = tight.proved_infeasible(st);
    // The warm basis may keep a fixed integer column basic a hair off its
    // value (11.000000001: with a cut of 124 on it and 0.005 on a continuous
    // column that is 1.8e-5 in the objective): from the slack basis the
    // fixed columns sit at their values.
    const bool hair_off = st == STATUS_OPTIMAL && integers_a_hair_off(model);
    const int first_level = st == STATUS_OPTIMAL ? closeness(model) : 6;
    if (proved || (st == STATUS_OPTIMAL && (hair_off || first_level > 0))) {
      const std::vector<double> first(model->solution, model->solution + model->n_total + 1);
      const tight_primal again(model);
      std::copy(point.begin(), point.end(), model->solution);  // the integers to fix
      const int fresh = solve_with_integers_fixed(model, up, lo, true);
      if (proved) {
        st = fresh;
        *refuted = again.proved_infeasible(st);
      } else if (fresh != STATUS_OPTIMAL || (!hair_off && closeness(model) >= first_level)) {
        std::copy(first.begin(), first.end(), model->solution);  // no closer: the first optimum stands
      }
    }
  }
  if (st == STATUS_OPTIMAL && !integer_columns_off(model)) {
    round_integer_columns(model, model->solution, false);
    if (solution_holds(model, candidate_tolerance(model), true)) return true;
  }
  std::copy(point.begin(), point.end(), model->solution);
  return false;
}

// A node whose LP point has every integer column within eps_int of an
// integer: the point with those columns at their integers is the candidate,
// and it must meet the rows on its own, not thanks to the fractional parts
// (6.000000255 times 56 carries 1.4e-5 into a row). One that does not is
// settled by the LP with the integer columns fixed; so is one that cut rows
// left visibly off its integers. Returns 0 when the working point is now the
// candidate to judge as a solution; else the point is the node's LP point
// again, and the result is the column to branch on, or -1 when the node
// holds no (further) solution. A settled point worse than the node's
// relaxation is offered as an incumbent, and with may_branch the node is
// branched all the same. up/lo: the node's bounds (stored units).
bool bound_can_improve(model_rec* model, double bound);

// The integer column to branch on at a node whose point was no solution:
// the one farthest from its integer among those the node leaves free (0
// when none is). Its value in the working point is moved so that the
// branches split around the integer r nearest it and each takes something
// from the node: at a bound of the column one of them fixes it there (a
// value a hair beyond its bound would otherwise give a branch equal to the
// node).
static int farthest_integer_column(model_rec* model, const double* up, const double* lo) {
  const int rows = model->n_rows;
  const double* upper = up ? up : model->orig_upbo;
  const double* lower = lo ? lo : model->orig_lowbo;
  int best = 0;
  double far = 0;
  for (int j = 1; j <= model->n_columns; ++j) {
    const int k = rows + j;
    if (!is_int_col(model, j) || upper[k] - lower[k] <= model->eps_primal * (1 + std::fabs(upper[k]))) continue;
    const double v = model->solution[k], d = std::fabs(v - std::round(v));
    if (d > far) {
      far = d;
      best = k;
    }
  }
  if (!best) return 0;
  const double v = model->solution[best], r = std::round(v);
  const double ub = to_user_value(model, upper[best], best), lb = to_user_value(model, lower[best], best);
  if (r >= ub - 0.5) model->solution[best] = r - 0.5;
  else if (r <= lb + 0.5) model->solution[best] = r + 0.5;
  return best;
}

static int settle_candidate(model_rec* model, const double* up, const double* lo, bool may_branch) {
  if (model->int_count == 0) return 0;
  mip_state* ms = mip_of(model);
  const int sum = model->n_total;
  const bool off = ms->cut_count > 0 && integer_columns_off(model);
  std::vector<double> lp_point(model->solution, model->solution + sum + 1);
  round_integer_columns(model, model->solution, false);
  if (!off && solution_holds(model, exact_tolerance, true)) return 0;
  const bool holds = solution_holds(model, candidate_tolerance(model), true);
  std::vector<double> rounded(model->solution, model->solution + sum + 1);
  bool refuted = false;
  // A warm start can keep an integer column basic a hair off the value it
  // is fixed at (within the LP's tolerance, 6.0000000954 for 6 in a row
  // of 1280s): then once more from the slack basis, where the fixed columns
  // sit at their values.
  int st = solve_with_integers_fixed(model, up, lo, false);
  for (int fresh = 0; fresh < 2 && st == STATUS_OPTIMAL; ++fresh) {
    const bool stuck = integer_columns_off(model);
    round_integer_columns(model, model->solution, false);  // fixed in stored units: a hair off
    // Beyond them (a bound broken by 5e-7 that the scaled LP took for
    // round-off, and 2048 times it in the objective): the LP once more to
    // round-off, whose point is then judged as one within them; a proof that
    // no point meets the rows at these integers drops them.
    if (!stuck && !solution_holds(model, settled_tolerance, true) && !settle_exactly(model, up, lo, &refuted) &&
        refuted) {
      st = STATUS_INFEASIBLE;
      break;
    }
    // Within the LP's tolerances only: settled to round-off where it can be,
    // dropped where at these integers no point meets the rows.
    if (!stuck && solution_holds(model, settled_tolerance, true) && !solution_holds(model, exact_tolerance, true) &&
        !settle_exactly(model, up, lo, &refuted) && refuted) {
      st = STATUS_INFEASIBLE;
      break;
    }
    if (!stuck && solution_holds(model, settled_tolerance, true)) {
      // A solution, but of these integers only: where the node's relaxation
      // is still better than it, other integer points of the node may be
      // too. It is offered as an incumbent and the node is branched.
      if (!may_branch) return 0;
      const std::vector<double> settled(model->solution, model->solution + sum + 1);
      std::copy(lp_point.begin(), lp_point.end(), model->solution);
      offer_solution(model, settled);
      if (!bound_can_improve(model, lp_point[0])) return -1;  // nothing better left here
      const int k = farthest_integer_column(model, up, lo);
      if (k) {
        model->refactor_request = 1;  // the basis is the fixed LP's
        return k;
      }
      // The node's solution is the settled point, the basis its LP's: the
      // duals are taken from it as it stands.
      std::copy(settled.begin(), settled.end(), model->solution);
      return 0;
    }
    if (!fresh) st = solve_with_integers_fixed(model, up, lo, true);
  }
  if (holds && !refuted && st == STATUS_INFEASIBLE) {
    // Met within the tolerances, but no LP point at these integers: true
    // only when a point meets the rows to round-off.
    std::copy(rounded.begin(), rounded.end(), model->solution);
    if (settle_exactly(model, up, lo, &refuted)) return 0;
  }
  if (holds && !refuted) {
    std::copy(rounded.begin(), rounded.end(), model->solution);
    return 0;
  }
  std::copy(lp_point.begin(), lp_point.end(), model->solution);
  if (st != STATUS_INFEASIBLE) {
    ms->lp_failed = true;  // no proof either way (also an LP whose point breaks rows)
    give_up_node(model, lp_point[0]);
  }
  // The basis is the fixed LP's now, not the node's: reduced-cost fixing
  // must not read it.
  model->refactor_request = 1;
  const int k = farthest_integer_column(model, up, lo);
  return k ? k : -1;
}

// How much better than the incumbent a solution must be to be taken. An
// integral objective is known only to within the rounding of the node LPs:
// a step of 1 must not drop a node whose LP reads a hair worse than the next
// integer, so the step gives up a little more than eps_primal.
// Before the first solution the reference is the starting bound, which
// lies on no step of the objective: there only the absolute gap applies.
static double improvement_threshold(model_rec* model) {
  const double step = mip_of(model)->objective_step;
  if (step <= 0 || model->solution_count == 0) return model->mip_gap_abs;
  const double best = model->best_values ? std::fabs(model->best_values[0]) : 0;
  const double slack = std::max(model->eps_primal, 1e-6 + (best < model->infinity_value ? 1e-9 * best : 0));
  return std::max(model->mip_gap_abs, step - std::min(slack, 0.5 * step));
}

// The bookkeeping of an improved solution in the working solution, before
// it is stored; returns the event to send once it is.
static int note_improvement(model_rec* model) {
  simplex_state* s = spx_state(model);
  mip_state* ms = mip_of(model);
  int event = 0;
  if (ms->column_branch_counts) {
    if (ms->column_branch_counts[0] == 0 && (model->branch_rule & BB_PREFER_FREQUENT) &&
        (model->branch_rule & BB_RULE_RESET_ON_IMPROVE))
      model->branch_rule = 0;
    ms->column_branch_counts[0]++;
  }
  // The first of the search also after a starting bound (set_obj_bound).
  const bool first = model->solution_count == 0 || std::fabs(model->best_values[0]) >= model->infinity_value;
  s->last_lp_status = STATUS_BB_FEASIBLE;
  model->solution_count = 1;
  if (model->debug_on || (model->verbosity > 3 && model->print_mode == 0 && model->simplex_status != STATUS_RUNNING))
    report(model, 3, "%s solution %18g found at iteration %8lld, %7lld nodes explored (gap %.1f%%)\n",
           first ? "Feasible" : "Improved", model->solution[0], model->total_iter, model->bb_node_count,
           100 * std::fabs(model->solution[0] - s->best_bound) / (1 + std::fabs(s->best_bound)));
  // The first solution is also a better one: a host listening for
  // better solutions only hears of it too. Told once it is stored.
  if (model->msg_fn) {
    if (first && (model->msg_mask & EVT_FIRST_INTEGER)) event = EVT_FIRST_INTEGER;
    else if (model->msg_mask & EVT_BETTER_INTEGER)
      event = EVT_BETTER_INTEGER;
  }
  s->bb_best_depth = model->bb_level;
  if (model->break_first ||
      (std::fabs(model->break_value) < model->infinity_value &&
       (is_chsign(model, 0) ? model->solution[0] >= model->break_value : model->solution[0] <= model->break_value))) {
    model->search_break = 1;
    ms->break_stop = true;
  }
  return event;
}

// Before the first solution the caller's objective bound (set_obj_bound)
// stands in for the incumbent: a node whose relaxation is worse than it,
// beyond the gaps that make a solution equal, holds no solution the search
// would take. Without this the whole tree is searched.
static bool worse_than_start(model_rec* model, double z) {
  if (model->solution_count > 0 || !model->best_values) return false;
  const double start = model->best_values[0];
  if (!(std::fabs(start) < model->infinity_value) || !(std::fabs(z) < model->infinity_value)) return false;
  return improvement_difference(model, z, start) > model->mip_gap_abs &&
         relative_difference(model, z, start) > std::max(model->mip_gap_rel, 1e-9);
}

bool findnode_BB(bb_node* node, int* var_index, int* branch_kind, int* candidate_count, const double* upbo,
                 const double* lowbo) {
  model_rec* model = node->model;
  simplex_state* s = spx_state(model);
  mip_state* ms = mip_of(model);
  *var_index = 0;
  *branch_kind = 0;
  *candidate_count = 0;
  node->branch_status = model->solve_status;
  node->branch_objective = model->solution[0];
  const bool entities = branching_entities(model) > 0;
  if (model->bb_depth_limit == 1 || !entities) {
    if (entities) {
      // The relaxation stands in for the search: say so unless it already
      // satisfies every restriction.
      int count = 0, k = 0;
      if (model->sc_count > 0) k = select_sc_var(model, &count);
      if (!k && model->sos_count > 0) k = std::max(0, select_sos_var(model, &count, false));
      if (!k && model->int_count > 0) k = find_int_bbvar(model, &count, node);
      if (!k) k = settle_candidate(model, upbo, lowbo, false);
      // A point that breaks a restriction is kept for the caller to read,
      // but it is no solution of the model.
      if (k != 0) ms->depth_limited = ms->relaxation_only = true;
    }
    model->solution_count = 1;
    accept_solution(model, false);
    return false;
  }
  // Pseudo-costs.
  if (model->int_count + model->sc_count > 0) {
    if (model->bb_level <= 1 && node->var_index == 0) {
      if (!model->pseudo_costs) create_pseudo_costs(model);
    } else if (node->var_index > model->n_rows) {
      const int j = node->var_index - model->n_rows;
      const bool is_int = is_int_col(model, j);
      if ((node->branch_kind == BB_KIND_INT && model->int_count > 0) || (node->branch_kind == BB_KIND_SC && !is_int))
        update_PseudoCost(model, j, node->branch_kind, node->floor_branch != 0, model->solution[node->var_index]);
    }
  }

  if (model->bb_node_count == 0 &&
      improvement_difference(model, model->solution[0], s->relaxed_objective) < -model->mip_gap_abs) {
    if (model->debug_on) report(model, 3, "findnode_BB: Simplex failure due to loss of numeric accuracy\n");
    model->solve_status = STATUS_NUMERIC_FAILURE;
    return false;
  }
  const double g = improvement_threshold(model);
  if (model->solution_count > 0) {
    if (relative_difference(model, model->solution[0], model->best_values[0]) > -model->mip_gap_rel ||
        improvement_difference(model, model->solution[0], model->best_values[0]) > -g)
      return false;
  } else if (worse_than_start(model, model->solution[0])) {
    return false;
  }
  int k = 0, count = 0;
  if (model->sc_count > 0) {
    k = select_sc_var(model, &count);
    if (k) *branch_kind = BB_KIND_SC;
  }
  if (!k && model->sos_count > 0) {
    k = select_sos_var(model, &count, false);
    if (k < 0) k = 0;
    if (k) *branch_kind = BB_KIND_SOS;
  }
  if (!k && model->int_count > 0) {
    k = find_int_bbvar(model, &count, node);
    if (k < 0) {
      // An integer column fixed at a fractional value: no integer point here.
      node->branch_status = model->solve_status = STATUS_INFEASIBLE;
      return false;
    }
    if (k) *branch_kind = BB_KIND_INT;
  }
  if (!k) {
    k = settle_candidate(model, upbo, lowbo, true);
    if (k < 0) {
      node->branch_status = model->solve_status = STATUS_INFEASIBLE;
      return false;
    }
    if (k) {
      *branch_kind = BB_KIND_INT;
      count = 1;
    }
  }
  // Depth limit: only a node that would be branched is cut. One that the
  // incumbent prunes or whose point satisfies every restriction is judged
  // as at any depth; cutting it would throw away a solution or the proof.
  const int limit = depth_limit(model);
  if (k && limit > 0 && model->bb_level > limit) {
    if (model->bb_depth_limit == -50)
      report(model, 3, "findnode_BB: Default B&B limit reached at %d; optionally change strategy or limit.\n",
             model->bb_level);
    ms->depth_limited = true;
    give_up_node(model, model->solution[0]);
    return false;
  }
  if (!k && !solution_holds(model)) {
    ms->lp_failed = true;  // the LP's point breaks the model: drop it, the search is no proof now
    give_up_node(model, branch_bound(model, node));
    return false;
  }
  if (!k) {
    const double diff = improvement_difference(model, model->solution[0], model->best_values[0]);
    const bool improved = diff < -g;
    int improved_event = 0;  // sent once the solution is stored
    const bool equal = !improved && std::fabs(relative_difference(model, model->solution[0], model->best_values[0])) <=
                                        model->mip_gap_rel;
    if (equal) {
      if (!(model->solution_limit > 0 && model->solution_count >= model->solution_limit)) model->solution_count++;
      s->bb_best_depth = std::min(s->bb_best_depth, model->bb_level);
      if (model->msg_fn && (model->msg_mask & EVT_EQUAL_INTEGER)) improved_event = EVT_EQUAL_INTEGER;
    }
    if (improved) improved_event = note_improvement(model);
    if (improved || equal) accept_solution(model, true);
    if (improved_event) send_event(model, improved_event);
  }
  *var_index = k;
  *candidate_count = count;
  if (model->solution_count == 1 && model->solution_limit == 1) {
    double d = std::fabs(s->best_bound - model->best_values[0]);
    if (d < model->mip_gap_abs || d / (1 + std::fabs(model->best_values[0])) < model->mip_gap_rel) {
      model->search_break = 1;
      ms->proven = true;
      return false;
    }
  }
  if (model->trace_on && model->bb_level > 0)
    report(model, 5, "B&B level %d OPT %s value %18g\n", model->bb_level, k ? "   " : "INT", model->solution[0]);
  return k > 0;
}

bool meets_rows_to_roundoff(model_rec* model, const std::vector<double>& sol) {
  if (static_cast<int>(sol.size()) != model->n_total + 1) return false;
  std::vector<double> working(model->solution, model->solution + model->n_total + 1);
  std::copy(sol.begin(), sol.end(), model->solution);
  round_integer_columns(model, model->solution, false);
  const bool holds = solution_holds(model, exact_tolerance, true);
  std::copy(working.begin(), working.end(), model->solution);
  return holds;
}

bool offer_solution(model_rec* model, const std::vector<double>& sol) {
  mip_state* ms = mip_of(model);
  simplex_state* s = spx_state(model);
  if (model->search_break || static_cast<int>(sol.size()) != model->n_total + 1) return false;
  const double diff = improvement_difference(model, sol[0], model->best_values[0]);
  if (!(diff < -improvement_threshold(model))) return false;
  if (model->solution_count > 0 && relative_difference(model, sol[0], model->best_values[0]) > -model->mip_gap_rel)
    return false;
  // The working solution is the node's: it goes back once the new one is stored.
  std::vector<double> node_solution(model->solution, model->solution + model->n_total + 1);
  std::copy(sol.begin(), sol.end(), model->solution);
  // The heuristics' LP fixed the integer columns already: the point, at
  // its integers, meets the rows or is dropped.
  round_integer_columns(model, model->solution, false);
  bool taken = solution_holds(model, settled_tolerance, true);
  if (taken) {
    const int event = note_improvement(model);
    accept_solution(model, true, true);
    if (event) send_event(model, event);
    if (model->solution_count == 1 && model->solution_limit == 1) {
      const double d = std::fabs(s->best_bound - model->best_values[0]);
      if (d < model->mip_gap_abs || d / (1 + std::fabs(model->best_values[0])) < model->mip_gap_rel) {
        model->search_break = 1;
        ms->proven = true;
      }
    }
  }
  std::copy(node_solution.begin(), node_solution.end(), model->solution);
  return taken;
}

// The smallest change of the objective between two integer solutions, from
// the caller's coefficients: the stored ones are scaled, and their step is
// no multiple of anything. Same rules as the engine's own step otherwise
// (0 = no step).
static double unscaled_objective_step(model_rec* model) {
  if (model->int_count == 0 || model->solution_limit != 1) return 0;
  sparse_matrix* mat = model->matrix;
  if (!mat || !mat_prepare(mat)) return 0;
  const double epsp = model->eps_primal, epsm = model->eps_machine;
  struct entry {
    int column;
    double value;
  };
  std::vector<entry> entries;
  for (int k = 0; k < mat->row_ends[0]; k++) {
    const int pos = mat->row_order[k];
    entries.push_back({mat->elem_col[pos], to_user_coef(model, mat->value[pos], 0, mat->elem_col[pos])});
  }
  bool defining = false;
  double c0 = 0, d0 = 1;
  if (entries.size() == 1 && !is_int_col(model, entries[0].column) && mat_col_count(mat, entries[0].column) == 2) {
    const int j = entries[0].column;
    const int b = mat->column_ends[j - 1];
    const int other = mat->elem_row[b] == 0 ? mat->elem_row[b + 1] : mat->elem_row[b];
    if ((model->row_type[other] & 3) == 3) {
      defining = true;
      c0 = entries[0].value;
      entries.clear();
      for (int k = mat->row_ends[other - 1]; k < mat->row_ends[other]; k++) {
        const int pos = mat->row_order[k];
        const double v = to_user_coef(model, mat->value[pos], other, mat->elem_col[pos]);
        if (mat->elem_col[pos] == j) d0 = v;
        else entries.push_back({mat->elem_col[pos], v});
      }
    }
  }
  if (entries.empty()) return 0;
  double m = 0;
  int integral = 0;
  for (const entry& e : entries) {
    if (!is_int_col(model, e.column)) return 0;
    const double a = std::fabs(e.value);
    if (m == 0 || a < m) m = a;
    const double scaled = a * (1 + epsm);
    if (scaled - std::floor(scaled) < epsp) integral++;
  }
  for (const entry& e : entries) {
    const double q = std::fabs(e.value) / m + epsm;
    if (q - std::floor(q) > epsp) {
      if (integral != static_cast<int>(entries.size())) return 0;
      // Integral coefficients that are no multiples of the smallest: the
      // objective moves in steps of their greatest common divisor.
      long long g = 0;
      for (const entry& f : entries) {
        const double a = std::floor(std::fabs(f.value) * (1 + epsm));
        if (a > 1e15) return 1;
        long long b = static_cast<long long>(a);
        while (b != 0) {
          const long long t = g % b;
          g = b;
          b = t;
        }
      }
      return g > 1 ? static_cast<double>(g) : 1;
    }
  }
  if (defining) return std::fabs(c0 / d0 * m);
  return m;
}

// Whether a node whose relaxation is worth `bound` can still hold a solution
// the search would accept: the same test findnode_BB puts to a solved node.
bool bound_can_improve(model_rec* model, double bound) {
  if (std::fabs(bound) >= model->infinity_value) return true;
  if (model->solution_count == 0) return !worse_than_start(model, bound);
  const double g = improvement_threshold(model);
  return !(relative_difference(model, bound, model->best_values[0]) > -model->mip_gap_rel ||
           improvement_difference(model, bound, model->best_values[0]) > -g);
}

// Reduced-cost fixing: at a node whose LP is optimal at z while an incumbent
// z* is known, moving a nonbasic integer column away from its bound by t
// costs at least |d| t, and a solution is taken only when it beats z* by the
// improvement threshold g; so the column can move at most (z* - g - z) / |d|.
// The tightened bounds go into the arrays the node's children inherit.
// Works in the stored (minimised) form, unscaled to the caller's units so
// that the objective gap and the integral rounding are read alike.
int fix_by_reduced_costs(model_rec* model, bb_node* node, double* upbo, double* lowbo) {
  mip_state* ms = mip_of(model);
  if (!ms->reduced_cost_fixing || model->solution_count == 0 || model->int_count == 0 || !upbo || !lowbo) return 0;
  if (!model->basis_is_valid || model->refactor_request || model->bounds_unshifted || !model->bfp ||
      !model->bfp_data)
    return 0;
  const double inf = model->infinity_value;
  const double z = model->solution[0], best = model->best_values[0];
  if (std::fabs(z) >= inf || std::fabs(best) >= inf) return 0;
  const double gap = improvement_difference(model, best, z) - improvement_threshold(model);
  if (!(gap >= 0)) return 0;
  const int rows = model->n_rows, sum = model->n_total;
  std::vector<double> y(rows + 1, 0.0), d(sum + 1, 0.0);
  std::vector<int> list(sum + 1, 0);
  const double eps = model->eps_machine;
  if (!btran_row(model, 0, y.data(), nullptr, eps, 1.0)) return 0;
  if (!build_var_list(model, SCAN_USER_VARS | USE_NONBASIC_VARS, list.data(), false)) return 0;
  row_times_columns(model, list.data(), y.data(), nullptr, 0, eps, 1.0, d.data(), nullptr);
  const double s0 = row_scale(model, 0);
  const double dtol = std::max(model->eps_dual, 1e-9);
  int fixed = 0;
  for (int p = 1; p <= list[0]; ++p) {
    const int k = list[p];
    const int j = k - rows;
    if (j < 1 || j > model->n_columns || model->is_basic[k] || !is_int_col(model, j)) continue;
    if (model->column_flags[j] & 6) continue;  // semi-continuous or set member
    if (split_partner(model, j) != 0) continue;
    const double lo = lowbo[k], up = upbo[k];
    if (up - lo <= model->eps_primal || std::fabs(lo) >= inf) continue;
    // Cost of one caller's unit of the column, minimised form.
    const double dk = to_stored_value(model, d[k] / s0, k);
    const double room = 1e-6 + 1e-9 * std::fabs(gap);
    if (model->at_lower[k]) {
      if (!(dk > dtol)) continue;
      const double lu = from_work(model, lo, k);
      const double t = gap / dk;
      if (t >= inf || std::fabs(lu) + t > 1e15) continue;
      const double r = std::floor(lu + t + room + 1e-9 * std::fabs(lu));
      double v = to_work(model, r, k);
      if (is_scaled(model)) v += std::fabs(v) * 1e-12;
      if (v < lo) v = lo;
      if (v < up - model->eps_primal) {
        if (node->in_place) {
          if (!set_node_bounds(node, k, lo, v)) break;
        } else {
          upbo[k] = v;
        }
        ++fixed;
      }
    } else {
      if (std::fabs(up) >= inf || !(dk < -dtol)) continue;
      const double uu = from_work(model, up, k);
      const double t = gap / -dk;
      if (t >= inf || std::fabs(uu) + t > 1e15) continue;
      const double r = std::ceil(uu - t - room - 1e-9 * std::fabs(uu));
      double v = to_work(model, r, k);
      if (is_scaled(model)) v -= std::fabs(v) * 1e-12;
      if (v > up) v = up;
      if (v > lo + model->eps_primal) {
        if (node->in_place) {
          if (!set_node_bounds(node, k, v, up)) break;
        } else {
          lowbo[k] = v;
        }
        ++fixed;
      }
    }
  }
  ms->reduced_cost_fixings += fixed;
  return fixed;
}

static int run_tree_search(model_rec* model);

// Root strengthening (when asked for) wraps the tree search: its cut rows
// live only while the search runs.
int run_search(model_rec* model) {
  const int status = run_tree_search(model);
  mip_of(model)->searched_with_cuts = mip_of(model)->cut_count > 0;
  remove_cut_rows(model);
  return status;
}

static int run_tree_search(model_rec* model) {
  const int solutions_before = model->solution_count;
  mip_state* ms = mip_of(model);
  ms->stopped = ms->depth_limited = ms->relaxation_only = ms->proven = ms->lp_failed = ms->break_stop = false;
  ms->given_up = false;
  ms->final_bound_known = false;
  free_heur_problem(ms->heur);
  ms->heur = nullptr;
  ms->heur_time = 0;
  ms->heur_calls = ms->heur_found = ms->dive_lps = ms->dive_iters = 0;
  ms->next_dive_node = 64;
  ms->pump_time = ms->rens_time = ms->rins_time = 0;
  ms->pump_calls = ms->pump_found = ms->pump_lps = ms->rens_calls = ms->rens_found = ms->rins_calls = ms->rins_found = 0;
  ms->next_rins_node = 100;
  ms->strong_time = 0;
  ms->strong_lps = 0;
  free_node_propagator(ms->node_prop);
  ms->node_prop = nullptr;
  ms->prop_time = 0;
  ms->prop_nodes = ms->prop_bounds = ms->prop_pruned = 0;
  ms->bound_compressions = 0;
  ms->reduced_cost_fixings = 0;
  ms->objective_step = unscaled_objective_step(model);
  // Sets added or changed since the last solve take part: the list is made anew.
  if (model->sos_groups) {
    sos_clear_all_marks(model->sos_groups);
    build_sos_priority_list(model, true);
  }
  std::vector<double> root_lower, root_upper;
  // Where the search's time goes: root strengthening, node LPs, judging
  // and branching, heuristics (reported at the end).
  const double t_start = timer_now();
  double t_lp = 0, t_branch = 0;
  const long long iter_start = model->total_iter;
  strengthen_root(model, root_lower, root_upper);
  const double t_cuts = timer_now() - t_start;
  bb_node* root = open_bb_node(model, nullptr, 0, BB_KIND_ROOT, nullptr, nullptr, 0);
  if (!root) {
    // A stop asked for as the root's branch was about to begin closes the
    // root again: that is the stop, not a lack of memory.
    if (ms->stopped && (model->solve_status == STATUS_USER_ABORT || model->solve_status == STATUS_TIMEOUT))
      return model->solve_status;
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return STATUS_OUT_OF_MEMORY;
  }
  apply_root_bounds(model, root, root_lower, root_upper);
  ms->root_node = root;
  int status = -1;
  int cut_status = 0;  // the status that cut the search short, if any
  while (model->bb_level > 0) {
    double* up = nullptr;
    double* lo = nullptr;
    bb_node* node = model->bb_stack;
    // A branch below a relaxation that the incumbent already beats is not
    // solved: its own LP could only be worse.
    if (node->parent && !bound_can_improve(model, node->parent->branch_objective)) {
      ms->pruned_by_bound++;
      while (model->bb_stack && !advance_branch(model->bb_stack)) close_bb_node(model->bb_stack);
      continue;
    }
    ms->solving_branch = true;
    ms->node_lp_failed = false;
    double t0 = timer_now();
    status = solve_current_branch(node, &up, &lo);
    t_lp += timer_now() - t0;
    ms->solving_branch = false;
    if (status == STATUS_OUT_OF_MEMORY) {
      // Out of memory ends the search at once, whatever it has found.
      while (model->bb_stack) close_bb_node(model->bb_stack);
      return model->solve_status = STATUS_OUT_OF_MEMORY;
    }
    if (status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) cut_status = status;
    // A branch whose LP failed is dropped unexplored: the search can no
    // longer prove that its incumbent is optimal, unless that beats the
    // branch's bound.
    if ((status != STATUS_OPTIMAL && status != STATUS_INFEASIBLE && status != STATUS_BB_BREAK &&
         status != STATUS_USER_ABORT && status != STATUS_TIMEOUT && model->bb_level > 1) ||
        ms->node_lp_failed) {
      ms->lp_failed = true;
      give_up_node(model, branch_bound(model, node));
    }
    int var = 0, kind = 0, count = 0;
    t0 = timer_now();
    if (status == STATUS_OPTIMAL) strong_branch_pseudo_costs(model, up, lo);
    bool branch = status == STATUS_OPTIMAL && findnode_BB(node, &var, &kind, &count, up, lo);
    t_branch += timer_now() - t0;
    if (branch) {
      // Heuristics at a fractional node: an incumbent they find may close it.
      run_node_heuristics(model, node, up, lo);
      branch = bound_can_improve(model, node->branch_objective);
    }
    if (branch) {
      // Only where the children inherit the node's own arrays (integer
      // branches and the root).
      if ((node->branch_kind == BB_KIND_INT || node->branch_kind == BB_KIND_ROOT) && up == node->upbo &&
          lo == node->lowbo)
        fix_by_reduced_costs(model, node, up, lo);
      if (node == root && best_first_applies(model)) {
        // The tree below the root is searched best first (bb_queue.cpp);
        // it comes back with the stack at the root.
        status = run_best_first(model, root, var, count, &t_lp, &t_branch);
        if (status == STATUS_OUT_OF_MEMORY) {
          while (model->bb_stack) close_bb_node(model->bb_stack);
          return model->solve_status = STATUS_OUT_OF_MEMORY;
        }
        if (status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) cut_status = status;
      } else {
        bb_node* child = open_bb_node(model, node, var, kind, up, lo, count);
        if (!child) {
          while (model->bb_stack) close_bb_node(model->bb_stack);
          return model->solve_status = STATUS_OUT_OF_MEMORY;
        }
        if (child != node) continue;  // a child whose branches could begin
      }
    } else if (status == STATUS_OPTIMAL && model->solve_status == STATUS_INFEASIBLE) {
      status = STATUS_INFEASIBLE;  // judged to hold no integer point
    }
    // A stop unwinds the stack below: what it leaves open is known now.
    if ((model->search_break || status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) && !ms->final_bound_known) {
      ms->final_bound = open_nodes_bound(model);
      ms->final_bound_known = true;
    }
    // Move on to the next branch of the deepest node that has one.
    while (model->bb_stack && !advance_branch(model->bb_stack)) close_bb_node(model->bb_stack);
  }
  // Nodes given up whose bounds the incumbent beats held nothing better.
  if ((ms->depth_limited || ms->lp_failed) && ms->given_up && model->solution_count > solutions_before &&
      !bound_can_improve(model, ms->given_up_bound))
    ms->depth_limited = ms->lp_failed = false;
  if (!ms->final_bound_known) {
    ms->final_bound = open_nodes_bound(model);  // the incumbent, when there is one
    ms->final_bound_known = true;
  }
  free_heur_problem(ms->heur);
  ms->heur = nullptr;
  free_node_propagator(ms->node_prop);
  ms->node_prop = nullptr;
  if (branching_entities(model) > 0 && model->simplex_status != STATUS_RUNNING) {
    report(model, 4, "\nSearch: %lld nodes, %lld LP iterations (%lld in dives), %.2f s\n", model->bb_node_count,
           model->total_iter - iter_start, ms->dive_iters, timer_now() - t_start);
    report(model, 4, "  root cuts %.2f s (%d rows), node LPs %.2f s, judging and branching %.2f s, "
           "heuristics %.2f s (%lld calls, %lld solutions, %lld dive LPs)\n",
           t_cuts, ms->cut_count, t_lp, t_branch, ms->heur_time, ms->heur_calls, ms->heur_found, ms->dive_lps);
    if (ms->pump_calls + ms->rens_calls + ms->rins_calls > 0)
      report(model, 4, "  within heuristics: feasibility pump %.2f s (%lld calls, %lld solutions, %lld LPs), "
             "RENS %.2f s (%lld, %lld), RINS %.2f s (%lld, %lld)\n", ms->pump_time, ms->pump_calls, ms->pump_found,
             ms->pump_lps, ms->rens_time, ms->rens_calls, ms->rens_found, ms->rins_time, ms->rins_calls, ms->rins_found);
    if (ms->strong_lps > 0)
      report(model, 4, "  strong branching %.2f s (%lld LPs, within judging and branching)\n", ms->strong_time,
             ms->strong_lps);
    record_search_summary(model, model->total_iter - iter_start, timer_now() - t_start, t_cuts, t_lp, t_branch);
    if (ms->prop_nodes > 0)
      report(model, 4, "  node propagation %.2f s (%lld nodes, %lld bounds, %lld closed; within node LPs)\n",
             ms->prop_time, ms->prop_nodes, ms->prop_bounds, ms->prop_pruned);
  }
  if (model->solve_status == STATUS_USER_ABORT || model->solve_status == STATUS_TIMEOUT) cut_status = model->solve_status;
  // The host's abort holds even where a heuristic put its node's status back.
  if (model->abort_asked) cut_status = STATUS_USER_ABORT;
  // A break on the first or a good-enough solution leaves the rest of the
  // tree unexplored: unless the incumbent already meets the root bound
  // within the gaps, it is not proven optimal. So do an abort, a time-out,
  // the depth limit and a failed branch LP.
  if (ms->break_stop && !ms->proven && model->solution_count > 0) {
    const double best = model->best_values[0];
    const double d = std::fabs(spx_state(model)->best_bound - best);
    if (d < model->mip_gap_abs || d / (1 + std::fabs(best)) < model->mip_gap_rel) ms->proven = true;
  }
  const bool unfinished =
      cut_status != 0 || ms->depth_limited || ms->lp_failed || (ms->break_stop && !ms->proven);
  if (ms->relaxation_only) {
    // Depth limit 1 on a relaxation that is not a solution: its values stay
    // readable, but nothing was found.
    model->solution_count = 0;
    return model->solve_status = STATUS_BB_NO_FEASIBLE;
  }
  if (model->solution_count > solutions_before) {
    int st = (status == STATUS_BB_BREAK || status == STATUS_USER_ABORT || status == STATUS_TIMEOUT || unfinished)
                 ? STATUS_SUBOPTIMAL
                 : STATUS_OPTIMAL;
    if (!branching_entities(model)) st = STATUS_OPTIMAL;
    model->solve_status = st;
    return st;
  }
  if (cut_status != 0) {
    model->solve_status = cut_status;
    return cut_status;
  }
  if ((ms->depth_limited || ms->lp_failed) && branching_entities(model) > 0 && status != STATUS_UNBOUNDED) {
    model->solve_status = STATUS_BB_NO_FEASIBLE;
    return STATUS_BB_NO_FEASIBLE;
  }
  // A whole tree without a solution proves the restrictions cannot be met,
  // also when the last LP solved was feasible (a set whose window cannot
  // hold the members forced non-zero leaves no branch to begin), and so
  // does a starting bound that the relaxation cannot beat.
  if (branching_entities(model) > 0 &&
      (status == STATUS_OPTIMAL || (status == STATUS_BB_BREAK && model->solve_status == STATUS_INFEASIBLE))) {
    model->solve_status = STATUS_INFEASIBLE;
    return STATUS_INFEASIBLE;
  }
  return status;
}

}  // namespace vx

