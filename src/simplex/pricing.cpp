// Choosing the variables of a simplex step: entering column of the primal,
// leaving position of the dual, and both ratio tests. The ratio tests are
// two-pass (Harris): the first pass finds the largest step that keeps every
// basic variable within its bounds widened by a small tolerance, the second
// takes, among the positions that block no later than that step, the one with
// the largest pivot. This trades a tiny bound violation for pivots that keep
// the factorization well conditioned.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/params.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"

namespace vx {
namespace {

// Tolerance of the first Harris pass; also the primal feasibility tolerance
// used to pick leaving rows in the dual.
constexpr double harris_primal = 1e-9;
constexpr double harris_dual = 1e-9;

void set_scan(model_rec* model) {
  simplex_state* s = spx_state(model);
  s->active_rule = model->pivot_mode % 4;
  s->scan_reversed = (model->pivot_mode & PRICE_SCAN_REVERSED) != 0 ||
                     ((model->pivot_mode & PRICE_SCAN_ALTERNATING) != 0 && (model->total_iter % 2) == 0);
}

int index_of(const pricerec* p) {
  return p->is_dual ? p->index : p->model->basis_heading[p->index];
}

}  // namespace


int compare_improvement(const pricerec* current, const pricerec* candidate) {
  model_rec* m = current->model;
  if (spx_state(m)->active_rule != PRICE_RULE_FIRST) {
    double d = candidate->pivot - current->pivot;
    if (candidate->is_dual) d = -d;
    if (d > m->eps_value) return 1;
    if (d < -m->eps_machine) return -1;
  }
  int ci = candidate->index, cu = current->index;
  if (candidate->is_dual) {
    ci = m->basis_heading[ci];
    cu = m->basis_heading[cu];
  }
  int result = ci < cu ? 1 : (ci > cu ? -1 : 0);
  if (spx_state(m)->scan_reversed) result = -result;
  return result;
}

int compare_substitution(const pricerec* current, const pricerec* candidate) {
  model_rec* m = current->model;
  double d = (candidate->theta - current->theta) / (std::fabs(current->theta) + 1);
  if (d < -m->eps_value) return 1;
  if (d > m->eps_value) return -1;
  if (spx_state(m)->active_rule != PRICE_RULE_FIRST) {
    double a = std::fabs(candidate->pivot), b = std::fabs(current->pivot);
    if (a > b + m->eps_value) return 1;
    if (a < b - m->eps_value) return -1;
  } else {
    bool cand_ok = std::fabs(candidate->pivot) >= candidate->limit;
    bool cur_ok = std::fabs(current->pivot) >= current->limit;
    if (cand_ok && !cur_ok) return 1;
    if (!cand_ok && cur_ok) return -1;
  }
  int ci = index_of(candidate), cu = index_of(current);
  int result = ci < cu ? 1 : (ci > cu ? -1 : 0);
  if (spx_state(m)->scan_reversed) result = -result;
  return result;
}

// Reduced costs of the non-fixed nonbasic variables: d = c - c_B B^-1 A.
static void compute_reduced_costs(model_rec* model, double* drow, int* nzdrow) {
  simplex_state* s = spx_state(model);
  s->work.assign(model->n_total + 1, 0.0);
  std::fill(drow, drow + model->n_total + 1, 0.0);
  double* y = s->work.data();
  btran_row(model, 0, y, nullptr, 0.0, 1.0);
  row_times_columns(model, nullptr, y, nullptr, 0, 0.0, 1.0, drow, nzdrow);
}

namespace {

// The end (exclusive) of partial block b; the last block also takes the
// variables added after the blocks were set (artificials).
int block_end(const partial_blocks* pb, int b, int sum) {
  return b >= pb->block_count ? sum + 1 : pb->starts[b + 1];
}

bool blocks_active(const partial_blocks* pb) { return pb && pb->block_count > 1 && pb->starts; }

// Step at which basic row i reaches a bound when the entering column moves by
// pcol entry a: the lower bound for a > 0, the finite upper bound for a < 0.
// False when that row does not block.
bool blocking_ratio(const model_rec* model, int i, double a, double inf, double* t) {
  const double x = model->rhs[i];
  const double u = model->upbo[model->basis_heading[i]];
  if (a > 0) *t = x / a;
  else if (u < inf) *t = (x - u) / a;
  else return false;
  return true;
}

// The multiple-pricing store of col_prim: the best candidates of the last
// full scan, by variable index, best first.
struct multi_store {
  multiprice_rec* rec;
  int* list() { return static_cast<int*>(rec->candidates); }
};

multi_store get_store(model_rec* model, int size) {
  multiprice_rec* m = model->multiprice;
  if (!m) {
    m = static_cast<multiprice_rec*>(std::calloc(1, sizeof(multiprice_rec)));
    if (!m) return {nullptr};
    model->multiprice = m;
  }
  if (m->capacity < size) {
    void* p = std::realloc(m->candidates, sizeof(int) * size);
    if (!p) return {nullptr};
    m->candidates = p;
    m->capacity = size;
  }
  m->effective_size = size;
  return {m};
}

}  // namespace

int col_prim(model_rec* model, bool skip_update, double* drow, int* nzdrow) {
  simplex_state* s = spx_state(model);
  set_scan(model);
  if (!skip_update) compute_reduced_costs(model, drow, nzdrow);
  double tol = std::max(model->eps_dual, 1e-11);
  const int sum = model->n_total;
  pricerec best{0, 0, 0, 0, model, false};
  bool have = false;
  const int n = nzdrow[0];
  if (s->active_rule == PRICE_RULE_FIRST) {
    // The first improving index wins here, so a reduced cost at the noise
    // level of the largest one must not count as improving: with large
    // duals that noise exceeds the absolute tolerance, and two such
    // columns can replace each other for ever.
    double largest = 0;
    for (int k = 1; k <= n; k++) {
      const int j = nzdrow[k];
      if (model->is_basic[j]) continue;
      largest = std::max(largest, model->at_lower[j] ? -drow[j] : drow[j]);
    }
    tol = std::max(tol, largest * 1e-11);
  }
  // Improvement score of j, 0 when j does not improve.
  auto score_of = [&](int j) {
    if (model->is_basic[j] || is_rejected(model, j)) return 0.0;
    double d = drow[j];
    double sc = model->at_lower[j] ? -d : d;
    if (sc <= tol) return 0.0;
    // The reduced cost alone decides whether j improves; the weight only ranks.
    return sc / getPricer(model, j, false);
  };
  auto consider = [&](int j) {
    const double score = score_of(j);
    if (score <= 0) return false;
    pricerec cand{score, score, 0, j, model, false};
    if (!have || compare_improvement(&best, &cand) > 0) {
      best = cand;
      have = true;
      return true;
    }
    return false;
  };
  // Plain scan of the listed candidates within [lo, hi).
  auto scan = [&](int lo, int hi) {
    for (int k = 0; k < n; k++) {
      int j = nzdrow[s->scan_reversed ? n - k : k + 1];
      if (j < lo || j >= hi) continue;
      if (consider(j) && s->active_rule == PRICE_RULE_FIRST) break;
    }
  };
  // Bland's fallback needs the full scan in a fixed order.
  const bool plain = s->active_rule == PRICE_RULE_FIRST;
  partial_blocks* pb = plain ? nullptr : model->partial_cols;
  if (!blocks_active(pb)) pb = nullptr;
  const int multi = plain ? 0 : model->multiprice_size;

  if (multi > 1) {
    // No more candidates than variables; and without a store the full scan
    // below still runs, so a failed allocation cannot look like optimality.
    const int keep = std::min(multi, std::max(sum, 2));
    multi_store st = get_store(model, keep);
    const int refacts = model->bfp ? model->bfp->bfp_refactcount(model, 0) : 0;
    if (st.rec && st.rec->used > 0 && refacts == s->multi_refactcount) {
      // Between refactorizations: the stored candidates that still improve,
      // then the current partial block.
      int* c = st.list();
      int kept = 0;
      for (int q = 0; q < st.rec->used; q++)
        if (score_of(c[q]) > 0) c[kept++] = c[q];
      st.rec->used = kept;
      for (int q = 0; q < kept; q++) consider(c[q]);
      if (pb) scan(pb->starts[pb->current_block], block_end(pb, pb->current_block, sum));
    }
    if (!st.rec) {
      scan(0, sum + 1);
    } else if (!have) {
      // Full scan, keeping the best `keep` candidates.
      s->multi_refactcount = refacts;
      int* c = st.list();
      int used = 0;
      std::vector<double> scores;
      scores.reserve(keep);
      for (int k = 0; k < n; k++) {
        int j = nzdrow[s->scan_reversed ? n - k : k + 1];
        const double sc = score_of(j);
        if (sc <= 0) continue;
        consider(j);
        if (used == keep && sc <= scores[used - 1]) continue;
        int pos = used < keep ? used++ : used - 1;
        if (pos == static_cast<int>(scores.size())) scores.push_back(sc);
        while (pos > 0 && scores[pos - 1] < sc) {
          scores[pos] = scores[pos - 1];
          c[pos] = c[pos - 1];
          pos--;
        }
        scores[pos] = sc;
        c[pos] = j;
      }
      st.rec->used = used;
    }
  } else if (pb) {
    // Partial pricing: the current block first, then the following ones.
    const int count = pb->block_count;
    for (int t = 0; t < count && !have; t++) {
      const int b = (pb->current_block - 1 + t) % count + 1;
      scan(pb->starts[b], block_end(pb, b, sum));
      if (have) pb->current_block = b;
    }
  }
  if (!have && multi <= 1 && !pb) scan(0, sum + 1);
  if (!have) {
    if (model->trace_on) report(model, 5, "col_prim: No positive reduced costs found, optimality!\n");
    s->step_found = false;
    model->refactor_request = 0;
    model->solve_status = STATUS_OPTIMAL;
    return 0;
  }
  if (model->trace_on) report(model, 5, "col_prim: Column %d reduced cost = %18g\n", best.index, best.theta);
  return best.index;
}

// The size of the terms that make up the reduced cost of v, from the duals
// y that compute_reduced_costs left: a value well above their round-off is a
// true rate of improvement, however small.
static double reduced_cost_terms(model_rec* model, const double* y, int v) {
  const sparse_matrix* m = model->matrix;
  const int rows = model->n_rows;
  if (v <= rows) return std::fabs(y[v]);
  const int j = v - rows;
  int b = m->column_ends[j - 1];
  double c = 0, mag = 0;
  if (b < m->column_ends[j] && m->elem_row[b] == 0) c = m->value[b++];
  if (phase_cost(model, v, &c, 1.0)) mag = std::fabs(y[0] * c);
  for (; b < m->column_ends[j]; b++) mag += std::fabs(y[m->elem_row[b]] * m->value[b]);
  return mag;
}

bool reduced_cost_is_roundoff(model_rec* model, int v, double* drow, int* nzdrow) {
  simplex_state* s = spx_state(model);
  compute_reduced_costs(model, drow, nzdrow);
  s->primal_drow_valid = false;
  const double d = std::fabs(drow[v]);
  return d <= 1e-11 * reduced_cost_terms(model, s->work.data(), v);
}

int col_prim_fine(model_rec* model, double* drow, int* nzdrow) {
  simplex_state* s = spx_state(model);
  compute_reduced_costs(model, drow, nzdrow);
  const double* y = s->work.data();
  const int sum = model->n_total;
  int best = 0;
  double best_ratio = 0;
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v] || model->upbo[v] < model->eps_primal || is_rejected(model, v)) continue;
    const double d = drow[v];
    const double sc = model->at_lower[v] ? -d : d;
    if (sc <= 0) continue;
    const double mag = reduced_cost_terms(model, y, v);
    if (mag == 0 || sc <= 1e-11 * mag) continue;
    const double ratio = sc / mag;
    if (ratio > best_ratio) {
      best_ratio = ratio;
      best = v;
    }
  }
  if (best != 0) {
    if (model->trace_on) report(model, 5, "col_prim: Column %d small reduced cost = %18g\n", best, drow[best]);
    s->step_found = false;
    model->solve_status = STATUS_RUNNING;
  }
  return best;
}

namespace {

// Marks the entries of pcol below the pivot limit (but above the noise
// floor) that are a true part of the direction: along the step, row k of
// the constraints changes by the sum of a_kv dx_v over the entering and the
// basic variables; an entry whose term is a fair share of that sum in some
// row is no round-off (which would leave it at 1e-10 of the others). Only
// rows away from their bound count. True when such an entry exists.
bool trust_small_entries(model_rec* model, int e, const double* pcol, double limit, double floor,
                         bool degenerate_too, std::vector<char>& trusted) {
  const int rows = model->n_rows;
  const double inf = model->infinity_value;
  std::vector<int> cand;
  for (int i = 1; i <= rows; i++) {
    const double a = pcol[i];
    if (std::fabs(a) >= limit || std::fabs(a) < floor) continue;
    const double x = model->rhs[i], u = model->upbo[model->basis_heading[i]];
    if (a < 0 && u >= inf) continue;  // does not block
    // A pivot this small is taken only for a step that gets somewhere: at a
    // degenerate row it would only leave an ill-conditioned basis.
    if (!degenerate_too && (a > 0 ? x : u - x) <= 1e-9) continue;
    cand.push_back(i);
  }
  if (cand.empty()) return false;
  std::vector<double> w(rows + 1, 0.0), col(rows + 2);
  std::vector<int> idx(rows + 2);
  auto add = [&](int v, double dx) {
    const int nz = fetch_var_column(model, v, col.data(), idx.data(), nullptr);
    for (int k = 0; k < nz; k++)
      if (idx[k] > 0) w[idx[k]] += std::fabs(col[k] * dx);
  };
  add(e, 1.0);
  for (int i = 1; i <= rows; i++)
    if (pcol[i] != 0) add(model->basis_heading[i], pcol[i]);
  // Rows are judged each on its own scale: a chain of rows 1e3 apart leaves
  // a far row moving 1e-9 of the near ones, and its move is no less real
  // (C2 -> C1 -> C4 -> C5 over coefficients 0.16/80, 1/1536, 0.027/1).
  // Only rows that move by round-off of the largest are left out.
  const double wmax = *std::max_element(w.begin(), w.end());
  trusted.assign(rows + 1, 0);
  bool any = false;
  for (int i : cand) {
    const int nz = fetch_var_column(model, model->basis_heading[i], col.data(), idx.data(), nullptr);
    for (int k = 0; k < nz; k++) {
      const int r = idx[k];
      if (r <= 0 || w[r] < 1e-12 * wmax) continue;
      if (std::fabs(col[k] * pcol[i]) >= 1e-6 * w[r]) {
        trusted[i] = 1;
        any = true;
        break;
      }
    }
  }
  if (!any) trusted.clear();
  return any;
}

}  // namespace

int row_prim(model_rec* model, int e, double* theta_out, double* pcol) {
  simplex_state* s = spx_state(model);
  set_scan(model);
  const int rows = model->n_rows;
  const double inf = model->infinity_value;
  double maxabs = 0;
  for (int i = 1; i <= rows; i++) maxabs = std::max(maxabs, std::fabs(pcol[i]));
  double limit = model->eps_pivot * std::max(1.0, maxabs);
  const double ue = model->upbo[e];

  // Entries below the pivot tolerance that still block the step are looked
  // at before a ray is reported, on a fresh factorization: on badly scaled
  // models (coefficients from 1 to 1e5 chained over a few rows) a true
  // blocking entry can be 1e-9, and passing it over claims an unbounded
  // direction, or in phase 1 an infeasible model, where neither exists.
  // Entries below this floor are round-off whatever they look like; above
  // it the row-by-row test in trust_small_entries decides (a chain of four
  // rows with ratios of 1e-3 gave a true entry of 8e-12 of the largest).
  const double noise_floor = 1e-12 * std::max(1.0, maxabs);
  std::vector<char> trusted;
  auto skip = [&](int i) {
    const double a = std::fabs(pcol[i]);
    return a < limit && (trusted.empty() || !trusted[i]);
  };
  for (int attempt = 0; attempt < 3; attempt++) {
    // Pass 1: the largest step within the widened bounds.
    double theta_max = inf;
    for (int i = 1; i <= rows; i++) {
      double a = pcol[i];
      if (skip(i)) continue;
      double x = model->rhs[i];
      double u = model->upbo[model->basis_heading[i]];
      double t;
      if (a > 0) t = (x + harris_primal) / a;
      else if (u < inf) t = (x - u - harris_primal) / a;
      else continue;
      if (t < theta_max) theta_max = t;
    }
    if (theta_max >= inf) {
      if (ue < inf) break;  // only the entering variable's own range limits the step
      if (limit > model->eps_pivot && attempt == 0) {
        limit = model->eps_pivot;
        continue;
      }
      // Rows at their bound count last: an ill-conditioned basis is still
      // better than a ray that is none (a row 0.0039 x <= 0.0176 beside a
      // fixed column of -3584, scaled to an entry of 1e-7).
      if (trusted.empty() && model->bfp->bfp_pivotcount(model) == 0 &&
          (trust_small_entries(model, e, pcol, limit, noise_floor, false, trusted) ||
           trust_small_entries(model, e, pcol, limit, noise_floor, true, trusted)))
        continue;
      s->step_found = false;
      model->refactor_request = 0;
      model->solve_status = STATUS_UNBOUNDED;
      *theta_out = inf;
      return 0;
    }
    if (ue < inf && ue <= theta_max) break;  // a bound flip beats every blocking row
    if (s->active_rule == PRICE_RULE_FIRST) {
      // Bland's rule over the rows that block within the widened step: they
      // tie up to the tolerance, and the lowest variable among them leaves.
      // Pivots far below the largest one of these rows are passed over, as
      // they would make the basis ill-conditioned.
      double big = 0;
      for (int i = 1; i <= rows; i++) {
        double a = pcol[i], t;
        if (skip(i) || !blocking_ratio(model, i, a, inf, &t) || t > theta_max) continue;
        big = std::max(big, std::fabs(a));
      }
      int best = 0;
      double best_t = 0;
      for (int i = 1; i <= rows; i++) {
        double a = pcol[i], t;
        if (skip(i) || std::fabs(a) < 1e-2 * big || !blocking_ratio(model, i, a, inf, &t) || t > theta_max)
          continue;
        if (best == 0 || model->basis_heading[i] < model->basis_heading[best]) {
          best = i;
          best_t = t;
        }
      }
      if (best > 0) {
        s->step_found = true;
        *theta_out = std::max(best_t, 0.0);
        return best;
      }
      break;
    }
    // Pass 2: the largest pivot among the rows that block within theta_max.
    int best = 0;
    double best_piv = 0, best_t = 0;
    for (int k = 0; k < rows; k++) {
      int i = s->scan_reversed ? rows - k : k + 1;
      double a = pcol[i];
      if (skip(i)) continue;
      double t;
      if (!blocking_ratio(model, i, a, inf, &t)) continue;
      if (t > theta_max) continue;
      double pa = std::fabs(a);
      bool take = best == 0 || pa > best_piv * (1 + 1e-9);
      if (!take && s->active_rule == PRICE_RULE_FIRST && pa >= best_piv * (1 - 1e-9)) {
        take = model->basis_heading[i] < model->basis_heading[best];
      }
      if (take) {
        best = i;
        best_piv = pa;
        best_t = t;
      }
    }
    if (best > 0) {
      s->step_found = true;
      *theta_out = std::max(best_t, 0.0);
      if (model->trace_on) report(model, 5, "row_prim: %d, pivot size = %18g\n", best, pcol[best]);
      return best;
    }
    break;
  }
  // The entering variable moves to its other bound without a basis change.
  s->step_found = false;
  *theta_out = ue;
  return 0;
}

int row_dual(model_rec* model, int mode) {
  set_scan(model);
  simplex_state* s = spx_state(model);
  const double inf = model->infinity_value;
  pricerec best{0, 0, 0, 0, model, true};
  bool have = false;
  const int rows = model->n_rows;
  // Partial pricing over row blocks: the current block first, then the
  // following ones; the first block with an infeasibility decides.
  partial_blocks* pb = s->active_rule == PRICE_RULE_FIRST ? nullptr : model->partial_rows;
  if (!blocks_active(pb)) pb = nullptr;
  const int passes = pb ? pb->block_count : 1;
  // getPricer and compare_improvement inlined: this loop runs over every
  // row at every dual iteration.
  const double* w = model->pricer_weights;
  const int rule = model->pivot_mode % 4;
  const bool weighted = w != nullptr && (rule == PRICE_RULE_DEVEX || rule == PRICE_RULE_STEEPEST) && w[0] == 1.0;
  const bool by_score = s->active_rule != PRICE_RULE_FIRST;
  const int* heading = model->basis_heading;
  const double eps_value = model->eps_value, eps_machine = model->eps_machine;
  // +1 when position i with score sc beats the best so far.
  auto better = [&](int i, double sc) {
    if (by_score) {
      const double d = sc - best.theta;
      if (d > eps_value) return true;
      if (d < -eps_machine) return false;
    }
    const int ci = heading[i], cu = heading[best.index];
    return s->scan_reversed ? ci > cu : ci < cu;
  };
  double clear_margin = 0;
  const double inside = std::max(model->eps_primal, 0.0);
  for (int t = 0; t < passes && !have; t++) {
    const int b = pb ? (pb->current_block - 1 + t) % passes + 1 : 0;
    const int lo = pb ? pb->starts[b] : 1;
    const int hi = pb ? std::min(rows + 1, block_end(pb, b, rows)) : rows + 1;
    if (pb) pb->current_block = b;
    for (int k = 0; k < hi - lo; k++) {
      int i = s->scan_reversed ? hi - 1 - k : lo + k;
      int v = model->basis_heading[i];
      if (is_rejected(model, v)) continue;
      double x = model->rhs[i];
      double u = model->upbo[v];
      // Well inside its bounds (the usual case): no candidate in any mode.
      if (x >= inside && x <= u - inside) continue;
      double tol = primal_tol_factor_for(model, v) * harris_dual * (1 + std::min(std::fabs(x), 1e3));
      double g;
      if (x < -tol) g = x;
      else if (u < inf && x > u + tol) g = u - x;
      else if (mode == 1 && std::fabs(x) < model->eps_primal) g = 0;
      else continue;
      if (u < model->eps_primal) {
        g *= 1 + model->eps_pivot;
        if (mode == 2) g *= 10;
        if (mode == 1) return i;
      }
      double score = -g;
      if (weighted) {
        const double wv = w[v];
        // Clearly worse than the best (by a margin far above the
        // comparison's tolerances): no need for the exact score.
        if (have && g * g < clear_margin * wv) continue;
        if (wv == 0) report(model, 2, "getPricer: Detected a zero-valued price at index %d\n", i);
        else score /= std::sqrt(wv);
      }
      if (score <= 0 && mode != 1) continue;
      // Largest infeasibility first.
      if (!have || better(i, score)) {
        best.theta = score;
        best.pivot = -score;
        best.index = i;
        have = true;
        const double lower = score * (1 - 1e-6);
        clear_margin = score > 1e-6 ? lower * lower : 0;
      }
    }
  }
  if (!have) {
    if (model->trace_on) report(model, 6, "rowdual: No infeasibilities found\n");
    return 0;
  }
  if (model->trace_on) report(model, 5, "row_dual: rhs[%d] = %18g\n", best.index, model->rhs[best.index]);
  return best.index;
}

void update_dual_reduced_costs(model_rec* model, int leaving, int e) {
  simplex_state* s = spx_state(model);
  if (!s->dual_drow_valid) return;
  double* drow = s->drow.data();
  const double* prow = s->prow.data();
  const int* nz = s->nzprow.data();
  const double alpha = prow[e];
  if (alpha == 0) {
    s->dual_drow_valid = false;
    return;
  }
  const double theta = drow[e] / alpha;
  if (theta != 0)
    for (int k = 1; k <= nz[0]; k++) drow[nz[k]] -= theta * prow[nz[k]];
  drow[e] = 0;
  drow[leaving] = -theta;
}

bool update_primal_reduced_costs(model_rec* model, int leaving, int e) {
  simplex_state* s = spx_state(model);
  if (!s->pi_ready || !s->primal_drow_valid) return false;
  s->pi_ready = false;
  double* drow = s->drow.data();
  const double* pi = s->weight_row.data();
  const int* list = s->weight_list.data();
  const double alpha = pi[e];
  if (alpha == 0) return false;
  const double theta = drow[e] / alpha;
  int* nz = s->nzdrow.data();
  int n = 0;
  bool placed = false;
  auto keep = [&](int j) {
    if (model->upbo[j] != 0 && drow[j] != 0) nz[++n] = j;
  };
  drow[leaving] = -theta;
  for (int k = 1; k <= list[0]; k++) {
    const int j = list[k];
    if (!placed && leaving < j) {
      keep(leaving);
      placed = true;
    }
    if (j == e) continue;
    if (theta != 0 && pi[j] != 0) drow[j] -= theta * pi[j];
    keep(j);
  }
  if (!placed) keep(leaving);
  drow[e] = 0;
  nz[0] = n;
  return true;
}

int col_dual(model_rec* model, int r, bool skip_update, double* prow, int* nzprow, double* drow, int* nzdrow) {
  simplex_state* s = spx_state(model);
  set_scan(model);
  const double inf = model->infinity_value;
  const double x = model->rhs[r];
  const double u = model->upbo[model->basis_heading[r]];
  double sigma;
  if (u < inf && x >= u - model->eps_primal && x > 0) sigma = -1;
  else if (x <= model->eps_primal) sigma = 1;
  else {
    report(model, 5, "coldual: Leaving variable %d does not violate bounds (minit=%s)!\n", r,
           skip_update ? "TRUE" : "FALSE");
    return 0;
  }
  if (!skip_update) {
    // Pivot row: e_r^T B^-1 [I A]; reduced costs: d = c - c_B B^-1 A.
    // Only the listed entries of prow are read; rho lives in row space.
    s->rho.assign(model->n_rows + 1, 0.0);
    double* rho = s->rho.data();
    rho[r] = 1;
    btran_row(model, -1, rho, nullptr, 0.0, 1.0);
    rho[0] = 0;
    row_times_columns(model, nullptr, rho, nullptr, 0, 0.0, 1.0, prow, nzprow);
    if (!s->dual_drow_valid || drow != s->drow.data()) {
      compute_reduced_costs(model, drow, nzdrow);
      s->dual_drow_valid = drow == s->drow.data();
    }
  }
  const int n = nzprow[0];
  double maxabs = 0;
  for (int k = 1; k <= n; k++) maxabs = std::max(maxabs, std::fabs(prow[nzprow[k]]));
  const double limit = model->eps_pivot * std::max(1.0, maxabs);

  // Breakpoints of the dual objective along the ray: t_j = d_j / |a_j|.
  // Ties in t keep the scan order (seq).
  using cand = dual_breakpoint;
  std::vector<cand>& c = s->breakpoints;
  c.clear();
  auto earlier = [](const cand& p, const cand& q) { return p.t < q.t || (p.t == q.t && p.seq < q.seq); };
  // Along the way: the first breakpoint and the Harris bound over all.
  size_t first = 0;
  double harris_all = inf;
  const vbool* basic = model->is_basic;
  const vbool* at_lower = model->at_lower;
  const bool any_rejected = !s->rejected.empty();
  auto collect = [&](double limit) {
    for (int kk = 0; kk < n; kk++) {
      int j = nzprow[s->scan_reversed ? n - kk : kk + 1];
      if (basic[j] || (any_rejected && is_rejected(model, j))) continue;
      double alpha = prow[j];
      double a = at_lower[j] ? alpha * sigma : -alpha * sigma;
      if (a > -limit) continue;
      double d = at_lower[j] ? drow[j] : -drow[j];
      if (d < 0) d = 0;
      c.push_back({d / -a, -a, j, static_cast<int>(c.size())});
      const cand& q = c.back();
      // A breakpoint beyond the bound cannot lower it: no division for it.
      if (q.t < harris_all) harris_all = std::min(harris_all, (q.t * q.a + harris_dual) / q.a);
      if (earlier(q, c[first])) first = c.size() - 1;
    }
  };
  collect(limit);
  // The cleanup of a primal optimum: a row a little past its bound may show
  // only small entries (thin feasible sets), and one of them above the
  // round-off mends it, where giving up would send the run back to the
  // primal and to the same vertex.
  if (c.empty() && s->cleanup) collect(1e-11 * std::max(1.0, maxabs));
  // Asked for a point within its bounds to round-off: any entry above it.
  if (c.empty() && s->primal_tol_factor < 1) collect(1e-14 * std::max(1.0, maxabs));
  s->flips.clear();
  if (c.empty()) return 0;

  if (s->active_rule == PRICE_RULE_FIRST) {
    // Bland's rule: the smallest ratio, ties to the lowest variable index.
    int best = 0;
    double tmin = inf;
    for (const cand& q : c)
      if (best == 0 || q.t < tmin - 1e-12 * (1 + tmin) || (q.t <= tmin + 1e-12 * (1 + tmin) && q.j < best)) {
        if (q.t < tmin) tmin = q.t;
        best = q.j;
      }
    return best;
  }

  // Long step: pass boxed variables whose full flip still leaves the leaving
  // variable infeasible; they change bound instead of entering. The
  // breakpoints are taken smallest first from a heap, only as far as the
  // slope stays positive; the rest stays unordered.
  auto later = [&](const cand& p, const cand& q) { return earlier(q, p); };
  double slope = sigma > 0 ? -x : x - u;
  size_t live = c.size();  // c[0, live) holds the breakpoints not passed
  double theta_max = harris_all;
  const double u_first = model->upbo[c[first].j];
  if (u_first < inf && slope - c[first].a * u_first > 0) {
    // At least one flip: the heap gives the breakpoints in order.
    std::make_heap(c.begin(), c.end(), later);
    while (live > 0) {
      const cand& top = c.front();
      double uj = model->upbo[top.j];
      if (uj >= inf) break;
      double next = slope - top.a * uj;
      if (next <= 0) break;
      slope = next;
      std::pop_heap(c.begin(), c.begin() + live, later);
      live--;
    }
    // Every candidate can flip and the row stays infeasible: no entering
    // variable can repair it. Asked for round-off, a row left within the
    // tolerance by the flips is repaired: the last candidate enters (the
    // only path to a vertex of a set thin as a point, mip 110974).
    if (live == 0) {
      const double f = primal_tol_factor_for(model, model->basis_heading[r]);
      if (!(f < 1 && slope <= f * harris_dual * (1 + std::min(std::fabs(x), 1e3)))) return 0;
      live = 1;
    }
    // Harris bound over the remaining breakpoints.
    theta_max = inf;
    for (size_t q = 0; q < live; q++) {
      double t = (c[q].t * c[q].a + harris_dual) / c[q].a;
      if (t < theta_max) theta_max = t;
    }
  }
  // The largest pivot within the Harris bound.
  int best = 0;
  double best_piv = 0;
  size_t best_q = 0;
  for (size_t q = 0; q < live; q++) {
    if (c[q].t > theta_max) continue;
    const double a = c[q].a;
    bool take = best == 0 || a > best_piv * (1 + 1e-9) ||
                (a >= best_piv * (1 - 1e-9) && earlier(c[q], c[best_q]));
    if (take) {
      best = c[q].j;
      best_piv = a;
      best_q = q;
    }
  }
  // Passed breakpoints in the order they were taken.
  for (size_t q = c.size(); q > live; q--) s->flips.push_back(c[q - 1].j);
  if (best && model->trace_on)
    report(model, 4, "col_dual: Entering column %d, reduced cost %g, pivot element value %g\n", best, drow[best],
           prow[best]);
  return best;
}

}  // namespace vx
