// The depth-first branch-and-bound driver and its nodes. A pure LP runs the
// root node alone; integer columns are branched on by floor and ceiling
// bounds.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bfp/bfp.hpp"
#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {

mip_state* mip_of(model_rec* model) {
  if (!model->mip) model->mip = new mip_state();
  return model->mip;
}

void free_mip_state(model_rec* model) {
  if (!model->mip) return;
  std::free(model->mip->column_branch_counts);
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

// ---- nodes ----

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
  if (!parent) {
    upbo_src = model->orig_upbo;
    lowbo_src = model->orig_lowbo;
  }
  node->upbo_inherited = upbo_src;
  node->lowbo_inherited = lowbo_src;
  std::memcpy(node->upbo, upbo_src, sizeof(double) * n);
  std::memcpy(node->lowbo, lowbo_src, sizeof(double) * n);
  node->model = model;
  node->parent = parent;
  return node;
}

static void free_node_arrays(bb_node* node) {
  std::free(node->upbo);
  std::free(node->lowbo);
  pv_free(&node->upbo_packed);
  pv_free(&node->lowbo_packed);
}

static bool fillbranches_BB(bb_node* node);

static bool prepare_branches(bb_node* node) {
  model_rec* model = node->model;
  node->branch_status = -1;
  node->branch_objective = model->infinity_value;
  save_basis(model);
  if (node->branch_kind == BB_KIND_ROOT) {
    node->branches_left = 1;
    return fillbranches_BB(node);
  }
  node->branches_left = 2;
  node->last_value = model->solution[node->var_index];
  node->sos_branch = node->branch_kind == BB_KIND_SOS;
  int dir = model->branch_floor_default;
  const int col = node->var_index - model->n_rows;
  if (model->branch_modes && col >= 1 && model->branch_modes[col] != 3) dir = model->branch_modes[col];
  if (dir == DIR_AUTOMATIC) {
    double f = node->last_value - std::floor(node->last_value);
    if (std::isnan(f)) f = 0;
    dir = f <= 0.5 ? DIR_FLOOR_FIRST : DIR_CEILING_FIRST;
    if (model->branch_rule & BB_DIRECTION_REVERSED) dir = dir == DIR_FLOOR_FIRST ? DIR_CEILING_FIRST : DIR_FLOOR_FIRST;
  }
  node->floor_branch = dir != DIR_CEILING_FIRST;
  return fillbranches_BB(node);
}

static bool fillbranches_BB(bb_node* node) {
  model_rec* model = node->model;
  if (model->search_break || poll_abort(model, EVT_NEW_BRANCH)) return false;
  if (node->branch_kind == BB_KIND_ROOT) {
    node->branches_left--;
    return true;
  }
  const int k = node->var_index;
  const double eps = model->eps_primal;
  const double x = node->last_value;
  const double lo = model->orig_lowbo[k], up = model->orig_upbo[k];
  const double inf = model->infinity_value;
  node->floor_upbo = inf;
  node->ceil_lowbo = -inf;
  // Floor branch: x <= floor(x).
  double ub = std::floor(x);
  if (lo - eps > ub || ub < node->lowbo_inherited[k]) {
    node->branches_left--;
  } else {
    if (std::fabs(ub - node->lowbo_inherited[k]) < 1.6 * eps) ub = node->lowbo_inherited[k];
    node->floor_upbo = ub;
  }
  // Ceiling branch: x >= ceil(x).
  double lb = std::ceil(x);
  if (lb == x || lb > up + eps || lb > node->upbo_inherited[k]) {
    node->branches_left--;
  } else {
    if (std::fabs(node->upbo_inherited[k] - lb) < 1.6 * eps) lb = node->upbo_inherited[k];
    node->ceil_lowbo = lb;
  }
  if (node->branches_left == 1) {
    if (node->floor_branch && !(node->floor_upbo < inf)) node->floor_branch = 0;
    else if (!node->floor_branch && !(node->ceil_lowbo > -inf)) node->floor_branch = 1;
  }
  // advance_branch switches the direction before beginning a branch.
  node->floor_branch = !node->floor_branch;
  bool begun = false;
  while (!model->search_break && node->branches_left > 0) {
    if (advance_branch(node)) {
      begun = true;
      break;
    }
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
    return false;
  }
  if (node->branches_left < 1) return false;
  node->floor_branch = !node->floor_branch;
  node->branches_left--;
  model->bb_node_count++;
  node->branch_status = -1;
  node->branch_objective = model->infinity_value;
  return true;
}

bb_node* open_bb_node(model_rec* model, bb_node* parent, int var_index, int branch_kind, double* upbo_src,
                      double* lowbo_src, int candidate_count) {
  if (!parent) parent = model->bb_stack;
  bb_node* node = new_bb_node(model, parent, upbo_src, lowbo_src);
  if (!node) return nullptr;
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
  if (has_branching_entities(model)) {
    if (model->bb_level < 2 && !ms->column_branch_counts)
      ms->column_branch_counts = static_cast<int*>(std::calloc(model->n_columns + 1, sizeof(int)));
    if (ms->column_branch_counts && var_index > model->n_rows)
      ms->column_branch_counts[var_index - model->n_rows]++;
  }
  if (!prepare_branches(node)) return close_bb_node(node);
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
  if (model->bb_level == 0) {
    std::free(ms->column_branch_counts);
    ms->column_branch_counts = nullptr;
    ms->root_node = nullptr;
  } else if (ms->column_branch_counts && node->var_index > model->n_rows) {
    ms->column_branch_counts[node->var_index - model->n_rows]--;
  }
  drop_saved_basis(model, false);
  free_node_arrays(node);
  std::free(node);
  return parent;
}

// ---- solving ----

int solve_LP(model_rec* model, bb_node* node, double* upbo, double* lowbo) {
  simplex_state* s = spx_state(model);
  if (model->search_break) return STATUS_BB_BREAK;
  const int n = std::min(node->size, model->n_total + 1);
  if (upbo != model->upbo) std::memcpy(model->upbo, upbo, sizeof(double) * n);
  if (lowbo != model->lowbo) std::memcpy(model->lowbo, lowbo, sizeof(double) * n);
  if (model->bb_stack) model->bb_stack->solution_initialized = 0;
  model->bounds_unshifted = 1;
  if (node->branches_solved > 1 && (s->pending_actions & ACTION_REFACTOR)) restore_saved_basis(model);

  int status = spx_run(model);
  s->last_lp_status = status;
  if (status == STATUS_OPTIMAL && model->bb_node_count == 0 && model->bfp) {
    int limit = std::min(10, model->bfp->bfp_pivotmax(model) / 4);
    if (model->bfp->bfp_pivotcount(model) > limit) invert(model, INIT_BOUNDS_SHIFTED, 1);
    model->solve_status = status;
  }
  if (status != STATUS_OPTIMAL) {
    s->last_bb_objective = model->infinity_value;
    if (status == STATUS_USER_ABORT || status == STATUS_TIMEOUT) {
      if (model->solution_count == 0 && (model->phase_mode & (SPX_PHASE2_PRIMAL | SPX_PHASE2_DUAL))) {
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
      model->msg_fn(model, model->msg_handle, EVT_ROOT_RELAXATION);
  }
  double d = relative_difference(model, model->solution[0], s->relaxed_objective);
  if (d < -model->eps_primal && has_branching_entities(model)) {
    if (model->trace_on) report(model, 5, "solve_LP: A MIP subproblem returned a value better than the base\n");
    result = model->solve_status = STATUS_INFEASIBLE;
    model->bounds_unshifted = 1;
    model->refactor_request = 1;
  } else if (d < 0) {
    model->solution[0] = s->relaxed_objective;
  }
  return result;
}

int solve_current_branch(bb_node* node, double** upbo_used, double** lowbo_used) {
  model_rec* model = node->model;
  double* up = node->upbo;
  double* lo = node->lowbo;
  if (node->var_index > 0) {
    spx_state(model)->pending_actions = 23;
    if (node->floor_branch) {
      node->upbo[node->var_index] = node->floor_upbo;
      lo = node->lowbo_inherited;
    } else {
      node->lowbo[node->var_index] = node->ceil_lowbo;
      up = node->upbo_inherited;
    }
    node->branches_solved++;
  }
  *upbo_used = up;
  *lowbo_used = lo;
  return solve_LP(model, node, up, lo);
}

// The selectors (find_sc_bbvar, find_sos_bbvar, find_int_bbvar) are in select.cpp.

bool findnode_BB(bb_node* node, int* var_index, int* branch_kind, int* candidate_count) {
  model_rec* model = node->model;
  simplex_state* s = spx_state(model);
  *var_index = 0;
  *branch_kind = 0;
  *candidate_count = 0;
  node->branch_status = model->solve_status;
  node->branch_objective = model->solution[0];
  const bool presolve_active = (model->presolve_mode & 127) != 0;
  if (model->bb_depth_limit == 1 || !has_branching_entities(model)) {
    model->solution_count = 1;
    transfer_solution(model, presolve_active);
    return false;
  }
  // Depth limit: a negative value is relative to the number of entities.
  int limit = model->bb_depth_limit;
  if (limit < 0) limit = -limit * (model->int_count + model->sc_count + model->sos_count + 1);
  if (limit > 0 && model->bb_level > limit) return false;

  if (model->bb_node_count == 0 &&
      improvement_difference(model, model->solution[0], s->relaxed_objective) < -model->mip_gap_abs) {
    if (model->debug_on) report(model, 3, "findnode_BB: Simplex failure due to loss of numeric accuracy\n");
    model->solve_status = STATUS_NUMERIC_FAILURE;
    return false;
  }
  const double g = std::max(model->mip_gap_abs, s->objective_step - model->eps_primal);
  if (model->solution_count > 0) {
    if (relative_difference(model, model->solution[0], model->best_values[0]) > -model->mip_gap_rel ||
        improvement_difference(model, model->solution[0], model->best_values[0]) > -g)
      return false;
  }
  int k = 0, count = 0;
  if (model->sc_count > 0) {
    k = find_sc_bbvar(model, &count);
    if (k) *branch_kind = BB_KIND_SC;
  }
  if (!k && model->sos_count > 0) {
    k = find_sos_bbvar(model, &count);
    if (k < 0) k = 0;
    if (k) *branch_kind = BB_KIND_SOS;
  }
  if (!k && model->int_count > 0) {
    k = find_int_bbvar(model, &count, node);
    if (k) *branch_kind = BB_KIND_INT;
  }
  if (!k) {
    const double diff = improvement_difference(model, model->solution[0], model->best_values[0]);
    const bool improved = model->solution_count == 0 || diff < -g;
    const bool equal = !improved && std::fabs(relative_difference(model, model->solution[0], model->best_values[0])) <=
                                        model->mip_gap_rel;
    if (equal) {
      if (!(model->solution_limit > 0 && model->solution_count >= model->solution_limit)) model->solution_count++;
      s->bb_best_depth = std::min(s->bb_best_depth, model->bb_level);
      if (model->msg_fn && (model->msg_mask & EVT_EQUAL_INTEGER)) model->msg_fn(model, model->msg_handle, EVT_EQUAL_INTEGER);
    }
    if (improved) {
      mip_state* ms = mip_of(model);
      if (ms->column_branch_counts) ms->column_branch_counts[0]++;
      const bool first = model->solution_count == 0;
      s->last_lp_status = STATUS_BB_FEASIBLE;
      model->solution_count = 1;
      if (model->debug_on || (model->verbosity > 3 && model->print_mode == 0 && model->simplex_status != STATUS_RUNNING))
        report(model, 3, "%s solution %18g found at iteration %8lld, %7lld nodes explored (gap %.1f%%)\n",
               first ? "Feasible" : "Improved", model->solution[0], model->total_iter, model->bb_node_count,
               100 * std::fabs(model->solution[0] - s->best_bound) / (1 + std::fabs(s->best_bound)));
      if (model->msg_fn) {
        if (first && (model->msg_mask & EVT_FIRST_INTEGER)) model->msg_fn(model, model->msg_handle, EVT_FIRST_INTEGER);
        else if (model->msg_mask & EVT_BETTER_INTEGER) model->msg_fn(model, model->msg_handle, EVT_BETTER_INTEGER);
      }
      s->bb_best_depth = model->bb_level;
      if (model->break_first ||
          (std::fabs(model->break_value) < model->infinity_value &&
           (is_chsign(model, 0) ? model->solution[0] >= model->break_value : model->solution[0] <= model->break_value)))
        model->search_break = 1;
    }
    if (improved || equal) transfer_solution(model, presolve_active);
  }
  *var_index = k;
  *candidate_count = count;
  if (model->solution_count == 1 && model->solution_limit == 1) {
    double d = std::fabs(s->best_bound - model->best_values[0]);
    if (d < model->mip_gap_abs || d / (1 + std::fabs(model->best_values[0])) < model->mip_gap_rel) {
      model->search_break = 1;
      return false;
    }
  }
  if (model->trace_on && model->bb_level > 0)
    report(model, 5, "B&B level %d OPT %s value %18g\n", model->bb_level, k ? "   " : "INT", model->solution[0]);
  return k > 0;
}

int run_search(model_rec* model) {
  const int solutions_before = model->solution_count;
  mip_state* ms = mip_of(model);
  bb_node* root = open_bb_node(model, nullptr, 0, BB_KIND_ROOT, nullptr, nullptr, 0);
  if (!root) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return STATUS_OUT_OF_MEMORY;
  }
  ms->root_node = root;
  int status = -1;
  while (model->bb_level > 0) {
    double* up = nullptr;
    double* lo = nullptr;
    bb_node* node = model->bb_stack;
    status = solve_current_branch(node, &up, &lo);
    int var = 0, kind = 0, count = 0;
    if (status == STATUS_OPTIMAL && findnode_BB(node, &var, &kind, &count)) {
      bb_node* child = open_bb_node(model, node, var, kind, up, lo, count);
      if (!child) {
        status = model->solve_status = STATUS_OUT_OF_MEMORY;
        while (model->bb_stack) close_bb_node(model->bb_stack);
        break;
      }
      if (child != node) continue;  // a child whose branches could begin
    }
    // Move on to the next branch of the deepest node that has one.
    while (model->bb_stack && !advance_branch(model->bb_stack)) close_bb_node(model->bb_stack);
  }
  if (model->solution_count > solutions_before) {
    int st = model->solution_count > 0 && (status == STATUS_BB_BREAK || status == STATUS_USER_ABORT ||
                                            status == STATUS_TIMEOUT)
                 ? STATUS_SUBOPTIMAL
                 : STATUS_OPTIMAL;
    if (model->bb_node_count > 0 || !has_branching_entities(model)) model->solve_status = STATUS_OPTIMAL;
    if (st == STATUS_SUBOPTIMAL && has_branching_entities(model)) model->solve_status = STATUS_SUBOPTIMAL;
    return st;
  }
  return status;
}

}  // namespace vx
