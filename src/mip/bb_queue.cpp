// Best-first node selection with plunging (the BB_NODE_* bits of branch_rule).
//
// The depth-first driver hands the tree over here once the root is solved
// and branched. An open node is its bound changes from the root (the changes
// of its ancestors are shared with their other descendants through one record
// per processed node), the LP bound of its parent and an estimate of the best
// integer point below it. The search takes the best open node, imposes its
// changes on the root's bounds through one in-place node at its depth on the
// stack (closing it gives the root's bounds back), solves its LP from the
// basis at hand and judges it with findnode_BB, as the depth-first search
// would. From there it plunges: it goes on into the child branched on first
// while the node's bound stays within a fraction of the gap of the best open
// bound, and otherwise goes back to the queue.
//
// Models with semi-continuous columns or special ordered sets keep the
// depth-first search: their branches leave marks on the sets and the
// semi-continuous bounds that live with the nodes of the stack.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/heur.hpp"
#include "mip/select.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/results.hpp"
#include "simplex/simplex.hpp"

namespace vx {

namespace {

// A node is plunged into while its bound lies within this share of the gap
// between the best open bound and the incumbent.
constexpr double kPlungeGap = 0.25;
// Best-estimate selection takes the best bound every kBoundEvery picks, and
// whenever the estimate's node lies beyond kEstimateGap of the gap.
constexpr int kBoundEvery = 8;
constexpr double kEstimateGap = 0.5;
constexpr long long kQueueBytes = 4LL << 20;

struct bound_change {
  int index;
  double lo, up;
};

// What a processed node changed below its parent: its own branch and the
// reduced-cost fixings it made. Its open descendants share it.
struct change_path {
  std::shared_ptr<const change_path> parent;
  std::vector<bound_change> delta;
  long long* meter = nullptr;  // the queue's count of bytes held in changes
  long long bytes = 0;
  ~change_path() {
    if (meter) *meter -= bytes;
  }
};

struct open_node {
  std::shared_ptr<const change_path> path;  // the parent's changes
  bound_change branch;                      // this node's own branch bound
  bound_change partner;                     // and its partner's on a split free column (index 0: none)
  bool floor;                               // the branch is the floor branch
  bool taken = false;                       // selected or pruned: gone from the queue
  unsigned char refs = 0;                   // lists of the queue still holding it
  int depth;                                // root = 1
  int candidates;    // the parent's branching candidates (rule BB_SELECT_PSEUDOCOST_B)
  double bound;      // parent's LP objective, minimised form
  double estimate;   // minimised form
  long long id;
};

// Heap orders (std heaps keep the greatest in front): best bound, best estimate.
struct worse_bound {
  bool operator()(const open_node* a, const open_node* b) const {
    if (a->bound != b->bound) return a->bound > b->bound;
    if (a->estimate != b->estimate) return a->estimate > b->estimate;
    return a->id > b->id;
  }
};
struct worse_estimate {
  bool operator()(const open_node* a, const open_node* b) const {
    if (a->estimate != b->estimate) return a->estimate > b->estimate;
    return a->id > b->id;
  }
};

}  // namespace

// The open nodes: a heap by bound, one by estimate, and the order they came
// in (the newest is the deepest of the last plunge). A node that leaves is
// marked and dropped from each list when it reaches the front, or when the
// lists are compacted; every front is a live node.
struct bb_queue {
  std::vector<open_node*> by_bound, by_estimate, recent;
  size_t live = 0, stale = 0;
  long long next_id = 0, picks = 0;
  long long path_bytes = 0;
  bool has_current = false;  // a node taken from the queue is being processed
  double current_bound = 0;

  ~bb_queue() {
    for (auto* list : {&by_bound, &by_estimate, &recent})
      for (open_node* n : *list) release(n);
  }
  static void release(open_node* n) {
    if (--n->refs == 0) delete n;
  }
  bool empty() const { return live == 0; }
  long long bytes() const {
    return static_cast<long long>((live + stale) * (sizeof(open_node) + 3 * sizeof(void*))) + path_bytes;
  }
  open_node* best_bound() const { return by_bound.front(); }
  open_node* best_estimate() const { return by_estimate.front(); }
  open_node* newest() const { return recent.back(); }
  void push(open_node* n) {
    n->id = next_id++;
    n->refs = 3;
    by_bound.push_back(n);
    std::push_heap(by_bound.begin(), by_bound.end(), worse_bound());
    by_estimate.push_back(n);
    std::push_heap(by_estimate.begin(), by_estimate.end(), worse_estimate());
    recent.push_back(n);
    ++live;
  }
  void take(open_node* n) {
    n->taken = true;
    --live;
    ++stale;
    settle();
  }
  template <class Order>
  static void drop_front(std::vector<open_node*>& heap, Order order) {
    while (!heap.empty() && heap.front()->taken) {
      std::pop_heap(heap.begin(), heap.end(), order);
      release(heap.back());
      heap.pop_back();
    }
  }
  void settle() {
    if (stale > live + 4096) compact();
    drop_front(by_bound, worse_bound());
    drop_front(by_estimate, worse_estimate());
    while (!recent.empty() && recent.back()->taken) {
      release(recent.back());
      recent.pop_back();
    }
  }
  void compact() {
    for (auto* list : {&by_bound, &by_estimate, &recent}) {
      size_t w = 0;
      for (open_node* n : *list) {
        if (n->taken) release(n);
        else (*list)[w++] = n;
      }
      list->resize(w);
    }
    std::make_heap(by_bound.begin(), by_bound.end(), worse_bound());
    std::make_heap(by_estimate.begin(), by_estimate.end(), worse_estimate());
    stale = 0;
  }
};

namespace {

double min_form(const model_rec* model, double z) { return is_chsign(model, 0) ? -z : z; }

bool have_incumbent(const model_rec* model) {
  return model->solution_count > 0 && model->best_values && std::fabs(model->best_values[0]) < model->infinity_value;
}

// Learnt cost of moving column j down by f or up by 1 - f, in objective units.
double degradation(const model_rec* model, int j, double f, bool floor_side) {
  const pseudo_cost_rec* pc = model->pseudo_costs;
  if (!pc) return 0;
  return floor_side ? std::fabs(pc->floor_costs[j].value) * f : std::fabs(pc->ceiling_costs[j].value) * (1 - f);
}

// Sum over the fractional integer columns of the working solution of the
// cheaper side's learnt cost.
double degradation_sum(const model_rec* model) {
  const double* x = model->solution;
  double sum = 0;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (!(model->column_flags[j] & 1)) continue;
    const double v = x[model->n_rows + j], f = v - std::floor(v);
    if (f <= model->eps_int || f >= 1 - model->eps_int) continue;
    sum += std::min(degradation(model, j, f, true), degradation(model, j, f, false));
  }
  return sum;
}

// The node the search takes from the queue; the newest while the queue is
// over its memory budget (the search then works depth first until it is not).
open_node* pick(model_rec* model, bb_queue& q, bool estimate_mode, bool over_budget) {
  if (over_budget) return q.newest();
  open_node* best = q.best_bound();
  if (!estimate_mode || ++q.picks % kBoundEvery == 0) return best;
  open_node* est = q.best_estimate();
  if (have_incumbent(model)) {
    const double u = min_form(model, model->best_values[0]);
    if (est->bound - best->bound > kEstimateGap * (u - best->bound)) return best;
  }
  return est;
}

// Drops the open nodes that the incumbent now beats.
void prune_queue(model_rec* model, bb_queue& q, mip_state* ms) {
  size_t dropped = 0;
  for (open_node* n : q.by_bound) {
    if (n->taken || bound_can_improve(model, is_chsign(model, 0) ? -n->bound : n->bound)) continue;
    n->taken = true;
    --q.live;
    ++dropped;
  }
  if (dropped == 0) return;
  ms->pruned_by_bound += static_cast<long long>(dropped);
  q.compact();
  q.settle();
}

// The node whose LP is solved: an in-place node on the root's arrays at the
// open node's depth, with the changes of its path imposed. Returns the
// position in its undo list of its own branch bound (its changes from there
// on are what its children inherit beyond the path), or -1 without memory.
int push_carrier(model_rec* model, bb_node* root, const open_node& on, bb_node** carrier) {
  *carrier = nullptr;
  auto* node = static_cast<bb_node*>(std::calloc(1, sizeof(bb_node)));
  if (!node) return -1;
  if (!save_basis(model)) {
    std::free(node);
    return -1;
  }
  node->model = model;
  node->size = model->n_total + 1;
  node->upbo = node->upbo_inherited = root->upbo;
  node->lowbo = node->lowbo_inherited = root->lowbo;
  node->in_place = 1;
  node->parent = root;
  node->var_index = on.branch.index;
  node->branch_kind = BB_KIND_INT;
  node->floor_branch = on.floor;
  node->candidate_count = on.candidates;
  node->branch_status = -1;
  node->branch_objective = model->infinity_value;
  root->child = node;
  model->bb_stack = node;
  model->bb_level = on.depth;
  if (model->bb_level > model->bb_max_depth) model->bb_max_depth = model->bb_level;
  *carrier = node;
  std::vector<const change_path*> chain;
  for (const change_path* p = on.path.get(); p; p = p->parent.get()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const bound_change& c : (*it)->delta)
      if (!set_node_bounds(node, c.index, c.lo, c.up)) return -1;
  const int start = node->undo_count;
  if (!set_node_bounds(node, on.branch.index, on.branch.lo, on.branch.up)) return -1;
  if (on.partner.index > 0 && !set_node_bounds(node, on.partner.index, on.partner.lo, on.partner.up)) return -1;
  spx_state(model)->pending_actions = 23;
  return start;
}

void pop_carrier(model_rec* model, bb_node* carrier) {
  if (!carrier) return;
  close_bb_node(carrier);
  model->bb_level = 1;
}

}  // namespace

bool best_first_applies(const model_rec* model) {
  return (model->branch_rule & (BB_NODE_BEST_BOUND | BB_NODE_BEST_ESTIMATE)) != 0 && model->sc_count == 0 &&
         model->sos_count == 0 && model->int_count > 0;
}

bool best_first_open_bound(const model_rec* model, double* bound) {
  const mip_state* ms = model->mip;
  if (!ms || !ms->queue) return false;
  const bb_queue& q = *ms->queue;
  bool open = false;
  double b = 0;
  if (!q.empty()) {
    b = q.best_bound()->bound;
    open = true;
  }
  if (q.has_current && (!open || q.current_bound < b)) {
    b = q.current_bound;
    open = true;
  }
  if (open) *bound = is_chsign(model, 0) ? -b : b;
  return open;
}

int run_best_first(model_rec* model, bb_node* root, int var, int count, double* t_lp, double* t_branch) {
  mip_state* ms = mip_of(model);
  simplex_state* s = spx_state(model);
  const bool estimate_mode = (model->branch_rule & BB_NODE_BEST_ESTIMATE) != 0;
  const double root_z = root->branch_objective;
  // A node taken from the queue starts from the root's basis: one of a node
  // elsewhere in the tree may hold nonbasic columns at bounds this node has not.
  if (!save_basis(model)) return STATUS_OUT_OF_MEMORY;
  bb_queue q;
  ms->queue = &q;
  // Beyond this many bytes of open nodes the search works depth first (it
  // then adds at most one node per level), so that a long search stays small.
  const long long budget = kQueueBytes + 64LL * 8 * (model->n_total + 1);
  double pruned_at = model->infinity_value;  // the incumbent the queue was last pruned by
  int status = STATUS_OPTIMAL;
  bool stop = false;   // the search ends with nodes left open
  bool out_of_memory = false;

  // The node just judged (the root, then each carrier): its changes, depth
  // and objective, and the branch it chose.
  std::shared_ptr<const change_path> path = std::make_shared<change_path>();
  int depth = 1;
  bb_node* node = root;
  open_node* next = nullptr;  // the child plunged into

  for (;;) {
    if (node) {
      // Branch the judged node: the child prepare_branches makes says which
      // branches are valid and which comes first; it is closed again at once.
      const double z = node->branch_objective;
      const double zmin = min_form(model, z);
      const double sum = degradation_sum(model);
      const int k = var, j = var - model->n_rows;
      const double x = model->solution[k], f = x - std::floor(x);
      double* up = node == root ? root->upbo : node->upbo;
      double* lo = node == root ? root->lowbo : node->lowbo;
      bb_node* child = open_bb_node(model, node, var, BB_KIND_INT, up, lo, count);
      if (!child) {
        out_of_memory = true;
        break;
      }
      std::vector<open_node*> kids;
      if (child != node) {
        model->bb_node_count--;  // counted again when the child's LP is solved
        const int n = child->branches_left + 1;
        const bool first_floor = child->floor_branch != 0;
        const double rest = sum - std::min(degradation(model, j, f, true), degradation(model, j, f, false));
        for (int b = 0; b < n; ++b) {
          const bool fl = b == 0 ? first_floor : !first_floor;
          auto* on = new open_node();
          on->path = path;
          on->branch = fl ? bound_change{k, lo[k], child->floor_upbo} : bound_change{k, child->ceil_lowbo, up[k]};
          // A split free column's branch bounds its value: its partner too.
          const int pk = child->partner_index;
          on->partner = {0, 0, 0};
          if (pk > 0 && fl && child->floor_partner_lowbo > -model->infinity_value)
            on->partner = {pk, child->floor_partner_lowbo, up[pk]};
          if (pk > 0 && !fl && child->ceil_partner_upbo < model->infinity_value)
            on->partner = {pk, lo[pk], child->ceil_partner_upbo};
          on->floor = fl;
          on->depth = depth + 1;
          on->bound = zmin;
          on->estimate = zmin + rest + degradation(model, j, f, fl);
          on->candidates = count;
          kids.push_back(on);
        }
        close_bb_node(child);
      }
      pop_carrier(model, node == root ? nullptr : node);
      node = nullptr;
      q.has_current = false;
      if (ms->stopped || model->search_break) {
        // A stop before the children were made leaves the node itself open.
        for (open_node* on : kids) q.push(on);
        if (kids.empty()) {
          q.has_current = true;
          q.current_bound = zmin;
        }
        stop = model->search_break != 2;
        break;
      }
      // Plunge into the first child while this node's bound is near the best.
      bool plunge = !kids.empty();
      if (plunge && have_incumbent(model) && q.bytes() <= budget) {
        const double u = min_form(model, model->best_values[0]);
        const double best = q.empty() ? zmin : std::min(zmin, q.best_bound()->bound);
        plunge = zmin - best <= kPlungeGap * (u - best);
      }
      for (size_t b = 0; b < kids.size(); ++b) {
        if (b == 0 && plunge) next = kids[0];
        else q.push(kids[b]);
      }
    }

    // The next node: the child plunged into, else the best of the queue.
    const bool jump = !next;
    std::unique_ptr<open_node> on(next);
    next = nullptr;
    if (jump) {
      if (have_incumbent(model) && model->best_values[0] != pruned_at) {
        pruned_at = model->best_values[0];
        prune_queue(model, q, ms);
      }
      if (q.empty()) break;
      open_node* picked = pick(model, q, estimate_mode, q.bytes() > budget);
      on.reset(new open_node(*picked));
      q.take(picked);
      on->taken = false;
    }
    const double zparent = is_chsign(model, 0) ? -on->bound : on->bound;
    if (!bound_can_improve(model, zparent)) {
      ms->pruned_by_bound++;
      continue;
    }
    q.has_current = true;
    q.current_bound = on->bound;
    if (model->search_break || poll_abort(model, EVT_NEW_BRANCH)) {
      q.push(on.release());  // still open
      q.has_current = false;
      ms->stopped = true;
      stop = model->search_break != 2;
      break;
    }
    model->bb_node_count++;
    if (jump) restore_saved_basis(model);
    bb_node* carrier = nullptr;
    const int start = push_carrier(model, root, *on, &carrier);
    if (start < 0) {
      pop_carrier(model, carrier);
      out_of_memory = true;
      break;
    }
    // Pseudo-costs learn from the change against the parent's objective, and
    // the root stands for the parent: a node given up leaves that bound.
    s->last_bb_objective = zparent;
    root->branch_objective = zparent;
    ms->solving_branch = true;
    ms->node_lp_failed = false;
    double t0 = timer_now();
    status = solve_LP(model, carrier, root->upbo, root->lowbo);
    *t_lp += timer_now() - t0;
    ms->solving_branch = false;
    if (status == STATUS_OUT_OF_MEMORY) {
      pop_carrier(model, carrier);
      out_of_memory = true;
      break;
    }
    if ((status != STATUS_OPTIMAL && status != STATUS_INFEASIBLE && status != STATUS_BB_BREAK &&
         status != STATUS_USER_ABORT && status != STATUS_TIMEOUT) ||
        ms->node_lp_failed) {
      ms->lp_failed = true;
      give_up_node(model, zparent);
    }
    int kind = 0;
    t0 = timer_now();
    if (status == STATUS_OPTIMAL) strong_branch_pseudo_costs(model, root->upbo, root->lowbo);
    bool branch = status == STATUS_OPTIMAL && findnode_BB(carrier, &var, &kind, &count, root->upbo, root->lowbo);
    *t_branch += timer_now() - t0;
    if (branch) {
      run_node_heuristics(model, carrier, root->upbo, root->lowbo);
      branch = bound_can_improve(model, carrier->branch_objective);
    }
    if (branch && kind == BB_KIND_INT) {
      fix_by_reduced_costs(model, carrier, root->upbo, root->lowbo);
      auto own = std::make_shared<change_path>();
      own->parent = on->path;
      for (int p = start; p < carrier->undo_count; ++p) {
        const int idx = carrier->undo[p].index;
        own->delta.push_back({idx, root->lowbo[idx], root->upbo[idx]});
      }
      own->meter = &q.path_bytes;
      own->bytes = static_cast<long long>(sizeof(change_path) + 32 + own->delta.capacity() * sizeof(bound_change));
      q.path_bytes += own->bytes;
      path = std::move(own);
      depth = on->depth;
      node = carrier;
      continue;
    }
    if (status == STATUS_OPTIMAL && model->solve_status == STATUS_INFEASIBLE) status = STATUS_INFEASIBLE;
    pop_carrier(model, carrier);
    // A node whose LP was cut short stays open.
    const bool cut_short = status == STATUS_USER_ABORT || status == STATUS_TIMEOUT || status == STATUS_BB_BREAK;
    q.has_current = cut_short;
    if (cut_short || model->search_break) {
      ms->stopped = true;
      stop = model->search_break != 2;
      break;
    }
  }
  if (!stop && !out_of_memory && model->search_break != 2) status = STATUS_OPTIMAL;  // the whole tree is closed
  // What a stop leaves open is known now; the queue goes with this search.
  if (stop && !ms->final_bound_known) {
    ms->final_bound = open_nodes_bound(model);
    ms->final_bound_known = true;
  }
  if (node && node != root) pop_carrier(model, node);
  drop_saved_basis(model, false);
  root->branch_objective = root_z;
  ms->queue = nullptr;
  if (out_of_memory) return STATUS_OUT_OF_MEMORY;
  return status;
}

}  // namespace vx
