// "denseLU v1.0": a factorization package that keeps B = P^T L U Q^T as a
// dense LU with partial pivoting, plus product-form etas for the updates
// between refactorizations. Meant for small and medium models (the factor
// is (rows+1)^2 doubles); it shows that the package interface carries an
// engine of a different design than the built-in one.
//
// Basis positions 0..rows; position 0 is the objective row's unit column.
// FTRAN takes a vector by row and returns it by basis position; BTRAN the
// other way round.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/package_access.hpp"

namespace {

constexpr int max_dimension = 4000;
constexpr int default_pivot_max = 20;
// A column whose largest candidate pivot falls below this fraction of its
// original size counts as singular.
constexpr double singular_ratio = 1e-11;

struct dlu_data {
  int m;             // rows + 1
  int capacity_m;    // dimension the dense arrays are sized for
  double* lu;        // m*m, row-major: L below the diagonal (unit), U on and above
  int* perm;         // physical row k holds original row perm[k]
  int* colpos;       // factor column k is basis position colpos[k]
  double* work;      // m
  double* column;    // m, fetch scratch
  int* rows;         // m, fetch scratch
  // update etas, by basis position
  int eta_count, eta_capacity;
  int* eta_start;    // eta_capacity + 1
  int pool_capacity;
  int* eta_index;
  double* eta_value;
  bool pending;
  double* last_column;
  int updates;
  int refact_all, refact_forced;
  bool forced;
  int peak_nz;
};

using namespace vx_pkg;
dlu_data* data_of(model_rec* lp) { return vx_pkg::package_data<dlu_data>(lp); }

template <class T>
bool grow(model_rec* lp, T** array, long long count) {
  void* p = std::realloc(*array, static_cast<size_t>(count > 0 ? count : 1) * sizeof(T));
  if (p == nullptr) {
    internal(lp).report(lp, 1, "alloc of %lld bytes failed\n", count * static_cast<long long>(sizeof(T)));
    return false;
  }
  *array = static_cast<T*>(p);
  return true;
}

bool size_for(model_rec* lp, dlu_data* d, int m) {
  if (m > max_dimension) {
    internal(lp).report(lp, 1, "denseLU: a basis of %d rows is beyond this package (at most %d)\n", m - 1,
                        max_dimension - 1);
    return false;
  }
  if (m <= d->capacity_m) {
    d->m = m;
    return true;
  }
  if (!grow(lp, &d->lu, static_cast<long long>(m) * m) || !grow(lp, &d->perm, m) || !grow(lp, &d->colpos, m) ||
      !grow(lp, &d->work, m) || !grow(lp, &d->column, m) || !grow(lp, &d->rows, m))
    return false;
  d->capacity_m = m;
  d->m = m;
  return true;
}

double& at(dlu_data* d, int r, int c) { return d->lu[static_cast<size_t>(r) * d->m + c]; }

// x (by row) -> B^-1 x (by position), the LU part only.
void lu_solve(dlu_data* d, double* x) {
  int m = d->m;
  double* b = d->work;
  for (int k = 0; k < m; k++) b[k] = x[d->perm[k]];
  for (int k = 0; k < m; k++) {
    double v = b[k];
    if (v == 0) continue;
    for (int r = k + 1; r < m; r++) b[r] -= at(d, r, k) * v;
  }
  for (int k = m - 1; k >= 0; k--) {
    double s = b[k];
    const double* row = &d->lu[static_cast<size_t>(k) * m];
    for (int j = k + 1; j < m; j++) s -= row[j] * b[j];
    b[k] = s / row[k];
  }
  for (int k = 0; k < m; k++) x[d->colpos[k]] = b[k];
}

// y (by position) -> y^T B^-1 (by row), the LU part only.
void lu_solve_transposed(dlu_data* d, double* y) {
  int m = d->m;
  double* t = d->work;
  for (int k = 0; k < m; k++) t[k] = y[d->colpos[k]];
  for (int k = 0; k < m; k++) {  // U^T t = w
    double s = t[k];
    for (int j = 0; j < k; j++) s -= at(d, j, k) * t[j];
    t[k] = s / at(d, k, k);
  }
  for (int k = m - 1; k >= 0; k--) {  // L^T s = t
    double s = t[k];
    for (int r = k + 1; r < m; r++) s -= at(d, r, k) * t[r];
    t[k] = s;
  }
  for (int k = 0; k < m; k++) y[d->perm[k]] = t[k];
}

void apply_etas(dlu_data* d, double* x) {
  for (int k = 0; k < d->eta_count; k++) {
    int last = d->eta_start[k + 1] - 1;
    int p = d->eta_index[last];
    double v = x[p];
    if (v == 0) continue;
    for (int e = d->eta_start[k]; e < last; e++) x[d->eta_index[e]] += v * d->eta_value[e];
    x[p] = v * d->eta_value[last];
  }
}

void apply_etas_transposed(dlu_data* d, double* y) {
  for (int k = d->eta_count - 1; k >= 0; k--) {
    double s = 0;
    int last = d->eta_start[k + 1] - 1;
    for (int e = d->eta_start[k]; e <= last; e++) s += d->eta_value[e] * y[d->eta_index[e]];
    y[d->eta_index[last]] = s;
  }
}

}  // namespace

VX_PKG_ENTRY(const char*, bfp_name)(void) { return "denseLU v1.0"; }

VX_PKG_ENTRY(int, bfp_pivotmax)(model_rec* lp) {
  return vx_pkg::pivot_max(lp, default_pivot_max);
}

VX_PKG_ENTRY(void, bfp_free)(model_rec* lp) {
  void** slot = slot_of(lp);
  if (slot == nullptr || *slot == nullptr) return;
  dlu_data* d = static_cast<dlu_data*>(*slot);
  std::free(d->lu);
  std::free(d->perm);
  std::free(d->colpos);
  std::free(d->work);
  std::free(d->column);
  std::free(d->rows);
  std::free(d->eta_start);
  std::free(d->eta_index);
  std::free(d->eta_value);
  std::free(d);
  *slot = nullptr;
}

VX_PKG_ENTRY(vbool, bfp_pivotalloc)(model_rec* lp, int newsize) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || newsize < 1) return 0;
  if (newsize <= d->eta_capacity) return 1;
  bool first = d->eta_start == nullptr;
  if (!grow(lp, &d->eta_start, newsize + 1LL)) return 0;
  if (first) d->eta_start[0] = 0;
  d->eta_capacity = newsize;
  return 1;
}

VX_PKG_ENTRY(vbool, bfp_resize)(model_rec* lp, int newsize) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  return size_for(lp, d, newsize + 1) ? 1 : 0;
}

VX_PKG_ENTRY(vbool, bfp_restart)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  d->refact_all = d->refact_forced = 0;
  d->updates = 0;
  d->peak_nz = 0;
  d->last_column = nullptr;
  return 1;
}

VX_PKG_ENTRY(vbool, bfp_init)(model_rec* lp, int size, int extra) {
  void** slot = slot_of(lp);
  if (slot == nullptr || size < 0) return 0;
  if (*slot != nullptr) bfp_free(lp);
  auto* d = static_cast<dlu_data*>(std::calloc(1, sizeof(dlu_data)));
  if (d == nullptr) return 0;
  *slot = d;
  if (extra < 1) extra = bfp_pivotmax(lp);
  if (!size_for(lp, d, size + 1) || !bfp_pivotalloc(lp, extra + 1)) {
    bfp_free(lp);
    return 0;
  }
  bfp_restart(lp);
  return 1;
}

VX_PKG_ENTRY(int, bfp_memallocated)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  return d != nullptr ? d->capacity_m * d->capacity_m + d->pool_capacity : 0;
}

VX_PKG_ENTRY(vbool, bfp_mustrefactorize)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 1;
  int request = static_cast<int>(state(lp, VX_PKG_REFACTOR_REQUEST));
  if (request != 0) return static_cast<vbool>(request);
  if (d->forced || d->updates >= bfp_pivotmax(lp)) {
    set_state(lp, VX_PKG_REFACTOR_REQUEST, 1);
    return 1;
  }
  return 0;
}

VX_PKG_ENTRY(int, bfp_preparefactorization)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  size_for(lp, d, rows_of(lp) + 1);
  bfp_updaterefactstats(lp);
  return 0;
}

VX_PKG_ENTRY(int, bfp_factorize)(model_rec* lp, int /*uservars*/, int /*bsize*/, vbool* /*usedpos*/,
                              vbool /*final*/) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || !size_for(lp, d, rows_of(lp) + 1)) return 0;
  int m = d->m;
  std::memset(d->lu, 0, sizeof(double) * m * m);
  std::memset(d->rows, 0, sizeof(int) * m);
  // Column k of the working matrix is basis position k; position 0 is the
  // objective row's unit column.
  at(d, 0, 0) = 1;
  double* colmax = nullptr;
  if (!grow(lp, &colmax, m)) return 0;
  colmax[0] = 1;
  for (int i = 1; i < m; i++) {
    int n = internal(lp).fetch_basis_column(lp, i, d->rows, d->column);
    double big = 0;
    for (int e = 0; e < n; e++) {
      int r = d->rows[e] - 0;
      if (r < 0 || r >= m) continue;
      at(d, r, i) = d->column[e];
      big = std::fmax(big, std::fabs(d->column[e]));
    }
    colmax[i] = big;
  }
  for (int k = 0; k < m; k++) {
    d->perm[k] = k;
    d->colpos[k] = k;
  }
  // Right-looking elimination; a column without an acceptable pivot moves to
  // the end, where the slacks of the rows left over replace such columns.
  int singular = 0;
  int end = m;  // columns end..m-1 are deferred singular ones
  int k = 0;
  while (k < end) {
    int p = -1;
    double best = 0;
    for (int r = k; r < m; r++) {
      double v = std::fabs(at(d, r, k));
      if (v > best) {
        best = v;
        p = r;
      }
    }
    if (p < 0 || best <= singular_ratio * colmax[d->colpos[k]]) {
      end--;
      if (end != k) {
        for (int r = 0; r < m; r++) {
          double t = at(d, r, k);
          at(d, r, k) = at(d, r, end);
          at(d, r, end) = t;
        }
        int t = d->colpos[k];
        d->colpos[k] = d->colpos[end];
        d->colpos[end] = t;
      }
      continue;
    }
    if (p != k) {
      for (int c = 0; c < m; c++) {
        double t = at(d, k, c);
        at(d, k, c) = at(d, p, c);
        at(d, p, c) = t;
      }
      int t = d->perm[k];
      d->perm[k] = d->perm[p];
      d->perm[p] = t;
    }
    double pivot = at(d, k, k);
    for (int r = k + 1; r < m; r++) {
      double l = at(d, r, k);
      if (l == 0) continue;
      l /= pivot;
      at(d, r, k) = l;
      double* target = &d->lu[static_cast<size_t>(r) * m];
      const double* source = &d->lu[static_cast<size_t>(k) * m];
      for (int c = k + 1; c < m; c++) target[c] -= l * source[c];
    }
    k++;
  }
  // The rows without a pivot have nonbasic slacks (every basic slack found
  // its own row): put them into the positions of the singular columns.
  for (k = end; k < m; k++) {
    for (int r = 0; r < m; r++) at(d, r, k) = 0;
    at(d, k, k) = 1;
    int row = d->perm[k];
    internal(lp).assign_basis_var(lp, d->colpos[k], row);
    if (state(lp, VX_PKG_TRACE) != 0)
      internal(lp).report(lp, 5, "bfp_factorize: Replaced singular position %d by the slack of row %d\n",
                          d->colpos[k], row);
    singular++;
  }
  std::free(colmax);
  d->eta_count = 0;
  d->pending = false;
  int nz = 0;
  for (size_t e = 0; e < static_cast<size_t>(m) * m; e++)
    if (d->lu[e] != 0) nz++;
  if (nz > d->peak_nz) d->peak_nz = nz;
  return singular;
}

VX_PKG_ENTRY(void, bfp_ftran_normal)(model_rec* lp, double* x, int* /*nzidx*/) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || x == nullptr) return;
  lu_solve(d, x);
  apply_etas(d, x);
}

VX_PKG_ENTRY(void, bfp_ftran_prepare)(model_rec* lp, double* x, int* nzidx) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || x == nullptr) return;
  bfp_ftran_normal(lp, x, nzidx);
  vx_pkg::clean_relative(lp, x, d->m);
}

VX_PKG_ENTRY(void, bfp_btran_normal)(model_rec* lp, double* y, int* /*nzidx*/) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || y == nullptr) return;
  apply_etas_transposed(d, y);
  lu_solve_transposed(d, y);
  vx_pkg::clean_relative(lp, y, d->m);
}

VX_PKG_ENTRY(double, bfp_prepareupdate)(model_rec* lp, int position, int variable, double* pcol) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  int m = d->m;
  double* column = pcol;
  if (column == nullptr) {
    // Transform the entering column here.
    column = d->column;
    internal(lp).fetch_var_column(lp, variable, column, nullptr, nullptr);
    bfp_ftran_normal(lp, column, nullptr);
  }
  int k = d->eta_count;
  if (k + 1 > d->eta_capacity && !bfp_pivotalloc(lp, 2 * (k + 1))) return 0;
  int start = d->eta_start[k];
  if (start + m > d->pool_capacity) {
    int cap = d->pool_capacity + d->pool_capacity / 2 + m + 16;
    if (!grow(lp, &d->eta_index, cap) || !grow(lp, &d->eta_value, cap)) return 0;
    d->pool_capacity = cap;
  }
  int pos = start;
  for (int i = 0; i < m; i++) {
    if (i == position || column[i] == 0) continue;
    d->eta_index[pos] = i;
    d->eta_value[pos++] = column[i];
  }
  d->eta_index[pos] = position;
  d->eta_value[pos++] = column[position];
  d->eta_start[k + 1] = pos;
  d->pending = true;
  d->last_column = pcol;
  return column[position];
}

VX_PKG_ENTRY(double, bfp_pivotRHS)(model_rec* lp, double theta, double* pcol) {
  dlu_data* d = data_of(lp);
  double* rhs = services(lp) != nullptr ? services(lp)->basic_solution(lp) : nullptr;
  if (d == nullptr || rhs == nullptr) return 0;
  double eps = vx_pkg::machine_eps(lp);
  if (pcol != nullptr) {
    for (int i = 0; i < d->m; i++) {
      rhs[i] -= theta * pcol[i];
      if (std::fabs(rhs[i]) < eps) rhs[i] = 0;
    }
    return 0;
  }
  if (!d->pending) return 0;
  int k = d->eta_count;
  for (int e = d->eta_start[k]; e < d->eta_start[k + 1]; e++) {
    rhs[d->eta_index[e]] -= theta * d->eta_value[e];
    if (std::fabs(rhs[d->eta_index[e]]) < eps) rhs[d->eta_index[e]] = 0;
  }
  return d->eta_value[d->eta_start[k + 1] - 1];
}

VX_PKG_ENTRY(vbool, bfp_finishupdate)(model_rec* lp, vbool changesign) {
  dlu_data* d = data_of(lp);
  if (d == nullptr || !d->pending) return 0;
  int k = d->eta_count;
  int first = d->eta_start[k], last = d->eta_start[k + 1] - 1;
  d->pending = false;
  if (changesign)
    for (int e = first; e <= last; e++) d->eta_value[e] = -d->eta_value[e];
  double pivot = d->eta_value[last];
  if (pivot == 0 || !std::isfinite(pivot)) {
    d->forced = true;
    return 0;
  }
  d->eta_value[last] = 1 / pivot;
  for (int e = first; e < last; e++) d->eta_value[e] /= -pivot;
  d->eta_count = k + 1;
  d->updates++;
  set_state(lp, VX_PKG_JUST_REFACTORIZED, 0);
  return 1;
}

VX_PKG_ENTRY(int, bfp_nonzeros)(model_rec* lp, vbool kind) {
  dlu_data* d = data_of(lp);
  if (d == nullptr) return 0;
  int etas = d->eta_start != nullptr ? d->eta_start[d->eta_count] : 0;
  return kind == 1 || kind == 2 ? d->peak_nz : d->peak_nz + etas;
}
VX_PKG_ENTRY(int, bfp_colcount)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  return d != nullptr ? d->m + d->eta_count : 0;
}
VX_PKG_ENTRY(double, bfp_efficiency)(model_rec* lp) {
  dlu_data* d = data_of(lp);
  return d != nullptr && d->m > 0 ? static_cast<double>(d->peak_nz) / d->m : 0;
}

VX_PKG_COMMON_ENTRIES(dlu_data)
