// Postsolve of the LP pass: the steps undone in reverse give every removed
// column its value, every removed row its activity and both their dual
// values, from the solution of the reduced model. Duals are worked in the
// stored, minimised form (d = c - A'y); the caller's convention differs by
// the sign of the row and of the objective.
#include <algorithm>
#include <cmath>

#include "prep/lp_presolve.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

bool usable(const model_rec* m) {
  const presolve_state* ps = m->prep;
  return ps && ps->lp && m->presolved_flag && m->index_map && m->index_map->to_current && m->full_values &&
         m->best_values;
}

// Current index of pass row i / pass column j, 0 when removed since.
int current_row(const model_rec* m, const lp_stack& st, int i) {
  int o = st.row_orig[(size_t)i];
  return o >= 1 && o <= m->index_map->original_rows ? m->index_map->to_current[o] : 0;
}
int current_col(const model_rec* m, const lp_stack& st, int j) {
  int o = st.col_orig[(size_t)j];
  return o >= 1 && o <= m->index_map->original_columns ? m->index_map->to_current[m->index_map->original_rows + o]
                                                       : 0;
}

// Column values over the pass numbering.
std::vector<double> primal(const model_rec* m, const lp_stack& st) {
  std::vector<double> x((size_t)st.cols0 + 1, 0.0);
  const int orows = m->index_map->original_rows;
  for (int j = 1; j <= st.cols0; ++j) {
    if (st.col_gone[(size_t)j]) continue;
    int cur = current_col(m, st, j);
    x[(size_t)j] = cur > 0 && cur <= m->n_columns ? m->best_values[m->n_rows + cur]
                                                  : m->full_values[orows + st.col_orig[(size_t)j]];
  }
  for (auto s = st.steps.rbegin(); s != st.steps.rend(); ++s) {
    const int* idx = st.pool_idx.data() + s->first;
    const double* val = st.pool_val.data() + s->first;
    switch (s->kind) {
      case lp_step::FIX:
        x[(size_t)s->col] = s->rhs;
        break;
      case lp_step::SUBST: {
        double r = s->rhs;
        for (int t = 0; t < s->count; ++t) r -= val[t] * x[(size_t)idx[t]];
        x[(size_t)s->col] = r / s->a;
        break;
      }
      case lp_step::FREE_INEQ: {
        double rest = 0;
        for (int t = 0; t < s->count; ++t) rest += val[t] * x[(size_t)idx[t]];
        double target = std::min(std::max(rest, s->lo), s->up);
        x[(size_t)s->col] = (target - rest) / s->a;
        break;
      }
      default:
        break;
    }
  }
  return x;
}

bool at(double x, double bound, double eps) { return std::fabs(x - bound) <= eps * (1 + std::fabs(bound)); }

void dual_postsolve(model_rec* m, lp_stack& st) {
  const std::vector<double> x = primal(m, st);
  std::vector<double> y((size_t)st.rows0 + 1, 0.0), d((size_t)st.cols0 + 1, 0.0);
  const double s0 = st.obj_sign;
  for (int i = 1; i <= st.rows0; ++i) {
    if (st.row_gone[(size_t)i]) continue;
    int cur = current_row(m, st, i);
    if (cur > 0 && cur <= m->n_rows) y[(size_t)i] = s0 * st.row_sign[(size_t)i] * m->duals[cur];
  }
  for (int j = 1; j <= st.cols0; ++j) {
    if (st.col_gone[(size_t)j]) continue;
    int cur = current_col(m, st, j);
    if (cur > 0 && cur <= m->n_columns) d[(size_t)j] = s0 * m->duals[m->n_rows + cur];
  }
  const double eps = 10 * m->eps_primal;
  for (auto s = st.steps.rbegin(); s != st.steps.rend(); ++s) {
    const int* idx = st.pool_idx.data() + s->first;
    const double* val = st.pool_val.data() + s->first;
    switch (s->kind) {
      case lp_step::FIX: {
        double r = s->cost;
        for (int t = 0; t < s->count; ++t) r -= val[t] * y[(size_t)idx[t]];
        d[(size_t)s->col] = r;
        break;
      }
      case lp_step::DROP_ROW:
        y[(size_t)s->row] = 0;
        break;
      case lp_step::SINGLETON: {
        // The row holds the column's bound when the column sits there and
        // its reduced cost pushes against it: the row takes the price.
        const int j = s->col;
        const double xj = x[(size_t)j], dj = d[(size_t)j];
        const bool lower = s->low_from_row && at(xj, s->lo, eps) && dj > 0;
        const bool upper = s->up_from_row && at(xj, s->up, eps) && dj < 0;
        if (lower || upper) {
          y[(size_t)s->row] = dj / s->a;
          d[(size_t)j] = 0;
        } else {
          y[(size_t)s->row] = 0;
        }
        break;
      }
      case lp_step::SUBST: {
        const int* idx2 = st.pool_idx.data() + s->first2;
        const double* val2 = st.pool_val.data() + s->first2;
        double D = s->cost;
        for (int t = 0; t < s->count2; ++t) D -= val2[t] * y[(size_t)idx2[t]];
        const int j = s->other;
        bool moved = false;
        if (j > 0) {
          // The staying column at a bound that came from the removed one:
          // the removed column is the one at its bound, the other is free to move.
          const double xj = x[(size_t)j], dj = d[(size_t)j];
          moved = (s->low_from_row && at(xj, s->lo, eps) && dj > 0) || (s->up_from_row && at(xj, s->up, eps) && dj < 0);
          if (moved) {
            const double dk = -(s->a / s->a_other) * dj;
            y[(size_t)s->row] = (D - dk) / s->a;
            d[(size_t)s->col] = dk;
            d[(size_t)j] = 0;
          }
        }
        if (!moved) {
          y[(size_t)s->row] = D / s->a;
          d[(size_t)s->col] = 0;
        }
        break;
      }
      case lp_step::FREE_INEQ:
        y[(size_t)s->row] = 0;
        d[(size_t)s->col] = 0;
        break;
      case lp_step::FORCING: {
        // The largest price (at hi: the one nearest 0 from below) that
        // leaves every fixed column's reduced cost the sign of its bound.
        double yr = 0;
        for (int t = 0; t < s->count; ++t) {
          const double q = d[(size_t)idx[t]] / val[t];
          yr = s->rhs > 0 ? std::min(yr, q) : std::max(yr, q);
        }
        y[(size_t)s->row] = yr;
        for (int t = 0; t < s->count; ++t) d[(size_t)idx[t]] -= val[t] * yr;
        break;
      }
    }
  }
  const orig_index_map* map = m->index_map;
  const int orows = map->original_rows;
  st.dual_orig.assign((size_t)orows + map->original_columns + 1, 0.0);
  st.dual_known.assign(st.dual_orig.size(), 0);
  auto clean = [&](double v) { return std::fabs(v) < m->eps_primal ? 0.0 : v; };
  for (int i = 1; i <= st.rows0; ++i) {
    const size_t o = (size_t)st.row_orig[(size_t)i];
    st.dual_orig[o] = clean(s0 * st.row_sign[(size_t)i] * y[(size_t)i]);
    st.dual_known[o] = 1;
  }
  for (int j = 1; j <= st.cols0; ++j) {
    const size_t o = (size_t)orows + st.col_orig[(size_t)j];
    st.dual_orig[o] = clean(s0 * d[(size_t)j]);
    st.dual_known[o] = 1;
  }
}

}  // namespace

void lp_postsolve(model_rec* m) {
  if (!usable(m)) return;
  lp_stack& st = *m->prep->lp;
  st.dual_stamp = -1;  // a new solution: the duals are made again when asked for
  const std::vector<double> x = primal(m, st);
  const int orows = m->index_map->original_rows;
  for (int j = 1; j <= st.cols0; ++j)
    if (st.col_gone[(size_t)j]) m->full_values[orows + st.col_orig[(size_t)j]] = x[(size_t)j];
  for (size_t t = 0; t < st.gone_rows.size(); ++t) {
    const int i = st.gone_rows[t];
    double act = st.gone_contrib[t];
    for (int k = st.gone_start[t]; k < st.gone_start[t + 1]; ++k) act += st.gone_val[(size_t)k] * x[(size_t)st.gone_col[(size_t)k]];
    if (std::fabs(act) < 1e-11) act = 0;
    m->full_values[st.row_orig[(size_t)i]] = st.row_sign[(size_t)i] < 0 && act != 0 ? -act : act;
  }
}

bool lp_dual(model_rec* m, int index, double* value) {
  if (!usable(m) || !m->duals) return false;
  lp_stack& st = *m->prep->lp;
  const orig_index_map* map = m->index_map;
  if (index < 1 || index > map->original_rows + map->original_columns) return false;
  if (st.dual_stamp != m->solve_calls || st.dual_source != m->duals) {
    dual_postsolve(m, st);
    st.dual_stamp = m->solve_calls;
    st.dual_source = m->duals;
  }
  if (!st.dual_known[(size_t)index]) return false;
  *value = st.dual_orig[(size_t)index];
  return true;
}

}  // namespace vx
