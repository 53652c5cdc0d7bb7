// Scaling: row factors r_i and column factors c_j so that the stored
// coefficients r_i*a_ij*c_j lie close to 1 in magnitude.
//
// The factors live in model->scalars (rows 0..rows, then columns); while
// scaling_active is set every stored value is in scaled units and the public
// getters convert back. A re-scale (SCL_EACH_SOLVE) computes a fresh set of
// pass factors on top of the stored data, multiplies them into scalars and
// applies exactly those pass factors to the data, so data and scalars agree.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/report.hpp"
#include "prep/prep.hpp"
#include "prep/prep_internal.hpp"

namespace vx {

namespace {

constexpr double kMinScale = 1e-10;
constexpr double kMaxScale = 1e10;

double clamp_scale(double f) {
  if (!(f == f)) return 1.0;  // NaN from degenerate statistics: leave unscaled
  if (f < kMinScale) return kMinScale;
  if (f > kMaxScale) return kMaxScale;
  return f;
}

bool is_int_column(const model_rec* m, int j) {
  return m->column_flags && (m->column_flags[j] & 1);
}

// Creates scalars (all 1.0) sized like the other arrays over variables.
bool ensure_scalars(model_rec* m) {
  if (m->scalars) return true;
  int cap = m->sum_capacity > m->n_total ? m->sum_capacity : m->n_total;
  double* s = static_cast<double*>(std::malloc(sizeof(double) * (size_t)(cap + 1)));
  if (!s) {
    report(m, 1, "alloc of %d bytes failed\n", (int)(sizeof(double) * (size_t)(cap + 1)));
    return false;
  }
  for (int i = 0; i <= cap; ++i) s[i] = 1.0;
  m->scalars = s;
  return true;
}

void mark_data_changed(model_rec* m) {
  m->refactor_request = 1;
  m->bounds_unshifted = 1;
}

// Statistics of one row or column over the values seen.
struct scale_stat {
  double lo, hi;  // smallest / largest (or count / sum for the average type)
  int n;
};

struct scaler_settings {
  int type;
  bool squared, logs;
};

void stat_reset(std::vector<scale_stat>& st, const scaler_settings& cfg) {
  for (auto& s : st) {
    s.n = 0;
    if (cfg.type == SCL_TYPE_AVERAGE) {
      s.lo = 0;
      s.hi = 0;
    } else {
      s.lo = HUGE_VAL;
      s.hi = -HUGE_VAL;
    }
  }
}

void stat_add(scale_stat& s, double v, const scaler_settings& cfg) {
  s.n++;
  if (cfg.type == SCL_TYPE_AVERAGE) {
    s.lo += 1;
    s.hi += v;
  } else {
    if (v < s.lo) s.lo = v;
    if (v > s.hi) s.hi = v;
  }
}

double stat_value(double a, const scaler_settings& cfg) {
  if (cfg.logs) return std::log(a);
  if (cfg.squared) return a * a;
  return a;
}

// Factor from one statistic.
double stat_factor(const scale_stat& s, const scaler_settings& cfg) {
  if (s.n == 0) return 1.0;
  double g;
  switch (cfg.type) {
    case SCL_TYPE_AVERAGE: g = s.lo > 0 ? s.hi / s.lo : (cfg.logs ? 0.0 : 1.0); break;
    case SCL_TYPE_MIDRANGE: g = (s.hi + s.lo) / 2; break;
    case SCL_TYPE_GEOMETRIC:
      // In log space the geometric mean is the mean of the two logarithms
      // (their product has no meaning and may be negative).
      g = cfg.logs ? (s.hi + s.lo) / 2 : std::sqrt(s.hi * s.lo);
      break;
    case SCL_TYPE_MAX: g = s.hi; break;
    default: g = cfg.logs ? 0.0 : 1.0; break;
  }
  double f;
  if (cfg.logs)
    f = std::exp(-g);
  else if (g == 0)
    f = 1.0;
  else if (cfg.squared)
    f = 1.0 / std::sqrt(g);
  else
    f = 1.0 / g;
  return clamp_scale(f);
}

// The running pass factors of one scaling run (product of all passes so far).
struct pass_factors {
  std::vector<double> row;  // 0..rows
  std::vector<double> col;  // 0..columns (0 unused)
};

// One pass of the simple scaler; multiplies its factors into pf and
// returns its change measure.
double simple_pass(model_rec* m, pass_factors& pf, const scaler_settings& cfg, bool scale_int) {
  const int rows = m->n_rows, cols = m->n_columns;
  const double eps = m->eps_primal;
  std::vector<scale_stat> st((size_t)std::max(rows + 1, cols + 1));
  mat_view mv(m);

  // Rows.
  st.resize((size_t)rows + 1);
  stat_reset(st, cfg);
  for (int j = 1; j <= cols; ++j)
    for (int k = mv.begin(j); k < mv.end(j); ++k) {
      int i = mv.row(k);
      if (i < 0) continue;
      double v = std::fabs(mv.value(k) * pf.row[(size_t)i] * pf.col[(size_t)j]);
      if (v == 0) continue;
      stat_add(st[(size_t)i], stat_value(v, cfg), cfg);
    }
  std::vector<double> rf((size_t)rows + 1);
  bool rows_changed = false;
  for (int i = 0; i <= rows; ++i) {
    rf[(size_t)i] = stat_factor(st[(size_t)i], cfg);
    if (std::fabs(rf[(size_t)i] - 1) > eps) rows_changed = true;
  }
  if (rows_changed)
    for (int i = 0; i <= rows; ++i) pf.row[(size_t)i] *= rf[(size_t)i];

  // Columns, with the updated row factors.
  std::vector<scale_stat> cst((size_t)cols + 1);
  stat_reset(cst, cfg);
  for (int j = 1; j <= cols; ++j) {
    if (!scale_int && is_int_column(m, j)) continue;
    for (int k = mv.begin(j); k < mv.end(j); ++k) {
      int i = mv.row(k);
      if (i < 0) continue;
      double v = std::fabs(mv.value(k) * pf.row[(size_t)i] * pf.col[(size_t)j]);
      if (v == 0) continue;
      stat_add(cst[(size_t)j], stat_value(v, cfg), cfg);
    }
  }
  std::vector<double> cf((size_t)cols + 1, 1.0);
  bool cols_changed = false;
  for (int j = 1; j <= cols; ++j) {
    cf[(size_t)j] = (!scale_int && is_int_column(m, j)) ? 1.0 : stat_factor(cst[(size_t)j], cfg);
    if (std::fabs(cf[(size_t)j] - 1) > eps) cols_changed = true;
  }
  if (cols_changed)
    for (int j = 1; j <= cols; ++j) pf.col[(size_t)j] *= cf[(size_t)j];

  if (!rows_changed && !cols_changed) return 0;
  double lr = 0, lc = 0;
  if (rows_changed)
    for (int i = 0; i <= rows; ++i) lr += std::log(rf[(size_t)i]);
  if (cols_changed)
    for (int j = 1; j <= cols; ++j) lc += std::log(cf[(size_t)j]);
  double R = std::exp(lr / (rows > 0 ? rows : 1));
  double C = std::exp(lc / (cols > 0 ? cols : 1));
  return 1 - std::sqrt(R * C);
}

// Least-squares scaling (Curtis and Reid): minimise
// sum (ln|a_ij| - rho_i - gamma_j)^2 over the stored coefficients by
// conjugate gradients on the normal equations
//   diag(row counts) rho + Z gamma = row log sums
//   Z' rho + diag(col counts) gamma = column log sums.
// Returns true when it produced factors (multiplied into pf).
bool least_squares_scale(model_rec* m, pass_factors& pf, bool scale_int) {
  const int rows = m->n_rows, cols = m->n_columns;
  mat_view mv(m);
  int nz = 0;
  double sumsq = 0;
  std::vector<double> rsum((size_t)rows + 1, 0.0), csum((size_t)cols + 1, 0.0);
  std::vector<double> rcnt((size_t)rows + 1, 0.0), ccnt((size_t)cols + 1, 0.0);
  for (int j = 1; j <= cols; ++j)
    for (int k = mv.begin(j); k < mv.end(j); ++k) {
      int i = mv.row(k);
      if (i < 0) continue;
      double a = std::fabs(mv.value(k) * pf.row[(size_t)i] * pf.col[(size_t)j]);
      if (a == 0) continue;
      double l = std::log(a);
      ++nz;
      sumsq += l * l;
      rsum[(size_t)i] += l;
      csum[(size_t)j] += l;
      rcnt[(size_t)i] += 1;
      ccnt[(size_t)j] += 1;
    }
  if (nz == 0 || 0.1 * nz > sumsq) return false;  // already well scaled
  for (auto& c : rcnt)
    if (c == 0) c = 1;
  for (size_t j = 1; j < ccnt.size(); ++j)
    if (ccnt[j] == 0) ccnt[j] = 1;

  double frac = m->scale_limit - std::floor(m->scale_limit);
  double eps = frac > 0.01 ? frac : 0.01;

  const size_t n = (size_t)rows + 1 + (size_t)cols;  // rho 0..rows, gamma 1..cols at rows+j
  auto apply = [&](const std::vector<double>& x, std::vector<double>& y) {
    for (int i = 0; i <= rows; ++i) y[(size_t)i] = rcnt[(size_t)i] * x[(size_t)i];
    for (int j = 1; j <= cols; ++j) y[(size_t)(rows + j)] = ccnt[(size_t)j] * x[(size_t)(rows + j)];
    for (int j = 1; j <= cols; ++j)
      for (int k = mv.begin(j); k < mv.end(j); ++k) {
        int i = mv.row(k);
        if (i < 0 || mv.value(k) == 0) continue;
        y[(size_t)i] += x[(size_t)(rows + j)];
        y[(size_t)(rows + j)] += x[(size_t)i];
      }
  };
  std::vector<double> x(n, 0.0), b(n, 0.0), r(n), p(n), q(n);
  for (int i = 0; i <= rows; ++i) {
    b[(size_t)i] = rsum[(size_t)i];
    x[(size_t)i] = rsum[(size_t)i] / rcnt[(size_t)i];
  }
  for (int j = 1; j <= cols; ++j) b[(size_t)(rows + j)] = csum[(size_t)j];
  apply(x, q);
  double rr = 0;
  for (size_t t = 0; t < n; ++t) {
    r[t] = b[t] - q[t];
    p[t] = r[t];
    rr += r[t] * r[t];
  }
  const double target = eps * nz;
  const int max_iter = 2 * (int)n + 10;
  for (int it = 0; it < max_iter && rr > target; ++it) {
    if ((it & 15) == 15 && prep_stopped(m)) break;
    apply(p, q);
    double pq = 0;
    for (size_t t = 0; t < n; ++t) pq += p[t] * q[t];
    if (!(pq > 0)) break;
    double alpha = rr / pq;
    double rr_new = 0;
    for (size_t t = 0; t < n; ++t) {
      x[t] += alpha * p[t];
      r[t] -= alpha * q[t];
      rr_new += r[t] * r[t];
    }
    double beta = rr_new / rr;
    rr = rr_new;
    for (size_t t = 0; t < n; ++t) p[t] = r[t] + beta * p[t];
  }

  const double eps_p = m->eps_primal;
  std::vector<double> rf((size_t)rows + 1), cf((size_t)cols + 1, 1.0);
  bool rch = false, cch = false;
  for (int i = 0; i <= rows; ++i) {
    rf[(size_t)i] = clamp_scale(std::exp(-x[(size_t)i]));
    if (std::fabs(rf[(size_t)i] - 1) > eps_p) rch = true;
  }
  for (int j = 1; j <= cols; ++j) {
    cf[(size_t)j] = (!scale_int && is_int_column(m, j)) ? 1.0 : clamp_scale(std::exp(-x[(size_t)(rows + j)]));
    if (std::fabs(cf[(size_t)j] - 1) > eps_p) cch = true;
  }
  if (rch)
    for (int i = 0; i <= rows; ++i) pf.row[(size_t)i] *= rf[(size_t)i];
  if (cch)
    for (int j = 1; j <= cols; ++j) pf.col[(size_t)j] *= cf[(size_t)j];
  return true;
}

double round_pow2(double f) {
  if (f == 1.0) return f;
  if (f < 2) {
    double e = std::ceil(std::log2(2 / f) - 0.5);
    return std::ldexp(1.0, -(int)e);
  }
  double e = std::ceil(std::log2(f / 2) - 0.5);
  return std::ldexp(1.0, (int)e);
}

bool finite(const model_rec* m, double v) { return std::fabs(v) < m->infinity_value; }

// Multiplies the data of row i by f (coefficients, rhs, range, row lower entry).
void scale_row_data(model_rec* m, int i, double f) {
  if (finite(m, m->orig_rhs[i])) m->orig_rhs[i] *= f;
  if (finite(m, m->orig_upbo[i])) m->orig_upbo[i] *= f;
  if (m->orig_lowbo[i] != 0 && finite(m, m->orig_lowbo[i])) m->orig_lowbo[i] *= f;
}

// Column j's bounds divided by f (semi-continuous marker too).
void scale_col_data(model_rec* m, int j, double f) {
  int v = m->n_rows + j;
  if (m->orig_lowbo[v] > -m->infinity_value) m->orig_lowbo[v] /= f;
  if (m->orig_upbo[v] < m->infinity_value) m->orig_upbo[v] /= f;
  if (m->sc_bounds && m->sc_bounds[j] != 0) m->sc_bounds[j] /= f;
}

// Multiplies the stored data by the given row and column factors.
void apply_factors(model_rec* m, const std::vector<double>& rf, const std::vector<double>& cf, bool do_cols) {
  // The walk below is by columns: a matrix in row-entry mode is turned back first.
  if (m->matrix && m->matrix->row_mode) mat_flip_orientation(m->matrix, true);
  const int rows = m->n_rows, cols = m->n_columns;
  mat_view mv(m);
  for (int j = 1; j <= cols; ++j) {
    double c = do_cols ? cf[(size_t)j] : 1.0;
    for (int k = mv.begin(j); k < mv.end(j); ++k)
      if (mv.row(k) >= 0) mv.value(k) *= rf[(size_t)mv.row(k)] * c;
  }
  for (int i = 0; i <= rows; ++i)
    if (rf[(size_t)i] != 1.0) scale_row_data(m, i, rf[(size_t)i]);
  if (do_cols)
    for (int j = 1; j <= cols; ++j)
      if (cf[(size_t)j] != 1.0) scale_col_data(m, j, cf[(size_t)j]);
}

}  // namespace

// ---- conversions ----

double to_stored_value(const model_rec* m, double value, int index) {
  if (std::fabs(value) >= m->infinity_value) return value < 0 ? -m->infinity_value : m->infinity_value;
  if (!is_scaled(m)) return value;
  if (index <= m->n_rows) return value * m->scalars[index];
  return value / m->scalars[index];
}

double to_user_value(const model_rec* m, double value, int index) {
  if (std::fabs(value) >= m->infinity_value) return value < 0 ? -m->infinity_value : m->infinity_value;
  if (!is_scaled(m)) return value;
  if (index <= m->n_rows) return value / m->scalars[index];
  return value * m->scalars[index];
}

double to_stored_coef(const model_rec* m, double value, int row, int column) {
  if (!is_scaled(m)) return value;
  return value * m->scalars[row] * m->scalars[m->n_rows + column];
}

double to_user_coef(const model_rec* m, double value, int row, int column) {
  if (!is_scaled(m)) return value;
  return value / (m->scalars[row] * m->scalars[m->n_rows + column]);
}

// ---- scaling run ----

double run_scaling(model_rec* m) {
  if (!m || m->scale_mode == 0) return 0;
  const bool each_solve = (m->scale_mode & SCL_EACH_SOLVE) != 0;
  if (is_scaled(m) && !(each_solve && m->bb_level <= 0)) return 0;
  if (!m->matrix) return 0;
  presolve_state* ps = prep_state(m);
  if (!ps) return 0;

  const int rows = m->n_rows, cols = m->n_columns;
  const int type = m->scale_mode & 7;
  const bool scale_int = (m->scale_mode & SCL_INTEGER_COLUMNS) != 0;
  pass_factors pf;
  pf.row.assign((size_t)rows + 1, 1.0);
  pf.col.assign((size_t)cols + 1, 1.0);

  double measure = 0;
  bool produced = false;
  if (type == SCL_TYPE_ITERATIVE) {
    produced = least_squares_scale(m, pf, scale_int);
    measure = produced ? 1 : 0;
  } else {
    scaler_settings cfg{type, (m->scale_mode & SCL_SQUARED) != 0, (m->scale_mode & SCL_IN_LOGS) != 0};
    int n = (int)std::floor(m->scale_limit);
    double eps = m->scale_limit - n;
    if (n == 0) {
      n = m->scale_limit > 0 ? 5 : 1;
      eps = m->scale_limit;
    }
    if (eps < 1) {
      double prod = 1;
      for (int pass = 0; pass < n; ++pass) {
        if (pass > 0 && prep_stopped(m)) break;
        double h = simple_pass(m, pf, cfg, scale_int);
        prod *= 1 + h;
        produced = true;
        if (std::fabs(h) <= eps) break;
      }
      measure = prod - 1;
    }
  }

  if (produced && std::fabs(measure) >= m->eps_primal) {
    if ((m->scale_mode & SCL_FINAL_MAX_PASS) && type != SCL_TYPE_ITERATIVE) {
      // By the largest entry and without any mode bit (integer columns too).
      scaler_settings cfg{SCL_TYPE_MAX, false, false};
      simple_pass(m, pf, cfg, false);
    }
    if (!ensure_scalars(m)) return 0;
    // New totals; with power-of-2 rounding the totals are rounded and the
    // data get the ratio to the old totals (exact when both are powers of 2).
    std::vector<double> rf((size_t)rows + 1), cf((size_t)cols + 1, 1.0);
    const bool pow2 = (m->scale_mode & SCL_ROUND_POW2) != 0;
    for (int i = 0; i <= rows; ++i) {
      double old = m->scalars[i];
      double tot = old * pf.row[(size_t)i];
      if (pow2) tot = round_pow2(tot);
      tot = clamp_scale(tot);
      rf[(size_t)i] = tot / old;
      m->scalars[i] = tot;
    }
    for (int j = 1; j <= cols; ++j) {
      double old = m->scalars[rows + j];
      double tot = old * pf.col[(size_t)j];
      if (pow2) tot = round_pow2(tot);
      tot = clamp_scale(tot);
      cf[(size_t)j] = tot / old;
      m->scalars[rows + j] = tot;
    }
    m->scaling_active = 1;
    apply_factors(m, rf, cf, true);
    ps->columns_scaled = 1;
    mark_data_changed(m);
    return measure;
  }

  // No significant change: drop the scaling. Data already scaled by an
  // earlier solve are brought back to the caller's units first.
  if (is_scaled(m))
    unscale_model(m);
  else if (m->scalars) {
    std::free(m->scalars);
    m->scalars = nullptr;
  }
  m->scaling_active = 0;
  ps->columns_scaled = 0;
  return measure;
}

void unscale_model(model_rec* m) {
  if (!m) return;
  presolve_state* ps = prep_state(m);
  if (is_scaled(m)) {
    const int rows = m->n_rows, cols = m->n_columns;
    std::vector<double> rf((size_t)rows + 1), cf((size_t)cols + 1, 1.0);
    for (int i = 0; i <= rows; ++i) rf[(size_t)i] = 1.0 / m->scalars[i];
    for (int j = 1; j <= cols; ++j) cf[(size_t)j] = 1.0 / m->scalars[rows + j];
    apply_factors(m, rf, cf, true);
    mark_data_changed(m);
  }
  if (m->scalars) {
    std::free(m->scalars);
    m->scalars = nullptr;
  }
  m->scaling_active = 0;
  if (ps) ps->columns_scaled = 0;
}

void remove_column_scaling(model_rec* m) {
  if (!m) return;
  presolve_state* ps = prep_state(m);
  if (!ps || !ps->columns_scaled || !is_scaled(m)) return;
  const int rows = m->n_rows, cols = m->n_columns;
  std::vector<double> rf((size_t)rows + 1, 1.0), cf((size_t)cols + 1, 1.0);
  for (int j = 1; j <= cols; ++j) cf[(size_t)j] = 1.0 / m->scalars[rows + j];
  apply_factors(m, rf, cf, true);
  for (int j = 1; j <= cols; ++j) m->scalars[rows + j] = 1.0;
  ps->columns_scaled = 0;
  mark_data_changed(m);
}

}  // namespace vx
