// Mehrotra predictor-corrector on the normal equations.
//
// The caller's LP is first put into equality form over bounded variables:
//     min c'x  s.t.  A x = b,  l <= x <= u,
// where a ranged or one-sided row gets a slack s (A_i x - s = 0, s in the
// row's bounds), an equality row keeps its right-hand side, fixed columns are
// moved into b and free rows are dropped. Every finite bound has its own
// complementarity pair: w_l = x - l with dual z_l, w_u = u - x with dual z_u.
// The Newton system reduces to
//     (A Theta A' + delta I) dy = r_p + A Theta rhat,
//     Theta^-1 = z_l / w_l + z_u / w_u + rho,
// which CHOLMOD factorizes as the product of A diag(sqrt Theta) with its
// transpose: the ordering is analysed once, only values change.
#include "ipm/ipm.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <dlfcn.h>
#include <suitesparse/cholmod.h>

namespace vx::ipm {
namespace {

// CHOLMOD is loaded on the first barrier solve rather than linked: it
// brings the system BLAS, and OpenBLAS starts its thread pool as soon as it
// is loaded (a pool that spins, or hangs under an address-space limit, in a
// process that may never factorize anything). The library stays loaded.
struct cholmod_api {
  void* handle = nullptr;
  decltype(&cholmod_start) start = nullptr;
  decltype(&cholmod_finish) finish = nullptr;
  decltype(&cholmod_allocate_sparse) allocate_sparse = nullptr;
  decltype(&cholmod_free_sparse) free_sparse = nullptr;
  decltype(&cholmod_analyze) analyze = nullptr;
  decltype(&cholmod_factorize_p) factorize_p = nullptr;
  decltype(&cholmod_solve) solve = nullptr;
  decltype(&cholmod_free_dense) free_dense = nullptr;
  decltype(&cholmod_free_factor) free_factor = nullptr;
};

template <typename F>
bool bind(void* handle, F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// The entry points, or an exception saying why there are none.
const cholmod_api& cholmod() {
  static const cholmod_api api = [] {
    cholmod_api a;
    for (const char* name : {VEXLIN_CHOLMOD_SONAME, "libcholmod.so"}) {
      a.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (a.handle) break;
    }
    if (!a.handle) return a;
    const bool ok = bind(a.handle, a.start, "cholmod_start") && bind(a.handle, a.finish, "cholmod_finish") &&
                    bind(a.handle, a.allocate_sparse, "cholmod_allocate_sparse") &&
                    bind(a.handle, a.free_sparse, "cholmod_free_sparse") &&
                    bind(a.handle, a.analyze, "cholmod_analyze") &&
                    bind(a.handle, a.factorize_p, "cholmod_factorize_p") && bind(a.handle, a.solve, "cholmod_solve") &&
                    bind(a.handle, a.free_dense, "cholmod_free_dense") &&
                    bind(a.handle, a.free_factor, "cholmod_free_factor");
    if (!ok) a.start = nullptr;
    return a;
  }();
  if (!api.start) throw std::runtime_error("CHOLMOD (" VEXLIN_CHOLMOD_SONAME ") could not be loaded");
  return api;
}

// The factorization's threads: CHOLMOD's OpenMP regions and the BLAS it calls
// (OpenBLAS keeps its own pool). Both runtimes spin while they wait, which on
// a loaded machine costs far more than the threads gain, and their results
// depend on the thread count; the count is set for the solve on the calling
// thread and put back afterwards. Either runtime may be absent; both are
// found among CHOLMOD's own dependencies.
class thread_limit {
 public:
  thread_limit(void* handle, int threads) {
    if (threads <= 0) return;
    omp_set_ = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_num_threads"));
    auto omp_get = reinterpret_cast<int (*)()>(dlsym(handle, "omp_get_max_threads"));
    if (omp_set_ && omp_get) {
      omp_saved_ = omp_get();
      omp_set_(threads);
    }
    // CHOLMOD asks for a fixed team in its parallel regions; dynamic teams
    // let the runtime shrink it to what the machine has free.
    dyn_set_ = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_dynamic"));
    auto dyn_get = reinterpret_cast<int (*)()>(dlsym(handle, "omp_get_dynamic"));
    if (dyn_set_ && dyn_get) {
      dyn_saved_ = dyn_get();
      dyn_set_(1);
    }
    blas_set_ = reinterpret_cast<void (*)(int)>(dlsym(handle, "openblas_set_num_threads"));
    auto blas_get = reinterpret_cast<int (*)()>(dlsym(handle, "openblas_get_num_threads"));
    if (blas_set_ && blas_get) {
      blas_saved_ = blas_get();
      blas_set_(threads);
    }
  }
  ~thread_limit() {
    if (dyn_saved_ >= 0) dyn_set_(dyn_saved_);
    if (omp_saved_ > 0) omp_set_(omp_saved_);
    if (blas_saved_ > 0) blas_set_(blas_saved_);
  }
  thread_limit(const thread_limit&) = delete;
  thread_limit& operator=(const thread_limit&) = delete;

 private:
  void (*omp_set_)(int) = nullptr;
  void (*blas_set_)(int) = nullptr;
  void (*dyn_set_)(int) = nullptr;
  int omp_saved_ = 0, blas_saved_ = 0, dyn_saved_ = -1;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kStepFraction = 0.995;  // of the way to the boundary
constexpr double kPrimalReg = 1e-10;     // rho: keeps Theta finite for free variables
constexpr double kDualReg = 1e-10;       // delta: rank-deficient A stays factorizable
constexpr double kDiverged = 1e12;       // scaled iterates beyond this: no optimum in sight
constexpr int kCorrectors = 2;           // centrality correctors an iteration at most
constexpr double kCorrectUntil = 1e-5;    // relative gap below which no corrector is tried
constexpr int kStall = 10;               // iterations without progress before the method gives up
constexpr double kLend = 1e-4;           // of a row's diagonal kept in the sparse factor

// The equality form and the maps back to the caller's rows and columns.
struct equality_form {
  int m = 0, n = 0;  // rows, variables (kept columns, then slacks)
  std::vector<int> start, index;
  std::vector<double> value;
  std::vector<double> b, c, l, u;
  std::vector<int> var_of_col;   // caller column -> variable, -1 when fixed
  std::vector<int> row_of;       // caller row -> equality row, -1 when dropped
  std::vector<double> fixed;     // value of each fixed caller column
  std::vector<double> R, S;      // row and variable scale factors
  double gb = 1, gc = 1;         // bound and cost scale
  bool empty_row_infeasible = false;
};

bool finite(double v) { return std::isfinite(v); }

equality_form build(const problem& lp) {
  equality_form f;
  const int m0 = lp.m, n0 = lp.n;
  f.var_of_col.assign(n0, -1);
  f.fixed.assign(n0, 0.0);
  std::vector<double> shift(m0, 0.0);  // sum of a_ij x_j over fixed columns
  for (int j = 0; j < n0; j++) {
    if (lp.lo[j] == lp.hi[j] && finite(lp.lo[j])) {
      f.fixed[j] = lp.lo[j];
      for (int k = lp.start[j]; k < lp.start[j + 1]; k++) shift[lp.index[k]] += lp.value[k] * lp.lo[j];
    }
  }
  // Rows: count the entries of each among the kept columns.
  std::vector<int> count(m0, 0);
  for (int j = 0; j < n0; j++)
    if (!(lp.lo[j] == lp.hi[j] && finite(lp.lo[j])))
      for (int k = lp.start[j]; k < lp.start[j + 1]; k++)
        if (lp.value[k] != 0) count[lp.index[k]]++;
  f.row_of.assign(m0, -1);
  std::vector<int> slack_rows;
  for (int i = 0; i < m0; i++) {
    const double lo = lp.rlo[i] - shift[i], hi = lp.rhi[i] - shift[i];
    if (!finite(lo) && !finite(hi)) continue;
    if (count[i] == 0) {
      // A row without entries only checks its bounds against 0.
      if (lo > 1e-9 * (1 + std::fabs(lo)) || hi < -1e-9 * (1 + std::fabs(hi))) f.empty_row_infeasible = true;
      continue;
    }
    f.row_of[i] = f.m++;
    if (lo == hi) f.b.push_back(lo);
    else {
      f.b.push_back(0.0);
      slack_rows.push_back(i);
    }
  }
  // Variables: kept columns, then one slack per ranged or one-sided row.
  f.start.push_back(0);
  for (int j = 0; j < n0; j++) {
    if (lp.lo[j] == lp.hi[j] && finite(lp.lo[j])) continue;
    f.var_of_col[j] = f.n++;
    for (int k = lp.start[j]; k < lp.start[j + 1]; k++) {
      const int r = f.row_of[lp.index[k]];
      if (r < 0 || lp.value[k] == 0) continue;
      f.index.push_back(r);
      f.value.push_back(lp.value[k]);
    }
    f.start.push_back(static_cast<int>(f.index.size()));
    f.c.push_back(lp.c[j]);
    f.l.push_back(lp.lo[j]);
    f.u.push_back(lp.hi[j]);
  }
  for (int i : slack_rows) {
    f.n++;
    f.index.push_back(f.row_of[i]);
    f.value.push_back(-1.0);
    f.start.push_back(static_cast<int>(f.index.size()));
    f.c.push_back(0.0);
    f.l.push_back(lp.rlo[i] - shift[i]);
    f.u.push_back(lp.rhi[i] - shift[i]);
  }
  return f;
}

// Geometric equilibration of rows and columns (a few passes of square roots
// of the largest entries), then one factor for the bounds and one for the costs.
void scale(equality_form& f) {
  f.R.assign(f.m, 1.0);
  f.S.assign(f.n, 1.0);
  std::vector<double> rmax(f.m);
  for (int pass = 0; pass < 8; pass++) {
    std::fill(rmax.begin(), rmax.end(), 0.0);
    for (int j = 0; j < f.n; j++)
      for (int k = f.start[j]; k < f.start[j + 1]; k++)
        rmax[f.index[k]] = std::max(rmax[f.index[k]], std::fabs(f.value[k] * f.R[f.index[k]] * f.S[j]));
    for (int i = 0; i < f.m; i++)
      if (rmax[i] > 0) f.R[i] /= std::sqrt(rmax[i]);
    for (int j = 0; j < f.n; j++) {
      double cmax = 0;
      for (int k = f.start[j]; k < f.start[j + 1]; k++)
        cmax = std::max(cmax, std::fabs(f.value[k] * f.R[f.index[k]] * f.S[j]));
      if (cmax > 0) f.S[j] /= std::sqrt(cmax);
    }
  }
  for (int j = 0; j < f.n; j++)
    for (int k = f.start[j]; k < f.start[j + 1]; k++) f.value[k] *= f.R[f.index[k]] * f.S[j];
  double bmax = 0, cmax = 0;
  for (int i = 0; i < f.m; i++) bmax = std::max(bmax, std::fabs(f.b[i] *= f.R[i]));
  for (int j = 0; j < f.n; j++) {
    f.c[j] *= f.S[j];
    cmax = std::max(cmax, std::fabs(f.c[j]));
    if (finite(f.l[j])) f.l[j] /= f.S[j];
    if (finite(f.u[j])) f.u[j] /= f.S[j];
    // Row bounds (slack variables) carry the right-hand sides of most models.
    if (f.start[j + 1] - f.start[j] == 1 && f.c[j] == 0) {
      if (finite(f.l[j])) bmax = std::max(bmax, std::fabs(f.l[j]));
      if (finite(f.u[j])) bmax = std::max(bmax, std::fabs(f.u[j]));
    }
  }
  f.gb = std::max(1.0, bmax);
  f.gc = std::max(1.0, cmax);
  for (double& v : f.b) v /= f.gb;
  for (double& v : f.l) v /= f.gb;
  for (double& v : f.u) v /= f.gb;
  for (double& v : f.c) v /= f.gc;
}

// CHOLMOD for A diag(d) A' + delta I: analysed once, refactorized per
// iteration. A few dense columns (as in fit or staircase models) would fill
// the whole product; they are kept out of the factor M of the sparse part and
// taken back by the Sherman-Morrison-Woodbury formula
//     N^-1 = M^-1 - W (Theta_D^-1 + A_D' W)^-1 W',   W = M^-1 A_D,
// whose small dense middle matrix has its own Cholesky factor. Iterative
// refinement against the whole product recovers what the formula loses when
// M is nearly singular without the dense columns.
class normal_equations {
 public:
  explicit normal_equations(const equality_form& f) : f_(f), api_(cholmod()) {
    find_dense_columns();
    api_.start(&cm_);
    cm_.print = 0;
    cm_.supernodal = CHOLMOD_AUTO;
    if (!analyse()) {
      api_.finish(&cm_);
      throw std::runtime_error("normal equations: analysis failed");
    }
  }
  ~normal_equations() {
    release();
    api_.finish(&cm_);
  }
  normal_equations(const normal_equations&) = delete;
  normal_equations& operator=(const normal_equations&) = delete;

  int dense_columns() const { return static_cast<int>(dense_.size()); }

  // Factorizes A diag(theta) A' + delta I; false when it cannot be done.
  bool factorize(const std::vector<double>& theta) {
    theta_ = &theta;
    auto* x = static_cast<double*>(A_->x);
    for (int j = 0; j < f_.n; j++) {
      if (is_dense_[j]) continue;
      const double s = std::sqrt(theta[j]);
      for (int k = f_.start[j]; k < f_.start[j + 1]; k++) x[perm_[k]] = f_.value[k] * s;
    }
    if (!dense_.empty()) {
      // Each row's diagonal in M at least a small part of its whole one.
      std::vector<double> sparse(f_.m, 0.0), whole(f_.m, 0.0);
      for (int j = 0; j < f_.n; j++)
        for (int k = f_.start[j]; k < f_.start[j + 1]; k++) {
          const double v = f_.value[k] * f_.value[k] * theta[j];
          whole[f_.index[k]] += v;
          if (!is_dense_[j]) sparse[f_.index[k]] += v;
        }
      const int first = static_cast<int>(f_.index.size());
      for (int i = 0; i < f_.m; i++) x[first + i] = std::sqrt(std::max(0.0, kLend * whole[i] - sparse[i]));
    }
    for (delta_ = kDualReg; delta_ < 1e-2; delta_ *= 100) {
      double beta[2] = {delta_, 0};
      cm_.status = CHOLMOD_OK;
      if (api_.factorize_p(A_, beta, nullptr, 0, L_, &cm_) && cm_.status == CHOLMOD_OK)
        return dense_.empty() || factorize_dense();
      if (cm_.status != CHOLMOD_NOT_POSDEF) return false;
    }
    return false;
  }

  // Solves in place; false on failure.
  bool solve(std::vector<double>& rhs) {
    if (dense_.empty()) return solve_sparse(rhs);
    // Woodbury, then refinement with the residual of the whole product.
    const std::vector<double> b = rhs;
    if (!solve_woodbury(rhs)) return false;
    std::vector<double> r(f_.m);
    const double scale = 1 + inf_norm(b);
    double norm = HUGE_VAL;
    for (int pass = 0; pass < 8; pass++) {
      product(rhs, r);
      const double last = norm;
      norm = 0;
      for (int i = 0; i < f_.m; i++) {
        r[i] = b[i] - r[i];
        norm = std::max(norm, std::fabs(r[i]));
      }
      if (norm <= 1e-12 * scale || norm >= 0.5 * last) break;
      if (!solve_woodbury(r)) return false;
      for (int i = 0; i < f_.m; i++) rhs[i] += r[i];
    }
    if (norm <= 1e-8 * scale) return true;
    rhs = b;
    return without_dense_columns() && solve_sparse(rhs);
  }

 private:
  static double inf_norm(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
  }

  // CHOLMOD's copy of the sparse part and its symbolic factor.
  bool analyse() {
    // With dense columns, one unit column a row lends the rows they leave
    // nearly empty a diagonal of their own (values set per factorization).
    const int extra = dense_.empty() ? 0 : f_.m;
    A_ = api_.allocate_sparse(f_.m, f_.n + extra, f_.index.size() + extra, 1, 1, 0, CHOLMOD_REAL, &cm_);
    if (!A_) return false;
    sort_columns();
    L_ = api_.analyze(A_, &cm_);
    if (L_ && cm_.status >= CHOLMOD_OK) return true;
    release();
    return false;
  }
  void release() {
    if (L_) api_.free_factor(&L_, &cm_);
    if (A_) api_.free_sparse(&A_, &cm_);
  }

  // The formula lost too much (Theta spreads over many orders of magnitude
  // near the optimum): from here on every column is in the factor.
  bool without_dense_columns() {
    release();
    dense_.clear();
    std::fill(is_dense_.begin(), is_dense_.end(), 0);
    return analyse() && factorize(*theta_);
  }

  // Dense: far more entries than the average column and a tenth of the rows;
  // only a handful are worth the dense work of the formula.
  void find_dense_columns() {
    is_dense_.assign(f_.n, 0);
    if (f_.n == 0) return;
    const double average = static_cast<double>(f_.index.size()) / f_.n;
    const int limit = std::max({40, static_cast<int>(10 * average), f_.m / 10});
    for (int j = 0; j < f_.n; j++)
      if (f_.start[j + 1] - f_.start[j] > limit) dense_.push_back(j);
    if (dense_.size() > 200 || static_cast<double>(dense_.size()) * f_.m > 5e7) dense_.clear();
    for (int j : dense_) is_dense_[j] = 1;
  }

  // S = Theta_D^-1 + A_D' M^-1 A_D and its Cholesky factor; W = M^-1 A_D.
  bool factorize_dense() {
    const int m = f_.m, k = static_cast<int>(dense_.size());
    W_.assign(static_cast<size_t>(m) * k, 0.0);
    for (int d = 0; d < k; d++) {
      const int j = dense_[d];
      for (int t = f_.start[j]; t < f_.start[j + 1]; t++) W_[static_cast<size_t>(d) * m + f_.index[t]] = f_.value[t];
    }
    if (!solve_sparse_block(W_, k)) return false;
    S_.assign(static_cast<size_t>(k) * k, 0.0);
    for (int a = 0; a < k; a++) {
      for (int d = 0; d <= a; d++) {
        const int j = dense_[d];
        double s = 0;
        for (int t = f_.start[j]; t < f_.start[j + 1]; t++) s += f_.value[t] * W_[static_cast<size_t>(a) * m + f_.index[t]];
        S_[a * k + d] = S_[d * k + a] = s;
      }
      S_[a * k + a] += 1.0 / (*theta_)[dense_[a]];
    }
    // In place: the lower triangle becomes L with S = L L'.
    for (int c = 0; c < k; c++) {
      double diag = S_[c * k + c];
      for (int t = 0; t < c; t++) diag -= S_[c * k + t] * S_[c * k + t];
      if (!(diag > 1e-300)) diag = std::max(1e-30, std::fabs(S_[c * k + c]) * 1e-14 + 1e-300);
      const double l = std::sqrt(diag);
      S_[c * k + c] = l;
      for (int r = c + 1; r < k; r++) {
        double v = S_[r * k + c];
        for (int t = 0; t < c; t++) v -= S_[r * k + t] * S_[c * k + t];
        S_[r * k + c] = v / l;
      }
    }
    return true;
  }

  bool solve_woodbury(std::vector<double>& rhs) {
    if (!solve_sparse(rhs)) return false;
    const int m = f_.m, k = static_cast<int>(dense_.size());
    std::vector<double> v(k);
    for (int d = 0; d < k; d++) {
      const int j = dense_[d];
      double s = 0;
      for (int t = f_.start[j]; t < f_.start[j + 1]; t++) s += f_.value[t] * rhs[f_.index[t]];
      v[d] = s;
    }
    for (int r = 0; r < k; r++) {
      for (int t = 0; t < r; t++) v[r] -= S_[r * k + t] * v[t];
      v[r] /= S_[r * k + r];
    }
    for (int r = k - 1; r >= 0; r--) {
      for (int t = r + 1; t < k; t++) v[r] -= S_[t * k + r] * v[t];
      v[r] /= S_[r * k + r];
    }
    for (int d = 0; d < k; d++)
      if (v[d] != 0)
        for (int i = 0; i < m; i++) rhs[i] -= W_[static_cast<size_t>(d) * m + i] * v[d];
    for (double x : rhs)
      if (!std::isfinite(x)) return false;
    return true;
  }

  // out = (A Theta A' + delta I) v
  void product(const std::vector<double>& v, std::vector<double>& out) const {
    std::fill(out.begin(), out.end(), 0.0);
    for (int j = 0; j < f_.n; j++) {
      double s = 0;
      for (int t = f_.start[j]; t < f_.start[j + 1]; t++) s += f_.value[t] * v[f_.index[t]];
      s *= (*theta_)[j];
      if (s != 0)
        for (int t = f_.start[j]; t < f_.start[j + 1]; t++) out[f_.index[t]] += f_.value[t] * s;
    }
    for (int i = 0; i < f_.m; i++) out[i] += delta_ * v[i];
  }

  bool solve_sparse(std::vector<double>& rhs) { return solve_sparse_block(rhs, 1); }

  // Solves M X = B for `columns` right-hand sides stored column after column.
  bool solve_sparse_block(std::vector<double>& rhs, int columns) {
    cholmod_dense b;
    b.nrow = f_.m;
    b.ncol = columns;
    b.nzmax = static_cast<size_t>(f_.m) * columns;
    b.d = f_.m;
    b.x = rhs.data();
    b.z = nullptr;
    b.xtype = CHOLMOD_REAL;
    b.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* x = api_.solve(CHOLMOD_A, L_, &b, &cm_);
    if (!x) return false;
    const auto* v = static_cast<const double*>(x->x);
    bool ok = true;
    for (size_t i = 0; i < b.nzmax; i++) {
      rhs[i] = v[i];
      ok = ok && std::isfinite(v[i]);
    }
    api_.free_dense(&x, &cm_);
    return ok;
  }

  // CHOLMOD wants sorted row indices; perm_ maps our entries to its slots.
  // Dense columns stay empty in its copy.
  void sort_columns() {
    auto* p = static_cast<int*>(A_->p);
    auto* i = static_cast<int*>(A_->i);
    perm_.assign(f_.index.size(), -1);
    std::vector<std::pair<int, int>> col;
    int next = 0;
    p[0] = 0;
    for (int j = 0; j < f_.n; j++) {
      col.clear();
      if (!is_dense_[j])
        for (int k = f_.start[j]; k < f_.start[j + 1]; k++) col.push_back({f_.index[k], k});
      std::sort(col.begin(), col.end());
      for (const auto& [row, k] : col) {
        i[next] = row;
        perm_[k] = next++;
      }
      p[j + 1] = next;
    }
    if (dense_.empty()) return;
    for (int r = 0; r < f_.m; r++) {
      i[next++] = r;
      p[f_.n + r + 1] = next;
    }
  }

  const equality_form& f_;
  const cholmod_api& api_;
  cholmod_common cm_{};
  cholmod_sparse* A_ = nullptr;
  cholmod_factor* L_ = nullptr;
  std::vector<int> perm_;
  std::vector<int> dense_;
  std::vector<char> is_dense_;
  std::vector<double> W_, S_;
  const std::vector<double>* theta_ = nullptr;
  double delta_ = kDualReg;
};

double inf_norm(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The iterates and the work of one Newton solve.
class mehrotra {
 public:
  mehrotra(const equality_form& f, const options& opt) : f_(f), opt_(opt), ne_(f) {
    const int n = f.n;
    hl_.resize(n);
    hu_.resize(n);
    for (int j = 0; j < n; j++) {
      hl_[j] = finite(f.l[j]);
      hu_[j] = finite(f.u[j]);
    }
    x_.assign(n, 0);
    wl_.assign(n, 0);
    wu_.assign(n, 0);
    zl_.assign(n, 0);
    zu_.assign(n, 0);
    y_.assign(f.m, 0);
    theta_.assign(n, 1.0);
  }

  outcome run(int& iterations) {
    if (!start()) return outcome::failed;
    const double bnorm = 1 + inf_norm(f_.b), cnorm = 1 + inf_norm(f_.c);
    int slow = 0, since = 0;
    double best = HUGE_VAL;
    for (iterations = 0; iterations < opt_.max_iterations; iterations++) {
      residuals();
      const double pinf = inf_norm(rp_) / bnorm, dinf = inf_norm(rd_) / cnorm;
      const double pobj = dot(f_.c, x_), dobj = dual_objective();
      const double gap = std::fabs(pobj - dobj) / (1 + std::fabs(pobj));
      pinf_ = pinf, dinf_ = dinf, gap_ = gap;
      if (opt_.log) {
        char line[160];
        std::snprintf(line, sizeof line, "%4d  %+.10e %+.10e  %.2e %.2e  %.2e", iterations,
                      pobj * f_.gb * f_.gc, dobj * f_.gb * f_.gc, pinf, dinf, mu());
        opt_.log(line);
      }
      if (pinf <= opt_.tolerance && dinf <= opt_.tolerance && gap <= opt_.tolerance) return outcome::optimal;
      // No clear progress for a while: the point is as good as it gets.
      const double merit = std::max({pinf, dinf, gap});
      if (merit < 0.9 * best) best = merit, since = 0;
      else if (++since >= kStall) return outcome::not_converged;
      if (inf_norm(x_) > kDiverged || inf_norm(y_) > kDiverged) return outcome::diverged;
      if (opt_.stop && opt_.stop()) return outcome::stopped;
      double ap = 0, ad = 0;
      if (!step(ap, ad)) return outcome::failed;
      slow = (ap < 1e-6 && ad < 1e-6) ? slow + 1 : 0;
      if (slow >= 5) return outcome::not_converged;
    }
    return outcome::not_converged;
  }

  const std::vector<double>& x() const { return x_; }
  const std::vector<double>& y() const { return y_; }
  std::vector<double> z() const {
    std::vector<double> z(f_.n);
    for (int j = 0; j < f_.n; j++) z[j] = zl_[j] - zu_[j];
    return z;
  }
  double pinf() const { return pinf_; }
  double dinf() const { return dinf_; }
  double gap() const { return gap_; }

 private:
  static double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (size_t k = 0; k < a.size(); k++) s += a[k] * b[k];
    return s;
  }
  double dual_objective() const {
    double d = dot(f_.b, y_);
    for (int j = 0; j < f_.n; j++) {
      if (hl_[j]) d += f_.l[j] * zl_[j];
      if (hu_[j]) d -= f_.u[j] * zu_[j];
    }
    return d;
  }
  double mu() const {
    double s = 0;
    int k = 0;
    for (int j = 0; j < f_.n; j++) {
      if (hl_[j]) s += wl_[j] * zl_[j], k++;
      if (hu_[j]) s += wu_[j] * zu_[j], k++;
    }
    return k ? s / k : 0;
  }
  // out = A v (m), out = A' v (n)
  void times(const std::vector<double>& v, std::vector<double>& out) const {
    out.assign(f_.m, 0);
    for (int j = 0; j < f_.n; j++)
      if (v[j] != 0)
        for (int k = f_.start[j]; k < f_.start[j + 1]; k++) out[f_.index[k]] += f_.value[k] * v[j];
  }
  void times_t(const std::vector<double>& v, std::vector<double>& out) const {
    out.assign(f_.n, 0);
    for (int j = 0; j < f_.n; j++) {
      double s = 0;
      for (int k = f_.start[j]; k < f_.start[j + 1]; k++) s += f_.value[k] * v[f_.index[k]];
      out[j] = s;
    }
  }
  void residuals() {
    times(x_, rp_);
    for (int i = 0; i < f_.m; i++) rp_[i] = f_.b[i] - rp_[i];
    times_t(y_, rd_);
    for (int j = 0; j < f_.n; j++) rd_[j] = f_.c[j] - rd_[j] - zl_[j] + zu_[j];
  }

  // Starting point: the least-norm solution of A x = b pushed inside the
  // bounds, the least-squares duals, every complementarity product positive.
  bool start() {
    std::fill(theta_.begin(), theta_.end(), 1.0);
    if (!ne_.factorize(theta_)) return false;
    std::vector<double> t = f_.b;
    if (!ne_.solve(t)) return false;
    std::vector<double> xt;
    times_t(t, xt);
    std::vector<double> ac;
    times(f_.c, ac);
    if (!ne_.solve(ac)) return false;
    y_ = ac;
    std::vector<double> aty;
    times_t(y_, aty);
    for (int j = 0; j < f_.n; j++) {
      const double l = f_.l[j], u = f_.u[j];
      double x = xt[j];
      if (hl_[j] && hu_[j]) {
        const double margin = std::min(1.0, 0.5 * (u - l));
        x = std::clamp(x, l + margin, u - margin);
      } else if (hl_[j]) {
        x = std::max(x, l + 1.0);
      } else if (hu_[j]) {
        x = std::min(x, u - 1.0);
      }
      x_[j] = x;
      wl_[j] = hl_[j] ? x - l : 0;
      wu_[j] = hu_[j] ? u - x : 0;
      const double zt = f_.c[j] - aty[j];
      zl_[j] = hl_[j] ? std::max(zt, 0.0) + 1.0 : 0;
      zu_[j] = hu_[j] ? std::max(-zt, 0.0) + 1.0 : 0;
    }
    rp_.resize(f_.m);
    rd_.resize(f_.n);
    return true;
  }

  // Solves the Newton system for complementarity targets rl, ru (per bound);
  // leaves dx, dy, dzl, dzu.
  bool newton(const std::vector<double>& rl, const std::vector<double>& ru) {
    const int n = f_.n;
    rhat_.resize(n);
    for (int j = 0; j < n; j++) {
      double r = rd_[j];
      if (hl_[j]) r -= rl[j] / wl_[j];
      if (hu_[j]) r += ru[j] / wu_[j];
      rhat_[j] = r;
    }
    std::vector<double> tr(n);
    for (int j = 0; j < n; j++) tr[j] = theta_[j] * rhat_[j];
    times(tr, dy_);
    for (int i = 0; i < f_.m; i++) dy_[i] += rp_[i];
    if (!ne_.solve(dy_)) return false;
    times_t(dy_, dx_);
    dzl_.assign(n, 0);
    dzu_.assign(n, 0);
    for (int j = 0; j < n; j++) {
      dx_[j] = theta_[j] * (dx_[j] - rhat_[j]);
      if (hl_[j]) dzl_[j] = (rl[j] - zl_[j] * dx_[j]) / wl_[j];
      if (hu_[j]) dzu_[j] = (ru[j] + zu_[j] * dx_[j]) / wu_[j];
    }
    return true;
  }

  // Largest steps in [0, 1] that keep w and z non-negative.
  void max_steps(double& ap, double& ad) const {
    ap = 1, ad = 1;
    for (int j = 0; j < f_.n; j++) {
      if (hl_[j]) {
        if (dx_[j] < 0) ap = std::min(ap, -wl_[j] / dx_[j]);
        if (dzl_[j] < 0) ad = std::min(ad, -zl_[j] / dzl_[j]);
      }
      if (hu_[j]) {
        if (dx_[j] > 0) ap = std::min(ap, wu_[j] / dx_[j]);
        if (dzu_[j] < 0) ad = std::min(ad, -zu_[j] / dzu_[j]);
      }
    }
  }

  // Gondzio's centrality correctors: the products of the point a longer step
  // would reach are pulled into [0.1, 10] times the target, and the
  // corrected direction is kept while it allows clearly longer steps. One
  // solve each with the factorization at hand.
  bool correct_centrality(std::vector<double>& rl, std::vector<double>& ru, double target, double& ap,
                          double& ad) {
    const int n = f_.n;
    if (target <= 0) return true;
    std::vector<double> sx, sy, szl, szu;
    for (int pass = 0; pass < kCorrectors; pass++) {
      if (std::min(ap, ad) >= 1.0) break;
      const double tp = std::min(1.0, 1.5 * ap + 0.1), td = std::min(1.0, 1.5 * ad + 0.1);
      std::vector<double> cl(rl), cu(ru);
      auto pull = [&](double v) {
        if (v < 0.1 * target) return 0.1 * target - v;
        if (v > 10 * target) return std::max(10 * target - v, -10 * target);
        return 0.0;
      };
      for (int j = 0; j < n; j++) {
        if (hl_[j]) cl[j] += pull((wl_[j] + tp * dx_[j]) * (zl_[j] + td * dzl_[j]));
        if (hu_[j]) cu[j] += pull((wu_[j] - tp * dx_[j]) * (zu_[j] + td * dzu_[j]));
      }
      sx = dx_, sy = dy_, szl = dzl_, szu = dzu_;
      if (!newton(cl, cu)) return false;
      double np = 0, nd = 0;
      max_steps(np, nd);
      if (std::min(np, nd) < 1.01 * std::min(ap, ad)) {
        dx_.swap(sx), dy_.swap(sy), dzl_.swap(szl), dzu_.swap(szu);
        break;
      }
      ap = np, ad = nd;
      rl.swap(cl), ru.swap(cu);
    }
    return true;
  }

  bool step(double& ap, double& ad) {
    const int n = f_.n;
    for (int j = 0; j < n; j++) {
      double inv = kPrimalReg;
      if (hl_[j]) inv += zl_[j] / wl_[j];
      if (hu_[j]) inv += zu_[j] / wu_[j];
      theta_[j] = 1.0 / inv;
    }
    if (!ne_.factorize(theta_)) return false;
    const double m0 = mu();
    // Predictor: the affine-scaling direction.
    std::vector<double> rl(n, 0), ru(n, 0);
    for (int j = 0; j < n; j++) {
      if (hl_[j]) rl[j] = -wl_[j] * zl_[j];
      if (hu_[j]) ru[j] = -wu_[j] * zu_[j];
    }
    if (!newton(rl, ru)) return false;
    max_steps(ap, ad);
    double s = 0;
    int k = 0;
    for (int j = 0; j < n; j++) {
      if (hl_[j]) s += (wl_[j] + ap * dx_[j]) * (zl_[j] + ad * dzl_[j]), k++;
      if (hu_[j]) s += (wu_[j] - ap * dx_[j]) * (zu_[j] + ad * dzu_[j]), k++;
    }
    const double maff = k ? s / k : 0;
    const double sigma = m0 > 0 ? std::pow(std::clamp(maff / m0, 0.0, 1.0), 3) : 0;
    // Corrector: centring plus the second-order term of the predictor.
    for (int j = 0; j < n; j++) {
      if (hl_[j]) rl[j] = sigma * m0 - wl_[j] * zl_[j] - dx_[j] * dzl_[j];
      if (hu_[j]) ru[j] = sigma * m0 - wu_[j] * zu_[j] + dx_[j] * dzu_[j];
    }
    if (!newton(rl, ru)) return false;
    max_steps(ap, ad);
    // Correctors away from the optimum only: near it they leave a less
    // central point, and the crossover then has more to do.
    if (gap_ > kCorrectUntil && !correct_centrality(rl, ru, sigma * m0, ap, ad)) return false;
    ap = std::min(1.0, kStepFraction * ap);
    ad = std::min(1.0, kStepFraction * ad);
    for (int j = 0; j < n; j++) {
      x_[j] += ap * dx_[j];
      if (hl_[j]) wl_[j] += ap * dx_[j], zl_[j] += ad * dzl_[j];
      if (hu_[j]) wu_[j] -= ap * dx_[j], zu_[j] += ad * dzu_[j];
    }
    for (int i = 0; i < f_.m; i++) y_[i] += ad * dy_[i];
    return true;
  }

  const equality_form& f_;
  const options& opt_;
  normal_equations ne_;
  std::vector<char> hl_, hu_;
  std::vector<double> x_, wl_, wu_, zl_, zu_, y_, theta_;
  std::vector<double> rp_, rd_, rhat_, dx_, dy_, dzl_, dzu_;
  double pinf_ = 0, dinf_ = 0, gap_ = 0;
};

}  // namespace

result solve(const problem& lp, const options& opt) {
  result res;
  equality_form f = build(lp);
  res.x.assign(lp.n, 0);
  res.z.assign(lp.n, 0);
  res.y.assign(lp.m, 0);
  res.activity.assign(lp.m, 0);
  if (f.empty_row_infeasible) {
    res.status = outcome::diverged;
    return res;
  }
  if (f.m == 0 || f.n == 0) {
    res.status = outcome::not_converged;  // nothing for the normal equations: the simplex decides
    return res;
  }
  scale(f);
  thread_limit threads(cholmod().handle, opt.threads);
  mehrotra method(f, opt);
  res.status = method.run(res.iterations);
  res.primal_residual = method.pinf();
  res.dual_residual = method.dinf();
  res.relative_gap = method.gap();
  // Back to the caller's units and indices.
  const std::vector<double>& x = method.x();
  const std::vector<double>& y = method.y();
  const std::vector<double> z = method.z();
  for (int j = 0; j < lp.n; j++) {
    const int v = f.var_of_col[j];
    if (v < 0) {
      res.x[j] = f.fixed[j];
      continue;
    }
    res.x[j] = x[v] * f.S[v] * f.gb;
    res.z[j] = z[v] * f.gc / f.S[v];
  }
  for (int i = 0; i < lp.m; i++) {
    const int r = f.row_of[i];
    if (r >= 0) res.y[i] = y[r] * f.R[r] * f.gc;
  }
  // Fixed columns' reduced costs and the activities from the caller's matrix.
  for (int j = 0; j < lp.n; j++) {
    double s = 0;
    for (int k = lp.start[j]; k < lp.start[j + 1]; k++) {
      res.activity[lp.index[k]] += lp.value[k] * res.x[j];
      s += lp.value[k] * res.y[lp.index[k]];
    }
    if (f.var_of_col[j] < 0) res.z[j] = lp.c[j] - s;
    res.objective += lp.c[j] * res.x[j];
  }
  return res;
}

}  // namespace vx::ipm
