// Bound propagation at the search's nodes: the rows (cut rows included) are
// copied once per search in the caller's units; at each node only the rows
// of the columns the branch moved are queued, the bounds are read from the
// node's arrays as the rows need them, and the work per node is limited.
#include "mip/node_propagate.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "frame/report.hpp"
#include "mip/bb_node.hpp"
#include "mip/cuts.hpp"
#include "mip/propagate.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/simplex.hpp"

namespace vx {

struct node_propagator {
  cut_problem p;  // the rows, then the objective cutoff row when there is one
  std::vector<std::vector<int>> col_rows;  // rows each column's propagation queues
  std::vector<char> writable;              // integer columns whose bounds may be tightened
  int obj_row = -1;
  double obj_const = 0;  // objective constant, minimised form, caller's units
  long long nnz = 0;
  // Bounds of the node at hand, caller's units, valid where stamp == epoch.
  std::vector<double> lb, ub;
  std::vector<unsigned> stamp;
  unsigned epoch = 0;
  std::vector<char> queued, tightened;
  std::vector<int> tightened_list;
  double started = 0;  // when the first node was propagated
};

void free_node_propagator(node_propagator* p) { delete p; }

namespace {

// The share of the search's time (from its first node on) that propagation
// may take: beyond it nodes go without until the share is met again.
constexpr double kTimeShare = 0.1;

// Continuous bounds are not given to the LP, they only carry a branch's
// consequences on to integer columns: steps smaller than this part of
// their range are not followed.
constexpr double kContinuousStep = 0.05;

bool enabled(const model_rec* model) {
  return (model->presolve_mode & PRE_NODE_PROPAGATE) && model->int_count > 0 && model->sc_count == 0 &&
         model->sos_count == 0 && model->simplex_status != STATUS_RUNNING && model->matrix &&
         !model->matrix->row_mode;
}

// Rows whose coefficients span too many decades give bounds from sums that
// have lost their digits: they are left out.
bool row_usable(const cut_row& r) {
  if (r.idx.empty()) return false;
  double big = 0, small = 1e300;
  for (double v : r.val) {
    const double a = std::fabs(v);
    if (!std::isfinite(a)) return false;
    big = std::max(big, a);
    small = std::min(small, a);
  }
  return big <= 1e9 && small >= 1e-9 && big / small <= 1e8;
}

node_propagator* build(model_rec* model) {
  if (!mat_prepare(model->matrix)) return nullptr;
  auto* np = new node_propagator();
  cut_problem& p = np->p;
  build_cut_problem(model, p);
  const int n = p.n;
  cut_row obj;
  obj.lo = -p.inf;
  obj.hi = p.inf;
  sparse_matrix* mat = model->matrix;
  for (int j = 1; j <= n; ++j)
    for (int q = mat->column_ends[j - 1]; q < mat->column_ends[j]; ++q)
      if (mat->elem_row[q] == 0 && mat->value[q] != 0) {
        obj.idx.push_back(j - 1);
        obj.val.push_back(to_user_coef(model, mat->value[q], 0, j));
      }
  np->obj_const = to_user_value(model, -model->orig_rhs[0], 0);
  if (row_usable(obj)) {
    np->obj_row = static_cast<int>(p.rows.size());
    p.rows.push_back(std::move(obj));
  }
  np->col_rows.assign(n, {});
  for (int i = 0; i < static_cast<int>(p.rows.size()); ++i) {
    if (!row_usable(p.rows[i])) continue;
    if (i != np->obj_row) np->nnz += static_cast<long long>(p.rows[i].idx.size());
    for (int j : p.rows[i].idx) np->col_rows[j].push_back(i);
  }
  // The parts of a split free column stay as the branching left them.
  const std::vector<int>& split = spx_state(model)->split_map;
  np->writable.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    const int m = j + 1 < static_cast<int>(split.size()) ? split[j + 1] : 0;
    const bool is_split = m > 0 || (m < 0 && m != -(j + 1));
    np->writable[j] = p.is_int[j] && !is_split;
  }
  np->lb.assign(n, 0);
  np->ub.assign(n, 0);
  np->stamp.assign(n, 0);
  np->queued.assign(p.rows.size(), 0);
  np->tightened.assign(n, 0);
  return np;
}

// The node's bounds as propagate_row reads them: converted on first use.
struct node_bounds {
  node_propagator& np;
  const model_rec* model;
  const double* upbo;
  const double* lowbo;
  void load(int j) {
    if (np.stamp[j] == np.epoch) return;
    np.stamp[j] = np.epoch;
    const int k = model->n_rows + 1 + j;
    const double inf = np.p.inf;
    double lo = std::fabs(lowbo[k]) >= inf ? -inf : to_user_value(model, lowbo[k], k);
    double up = std::fabs(upbo[k]) >= inf ? inf : to_user_value(model, upbo[k], k);
    if (np.p.is_int[j]) {
      // Scaled integer bounds read back a hair off their integers.
      const double rl = std::round(lo), ru = std::round(up);
      if (np.p.finite(lo) && std::fabs(lo - rl) <= 1e-9 * (1 + std::fabs(lo))) lo = rl;
      if (np.p.finite(up) && std::fabs(up - ru) <= 1e-9 * (1 + std::fabs(up))) up = ru;
    }
    np.lb[j] = lo;
    np.ub[j] = up;
  }
  double lo(int j) {
    load(j);
    return np.lb[j];
  }
  double up(int j) {
    load(j);
    return np.ub[j];
  }
  void note(int j) {
    if (np.writable[j] && !np.tightened[j]) {
      np.tightened[j] = 1;
      np.tightened_list.push_back(j);
    }
  }
  void set_lo(int j, double v) {
    np.lb[j] = v;
    note(j);
  }
  void set_up(int j, double v) {
    np.ub[j] = v;
    note(j);
  }
};

}  // namespace

int propagate_node(bb_node* node, double* upbo, double* lowbo, double cutoff, node_bound_setter set) {
  model_rec* model = node->model;
  if (!enabled(model) || node->branch_kind != BB_KIND_INT || model->bb_level < 2 || !upbo || !lowbo) {
    node->undo_propagated = node->undo_count;
    return NODE_PROP_OK;
  }
  mip_state* ms = mip_of(model);
  const double t0 = timer_now();
  if (!ms->node_prop) {
    ms->node_prop = build(model);
    if (ms->node_prop) ms->node_prop->started = t0;
  }
  node_propagator* np = ms->node_prop;
  const double elapsed = t0 - (np ? np->started : t0);
  // Where a thousand nodes gave hardly a bound, one node in sixteen is tried.
  const bool idle = ms->prop_nodes >= 1000 && 20 * (ms->prop_bounds + ms->prop_pruned) < ms->prop_nodes;
  if (!np || (elapsed > 0.2 && ms->prop_time > kTimeShare * elapsed) || (idle && model->bb_node_count % 16 != 0)) {
    node->undo_propagated = node->undo_count;
    return NODE_PROP_OK;
  }
  cut_problem& p = np->p;
  const int rows = model->n_rows, n = p.n;
  if (++np->epoch == 0) {
    std::fill(np->stamp.begin(), np->stamp.end(), 0u);
    np->epoch = 1;
  }
  std::deque<int> queue;
  auto push = [&](int i) {
    if (!np->queued[i]) {
      np->queued[i] = 1;
      queue.push_back(i);
    }
  };
  auto push_column = [&](int k) {
    const int j = k - rows - 1;
    if (j >= 0 && j < n)
      for (int i : np->col_rows[j]) push(i);
  };
  // What the branch moved, and what reduced-cost fixing moved in the parent
  // after the parent's own propagation.
  push_column(node->var_index);
  const bb_node* parent = node->parent;
  if (parent && parent->in_place)
    for (int e = std::max(0, parent->undo_propagated); e < parent->undo_count; ++e) push_column(parent->undo[e].index);
  // The cutoff row: the objective must beat the incumbent.
  const int obj = np->obj_row;
  if (obj >= 0) {
    p.rows[obj].hi = p.inf;
    if (cutoff < 1e299 && std::fabs(cutoff) < model->infinity_value) {
      p.rows[obj].hi = to_user_value(model, cutoff, 0) - np->obj_const;
      push(obj);
    }
  }
  node_bounds b{*np, model, upbo, lowbo};
  long long budget = std::max(1000LL, np->nnz);
  int obj_visits = 0;
  bool ok = true;
  std::vector<int> moved;
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    np->queued[i] = 0;
    if (!ok || budget <= 0) continue;  // drain the marks
    // The objective row holds most columns: twice per node at most.
    if (i == obj && (!p.finite(p.rows[obj].hi) || ++obj_visits > 2)) continue;
    budget -= static_cast<long long>(p.rows[i].idx.size()) + 1;
    moved.clear();
    // The cutoff bounds only integer columns: through continuous ones it
    // reaches into every row at every node for little.
    if (!propagate_row(p, p.rows[i], b, moved, i == obj ? p.inf : kContinuousStep)) {
      ok = false;
      continue;
    }
    for (int j : moved)
      for (int r : np->col_rows[j])
        if (r != i) push(r);
  }
  int result = NODE_PROP_OK;
  long long written = 0;
  for (int j : np->tightened_list) {
    np->tightened[j] = 0;
    if (!ok || result != NODE_PROP_OK) continue;
    const int k = rows + 1 + j;
    const double lo_u = np->lb[j], up_u = np->ub[j];
    double lo = lowbo[k], up = upbo[k];
    if (lo_u == up_u) {
      lo = up = std::min(up, std::max(lo, to_stored_value(model, lo_u, k)));
    } else {
      // Scaled values are moved out by round-off's width, as the branch bounds are.
      if (p.finite(lo_u)) {
        double v = to_stored_value(model, lo_u, k);
        if (is_scaled(model)) v -= std::fabs(v) * 1e-12;
        lo = std::max(lo, v);
      }
      if (p.finite(up_u)) {
        double v = to_stored_value(model, up_u, k);
        if (is_scaled(model)) v += std::fabs(v) * 1e-12;
        up = std::min(up, v);
      }
    }
    if (lo > up) lo = up;  // a point met by round-off on both sides
    if (lo == lowbo[k] && up == upbo[k]) continue;
    ++written;
    if (node->in_place) {
      if (!set(node, k, lo, up)) result = NODE_PROP_NO_MEMORY;
    } else {
      lowbo[k] = lo;
      upbo[k] = up;
    }
  }
  np->tightened_list.clear();
  node->undo_propagated = node->undo_count;
  ms->prop_nodes++;
  ms->prop_bounds += written;
  if (!ok) {
    ms->prop_pruned++;
    result = NODE_PROP_EMPTY;
  }
  ms->prop_time += timer_now() - t0;
  return result;
}

}  // namespace vx
