// Presolve reductions for models with integer columns, run before the
// general reductions of presolve.cpp on the first solve:
//  - PRE_MIP_BOUNDS: bounds of integer columns implied by the rows, rounded
//    to integers and repeated to a fixed point;
//  - PRE_MIP_COEFS: coefficient tightening of one-sided rows on binaries,
//    which keeps every integer point and cuts off fractional ones.
// Both work on the stored form (lo <= sum a_ij x_j <= hi, greater-or-equal
// rows negated). Continuous columns keep their bounds: a continuous bound
// pressed against the other one helps the LP less than its round-off hurts.
// A rewritten row keeps its caller's coefficients (presolve_state) so that
// its reported activity is that of the row the caller built.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/report.hpp"
#include "prep/prep.hpp"
#include "prep/prep_internal.hpp"

namespace vx {

namespace {

enum : unsigned char { COL_INT = 1, COL_SC = 2, COL_SOS = 4 };

class mip_reducer {
 public:
  explicit mip_reducer(model_rec* m) : m_(m), rows_(m->n_rows), cols_(m->n_columns), inf_(m->infinity_value), mv_(m) {}
  int run();

 private:
  model_rec* m_;
  const int rows_, cols_;
  const double inf_;
  mat_view mv_;
  row_index ri_;
  std::vector<char> movable_;  // integer column whose bounds may be tightened
  std::vector<char> plain_;    // neither semi-continuous nor in a set
  int n_bounds_ = 0, n_coefs_ = 0;

  double lo(int j) const { return m_->orig_lowbo[rows_ + j]; }
  double up(int j) const { return m_->orig_upbo[rows_ + j]; }
  bool inf(double v) const { return std::fabs(v) >= inf_; }
  unsigned char flags(int j) const { return m_->column_flags ? m_->column_flags[j] : 0; }
  bool is_sc(int j) const { return (flags(j) & COL_SC) || (m_->sc_bounds && m_->sc_bounds[j] != 0); }
  // The range a column's term can take: zero is admissible for a
  // semi-continuous column whatever its lower bound.
  double act_lo(int j) const { return is_sc(j) && lo(j) > 0 ? 0.0 : lo(j); }
  double row_hi(int i) const { return m_->orig_rhs[i]; }
  double row_lo(int i) const {
    const double r = m_->orig_upbo[i];
    if (inf(r) || inf(m_->orig_rhs[i])) return -inf_;
    return m_->orig_rhs[i] - r;
  }
  struct activity {
    double min = 0, max = 0;
    int min_inf = 0, max_inf = 0;  // terms without a finite bound
  };
  activity row_activity(int i) const;
  bool propagate();
  void tighten_coefficients();
  void keep_callers_row(int i);
};

mip_reducer::activity mip_reducer::row_activity(int i) const {
  activity a;
  for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t) {
    const int j = ri_.col[(size_t)t];
    const double v = mv_.value(ri_.pos[(size_t)t]);
    const double l = act_lo(j), u = up(j);
    const double tmin = v > 0 ? l : u, tmax = v > 0 ? u : l;
    if (inf(tmin)) a.min_inf++; else a.min += v * tmin;
    if (inf(tmax)) a.max_inf++; else a.max += v * tmax;
  }
  return a;
}

// Rounds an implied bound of an integer column with room for the round-off
// of the activity sums, so that no integer point is cut off.
double round_up(double v) { return std::ceil(v - 1e-6 * std::max(1.0, std::fabs(v))); }
double round_down(double v) { return std::floor(v + 1e-6 * std::max(1.0, std::fabs(v))); }

// One sweep over the rows after another while bounds move, within a work
// budget; false when a column's bounds cross (no integer point).
bool mip_reducer::propagate() {
  std::vector<char> dirty((size_t)rows_ + 1, 1);
  long long work = 0;
  const long long budget = 20LL * mv_.nonzeros() + 100000;
  for (int pass = 0; pass < 50; ++pass) {
    bool moved = false;
    for (int i = 1; i <= rows_; ++i) {
      if (!dirty[(size_t)i]) continue;
      dirty[(size_t)i] = 0;
      const double hi = row_hi(i), lo_r = row_lo(i);
      if (inf(hi) && inf(lo_r)) continue;
      const int b = ri_.start[(size_t)i], e = ri_.start[(size_t)i + 1];
      work += 2 * (e - b);
      if (work > budget) return true;
      activity a = row_activity(i);
      for (int t = b; t < e; ++t) {
        const int j = ri_.col[(size_t)t];
        if (!movable_[(size_t)j]) continue;
        const double v = mv_.value(ri_.pos[(size_t)t]);
        if (std::fabs(v) < 1e-9) continue;
        const double l = lo(j), u = up(j);
        const double tmin = v > 0 ? l : u, tmax = v > 0 ? u : l;
        // The other terms' least and greatest sums.
        double rest_min, rest_max;
        bool has_min = false, has_max = false;
        if (inf(tmin)) {
          has_min = a.min_inf == 1;
          rest_min = a.min;
        } else {
          has_min = a.min_inf == 0;
          rest_min = a.min - v * tmin;
        }
        if (inf(tmax)) {
          has_max = a.max_inf == 1;
          rest_max = a.max;
        } else {
          has_max = a.max_inf == 0;
          rest_max = a.max - v * tmax;
        }
        double nl = l, nu = u;
        if (!inf(hi) && has_min) {
          const double q = (hi - rest_min) / v;  // v x <= hi - rest_min
          if (std::fabs(q) < 1e9) {
            if (v > 0) nu = std::min(nu, round_down(q));
            else nl = std::max(nl, round_up(q));
          }
        }
        if (!inf(lo_r) && has_max) {
          const double q = (lo_r - rest_max) / v;  // v x >= lo - rest_max
          if (std::fabs(q) < 1e9) {
            if (v > 0) nl = std::max(nl, round_up(q));
            else nu = std::min(nu, round_down(q));
          }
        }
        if (nl == l && nu == u) continue;
        if (nl > nu) {
          report(m_, 4, "presolve: Bounds implied by row %d leave integer column %d no value\n", i, j);
          return false;
        }
        // Keep the activities of this row in step with the new bounds.
        auto shift = [&](double old_b, double new_b, bool for_min) {
          double& sum = for_min ? a.min : a.max;
          int& cnt = for_min ? a.min_inf : a.max_inf;
          if (inf(old_b)) cnt--; else sum -= v * old_b;
          sum += v * new_b;
        };
        if (v > 0) {
          if (nl != l) shift(l, nl, true);
          if (nu != u) shift(u, nu, false);
        } else {
          if (nu != u) shift(u, nu, true);
          if (nl != l) shift(l, nl, false);
        }
        if (nl != l) n_bounds_++;
        if (nu != u) n_bounds_++;
        if (m_->verbosity >= 6)
          report(m_, 6, "presolve: row %d takes integer column %d from [%g, %g] to [%g, %g]\n", i, j, l, u, nl, nu);
        m_->orig_lowbo[rows_ + j] = nl;
        m_->orig_upbo[rows_ + j] = nu;
        moved = true;
        for (int k = mv_.begin(j); k < mv_.end(j); ++k)
          if (mv_.row(k) > 0 && mv_.row(k) != i) dirty[(size_t)mv_.row(k)] = 1;
      }
    }
    if (!moved) break;
  }
  return true;
}

void mip_reducer::keep_callers_row(int i) {
  presolve_state* ps = m_->prep;
  if (ps->rewritten_row_slot.size() < (size_t)rows_ + 1) ps->rewritten_row_slot.resize((size_t)rows_ + 1, 0);
  if (ps->rewritten_row_slot[(size_t)i]) return;
  removed_row rr;
  rr.orig_row = i;
  const double sgn = (m_->row_type[i] & 3) == ROW_GE ? -1.0 : 1.0;
  for (int t = ri_.start[(size_t)i]; t < ri_.start[(size_t)i + 1]; ++t)
    rr.entries.emplace_back(ri_.col[(size_t)t], sgn * mv_.value(ri_.pos[(size_t)t]));
  ps->rewritten_rows.push_back(std::move(rr));
  ps->rewritten_row_slot[(size_t)i] = (int)ps->rewritten_rows.size();
}

// On a row sum a_j x_j <= hi whose greatest activity M is finite, a binary
// x_k with a_k > 0 and M - a_k < hi leaves the row slack at x_k = 0: both
// a_k and hi drop by d = hi - (M - a_k). With a_k < 0 and M < hi - a_k the
// row is slack at x_k = 1: a_k rises by d = hi - a_k - M. Either way the
// integer points stay and the relaxation shrinks.
void mip_reducer::tighten_coefficients() {
  for (int i = 1; i <= rows_; ++i) {
    if ((m_->row_type[i] & 3) == ROW_EQ || !inf(m_->orig_upbo[i])) continue;  // one-sided rows only
    double hi = row_hi(i);
    if (inf(hi)) continue;
    const int b = ri_.start[(size_t)i], e = ri_.start[(size_t)i + 1];
    bool ok = e - b >= 2;
    for (int t = b; t < e && ok; ++t) ok = plain_[(size_t)ri_.col[(size_t)t]] != 0;
    if (!ok) continue;
    activity a = row_activity(i);
    if (a.max_inf > 0) continue;
    const double tol = 1e-9 * std::max(1.0, std::fabs(hi));
    for (int t = b; t < e; ++t) {
      if (a.max <= hi + tol) break;  // the row is redundant: the row pass removes it
      const int j = ri_.col[(size_t)t];
      if (!movable_[(size_t)j] || lo(j) != 0 || up(j) != 1) continue;
      double& v = mv_.value(ri_.pos[(size_t)t]);
      const double min_step = 1e-7 * std::max(1.0, std::fabs(v));
      if (v > 0) {
        const double d = hi - (a.max - v);
        if (d <= min_step || v - d <= min_step) continue;
        keep_callers_row(i);
        v -= d;
        hi -= d;
        a.max -= d;
      } else if (v < 0) {
        const double d = hi - v - a.max;
        if (d <= min_step || -v - d <= min_step) continue;
        keep_callers_row(i);
        v += d;
      } else {
        continue;
      }
      n_coefs_++;
    }
    if (hi != row_hi(i)) m_->orig_rhs[i] = hi;
  }
  if (n_coefs_ > 0) mat_invalidate(m_->matrix);
}

int mip_reducer::run() {
  ri_.build(m_);
  movable_.assign((size_t)cols_ + 1, 0);
  plain_.assign((size_t)cols_ + 1, 0);
  for (int j = 1; j <= cols_; ++j) {
    const bool sc = is_sc(j), sos = (flags(j) & COL_SOS) != 0;
    plain_[(size_t)j] = !sc && !sos;
    movable_[(size_t)j] = plain_[(size_t)j] && (flags(j) & COL_INT);
  }
  const int mode = m_->presolve_mode;
  if ((mode & PRE_MIP_BOUNDS) && !propagate()) return STATUS_INFEASIBLE;
  // Rewritten rows would give sensitivity ranges of the rewritten row.
  if ((mode & PRE_MIP_COEFS) && !(mode & PRE_WANT_SENSITIVITY)) tighten_coefficients();
  if (n_coefs_ > 0) {
    // From here the result getters translate through the index maps, so
    // the rewritten rows keep their caller's numbers through later edits.
    if (!m_->presolved_flag && !index_map_identity(m_)) return STATUS_RUNNING;
    m_->presolved_flag = 1;
    m_->keep_index_maps = 1;
  }
  if (n_bounds_ + n_coefs_ > 0)
    report(m_, 5, "presolve: integer columns: %d bounds tightened, %d coefficients tightened\n", n_bounds_,
           n_coefs_);
  return STATUS_RUNNING;
}

}  // namespace

int mip_presolve(model_rec* m) {
  if (!(m->presolve_mode & (PRE_MIP_BOUNDS | PRE_MIP_COEFS)) || m->int_count == 0 || !m->matrix || m->lag_matrix ||
      m->n_rows == 0)
    return STATUS_RUNNING;
  presolve_state* ps = m->prep;
  ps->rewritten_rows.clear();
  ps->rewritten_row_slot.assign((size_t)m->n_rows + 1, 0);
  mip_reducer r(m);
  return r.run();
}

}  // namespace vx
