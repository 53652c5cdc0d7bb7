// "sparseLU v1.0": a factorization package that keeps the basis as a sparse
// LU factorization, P B Q = L U, built by Markowitz pivoting with a
// threshold test, and updates it between refactorizations by the
// Forrest-Tomlin method (the replaced column's pivot row moves to the end of
// the order and is eliminated by a row eta).
//
// Basis positions 0..rows; position 0 is the objective row's unit column,
// so row 0 is always pivoted first and carries the basic costs in U.
// FTRAN takes a vector by row and returns it by basis position; BTRAN the
// other way round.
//
//   B^-1 = U^-1 R_k ... R_1 L^-1
//
// L: column etas in pivot order (x[i] -= l_i x[r]), with a row copy for
// the transposed solve; R: row etas of the updates (x[r] -= sum m_i x[i]);
// U: upper triangular in the order `order`, each row paired with one basis
// position, stored both by row and by column (one pool each).
// The triangular solves skip zero pivots, and the U and L^T solves of a
// sparse right-hand side walk only the reachable part (a depth-first search
// of the factor's graph) instead of the whole order.
//
// Refactorization: when the work of the recent updates (entries touched by
// solves and updates) exceeds the average work per update since the last
// factorization, the factorization's own work included; at the latest after
// `default_pivot_max` updates or at 3x fill.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "common/package_access.hpp"

namespace {

// Updates between refactorizations at most; the work rule usually decides
// earlier. Longer runs lose too much accuracy on the pilot models.
constexpr int default_pivot_max = 128;
// The work rule waits for this many updates (a few solves say little).
constexpr int rule_min_updates = 20;
// An entry handled by the factorization costs about this many entries
// handled by a solve (searches, list upkeep, allocation).
constexpr double factor_weight = 2.0;
// Markowitz threshold: a pivot must be at least this fraction of the
// largest entry of its column in the active matrix.
constexpr double pivot_threshold = 0.3;
// A column whose largest active entry falls below this fraction of its
// original size counts as singular.
constexpr double singular_ratio = 1e-9;
// Entries below this size are dropped as fill.
constexpr double drop_tolerance = 1e-14;
// Row multipliers of an update beyond this amplify rounding in every later
// solve: the package then refactorizes the updated basis (or has the
// caller do it).
constexpr double max_growth = 1e6;
// Candidates examined by the Markowitz search before it settles.
constexpr int search_limit = 4;
// A U solve whose right-hand side has fewer nonzeros than this fraction of
// the dimension uses the depth-first (hypersparse) solve.
constexpr double hypersparse_ratio = 0.05;

struct entry {
  int index;
  double value;
};

struct eta_file {
  std::vector<int> start{0};  // etas k: entries start[k]..start[k+1)
  std::vector<int> pivot;     // the row of eta k
  std::vector<int> index;
  std::vector<double> value;
  void clear() {
    start.assign(1, 0);
    pivot.clear();
    index.clear();
    value.clear();
  }
  int count() const { return static_cast<int>(pivot.size()); }
  int nonzeros() const { return static_cast<int>(index.size()); }
  void close(int row) {
    pivot.push_back(row);
    start.push_back(static_cast<int>(index.size()));
  }
};

// Lines (the rows or the columns of U) in one pool, each contiguous with
// room to grow; a line that outgrows its room moves to the end of the
// pool, and the pool is rewritten in line order once moved lines waste
// too much of it. Solves then stream through few, close blocks.
struct line_store {
  std::vector<int> start, len, cap;
  std::vector<int> index;
  std::vector<double> value;
  int used = 0;  // end of the allocated part of the pool
  int live = 0;  // entries held
  void reset(int n) {
    start.assign(n, 0);
    len.assign(n, 0);
    cap.assign(n, 0);
    used = live = 0;
  }
  int size(int line) const { return len[line]; }
  const int* idx(int line) const { return index.data() + start[line]; }
  const double* val(int line) const { return value.data() + start[line]; }
  // Room for at least `need` entries in the line.
  void reserve(int line, int need) {
    if (need <= cap[line]) return;
    int n = static_cast<int>(start.size());
    if (used + need > static_cast<int>(index.size()) && used > 2 * live + 4 * n) compact(line, need);
    if (need <= cap[line]) return;
    if (used + need > static_cast<int>(index.size())) {
      size_t grown = std::max<size_t>(2 * index.size(), static_cast<size_t>(used + need) + n);
      index.resize(grown);
      value.resize(grown);
    }
    std::copy(index.begin() + start[line], index.begin() + start[line] + len[line], index.begin() + used);
    std::copy(value.begin() + start[line], value.begin() + start[line] + len[line], value.begin() + used);
    start[line] = used;
    cap[line] = need;
    used += need;
  }
  void push(int line, int i, double v) {
    if (len[line] == cap[line]) reserve(line, std::max(4, 2 * cap[line]));
    int at = start[line] + len[line]++;
    index[at] = i;
    value[at] = v;
    live++;
  }
  // Removes the entry of index i (the line's last entry takes its place).
  void erase(int line, int i) {
    int b = start[line], e = b + len[line];
    for (int k = b; k < e; k++)
      if (index[k] == i) {
        index[k] = index[e - 1];
        value[k] = value[e - 1];
        len[line]--;
        live--;
        return;
      }
  }
  void clear(int line) {
    live -= len[line];
    len[line] = 0;
  }
  // Rewrites the pool in line order, each line with a little room; `line`
  // gets room for `need`.
  void compact(int line, int need) {
    int n = static_cast<int>(start.size());
    std::vector<int> ni;
    std::vector<double> nv;
    size_t total = 0;
    for (int l = 0; l < n; l++) total += static_cast<size_t>(l == line ? std::max(need, len[l]) : len[l] + 2);
    ni.resize(total + n);
    nv.resize(total + n);
    int at = 0;
    for (int l = 0; l < n; l++) {
      std::copy(index.begin() + start[l], index.begin() + start[l] + len[l], ni.begin() + at);
      std::copy(value.begin() + start[l], value.begin() + start[l] + len[l], nv.begin() + at);
      start[l] = at;
      cap[l] = l == line ? std::max(need, len[l]) : len[l] + 2;
      at += cap[l];
    }
    used = at;
    index.swap(ni);
    value.swap(nv);
  }
};

struct slu_data {
  int n = 0;  // rows + 1
  // U, by row (index = basis position) and by column (index = row)
  line_store urow, ucol;
  std::vector<double> diag;       // by row
  std::vector<int> pos_of_row;    // the basis position paired with each row
  std::vector<int> row_of_pos;
  std::vector<int> order;         // pivot rows in order; -1 = moved away
  std::vector<int> rank;          // index of each row in `order`
  eta_file L, R;
  // L by row, for the transposed solves: row i holds (pivot row of eta k,
  // l_ik) for every eta k with an entry in row i. Rows that pivot no eta
  // but carry entries are listed in lrow_free.
  std::vector<int> lrow_start, lrow_index, lrow_free;
  std::vector<double> lrow_value;
  double reach_share_l = 0;       // recent share of rows a sparse L^T solve reached
  int unz = 0;                    // U off-diagonal nonzeros
  int factor_nz = 0;              // L + U nonzeros after the last factorization
  // solve scratch
  std::vector<double> work, work2;
  std::vector<int> stack, visit_list, nz_list, next_child;
  std::vector<unsigned char> mark;
  // update state
  std::vector<double> spike;      // L and R applied to the entering column, by row
  bool spike_valid = false;
  std::vector<double> ftcol;      // the fully transformed entering column, by position
  bool pending = false;
  int pending_position = 0;
  double* last_column = nullptr;
  int updates = 0;
  // Work of the solves and updates since the last factorization, counted
  // in entries touched, against the work of that factorization: the
  // package refactorizes once an update costs more than the average so far.
  mutable long long ops = 0;
  long long factor_ops = 0;
  std::vector<long long> ops_at;  // ops after each update
  bool worth_refactoring = false;
  double last_growth = 0;         // largest row multiplier of the last update
  int accuracy_refactors = 0;     // refactorizations after inaccurate updates, own or asked for
  bool sign_changed = false;      // a column entered with its sign changed since the factorization
  int refact_all = 0, refact_forced = 0;
  bool forced = false;
  int peak_nz = 0, peak_basis_nz = 0;
  double reach_share = 0;         // recent share of U rows a sparse solve reached
  double reach_share_t = 0;       // the same for the transposed solves
  // factorization scratch
  std::vector<std::vector<entry>> acol;  // active columns (row, value)
  std::vector<std::vector<int>> arow;    // active rows (positions)
  std::vector<double> colmax;
  std::vector<int> fetch_rows;
  std::vector<double> fetch_values;
};

using namespace vx_pkg;
slu_data* data_of(model_rec* lp) { return vx_pkg::package_data<slu_data>(lp); }

void size_for(slu_data* d, int n) {
  d->n = n;
  d->urow.reset(n);
  d->ucol.reset(n);
  d->diag.assign(n, 0);
  d->pos_of_row.assign(n, -1);
  d->row_of_pos.assign(n, -1);
  d->rank.assign(n, -1);
  d->work.assign(n, 0);
  d->work2.assign(n, 0);
  d->mark.assign(n, 0);
  d->spike.assign(n, 0);
  d->ftcol.assign(n, 0);
  d->acol.resize(n);
  d->arow.resize(n);
  d->colmax.assign(n, 0);
  d->fetch_rows.assign(n, 0);
  d->fetch_values.assign(n, 0);
  d->stack.reserve(n);
  d->visit_list.reserve(n);
  d->nz_list.reserve(n);
  d->next_child.reserve(n);
}

// ---- count buckets of the Markowitz search ----

struct buckets {
  std::vector<int> head, next, prev, count;
  void reset(int n) {
    head.assign(n + 2, -1);
    next.assign(n, -1);
    prev.assign(n, -1);
    count.assign(n, -1);
  }
  void insert(int i, int c) {
    count[i] = c;
    prev[i] = -1;
    next[i] = head[c];
    if (head[c] >= 0) prev[head[c]] = i;
    head[c] = i;
  }
  void remove(int i) {
    int c = count[i];
    if (c < 0) return;
    if (prev[i] >= 0)
      next[prev[i]] = next[i];
    else
      head[c] = next[i];
    if (next[i] >= 0) prev[next[i]] = prev[i];
    count[i] = -1;
  }
  void move(int i, int c) {
    remove(i);
    insert(i, c);
  }
};

void erase_index(std::vector<int>& v, int x) {
  for (size_t k = 0; k < v.size(); k++)
    if (v[k] == x) {
      v[k] = v.back();
      v.pop_back();
      return;
    }
}
double find_value(const std::vector<entry>& v, int x) {
  for (const entry& e : v)
    if (e.index == x) return e.value;
  return 0;
}
double max_abs(const std::vector<entry>& v) {
  double m = 0;
  for (const entry& e : v) m = std::max(m, std::fabs(e.value));
  return m;
}

// While factorizing U grows by rows only; the columns follow at the end.
void add_u_row(slu_data* d, int row, int pos, double v) {
  d->urow.push(row, pos, v);
  d->unz++;
}
void add_u(slu_data* d, int row, int pos, double v) {
  d->urow.push(row, pos, v);
  d->ucol.push(pos, row, v);
  d->unz++;
}

// The columns of U from its rows, and the rows rewritten in line order,
// each with some room for the updates.
void build_U_columns(slu_data* d) {
  int n = d->n;
  line_store& R = d->urow;
  line_store& C = d->ucol;
  R.compact(-1, 0);
  C.reset(n);
  std::vector<int>& count = C.len;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < R.len[i]; k++) count[R.index[R.start[i] + k]]++;
  int at = 0;
  for (int p = 0; p < n; p++) {
    C.start[p] = at;
    C.cap[p] = count[p] + 2;
    at += C.cap[p];
    count[p] = 0;
  }
  C.used = at;
  if (static_cast<int>(C.index.size()) < at + n) {
    C.index.resize(at + n);
    C.value.resize(at + n);
  }
  for (int i = 0; i < n; i++)
    for (int k = 0; k < R.len[i]; k++) {
      int e = R.start[i] + k, p = R.index[e];
      int to = C.start[p] + C.len[p]++;
      C.index[to] = i;
      C.value[to] = R.value[e];
    }
  C.live = R.live;
}

// ---- factorization ----

// Factorizes the basis held in d->acol (positions 0..n-1); returns the
// positions found singular, with the rows left without a pivot in `free_rows`.
void markowitz(slu_data* d, std::vector<int>& singular, std::vector<int>& free_rows) {
  int n = d->n;
  auto& acol = d->acol;
  auto& arow = d->arow;
  for (int i = 0; i < n; i++) arow[i].clear();
  // Dense columns wait until the sparse part is factorized: every pivot row
  // would otherwise search them. They come back transformed by L.
  long long total = 0;
  for (int j = 0; j < n; j++) total += static_cast<long long>(acol[j].size());
  const size_t dense = static_cast<size_t>(std::max<long long>(50, 8 * total / n));
  std::vector<int> deferred;
  std::vector<bool> col_done(n, false), row_done(n, false);
  for (int j = 0; j < n; j++) {
    d->colmax[j] = max_abs(acol[j]);
    if (j > 0 && acol[j].size() > dense) {
      deferred.push_back(j);
      col_done[j] = true;
      continue;
    }
    for (const entry& e : acol[j]) arow[e.index].push_back(j);
  }
  buckets cb, rb;
  cb.reset(n);
  rb.reset(n);
  // Row patterns drop pivoted columns lazily (a dense row would make every
  // removal a long search); rcount holds the true active counts.
  std::vector<int> rcount(n);
  for (int j = 0; j < n; j++)
    if (!col_done[j]) cb.insert(j, static_cast<int>(acol[j].size()));
  for (int i = 0; i < n; i++) {
    rcount[i] = static_cast<int>(arow[i].size());
    rb.insert(i, rcount[i]);
  }
  std::vector<int>& order = d->order;
  order.clear();
  std::vector<double>& w = d->work;
  std::vector<entry> lcol;
  std::vector<int> lslot(n, -1), seen;
  // Largest active entry of each column, -1 once the column changed.
  std::vector<double> amax(d->colmax.begin(), d->colmax.begin() + n);
  auto active_max = [&](int j) {
    if (amax[j] < 0) amax[j] = max_abs(acol[j]);
    return amax[j];
  };

  auto pivot_on = [&](int r, int c) {
    double a = find_value(acol[c], r);
    // L multipliers from the pivot column.
    lcol.clear();
    for (const entry& e : acol[c]) {
      if (e.index == r) continue;
      lcol.push_back({e.index, e.value / a});
      rcount[e.index]--;
    }
    if (!lcol.empty()) {
      for (const entry& e : lcol) {
        d->L.index.push_back(e.index);
        d->L.value.push_back(e.value);
      }
      d->L.close(r);
    }
    d->diag[r] = a;
    d->pos_of_row[r] = c;
    d->row_of_pos[c] = r;
    d->rank[r] = static_cast<int>(order.size());
    order.push_back(r);
    cb.remove(c);
    rb.remove(r);
    col_done[c] = true;
    row_done[r] = true;
    acol[c].clear();
    // The pivot row goes to U; the other columns of the row are updated:
    // one pass over each column updates the entries in the rows of the
    // pivot column (found through lslot), the rows it missed are fill.
    for (size_t s = 0; s < lcol.size(); s++) lslot[lcol[s].index] = static_cast<int>(s);
    seen.assign(lcol.size(), 0);
    int stamp = 0;
    for (int j : arow[r]) {
      if (col_done[j]) continue;
      std::vector<entry>& col = acol[j];
      double arj = 0;
      for (size_t k = 0; k < col.size(); k++)
        if (col[k].index == r) {
          arj = col[k].value;
          col[k] = col.back();
          col.pop_back();
          break;
        }
      if (arj != 0) add_u_row(d, r, j, arj);
      d->factor_ops += static_cast<long long>(col.size()) + 1;
      if (!lcol.empty() && arj != 0) {
        d->factor_ops += static_cast<long long>(col.size() + lcol.size());
        stamp++;
        size_t keep = 0;
        for (size_t k = 0; k < col.size(); k++) {
          entry e = col[k];
          int s = lslot[e.index];
          if (s >= 0) {
            seen[s] = stamp;
            e.value -= lcol[s].value * arj;
            if (std::fabs(e.value) < drop_tolerance) {
              erase_index(arow[e.index], j);
              rb.move(e.index, --rcount[e.index]);
              continue;
            }
          }
          col[keep++] = e;
        }
        col.resize(keep);
        for (size_t s = 0; s < lcol.size(); s++) {
          if (seen[s] == stamp) continue;
          double v = 0 - lcol[s].value * arj;
          if (std::fabs(v) < drop_tolerance) continue;
          int i = lcol[s].index;
          col.push_back({i, v});
          arow[i].push_back(j);
          rb.move(i, ++rcount[i]);
        }
      }
      cb.move(j, static_cast<int>(col.size()));
      amax[j] = -1;
    }
    for (const entry& e : lcol) lslot[e.index] = -1;
    arow[r].clear();
    for (const entry& e : lcol) rb.move(e.index, rcount[e.index]);
  };

  auto eliminate = [&](int remaining) {
  while (remaining > 0) {
    // Empty columns are singular.
    while (cb.head[0] >= 0) {
      int j = cb.head[0];
      cb.remove(j);
      col_done[j] = true;
      singular.push_back(j);
      remaining--;
    }
    if (remaining == 0) break;
    int best_r = -1, best_c = -1;
    long long best_cost = -1;
    double best_size = 0;
    int examined = 0;
    for (int k = 1; k <= n && (examined < search_limit || best_c < 0); k++) {
      long long floor_cost = static_cast<long long>(k - 1) * (k - 1);
      for (int j = cb.head[k]; j >= 0 && (examined < search_limit || best_c < 0);) {
        int next = cb.next[j];
        double cmax = active_max(j);
        if (cmax <= singular_ratio * d->colmax[j]) {
          // Nothing left in this column worth pivoting on.
          for (const entry& e : acol[j]) {
            erase_index(arow[e.index], j);
            rb.move(e.index, --rcount[e.index]);
          }
          acol[j].clear();
          cb.move(j, 0);
          j = next;
          continue;
        }
        for (const entry& e : acol[j]) {
          if (std::fabs(e.value) < pivot_threshold * cmax) continue;
          long long cost = static_cast<long long>(rb.count[e.index] - 1) * (k - 1);
          if (best_cost < 0 || cost < best_cost || (cost == best_cost && std::fabs(e.value) > best_size)) {
            best_cost = cost;
            best_r = e.index;
            best_c = j;
            best_size = std::fabs(e.value);
          }
        }
        examined++;
        j = next;
      }
      if (best_cost >= 0 && best_cost <= floor_cost) break;
      // Rows whose entries all fail the threshold would be rescanned at
      // every step: a few rows per count, then the columns decide.
      int row_tries = 0;
      for (int i = rb.head[k]; i >= 0 && row_tries < search_limit && (examined < search_limit || best_c < 0);
           i = rb.next[i]) {
        row_tries++;
        for (int j : arow[i]) {
          if (col_done[j]) continue;
          double cmax = active_max(j);
          double v = find_value(acol[j], i);
          if (cmax <= singular_ratio * d->colmax[j] || std::fabs(v) < pivot_threshold * cmax) continue;
          long long cost = static_cast<long long>(k - 1) * (cb.count[j] - 1);
          if (best_cost < 0 || cost < best_cost || (cost == best_cost && std::fabs(v) > best_size)) {
            best_cost = cost;
            best_r = i;
            best_c = j;
            best_size = std::fabs(v);
          }
        }
        examined++;
      }
      if (best_cost >= 0 && best_cost <= floor_cost + k) break;
    }
    if (best_c < 0) {
      if (cb.head[0] >= 0) continue;  // columns just found empty
      // Only negligible entries are left: the rest is singular.
      for (int j = 0; j < n; j++)
        if (!col_done[j] && cb.count[j] >= 0) {
          cb.remove(j);
          col_done[j] = true;
          singular.push_back(j);
          remaining--;
        }
      break;
    }
    pivot_on(best_r, best_c);
    remaining--;
  }
  };
  // The objective row's unit column first.
  pivot_on(0, 0);
  eliminate(n - 1 - static_cast<int>(deferred.size()));
  if (!deferred.empty()) {
    // L^-1 applied to each dense column: the pivoted rows' part belongs to
    // U as it stands, the rest joins the active matrix. The elimination
    // leaves values behind in the work vector.
    std::fill(w.begin(), w.end(), 0.0);
    for (int j : deferred) {
      for (const entry& e : acol[j]) w[e.index] = e.value;
      const eta_file& L = d->L;
      for (int k = 0; k < L.count(); k++) {
        double v = w[L.pivot[k]];
        if (v == 0) continue;
        for (int e = L.start[k]; e < L.start[k + 1]; e++) w[L.index[e]] -= L.value[e] * v;
      }
      acol[j].clear();
      for (int i = 0; i < n; i++) {
        double v = w[i];
        if (v == 0) continue;
        w[i] = 0;
        if (std::fabs(v) < drop_tolerance) continue;
        if (row_done[i]) {
          add_u_row(d, i, j, v);
        } else {
          acol[j].push_back({i, v});
          arow[i].push_back(j);
          rb.move(i, ++rcount[i]);
        }
      }
      col_done[j] = false;
      cb.insert(j, static_cast<int>(acol[j].size()));
      amax[j] = -1;
    }
    eliminate(static_cast<int>(deferred.size()));
  }
  for (int i = 0; i < n; i++)
    if (!row_done[i]) free_rows.push_back(i);
  // Singular columns leave the basis: neither their active entries nor the
  // ones their pivot rows gave to U stay.
  if (!singular.empty()) {
    std::vector<unsigned char>& gone = d->mark;
    for (int j : singular) {
      acol[j].clear();
      gone[j] = 1;
    }
    line_store& U = d->urow;
    for (int i = 0; i < n; i++) {
      int b = U.start[i], keep = b;
      for (int k = b; k < b + U.len[i]; k++) {
        if (gone[U.index[k]]) continue;
        U.index[keep] = U.index[k];
        U.value[keep++] = U.value[k];
      }
      int dropped = U.len[i] - (keep - b);
      U.len[i] -= dropped;
      U.live -= dropped;
      d->unz -= dropped;
    }
    for (int j : singular) gone[j] = 0;
  }
  build_U_columns(d);
}

// Empties a list; one that once held a dense spike gives its memory back.
template <class V>
void empty_list(V& v) {
  if (v.capacity() > 64 && v.capacity() > 4 * v.size())
    V().swap(v);
  else
    v.clear();
}

void reset_factor(slu_data* d) {
  for (int i = 0; i < d->n; i++) {
    empty_list(d->acol[i]);
    empty_list(d->arow[i]);
  }
  d->urow.reset(d->n);
  d->ucol.reset(d->n);
  if (d->urow.index.size() > static_cast<size_t>(64 * d->n)) {
    // A pool that once held dense spikes gives its memory back.
    std::vector<int>().swap(d->urow.index);
    std::vector<double>().swap(d->urow.value);
    std::vector<int>().swap(d->ucol.index);
    std::vector<double>().swap(d->ucol.value);
  }
  d->unz = 0;
  d->L.clear();
  d->R.clear();
  d->lrow_start.assign(d->n + 2, 0);
  d->lrow_free.clear();
  std::fill(d->diag.begin(), d->diag.end(), 0);
  std::fill(d->rank.begin(), d->rank.end(), -1);
  std::fill(d->pos_of_row.begin(), d->pos_of_row.end(), -1);
  std::fill(d->row_of_pos.begin(), d->row_of_pos.end(), -1);
}

// ---- solves ----

void apply_L(const slu_data* d, double* x) {
  const eta_file& L = d->L;
  for (int k = 0; k < L.count(); k++) {
    double v = x[L.pivot[k]];
    if (v == 0) continue;
    d->ops += L.start[k + 1] - L.start[k];
    for (int e = L.start[k]; e < L.start[k + 1]; e++) x[L.index[e]] -= L.value[e] * v;
  }
  d->ops += L.count() / 4;
}
void apply_R(const slu_data* d, double* x) {
  const eta_file& R = d->R;
  d->ops += R.nonzeros();
  for (int k = 0; k < R.count(); k++) {
    double s = 0;
    for (int e = R.start[k]; e < R.start[k + 1]; e++) s += R.value[e] * x[R.index[e]];
    x[R.pivot[k]] -= s;
  }
}
void apply_R_transposed(const slu_data* d, double* y) {
  const eta_file& R = d->R;
  for (int k = R.count() - 1; k >= 0; k--) {
    double v = y[R.pivot[k]];
    if (v == 0) continue;
    d->ops += R.start[k + 1] - R.start[k];
    for (int e = R.start[k]; e < R.start[k + 1]; e++) y[R.index[e]] -= R.value[e] * v;
  }
}
// Depth-first search from the rows in `nz` over a graph given by
// `for_each_child(i, visit)`; d->visit_list receives the reached rows in
// post order (a row after every row it feeds), so a solve runs it from the
// end.
template <class Children>
void reach_graph(slu_data* d, const std::vector<int>& nz, Children children) {
  std::vector<int>& out = d->visit_list;
  out.clear();
  std::vector<int>& stack = d->stack;
  std::vector<int>& next_child = d->next_child;
  std::vector<unsigned char>& seen = d->mark;
  for (int start : nz) {
    if (seen[start]) continue;
    stack.clear();
    next_child.clear();
    stack.push_back(start);
    next_child.push_back(0);
    seen[start] = 1;
    while (!stack.empty()) {
      int i = stack.back();
      int child = children(i, next_child.back(), seen);
      if (child >= 0) {
        seen[child] = 1;
        stack.push_back(child);
        next_child.push_back(0);
      } else {
        out.push_back(i);
        stack.pop_back();
        next_child.pop_back();
      }
    }
  }
  for (int i : out) seen[i] = 0;
}

// Rows of U reachable from the nonzeros of b (by row): the column graph
// (row i -> rows of column pos_of_row[i]), or for the transposed solve the
// row graph (row i -> rows paired with the positions of row i).
void reach(slu_data* d, const std::vector<int>& nz, bool transposed) {
  if (transposed) {
    reach_graph(d, nz, [d](int i, int& c, const std::vector<unsigned char>& seen) {
      const int* edges = d->urow.idx(i);
      while (c < d->urow.size(i)) {
        int child = d->row_of_pos[edges[c++]];
        if (!seen[child]) return child;
      }
      return -1;
    });
  } else {
    reach_graph(d, nz, [d](int i, int& c, const std::vector<unsigned char>& seen) {
      int p = d->pos_of_row[i];
      const int* edges = d->ucol.idx(p);
      while (c < d->ucol.size(p)) {
        int child = edges[c++];
        if (!seen[child]) return child;
      }
      return -1;
    });
  }
}

// y L^-1 through the row copy of L: a row scatters into the pivot rows of
// the etas it appears in, once it is final (every eta pivoting a later row
// has been applied). Sparse right-hand sides walk only the reachable rows.
bool apply_L_transposed(slu_data* d, double* y) {
  const int* start = d->lrow_start.data();
  const int* index = d->lrow_index.data();
  const double* value = d->lrow_value.data();
  auto scatter = [&](int i) {
    double v = y[i];
    if (v == 0) return;
    d->ops += start[i + 1] - start[i];
    for (int e = start[i]; e < start[i + 1]; e++) y[index[e]] -= value[e] * v;
  };
  int n = d->n;
  std::vector<int>& nz = d->nz_list;
  nz.clear();
  int limit = static_cast<int>(hypersparse_ratio * n) + 1;
  if (d->reach_share_l < 2 * hypersparse_ratio) {
    for (int i = 0; i < n && static_cast<int>(nz.size()) <= limit; i++)
      if (y[i] != 0) nz.push_back(i);
  } else {
    d->reach_share_l *= 0.98;  // look again now and then
    limit = -1;
  }
  if (static_cast<int>(nz.size()) <= limit) {
    reach_graph(d, nz, [start, index](int i, int& c, const std::vector<unsigned char>& seen) {
      while (start[i] + c < start[i + 1]) {
        int child = index[start[i] + c++];
        if (!seen[child]) return child;
      }
      return -1;
    });
    const std::vector<int>& list = d->visit_list;
    d->reach_share_l = 0.9 * d->reach_share_l + 0.1 * static_cast<double>(list.size()) / n;
    for (int k = static_cast<int>(list.size()) - 1; k >= 0; k--) scatter(list[k]);
    return true;
  }
  for (int i : d->lrow_free) scatter(i);
  const eta_file& L = d->L;
  for (int k = L.count() - 1; k >= 0; k--) scatter(L.pivot[k]);
  return false;
}

// The row copy of L, built once per factorization.
void build_L_rows(slu_data* d) {
  int n = d->n;
  const eta_file& L = d->L;
  std::vector<int>& start = d->lrow_start;
  start.assign(n + 2, 0);
  for (int i : L.index) start[i + 2]++;
  for (int i = 0; i < n; i++) start[i + 2] += start[i + 1];
  d->lrow_index.resize(L.index.size());
  d->lrow_value.resize(L.index.size());
  for (int k = 0; k < L.count(); k++)
    for (int e = L.start[k]; e < L.start[k + 1]; e++) {
      int at = start[L.index[e] + 1]++;
      d->lrow_index[at] = L.pivot[k];
      d->lrow_value[at] = L.value[e];
    }
  // start[i] .. start[i+1) is now row i.
  std::vector<unsigned char>& pivots = d->mark;
  for (int r : L.pivot) pivots[r] = 1;
  d->lrow_free.clear();
  for (int i = 0; i < n; i++)
    if (!pivots[i] && start[i + 1] > start[i]) d->lrow_free.push_back(i);
  for (int r : L.pivot) pivots[r] = 0;
}

// w -= a * (line of U)
inline void scatter(double* w, const line_store& U, int line, double a) {
  const int* idx = U.idx(line);
  const double* val = U.val(line);
  for (int k = 0, e = U.size(line); k < e; k++) w[idx[k]] -= val[k] * a;
}

// b (by row, in w) -> x (by position, in x): U x = b.
bool solve_U(slu_data* d, double* w, double* x) {
  int n = d->n;
  std::vector<int>& nz = d->nz_list;
  nz.clear();
  int limit = static_cast<int>(hypersparse_ratio * n) + 1;
  // The search pays per edge of the reached part: it runs only while the
  // recent solves reached a small part of U.
  if (d->reach_share < 2 * hypersparse_ratio) {
    for (int i = 0; i < n && static_cast<int>(nz.size()) <= limit; i++)
      if (w[i] != 0) nz.push_back(i);
  } else {
    d->reach_share *= 0.98;  // look again now and then
    limit = -1;
  }
  if (static_cast<int>(nz.size()) <= limit) {
    reach(d, nz, false);
    const std::vector<int>& list = d->visit_list;
    d->reach_share = 0.9 * d->reach_share + 0.1 * static_cast<double>(list.size()) / n;
    for (int k = static_cast<int>(list.size()) - 1; k >= 0; k--) {
      int i = list[k];
      double v = w[i];
      w[i] = 0;
      if (v == 0) continue;
      int p = d->pos_of_row[i];
      double xp = v / d->diag[i];
      x[p] = xp;
      d->ops += d->ucol.size(p) + 2;
      scatter(w, d->ucol, p, xp);
    }
    return true;
  }
  for (int k = static_cast<int>(d->order.size()) - 1; k >= 0; k--) {
    int i = d->order[k];
    if (i < 0) continue;
    double v = w[i];
    if (v == 0) continue;
    w[i] = 0;
    int p = d->pos_of_row[i];
    double xp = v / d->diag[i];
    x[p] = xp;
    d->ops += d->ucol.size(p) + 1;
    scatter(w, d->ucol, p, xp);
  }
  return false;
}

// c (by position, in w) -> z (by row, in z): z U = c.
void solve_U_transposed(slu_data* d, double* w, double* z) {
  int n = d->n;
  std::vector<int>& nz = d->nz_list;
  nz.clear();
  int limit = static_cast<int>(hypersparse_ratio * n) + 1;
  if (d->reach_share_t < 2 * hypersparse_ratio) {
    for (int p = 0; p < n && static_cast<int>(nz.size()) <= limit; p++)
      if (w[p] != 0) nz.push_back(d->row_of_pos[p]);
  } else {
    d->reach_share_t *= 0.98;
    limit = -1;
  }
  if (static_cast<int>(nz.size()) <= limit) {
    reach(d, nz, true);
    const std::vector<int>& list = d->visit_list;
    d->reach_share_t = 0.9 * d->reach_share_t + 0.1 * static_cast<double>(list.size()) / n;
    for (int k = static_cast<int>(list.size()) - 1; k >= 0; k--) {
      int i = list[k];
      int p = d->pos_of_row[i];
      double v = w[p];
      w[p] = 0;
      if (v == 0) continue;
      double zi = v / d->diag[i];
      z[i] = zi;
      d->ops += d->urow.size(i) + 2;
      scatter(w, d->urow, i, zi);
    }
    return;
  }
  for (int i : d->order) {
    if (i < 0) continue;
    int p = d->pos_of_row[i];
    double v = w[p];
    if (v == 0) continue;
    w[p] = 0;
    double zi = v / d->diag[i];
    z[i] = zi;
    d->ops += d->urow.size(i) + 1;
    scatter(w, d->urow, i, zi);
  }
}

void clean(model_rec* lp, slu_data* d, double* x, const std::vector<int>* rows) {
  double eps = vx_pkg::machine_eps(lp);
  if (rows != nullptr) {
    for (int i : *rows)
      if (std::fabs(x[i]) < eps) x[i] = 0;
    return;
  }
  for (int i = 0; i < d->n; i++)
    if (std::fabs(x[i]) < eps) x[i] = 0;
}

// In place: x by row in, by position out. With keep, the partly
// transformed vector (L and R applied) is kept as the update spike.
// The solves return the rows they reached when they went the sparse way
// (every nonzero of the result is among them), else null.
const std::vector<int>* ftran(slu_data* d, double* x, bool keep) {
  int n = d->n;
  d->ops += n / 2;
  apply_L(d, x);
  apply_R(d, x);
  if (keep) {
    std::copy(x, x + n, d->spike.begin());
    d->spike_valid = true;
  }
  double* w = d->work.data();
  std::copy(x, x + n, w);
  std::fill(x, x + n, 0.0);
  return solve_U(d, w, x) ? &d->visit_list : nullptr;
}

const std::vector<int>* btran(slu_data* d, double* y) {
  int n = d->n;
  d->ops += n / 2;
  double* w = d->work.data();
  std::copy(y, y + n, w);
  std::fill(y, y + n, 0.0);
  solve_U_transposed(d, w, y);
  apply_R_transposed(d, y);
  return apply_L_transposed(d, y) ? &d->visit_list : nullptr;
}

// ---- Forrest-Tomlin update ----

bool ft_update(model_rec* lp, slu_data* d, int p, bool changesign) {
  int n = d->n;
  int r = d->row_of_pos[p];
  if (r < 0) return false;
  double eps = vx_pkg::machine_eps(lp);
  std::vector<double>& s = d->spike;
  d->ops += 2 * n;
  // One pass: the sign change and the entries that go into the new column.
  std::vector<int>& keep = d->nz_list;
  keep.clear();
  for (int i = 0; i < n; i++) {
    double v = s[i];
    if (v == 0) continue;
    if (changesign) s[i] = v = -v;
    if (i != r && std::fabs(v) >= eps) keep.push_back(i);
  }
  // Drop the old column p from U.
  for (int k = 0; k < d->ucol.size(p); k++) {
    d->urow.erase(d->ucol.idx(p)[k], p);
    d->unz--;
  }
  d->ucol.clear(p);
  // Row r leaves its place: its entries (all in later columns) are
  // eliminated by the rows of those columns, recorded as a row eta.
  // The rows to eliminate come in order from a heap of ranks, which
  // touches only the rows the eta reaches; once it has reached many, a
  // scan of the rest of the order is cheaper.
  std::vector<double>& w = d->work2;  // by position
  std::vector<int>& heap = d->stack;
  std::vector<unsigned char>& queued = d->mark;
  heap.clear();
  int pushes = 0;
  auto enqueue = [&](int q) {
    int i = d->row_of_pos[q];
    if (queued[i]) return;
    queued[i] = 1;
    pushes++;
    heap.push_back(d->rank[i]);
    std::push_heap(heap.begin(), heap.end(), std::greater<int>());
  };
  for (int k = 0; k < d->urow.size(r); k++) {
    int q = d->urow.idx(r)[k];
    w[q] = d->urow.val(r)[k];
    enqueue(q);
    d->ucol.erase(q, r);
    d->unz--;
  }
  d->urow.clear(r);
  double diag = s[r];
  int eta_entries = 0;
  double growth = 0;
  const int order_size = static_cast<int>(d->order.size());
  const int heap_limit = order_size / 64 + 4;
  bool scanning = false;
  int next_rank = 0;
  while (true) {
    int i;
    if (!scanning && pushes > heap_limit) {
      // Switch to the scan from the lowest rank still waiting.
      scanning = true;
      next_rank = heap.empty() ? order_size : heap.front();
      for (int k : heap) queued[d->order[k]] = 0;
      heap.clear();
    }
    if (scanning) {
      if (next_rank >= order_size) break;
      i = d->order[next_rank++];
      if (i < 0) continue;
    } else {
      if (heap.empty()) break;
      std::pop_heap(heap.begin(), heap.end(), std::greater<int>());
      i = d->order[heap.back()];
      heap.pop_back();
      queued[i] = 0;
    }
    int q = d->pos_of_row[i];
    double v = w[q];
    if (v == 0) continue;
    w[q] = 0;
    double m = v / d->diag[i];
    if (std::fabs(m) < drop_tolerance) continue;
    growth = std::max(growth, std::fabs(m));
    d->R.index.push_back(i);
    d->R.value.push_back(m);
    eta_entries++;
    diag -= m * s[i];
    d->ops += d->urow.size(i) + 1;
    const int* idx = d->urow.idx(i);
    const double* val = d->urow.val(i);
    int end = d->urow.size(i);
    if (scanning) {
      for (int e = 0; e < end; e++) w[idx[e]] -= val[e] * m;
    } else {
      for (int e = 0; e < end; e++) {
        w[idx[e]] -= val[e] * m;
        enqueue(idx[e]);
      }
    }
  }
  if (eta_entries > 0) d->R.close(r);
  // Row r goes to the end of the order with the new column.
  int from = d->rank[r];
  d->order[from] = -1;
  d->rank[r] = static_cast<int>(d->order.size());
  d->order.push_back(r);
  d->ucol.reserve(p, static_cast<int>(keep.size()));
  for (int i : keep) add_u(d, i, p, s[i]);
  d->diag[r] = diag;
  d->spike_valid = false;
  if (diag == 0 || !std::isfinite(diag)) return false;
  // Large row multipliers amplify rounding in every later solve.
  d->last_growth = growth;
  return true;
}

bool compact_order(slu_data* d) {
  // Holes accumulate at one per update; squeeze them out once they dominate.
  if (d->order.size() < static_cast<size_t>(2 * d->n)) return true;
  size_t k = 0;
  for (int i : d->order)
    if (i >= 0) {
      d->rank[i] = static_cast<int>(k);
      d->order[k++] = i;
    }
  d->order.resize(k);
  return true;
}

int current_nz(const slu_data* d) { return d->L.nonzeros() + d->R.nonzeros() + d->unz + d->n; }

// Factorizes the basis as it stands; returns the number of singular
// positions, which get the slacks of the rows left without a pivot.
int factor_basis(model_rec* lp, slu_data* d) {
  try {
    if (rows_of(lp) + 1 != d->n) size_for(d, rows_of(lp) + 1);
    reset_factor(d);
    d->sign_changed = false;
    int n = d->n;
    d->acol[0].assign(1, entry{0, 1.0});
    int basis_nz = 1;
    d->factor_ops = 0;
    for (int p = 1; p < n; p++) {
      int count = internal(lp).fetch_basis_column(lp, p, d->fetch_rows.data(), d->fetch_values.data());
      std::vector<entry>& col = d->acol[p];
      col.clear();
      for (int e = 0; e < count; e++) {
        int r = d->fetch_rows[e];
        if (r < 0 || r >= n || d->fetch_values[e] == 0) continue;
        col.push_back({r, d->fetch_values[e]});
      }
      basis_nz += static_cast<int>(col.size());
    }
    std::vector<int> singular, free_rows;
    markowitz(d, singular, free_rows);
    // The rows left without a pivot have nonbasic slacks (a basic slack is
    // a unit column that always finds its row): they take the places of
    // the singular columns. L leaves their unit columns unchanged.
    std::sort(singular.begin(), singular.end());
    int replaced = 0;
    for (size_t k = 0; k < singular.size() && k < free_rows.size(); k++) {
      int p = singular[k], r = free_rows[k];
      internal(lp).assign_basis_var(lp, p, r);
      if (state(lp, VX_PKG_TRACE) != 0)
        internal(lp).report(lp, 5, "bfp_factorize: Replaced singular position %d by the slack of row %d\n", p,
                            r);
      d->diag[r] = 1;
      d->pos_of_row[r] = p;
      d->row_of_pos[p] = r;
      d->rank[r] = static_cast<int>(d->order.size());
      d->order.push_back(r);
      replaced++;
    }
    build_L_rows(d);
    d->factor_ops += basis_nz + 2LL * n;
    d->ops = 0;
    d->ops_at.assign(1, 0);
    d->worth_refactoring = false;
    d->R.clear();
    d->pending = false;
    d->spike_valid = false;
    d->factor_nz = current_nz(d);
    d->peak_nz = std::max(d->peak_nz, d->factor_nz);
    d->peak_basis_nz = std::max(d->peak_basis_nz, basis_nz);
    return replaced;
  } catch (const std::bad_alloc&) {
    internal(lp).report(lp, 1, "sparseLU: out of memory while factorizing\n");
    d->forced = true;
    return 0;
  }
}

}  // namespace

VX_PKG_ENTRY(const char*, bfp_name)(void) { return "sparseLU v1.0"; }

VX_PKG_ENTRY(int, bfp_pivotmax)(model_rec* lp) {
  return vx_pkg::pivot_max(lp, default_pivot_max);
}

VX_PKG_ENTRY(void, bfp_free)(model_rec* lp) {
  void** slot = slot_of(lp);
  if (slot == nullptr || *slot == nullptr) return;
  delete static_cast<slu_data*>(*slot);
  *slot = nullptr;
}

VX_PKG_ENTRY(vbool, bfp_pivotalloc)(model_rec* lp, int newsize) {
  // Update storage grows on demand.
  return data_of(lp) != nullptr && newsize >= 1 ? 1 : 0;
}

VX_PKG_ENTRY(vbool, bfp_resize)(model_rec* lp, int newsize) {
  slu_data* d = data_of(lp);
  if (d == nullptr || newsize < 0) return 0;
  try {
    size_for(d, newsize + 1);
    reset_factor(d);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

VX_PKG_ENTRY(vbool, bfp_restart)(model_rec* lp) {
  slu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  d->refact_all = d->refact_forced = 0;
  d->updates = 0;
  d->peak_nz = d->peak_basis_nz = 0;
  d->last_column = nullptr;
  return 1;
}

VX_PKG_ENTRY(vbool, bfp_init)(model_rec* lp, int size, int /*extra*/) {
  void** slot = slot_of(lp);
  if (slot == nullptr || size < 0) return 0;
  if (*slot != nullptr) bfp_free(lp);
  slu_data* d = new (std::nothrow) slu_data;
  if (d == nullptr) return 0;
  *slot = d;
  try {
    size_for(d, size + 1);
  } catch (const std::bad_alloc&) {
    internal(lp).report(lp, 1, "sparseLU: out of memory for a basis of %d rows\n", size);
    bfp_free(lp);
    return 0;
  }
  bfp_restart(lp);
  return 1;
}

VX_PKG_ENTRY(int, bfp_memallocated)(model_rec* lp) {
  slu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  long long bytes = static_cast<long long>(current_nz(d)) * (sizeof(entry) * 2) + 16LL * d->n * sizeof(double);
  return bytes > 0x7fffffff ? 0x7fffffff : static_cast<int>(bytes);
}

VX_PKG_ENTRY(vbool, bfp_mustrefactorize)(model_rec* lp) {
  slu_data* d = data_of(lp);
  if (d == nullptr) return 1;
  int request = static_cast<int>(state(lp, VX_PKG_REFACTOR_REQUEST));
  if (request != 0) return static_cast<vbool>(request);
  // Refactorize at the pivot limit, after a failed update, or once the
  // updates have made the factors much denser than a fresh factorization.
  if (d->forced || d->updates >= bfp_pivotmax(lp) || d->worth_refactoring ||
      (d->updates > 10 && current_nz(d) > 3 * d->factor_nz + 2 * d->n)) {
    set_state(lp, VX_PKG_REFACTOR_REQUEST, 1);
    return 1;
  }
  return 0;
}

VX_PKG_ENTRY(int, bfp_preparefactorization)(model_rec* lp) {
  slu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  if (rows_of(lp) + 1 != d->n) bfp_resize(lp, rows_of(lp));
  bfp_updaterefactstats(lp);
  return 0;
}

VX_PKG_ENTRY(int, bfp_factorize)(model_rec* lp, int /*uservars*/, int /*bsize*/, vbool* /*usedpos*/,
                              vbool /*final*/) {
  slu_data* d = data_of(lp);
  return d != nullptr ? factor_basis(lp, d) : 0;
}

VX_PKG_ENTRY(void, bfp_ftran_normal)(model_rec* lp, double* x, int* /*nzidx*/) {
  slu_data* d = data_of(lp);
  if (d == nullptr || x == nullptr) return;
  ftran(d, x, false);
}

VX_PKG_ENTRY(void, bfp_ftran_prepare)(model_rec* lp, double* x, int* /*nzidx*/) {
  slu_data* d = data_of(lp);
  if (d == nullptr || x == nullptr) return;
  const std::vector<int>* rows = ftran(d, x, true);
  // The entering column is cleaned relative to its largest entry, as the
  // ratio tests expect of every engine; after a sparse solve only the
  // positions of the reached rows can hold anything. (std::max: fmax
  // would be a library call per entry.)
  double big = 0;
  if (rows != nullptr) {
    for (int i : *rows) big = std::max(big, std::fabs(x[d->pos_of_row[i]]));
    double eps = vx_pkg::machine_eps(lp) * big;
    for (int i : *rows) {
      int p = d->pos_of_row[i];
      if (std::fabs(x[p]) < eps) x[p] = 0;
    }
    return;
  }
  for (int i = 0; i < d->n; i++) big = std::max(big, std::fabs(x[i]));
  double eps = vx_pkg::machine_eps(lp) * big;
  for (int i = 0; i < d->n; i++)
    if (std::fabs(x[i]) < eps) x[i] = 0;
}

VX_PKG_ENTRY(void, bfp_btran_normal)(model_rec* lp, double* y, int* /*nzidx*/) {
  slu_data* d = data_of(lp);
  if (d == nullptr || y == nullptr) return;
  clean(lp, d, y, btran(d, y));
}

VX_PKG_ENTRY(double, bfp_prepareupdate)(model_rec* lp, int position, int variable, double* pcol) {
  slu_data* d = data_of(lp);
  if (d == nullptr || position < 1 || position >= d->n) return 0;
  double* column = pcol;
  if (column == nullptr || !d->spike_valid) {
    // Transform the entering column here, which also sets the spike.
    std::vector<double>& c = d->work2;
    std::fill(c.begin(), c.end(), 0.0);
    internal(lp).fetch_var_column(lp, variable, c.data(), nullptr, nullptr);
    std::vector<double> copy(c);
    ftran(d, copy.data(), true);
    std::fill(c.begin(), c.end(), 0.0);
    if (column == nullptr) {
      std::copy(copy.begin(), copy.end(), d->ftcol.begin());
      column = d->ftcol.data();
    }
  }
  if (column != d->ftcol.data()) std::copy(column, column + d->n, d->ftcol.begin());
  d->pending = true;
  d->pending_position = position;
  d->last_column = pcol;
  return d->ftcol[position];
}

VX_PKG_ENTRY(double, bfp_pivotRHS)(model_rec* lp, double theta, double* pcol) {
  slu_data* d = data_of(lp);
  double* rhs = services(lp) != nullptr ? services(lp)->basic_solution(lp) : nullptr;
  if (d == nullptr || rhs == nullptr) return 0;
  double eps = vx_pkg::machine_eps(lp);
  const double* col = pcol;
  if (col == nullptr) {
    if (!d->pending) return 0;
    col = d->ftcol.data();
  }
  for (int i = 0; i < d->n; i++) {
    if (col[i] == 0) continue;
    rhs[i] -= theta * col[i];
    if (std::fabs(rhs[i]) < eps) rhs[i] = 0;
  }
  return pcol == nullptr ? d->ftcol[d->pending_position] : 0;
}

VX_PKG_ENTRY(vbool, bfp_finishupdate)(model_rec* lp, vbool changesign) {
  slu_data* d = data_of(lp);
  if (d == nullptr || !d->pending) return 0;
  d->pending = false;
  int p = d->pending_position;
  double alpha = d->ftcol[p];
  if (alpha == 0 || !std::isfinite(alpha) || !d->spike_valid) {
    d->forced = true;
    return 0;
  }
  int r = d->row_of_pos[p];
  double old_diag = r >= 0 ? d->diag[r] : 0;
  bool ok;
  try {
    ok = ft_update(lp, d, p, changesign != 0);
    compact_order(d);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    d->forced = true;
    return 0;
  }
  // The new diagonal must be the old one times the pivot element; a large
  // disagreement means the factors have lost accuracy.
  double expect = (changesign ? -alpha : alpha) * old_diag;
  bool inexact = std::fabs(d->diag[r] - expect) > 1e-9 * (1 + std::fabs(expect));
  if (changesign) d->sign_changed = true;
  if (inexact || d->last_growth > max_growth) {
    // The basis heading already holds the entering variable: refactorized
    // from its columns, the basis is the same one while no column entered
    // with its sign changed. One that did came in the sign the caller gave
    // it, which the package cannot see (taking it for negated put the basis
    // 1e9 off): the caller refactorizes then, and computes its basic
    // solution again. A regular basis stays regular; should it not, the
    // repair is reported to the caller through the next refactorization it
    // is asked for.
    d->accuracy_refactors++;
    if (d->sign_changed || factor_basis(lp, d) != 0) d->forced = true;
  }
  d->updates++;
  // Refactorize at the least average work per update: once the recent
  // updates cost more than the average since the factorization.
  d->ops_at.push_back(d->ops);
  int since = static_cast<int>(d->ops_at.size()) - 1;
  if (since >= rule_min_updates) {
    const int k = 8;
    double recent = static_cast<double>(d->ops_at[since] - d->ops_at[since - k]) / k;
    double average = (factor_weight * static_cast<double>(d->factor_ops) + static_cast<double>(d->ops)) / since;
    if (recent > average) d->worth_refactoring = true;
  }
  set_state(lp, VX_PKG_JUST_REFACTORIZED, 0);
  return 1;
}

VX_PKG_ENTRY(int, bfp_nonzeros)(model_rec* lp, vbool kind) {
  slu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  if (kind == 1) return d->peak_nz;
  if (kind == 2) return d->peak_basis_nz;
  return current_nz(d);
}
VX_PKG_ENTRY(int, bfp_colcount)(model_rec* lp) {
  slu_data* d = data_of(lp);
  return d != nullptr ? d->L.count() + d->R.count() + d->n : 0;
}
VX_PKG_ENTRY(double, bfp_efficiency)(model_rec* lp) {
  slu_data* d = data_of(lp);
  return d != nullptr && d->peak_basis_nz > 0 ? static_cast<double>(d->peak_nz) / d->peak_basis_nz : 0;
}

VX_PKG_COMMON_ENTRIES(slu_data)
