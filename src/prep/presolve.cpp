// Presolve: on the first solve of a model, remove columns that can be fixed
// and rows that are empty, redundant, duplicated or singletons, tighten
// bounds and optionally turn set-packing rows into SOS1 sets; then delete
// what was removed, keeping the caller's numbering in the index maps. Every
// solve ends here with the crash basis and the scaling.
//
// The reductions work on the stored (internal) form: every row reads
// lo <= sum a_ij x_j <= hi with a_ij the stored coefficient (greater-or-equal
// rows negated), hi = orig_rhs[i] and lo = hi - range. The objective row is
// the minimised form. Activity bounds are recomputed from the active columns
// whenever a row is examined, so they never go stale.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/lifecycle.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "mip/sos.hpp"
#include "prep/lp_presolve.hpp"
#include "prep/prep.hpp"
#include "prep/prep_internal.hpp"

namespace vx {

// The model summary of the reports (report/report.cpp).
void report_model_summary(model_rec* model, bool header, const char* caption);

namespace {

constexpr double kRowCheckTol = 1e-5;

enum : unsigned char { COL_INT = 1, COL_SC = 2, COL_SOS = 4 };

int set_count(const model_rec* m) { return m->sos_groups ? sos_count(m) : 0; }

struct activity {
  double lo, hi;  // +-inf when unbounded
};

class presolver {
 public:
  explicit presolver(model_rec* m)
      : m_(m), rows_(m->n_rows), cols_(m->n_columns), eps_(m->eps_primal), inf_(m->infinity_value), mv_(m) {}

  int run();

 private:
  model_rec* m_;
  const int rows_, cols_;
  const double eps_, inf_;
  mat_view mv_;
  row_index ri_;
  std::vector<char> row_on_, col_on_, kept_fixed_;
  const bool keep_columns_ = m_->lag_matrix != nullptr;
  std::vector<int> row_cnt_, col_cnt_;
  int status_ = STATUS_RUNNING;
  bool unbounded_seen_ = false;  // a column improves the objective without limit
  int n_cols_removed_ = 0, n_singletons_ = 0, n_tightened_ = 0, n_rows_removed_ = 0, n_sos_ = 0;
  bool changed_ = false;

  // ---- data access ----
  int var(int j) const { return rows_ + j; }
  double lo(int j) const { return m_->orig_lowbo[var(j)]; }
  double up(int j) const { return m_->orig_upbo[var(j)]; }
  unsigned char flags(int j) const { return m_->column_flags ? m_->column_flags[j] : 0; }
  bool is_int(int j) const { return flags(j) & COL_INT; }
  bool is_sc(int j) const { return (flags(j) & COL_SC) || (m_->sc_bounds && m_->sc_bounds[j] != 0); }
  bool is_sos(int j) const { return flags(j) & COL_SOS; }
  bool inf(double v) const { return std::fabs(v) >= inf_; }
  double row_hi(int i) const { return m_->orig_rhs[i]; }
  double row_lo(int i) const {
    double r = m_->orig_upbo[i];
    if (inf(r) || inf(m_->orig_rhs[i])) return -inf_;
    return m_->orig_rhs[i] - r;
  }
  bool is_eq(int i) const { return (m_->row_type[i] & 3) == ROW_EQ; }
  // The column's lower bound as it counts for activities (0 is admissible
  // for a semi-continuous column).
  double act_lo(int j) const { return is_sc(j) && lo(j) > 0 ? 0.0 : lo(j); }
  bool straddles(int j) const { return lo(j) < 0 && up(j) >= 0; }
  // Generated names live in a process-wide buffer: only ask for one when
  // the message is actually produced.
  bool verbose5() const { return m_->verbosity >= 5; }
  const char* col_name(int j) { return get_col_name(m_, j); }
  const char* row_kind_name(int i) const {
    if (i < 0 || i > rows_) return "Error";
    if (is_eq(i)) return "EQ";
    if (inf(row_hi(i)) && inf(row_lo(i))) return "FR";
    if ((m_->row_type[i] & 3) == ROW_GE) return "GE";
    if ((m_->row_type[i] & 3) == ROW_LE) return "LE";
    return "Error";
  }
  double objective_coef(int j) const {
    double c = 0;
    for (int k = mv_.begin(j); k < mv_.end(j); ++k)
      if (mv_.row(k) == 0) c = mv_.value(k);
    return c;
  }

  activity row_activity(int i) const;
  bool row_one_signed(int i, int* sign, bool* any_straddle) const;

  // ---- reductions ----
  bool poll();
  bool poll_now(int index);
  bool stopped_ = false;
  bool fix_column(int j, double value);
  bool tighten_column(int j, double new_lo, double new_up);
  void remove_row(int i);
  void set_row_bounds(int i, double lo, double hi);
  void make_equality(int i);
  bool dual_zero_value(int j, double* value);
  void column_pass();
  void duplicate_row_pass();
  void row_pass();
  void sos_conversion();
  bool apply_reductions();
  void objective_range();
  void settle_unbounded();
};

bool presolver::poll() {
  // The presolve variant of the poll: time-out first, then the abort
  // callback's answer as it is. A stop is remembered (prep_stopped).
  presolve_state* ps = m_->prep;
  if (ps->stop_status) return true;
  if (m_->timeout_seconds > 0 && timer_now() - m_->time_started - m_->timeout_seconds > 0) {
    m_->solve_status = STATUS_TIMEOUT;
    ps->stop_status = STATUS_TIMEOUT;
    return true;
  }
  if (m_->abort_fn) {
    int r = call_abort_fn(m_);
    if (r == 255 && m_->bb_level > 1) {
      m_->search_break = 2;
      return false;
    }
    if (r != 0) {
      ps->stop_status = STATUS_USER_ABORT;
      m_->abort_asked = VX_TRUE;  // the solve's later polls stop on it too
    }
    return r != 0;
  }
  return false;
}

// The passes poll every few thousand rows or columns, so that one pass
// over a big model cannot overrun the time limit.
bool presolver::poll_now(int index) {
  if ((index & 4095) != 4095 || !poll()) return false;
  stopped_ = true;
  return true;
}

activity presolver::row_activity(int i) const {
  double lo_sum = 0, hi_sum = 0;
  bool lo_inf = false, hi_inf = false;
  for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
    int j = ri_.col[(size_t)t];
    if (!col_on_[(size_t)j]) continue;
    double a = mv_.value(ri_.pos[(size_t)t]);
    double l = act_lo(j), u = up(j);
    double amin = a > 0 ? l : u, amax = a > 0 ? u : l;
    if (inf(amin)) lo_inf = true; else lo_sum += a * amin;
    if (inf(amax)) hi_inf = true; else hi_sum += a * amax;
  }
  return {lo_inf ? -inf_ : lo_sum, hi_inf ? inf_ : hi_sum};
}

// Sign of the row's active coefficients (+1, -1; 0 when mixed or empty).
bool presolver::row_one_signed(int i, int* sign, bool* any_straddle) const {
  int s = 0;
  bool mixed = false;
  *any_straddle = false;
  for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
    int j = ri_.col[(size_t)t];
    if (!col_on_[(size_t)j]) continue;
    double a = mv_.value(ri_.pos[(size_t)t]);
    int sa = a > 0 ? 1 : -1;
    if (s == 0) s = sa; else if (s != sa) mixed = true;
    if (straddles(j)) *any_straddle = true;
  }
  *sign = mixed ? 0 : s;
  return !mixed && s != 0;
}

bool presolver::fix_column(int j, double value) {
  double l = lo(j), u = up(j);
  if (l > u + eps_) {
    report(m_, 4, "presolve: Found variable bound infeasibility for column %d\n", rows_ + j);
    status_ = STATUS_INFEASIBLE;
    return false;
  }
  if (inf(value)) {
    // No finite optimum needed (no objective entry): take a finite bound, else 0.
    value = !inf(l) ? l : !inf(u) ? u : 0.0;
  }
  // Zero is always admissible for a semi-continuous column.
  const bool sc_zero = is_sc(j) && value == 0;
  // A value outside the bounds (a singleton row's quotient a hair above the
  // upper bound, say) goes to the nearer bound: the lower one moved the
  // column across its whole range and lost the optimum.
  if (!sc_zero && (value < l || value > u)) value = value > u ? u : l;
  if (inf(value)) value = 0;
  if (keep_columns_) {
    // The Lagrangean rows (kept apart from the matrix) still need the
    // column: fix it by its bounds and leave it in the model.
    if (l != value || u != value) changed_ = true;
    m_->orig_lowbo[var(j)] = m_->orig_upbo[var(j)] = value;
    kept_fixed_[(size_t)j] = 1;
    return true;
  }
  m_->orig_lowbo[var(j)] = m_->orig_upbo[var(j)] = value;
  orig_index_map* map = m_->index_map;
  if (m_->full_values) m_->full_values[map->original_rows + j] = value;
  for (int k = mv_.begin(j); k < mv_.end(j); ++k) {
    int i = mv_.row(k);
    if (i < 0) continue;
    double d = value * mv_.value(k);
    if (!inf(m_->orig_rhs[i])) {
      m_->orig_rhs[i] -= d;
      if (std::fabs(m_->orig_rhs[i]) < eps_) m_->orig_rhs[i] = 0;
    }
    if (i > 0) map->removed_contribution[i] += d;
    if (row_on_[(size_t)i]) row_cnt_[(size_t)i]--;
  }
  col_on_[(size_t)j] = 0;
  col_cnt_[(size_t)j] = 0;
  n_cols_removed_++;
  changed_ = true;
  return true;
}

bool presolver::tighten_column(int j, double new_lo, double new_up) {
  double l = lo(j), u = up(j);
  bool any = false;
  // Integer columns round with eps_int so that a bound a hair below an
  // integer (2.9999999) does not cut that integer off.
  const double ei = m_->eps_int;
  if (new_up < inf_ && new_up < u - eps_) {
    u = is_int(j) ? std::floor(new_up + ei) : new_up;
    any = true;
  }
  if (new_lo > -inf_ && new_lo > l + eps_) {
    l = is_int(j) ? std::ceil(new_lo - ei) : new_lo;
    any = true;
  }
  if (!any) return true;
  n_tightened_++;
  if (!inf(l)) l = snap_to_integer(l, ei);
  if (!inf(u)) u = snap_to_integer(u, ei);
  if (l - u >= eps_) {
    report(m_, 3, "presolve_coltighten: Found LB %g > UB %g for column %d\n", l, u, j);
    return false;
  }
  if (l > u) l = u;
  if (m_->trace_on || m_->verbosity > 5)
    report(m_, 4, "presolve_coltighten: Replaced bounds on column %d to [%g ... %g]\n", j, l, u);
  m_->orig_lowbo[var(j)] = l;
  m_->orig_upbo[var(j)] = u;
  changed_ = true;
  return true;
}

void presolver::remove_row(int i) {
  // Keep the row's coefficients (caller's sign) so that its activity can be
  // reported after it is deleted.
  removed_row rr;
  rr.orig_row = i;
  const double sgn = (m_->row_type[i] & 3) == ROW_GE ? -1.0 : 1.0;
  const std::vector<int>& rw = m_->prep->rewritten_row_slot;
  if ((size_t)i < rw.size() && rw[(size_t)i] > 0)
    rr.entries = m_->prep->rewritten_rows[(size_t)rw[(size_t)i] - 1].entries;  // as the caller built it
  else
    for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t)
      rr.entries.emplace_back(ri_.col[(size_t)t], sgn * mv_.value(ri_.pos[(size_t)t]));
  m_->prep->removed_rows.push_back(std::move(rr));
  m_->prep->removed_row_slot[(size_t)i] = (int)m_->prep->removed_rows.size();

  row_on_[(size_t)i] = 0;
  for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
    int j = ri_.col[(size_t)t];
    if (col_on_[(size_t)j]) col_cnt_[(size_t)j]--;
  }
  row_cnt_[(size_t)i] = 0;
  n_rows_removed_++;
  changed_ = true;
}

// Turns row i into an equality at its upper stored bound. A greater-or-equal
// row is stored negated; an equality is not, so its sign is turned back.
void presolver::make_equality(int i) {
  if (is_eq(i)) return;
  if ((m_->row_type[i] & 3) == ROW_GE) {
    for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) mv_.value(ri_.pos[(size_t)t]) *= -1;
    m_->orig_rhs[i] = m_->orig_rhs[i] != 0 ? -m_->orig_rhs[i] : 0.0;
    m_->index_map->removed_contribution[i] *= -1;
  }
  m_->row_type[i] = ROW_EQ;
  m_->orig_upbo[i] = 0;
  m_->n_equalities++;
}

// Stores lo <= row <= hi (stored form); hi must be finite.
void presolver::set_row_bounds(int i, double lo_s, double hi_s) {
  if (is_eq(i)) {
    m_->orig_rhs[i] = hi_s;
    return;
  }
  m_->orig_rhs[i] = hi_s;
  m_->orig_upbo[i] = inf(lo_s) ? inf_ : hi_s - lo_s;
}

bool presolver::dual_zero_value(int j, double* value) {
  double l = lo(j), u = up(j);
  if (l < 0 && u > 0) return false;
  if (u - l < m_->eps_value) return false;
  int sign = 0;
  for (int k = mv_.begin(j); k < mv_.end(j); ++k) {
    int i = mv_.row(k);
    if (i < 0 || !row_on_[(size_t)i]) continue;
    if (i > 0 && !inf(m_->orig_upbo[i])) return false;  // two-sided row
    if (i > 0 && is_eq(i)) return false;
    int s = mv_.value(k) > 0 ? 1 : -1;
    if (sign == 0) sign = s; else if (sign != s) return false;
  }
  double v;
  if (sign <= 0)
    v = is_int(j) ? std::floor(u + eps_) : u;
  else
    v = is_int(j) ? std::ceil(l - eps_) : l;
  if (inf(v)) return false;
  *value = v;
  return true;
}

void presolver::column_pass() {
  for (int j = 1; j <= cols_ && status_ == STATUS_RUNNING; ++j) {
    if (poll_now(j)) return;
    if (!col_on_[(size_t)j] || kept_fixed_[(size_t)j] || is_sos(j) || is_sc(j)) continue;
    int n = col_cnt_[(size_t)j];
    double l = lo(j), u = up(j);
    if (l > u + eps_) {
      report(m_, 4, "presolve: Found variable bound infeasibility for column %d\n", rows_ + j);
      status_ = STATUS_INFEASIBLE;
      return;
    }
    if (n == 0) {
      if (l != 0 && verbose5()) report(m_, 5, "presolve: Found empty non-zero variable %s\n", col_name(j));
      double v = l;
      if (is_int(j) && !inf(v)) v = std::ceil(v - m_->eps_int);
      if (v > u) v = u;
      fix_column(j, v);
      continue;
    }
    if (u - l <= m_->eps_machine) {
      if (verbose5()) report(m_, 5, "presolve: Eliminated variable %s fixed at %g\n", col_name(j), l);
      fix_column(j, l);
      continue;
    }
    // Only entry in the objective row.
    bool only_obj = false;
    if (n == 1) {
      only_obj = true;
      for (int k = mv_.begin(j); k < mv_.end(j); ++k) {
        int i = mv_.row(k);
        if (i > 0 && row_on_[(size_t)i]) only_obj = false;
      }
    }
    if (only_obj) {
      double c = objective_coef(j);
      double v = c > 0 ? l : u;
      if (inf(v)) {
        // An unbounded direction proves nothing while the rest of the model
        // may be infeasible: keep the column and decide at the end.
        if (verbose5()) report(m_, 5, "presolve: Unbounded variable %s\n", col_name(j));
        kept_fixed_[(size_t)j] = 1;
        unbounded_seen_ = true;
        continue;
      }
      if (is_int(j)) v = c > 0 ? std::ceil(v - m_->eps_int) : std::floor(v + m_->eps_int);
      if (verbose5()) report(m_, 5, "presolve: Eliminated trivial variable %s fixed at %g\n", col_name(j), v);
      fix_column(j, v);
      continue;
    }
    double v;
    if (dual_zero_value(j, &v)) {
      if (verbose5()) report(m_, 5, "presolve: Eliminated dual-zero variable %s fixed at %g\n", col_name(j), v);
      fix_column(j, v);
    }
  }
}

void presolver::duplicate_row_pass() {
  // Rows from the last active one; each is compared with the next active
  // row before it.
  int later = 0;
  for (int i = rows_; i >= 1 && status_ == STATUS_RUNNING; --i) {
    if (poll_now(i)) return;
    if (!row_on_[(size_t)i]) continue;
    if (later == 0) {
      later = i;
      continue;
    }
    int earlier = i;
    int a_row = earlier, b_row = later;
    later = earlier;
    int n = row_cnt_[(size_t)a_row];
    if (n < 2 || n != row_cnt_[(size_t)b_row]) continue;
    // Walk both rows' active entries in column order.
    int ta = ri_.start[(size_t)a_row], ea = ri_.start[(size_t)a_row + 1];
    int tb = ri_.start[(size_t)b_row], eb = ri_.start[(size_t)b_row + 1];
    double q = 0;
    bool parallel = true;
    while (parallel) {
      while (ta < ea && !col_on_[(size_t)ri_.col[(size_t)ta]]) ++ta;
      while (tb < eb && !col_on_[(size_t)ri_.col[(size_t)tb]]) ++tb;
      if (ta >= ea || tb >= eb) {
        parallel = ta >= ea && tb >= eb;
        break;
      }
      if (ri_.col[(size_t)ta] != ri_.col[(size_t)tb]) {
        parallel = false;
        break;
      }
      double r = mv_.value(ri_.pos[(size_t)ta]) / mv_.value(ri_.pos[(size_t)tb]);
      if (q == 0)
        q = r;
      else if (std::fabs(r - q) > eps_ * (1 + std::fabs(q)))
        parallel = false;
      ++ta;
      ++tb;
    }
    if (!parallel || q == 0) continue;
    // earlier = q * later: the later row's bounds scaled by q bound the earlier row.
    double blo = row_lo(b_row), bhi = row_hi(b_row);
    double nlo = q > 0 ? (inf(blo) ? -inf_ : q * blo) : (inf(bhi) ? -inf_ : q * bhi);
    double nhi = q > 0 ? (inf(bhi) ? inf_ : q * bhi) : (inf(blo) ? inf_ : q * blo);
    double alo = row_lo(a_row), ahi = row_hi(a_row);
    double lo_s = std::max(alo, nlo), hi_s = std::min(ahi, nhi);
    if (inf(hi_s)) continue;  // a free earlier row: the row pass removes it
    if (lo_s > hi_s + eps_) {
      report(m_, 3, "presolve: Range infeasibility found involving rows %d and %d\n", a_row, b_row);
      status_ = STATUS_INFEASIBLE;
      return;
    }
    if (!inf(lo_s) && hi_s - lo_s < eps_) {
      set_row_bounds(a_row, hi_s, hi_s);
      make_equality(a_row);
    } else {
      set_row_bounds(a_row, lo_s, hi_s);
    }
    remove_row(b_row);
  }
}

void presolver::row_pass() {
  for (int i = rows_; i >= 1 && status_ == STATUS_RUNNING; --i) {
    if (poll_now(i)) return;
    if (!row_on_[(size_t)i]) continue;
    int n = row_cnt_[(size_t)i];
    double rlo = row_lo(i), rhi = row_hi(i);
    activity act = row_activity(i);
    if (n >= 2) {
      if (!inf(rlo) && act.hi < rlo - kRowCheckTol) {
        report(m_, 4, "presolve: Lower bound infeasibility in %s row %d\n", row_kind_name(i), i);
        status_ = STATUS_INFEASIBLE;
        return;
      }
      if (!inf(rhi) && act.lo > rhi + kRowCheckTol) {
        report(m_, 4, "presolve: Upper bound infeasibility in %s row %d\n", row_kind_name(i), i);
        status_ = STATUS_INFEASIBLE;
        return;
      }
    }
    int sign;
    bool straddle;
    bool one_signed = row_one_signed(i, &sign, &straddle);
    // An equality at zero over one-signed coefficients and columns that are
    // all non-negative (or all non-positive) forces every column to zero.
    if (n >= 1 && is_eq(i) && std::fabs(rhi) < eps_ && one_signed && !straddle) {
      bool all_nonneg = true, all_nonpos = true;
      for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
        int j = ri_.col[(size_t)t];
        if (!col_on_[(size_t)j]) continue;
        if (act_lo(j) < 0) all_nonneg = false;
        if (up(j) > 0) all_nonpos = false;
      }
      if (all_nonneg || all_nonpos) {
        for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
          int j = ri_.col[(size_t)t];
          if (!col_on_[(size_t)j] || is_sos(j)) continue;
          if (act_lo(j) > eps_ || up(j) < -eps_) {
            report(m_, 4, "presolve: Found row variable bound infeasibility for column %d\n", j);
            status_ = STATUS_INFEASIBLE;
            return;
          }
          // Zero is admissible for a semi-continuous column too; an upper
          // bound of 0 would read as "no upper bound" for it, so it goes.
          fix_column(j, 0);
        }
        n = row_cnt_[(size_t)i];
        act = row_activity(i);
      }
    }
    if (n == 0) {
      // An empty row is only redundant when zero satisfies it.
      if ((!inf(rlo) && rlo > eps_) || (!inf(rhi) && rhi < -eps_)) {
        report(m_, 4, "presolve: Empty %s row %d is infeasible\n", row_kind_name(i), i);
        status_ = STATUS_INFEASIBLE;
        return;
      }
      remove_row(i);
      continue;
    }
    if (n >= 2 && one_signed && !straddle && !inf(act.lo) && !inf(act.hi) && act.hi - act.lo < eps_) {
      remove_row(i);
      continue;
    }
    if (n == 1 && !(act.hi - act.lo < eps_)) {
      int j = 0;
      double a = 0;
      for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t)
        if (col_on_[(size_t)ri_.col[(size_t)t]]) {
          j = ri_.col[(size_t)t];
          a = mv_.value(ri_.pos[(size_t)t]);
          break;
        }
      // A singleton on a set member stays a row: a positive lower bound on
      // a member is not what the set branching expects.
      if (j > 0 && !is_sc(j) && !is_sos(j)) {
        double nlo, nhi;
        if (is_eq(i) && std::fabs(rhi) < eps_) {
          nlo = nhi = 0;
        } else {
          double x1 = inf(rlo) ? (a > 0 ? -inf_ : inf_) : rlo / a;
          double x2 = inf(rhi) ? (a > 0 ? inf_ : -inf_) : rhi / a;
          nlo = std::min(x1, x2);
          nhi = std::max(x1, x2);
        }
        double clo = std::max(nlo, lo(j)), chi = std::min(nhi, up(j));
        if (clo - eps_ > chi) {
          report(m_, 4, "presolve: Found singleton bound infeasibility for column %d\n", j);
          status_ = STATUS_INFEASIBLE;
          return;
        }
        bool ok;
        if (!inf(clo) && chi - clo < eps_ && std::fabs(clo) > eps_ && !is_sos(j)) {
          double v = is_int(j) ? std::floor(clo + 0.5) : clo;
          if (is_int(j) && std::fabs(v - clo) > m_->eps_int) {
            report(m_, 4, "presolve: Found singleton bound infeasibility for column %d\n", j);
            status_ = STATUS_INFEASIBLE;
            return;
          }
          remove_row(i);
          n_singletons_++;
          n_rows_removed_--;
          ok = fix_column(j, v);
        } else {
          ok = tighten_column(j, nlo, nhi);
          if (ok) {
            remove_row(i);
            n_singletons_++;
            n_rows_removed_--;
          }
        }
        if (!ok) {
          report(m_, 4, "presolve: Found singleton bound infeasibility for column %d\n", j);
          status_ = STATUS_INFEASIBLE;
          return;
        }
        continue;
      }
    }
    if ((inf(rlo) || act.lo >= rlo - eps_) && (inf(rhi) || act.hi <= rhi + eps_)) {
      remove_row(i);
      continue;
    }
    if (!is_eq(i) && !inf(rlo) && rhi - rlo < eps_) make_equality(i);
  }
}

void presolver::sos_conversion() {
  int converted = 0;
  for (int i = rows_; i >= 1; --i) {
    if (!row_on_[(size_t)i] || (m_->row_type[i] & 3) != ROW_LE || m_->orig_rhs[i] != 1) continue;
    // A range narrower than 1 asks for at least one member: not a set-packing row.
    if (!inf(m_->orig_upbo[i]) && m_->orig_upbo[i] < 1) continue;
    std::vector<int> members;
    bool ok = true;
    for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1] && ok; ++t) {
      int j = ri_.col[(size_t)t];
      if (!col_on_[(size_t)j]) continue;
      if (mv_.value(ri_.pos[(size_t)t]) != 1 || !is_binary(m_, j)) ok = false;
      members.push_back(j);
    }
    if (!ok || members.size() < 2) continue;
    std::vector<double> weights(members.size());
    for (size_t k = 0; k < weights.size(); ++k) weights[k] = (double)(k + 1);
    char name[32];
    std::snprintf(name, sizeof name, "SOS_%d", set_count(m_) + 1);
    if (add_SOS(m_, name, 1, 1, (int)members.size(), members.data(), weights.data()) == 0) continue;
    remove_row(i);
    converted++;
  }
  if (converted > 0) report(m_, 4, "presolve: Converted %5d constraints to SOS1.\n", converted);
  n_sos_ = converted;
}

bool presolver::apply_reductions() {
  orig_index_map* map = m_->index_map;
  std::vector<int> keep_rows, keep_cols;
  for (int i = 1; i <= rows_; ++i)
    if (row_on_[(size_t)i]) keep_rows.push_back(i);
  for (int j = 1; j <= cols_; ++j)
    if (col_on_[(size_t)j]) keep_cols.push_back(j);
  if ((int)keep_rows.size() == rows_ && (int)keep_cols.size() == cols_) return true;

  // A presolved model keeps its names at their original numbers and the
  // getters translate through the maps.
  m_->presolved_flag = 1;
  m_->keep_index_maps = 1;
  // One pass over everything (lp_compact.cpp); models with SOS sets or
  // Lagrangean rows go run by run: consecutive removed rows or columns in
  // one shift, a pass over the matrix and the maps each.
  const bool compacted = compact_model(m_, row_on_, col_on_);
  for (int j = compacted ? 0 : cols_; j >= 1;) {
    if (col_on_[(size_t)j]) {
      --j;
      continue;
    }
    int first = j;
    while (first > 1 && !col_on_[(size_t)first - 1]) --first;
    const int n = j - first + 1;
    if (!index_map_delete(m_, first, n, false) || !shift_columns(m_, first, -n)) return false;
    j = first - 1;
  }
  for (int i = compacted ? 0 : rows_; i >= 1;) {
    if (row_on_[(size_t)i]) {
      --i;
      continue;
    }
    int first = i;
    while (first > 1 && !row_on_[(size_t)first - 1]) --first;
    const int n = i - first + 1;
    for (int r = first; r <= i; ++r)
      if ((m_->row_type[r] & 3) == ROW_EQ && m_->n_equalities > 0) m_->n_equalities--;
    if (!index_map_delete(m_, first, n, true) || !shift_rows(m_, first, -n)) return false;
    i = first - 1;
  }

  // The maps from the survivors (the deletions above may have kept them
  // too; this is the authoritative form).
  const int orows = map->original_rows, ocols = map->original_columns;
  for (int k = 1; k <= orows + ocols; ++k) map->to_current[k] = 0;
  map->to_original[0] = 0;
  map->to_current[0] = 0;
  for (size_t k = 0; k < keep_rows.size(); ++k) {
    map->to_original[k + 1] = keep_rows[k];
    map->to_current[keep_rows[k]] = (int)k + 1;
  }
  const int nr = (int)keep_rows.size();
  for (size_t k = 0; k < keep_cols.size(); ++k) {
    map->to_original[nr + (int)k + 1] = keep_cols[k];
    map->to_current[orows + keep_cols[k]] = (int)k + 1;
  }
  return m_->n_rows == nr && m_->n_columns == (int)keep_cols.size();
}

void presolver::objective_range() {
  // The objective's range over the reduced box, constant included, in the
  // caller's sense.
  activity act = row_activity(0);
  const bool maxim = (m_->row_type[0] & 3) == ROW_GE;
  // Internal objective = sum c x - orig_rhs[0].
  double k = -m_->orig_rhs[0];
  double lo_v = inf(act.lo) ? -inf_ : act.lo + k;
  double hi_v = inf(act.hi) ? inf_ : act.hi + k;
  if (maxim) {
    double t = -lo_v;
    lo_v = -hi_v;
    hi_v = t;
  }
  report(m_, 4, "presolve: OF range identified   %12g to %12g\n", lo_v, hi_v);
  if ((m_->int_count + m_->sc_count > 0 || m_->sos_groups) || m_->lag_matrix) {
    presolve_state* ps = m_->prep;
    double before = m_->objective_bound;
    // A little room so that a solution at the end of the range is not cut
    // off by the search's improvement threshold.
    if (!maxim && !inf(hi_v)) {
      double b = hi_v + 1e-6 * std::max(1.0, std::fabs(hi_v));
      if (b < m_->objective_bound) m_->objective_bound = b;
    } else if (maxim && !inf(lo_v) && m_->objective_bound < inf_) {
      double b = lo_v - 1e-6 * std::max(1.0, std::fabs(lo_v));
      if (b > m_->objective_bound) m_->objective_bound = b;
    }
    if (m_->objective_bound != before) {
      ps->bound_changed = 1;
      ps->saved_objective_bound = before;
      ps->tightened_objective_bound = m_->objective_bound;
    }
  }
  if (!inf(lo_v) && !inf(hi_v) && std::fabs(hi_v - lo_v) < eps_)
    report(m_, 4, "presolve: Identified optimal OF value of %g\n", hi_v);
  else if (status_ != STATUS_RUNNING)
    report(m_, 4, "presolve: Infeasibility or unboundedness detected.\n");
}

// Unbounded needs a feasible point. When every row went as redundant or
// as column bounds, the box of the remaining columns is the whole model and
// it is non-empty (each column's bounds were checked above): the model is
// unbounded. Otherwise the simplex settles it with the column kept.
void presolver::settle_unbounded() {
  if (m_->sos_groups || keep_columns_) return;
  for (int i = 1; i <= rows_; ++i)
    if (row_on_[(size_t)i]) return;
  for (int j = 1; j <= cols_; ++j) {
    if (!col_on_[(size_t)j]) continue;
    double l = lo(j), u = up(j);
    if (is_int(j) && !inf(l) && !inf(u) && std::ceil(l - m_->eps_int) > std::floor(u + m_->eps_int)) return;
    if (l > u + eps_) return;
  }
  status_ = STATUS_UNBOUNDED;
}

int presolver::run() {
  if (!index_map_identity(m_)) return STATUS_RUNNING;
  orig_index_map* map = m_->index_map;
  const int osum = map->original_rows + map->original_columns;
  if (!m_->full_values) {
    m_->full_values = static_cast<double*>(std::calloc((size_t)osum + 1, sizeof(double)));
    if (!m_->full_values) {
      report(m_, 1, "alloc of %d bytes failed\n", (int)(sizeof(double) * (size_t)(osum + 1)));
      return STATUS_RUNNING;
    }
  }
  m_->prep->removed_rows.clear();
  m_->prep->removed_row_slot.assign((size_t)rows_ + 1, 0);

  // Members of an SOS whose lower bounds force two non-zeros too far apart.
  if (m_->sos_groups) {
    bool conflict = false;
    for (int s = 1; s <= set_count(m_); ++s) {
      int col = sos_lower_bound_conflict(m_->sos_groups, s);
      if (col > 0) {
        report(m_, 4, "presolve: Found SOS %d (type %d) to be range-infeasible on variable %d\n", s,
               sos_set_type(m_->sos_groups, s), col);
        conflict = true;
      }
    }
    if (conflict) {
      m_->prep->presolve_done = 1;
      return STATUS_INFEASIBLE;
    }
  }

  ri_.build(m_);
  row_on_.assign((size_t)rows_ + 1, 1);
  col_on_.assign((size_t)cols_ + 1, 1);
  kept_fixed_.assign((size_t)cols_ + 1, 0);
  row_on_[0] = 1;
  row_cnt_.assign((size_t)rows_ + 1, 0);
  col_cnt_.assign((size_t)cols_ + 1, 0);
  for (int i = 0; i <= rows_; ++i) row_cnt_[(size_t)i] = ri_.start[(size_t)i + 1] - ri_.start[(size_t)i];
  for (int j = 1; j <= cols_; ++j)
    for (int k = mv_.begin(j); k < mv_.end(j); ++k)
      if (mv_.row(k) >= 0) col_cnt_[(size_t)j]++;

  const int mode = m_->presolve_mode;
  int loops = 0;
  changed_ = true;
  auto active = [&]() {
    int n = 0;
    for (int i = 1; i <= rows_; ++i) n += row_on_[(size_t)i];
    for (int j = 1; j <= cols_; ++j) n += col_on_[(size_t)j];
    return n;
  };
  while (status_ == STATUS_RUNNING && changed_ && active() > 0) {
    if (poll()) break;
    changed_ = false;
    ++loops;
    if (mode & PRE_COLUMNS) column_pass();
    if (status_ == STATUS_RUNNING && !stopped_ && (mode & PRE_DUPLICATE_ROWS) && loops <= 2) duplicate_row_pass();
    if (status_ == STATUS_RUNNING && !stopped_ && (mode & PRE_ROWS)) row_pass();
    if (stopped_) break;
  }
  if (status_ == STATUS_RUNNING && (mode & PRE_SOS_CONVERT) && (m_->int_count + m_->sc_count > 0 || m_->sos_groups))
    sos_conversion();

  if (status_ == STATUS_RUNNING && unbounded_seen_) settle_unbounded();
  objective_range();

  if (status_ == STATUS_RUNNING && !apply_reductions()) {
    report(m_, 2, "presolve: Unable to construct internal data representation\n");
    return STATUS_NUMERIC_FAILURE;
  }

  if (n_cols_removed_ + n_singletons_ + n_tightened_ + n_rows_removed_ + n_sos_ > 0) {
    report(m_, 5, "presolve:   %8d presolve loops were performed\n", loops);
    if (n_cols_removed_)
      report(m_, 5, "            %8d empty or fixed variables.........  %s.\n", n_cols_removed_, "REMOVED");
    if (n_singletons_)
      report(m_, 5, "            %8d row singletons to variable bounds  %s.\n", n_singletons_, "CONVERTED");
    if (n_tightened_)
      report(m_, 5, "            %8d other variable bounds............  %s.\n", n_tightened_, "TIGHTENED");
    if (n_rows_removed_ + n_sos_)
      report(m_, 5, "            %8d empty or redundant constraints...  %s.\n", n_rows_removed_ + n_sos_, "REMOVED");
  }
  report(m_, 4, " \n");
  return status_;
}

}  // namespace

void presolve_finish(model_rec* m) {
  presolve_state* ps = m ? m->prep : nullptr;
  if (!ps || !ps->bound_changed) return;
  // Only when the caller has not set a bound of their own meanwhile.
  if (m->objective_bound == ps->tightened_objective_bound) m->objective_bound = ps->saved_objective_bound;
  ps->bound_changed = 0;
}

// A row bounded by an infinite right-hand side on the far side (row >= +inf,
// row <= -inf, an equality at infinity, or a range hanging off an infinite
// side) cannot be met; one bounded by it on the near side is free. Checked on
// every solve, with or without reductions, so that both give one answer.
static bool infinite_side_infeasible(model_rec* m) {
  const double inf = m->infinity_value;
  for (int i = 1; i <= m->n_rows; ++i) {
    const double hi = m->orig_rhs[i], range = m->orig_upbo[i];
    if (hi <= -inf || (hi >= inf && range < inf)) {
      report(m, 4, "presolve: Row %d cannot be met: its right-hand side is infinite\n", i);
      return true;
    }
  }
  return false;
}

bool free_row_at_infinity(const model_rec* m) {
  const double inf = m->infinity_value;
  if (!m->best_values) return false;
  for (int i = 1; i <= m->n_rows; ++i)
    if (m->orig_rhs[i] >= inf && m->orig_upbo[i] >= inf && std::fabs(m->best_values[i]) >= inf / 2) return true;
  return false;
}

int presolve(model_rec* m) {
  presolve_state* ps = prep_state(m);
  if (!ps) return STATUS_OUT_OF_MEMORY;
  presolve_finish(m);  // a tightened bound never outlives the solve it was made for
  ps->stop_status = 0;
  if (infinite_side_infeasible(m)) return STATUS_INFEASIBLE;

  if (ps->presolve_done) {
    if (!m->basis_is_valid) {
      crash_basis(m);
      report(m, 5, "presolve: Had to repair broken basis.\n");
    }
    if (m->solve_calls > 1 && m->bb_level <= 0 && (m->scale_mode & SCL_EACH_SOLVE)) run_scaling(m);
    return STATUS_RUNNING;
  }

  report_model_summary(m, true, "SUBMITTED");
  if (!m->basis_is_valid && m->basis_heading) m->basis_heading[0] = 2;
  // Presolve works in the caller's units.
  if (is_scaled(m)) unscale_model(m);

  int status = STATUS_RUNNING;
  bool reduced = false;
  const bool reductions = (m->presolve_mode & 0x7F) != 0;
  const bool lp_reductions = lp_presolve_wanted(m);
  ps->rewritten_rows.clear();
  ps->rewritten_row_slot.clear();
  status = mip_presolve(m);
  if (status == STATUS_RUNNING && (reductions || lp_reductions) && m->matrix && m->n_rows + m->n_columns > 0) {
    const int nz_rows = m->n_rows, nz_cols = m->n_columns;
    if (reductions) {
      presolver p(m);
      status = p.run();
    }
    if (status == STATUS_RUNNING && lp_reductions) status = lp_presolve(m);
    reduced = m->n_rows != nz_rows || m->n_columns != nz_cols || m->presolved_flag;
  } else if (m->matrix) {
    mat_checkcounts(m->matrix, nullptr, nullptr, true);
  }

  if (reductions && m->msg_fn && (m->msg_mask & EVT_PRESOLVE_DONE)) call_msg_fn(m, EVT_PRESOLVE_DONE);
  if (m->sos_groups) {
    if (sos_remove_empty(m->sos_groups) > 0 && set_count(m) == 0)
      free_sos_group(&m->sos_groups);
    if (!m->sos_groups) m->sos_count = 0;
    if (m->sos_groups) build_sos_priority_list(m, reductions);
  }
  crash_basis(m);
  if (status == STATUS_RUNNING) run_scaling(m);
  if (reduced) report_model_summary(m, false, "PRESOLVED");
  ps->presolve_done = 1;
  return status;
}

}  // namespace vx
