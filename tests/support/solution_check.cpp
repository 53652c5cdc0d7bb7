/*
 * Judges a reported solution against a copy of the model instead of the solver's own bookkeeping.
 * snapshot must run before the solve, because presolve may shrink the live model while the check
 * needs the original rows, columns and bounds. After the solve, check_solution fetches the point
 * through reported_columns, recomputes row activities and the objective from the copy, and gathers
 * each mismatch in a collector. The duals are examined last, and only when the primal part found
 * nothing, since they are judged at the recomputed point.
 */
#include "support/solution_check.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "vexlin.h"

namespace test_support {

// Reads the model through its public getters into arrays indexed from 1 like the interface; entry
// 0 is padding, so rows and columns keep their own numbers throughout.
model_snapshot snapshot(model_rec* lp) {
  model_snapshot s;
  s.rows = get_Nrows(lp);
  s.columns = get_Ncolumns(lp);
  s.maximise = is_maxim(lp);
  s.infinity = get_infinite(lp);
  // Row 0 is the objective, so its right-hand side supplies the constant that the recomputed
  // objective starts from.
  s.constant = get_rh(lp, 0);
  const double inf = s.infinity;
  s.cost.assign(static_cast<size_t>(s.columns) + 1, 0.0);
  s.entries.resize(static_cast<size_t>(s.columns) + 1);
  s.col_lo.assign(static_cast<size_t>(s.columns) + 1, 0.0);
  s.col_up = s.col_lo;
  s.integer.assign(static_cast<size_t>(s.columns) + 1, 0);
  s.semicont = s.integer;
  // One entry more than the rows, as get_column puts the objective coefficient at 0 and the row
  // coefficients after it.
  std::vector<double> col(static_cast<size_t>(s.rows) + 1);
  for (int j = 1; j <= s.columns; ++j) {
    get_column(lp, j, col.data());
    s.cost[static_cast<size_t>(j)] = col[0];
    for (int i = 1; i <= s.rows; ++i)
      if (col[static_cast<size_t>(i)] != 0) s.entries[static_cast<size_t>(j)].push_back({i, col[static_cast<size_t>(i)]});
    s.col_lo[static_cast<size_t>(j)] = get_lowbo(lp, j);
    s.col_up[static_cast<size_t>(j)] = get_upbo(lp, j);
    s.integer[static_cast<size_t>(j)] = is_int(lp, j) ? 1 : 0;
    s.semicont[static_cast<size_t>(j)] = is_semicont(lp, j) ? 1 : 0;
  }
  // Rows start out free on both sides, so the branches below write only the sides that really
  // bound.
  s.row_lo.assign(static_cast<size_t>(s.rows) + 1, -inf);
  s.row_up.assign(static_cast<size_t>(s.rows) + 1, inf);
  for (int i = 1; i <= s.rows; ++i) {
    const double rh = get_rh(lp, i), range = get_rh_range(lp, i);
    // The mask keeps the two low bits, so any other bits in the type cannot disturb the
    // comparisons.
    const int type = get_constr_type(lp, i) & 3;
    double& lo = s.row_lo[static_cast<size_t>(i)];
    double& up = s.row_up[static_cast<size_t>(i)];
    if (type == ROW_EQ) {
      lo = up = rh;
    } else if (type == ROW_GE) {
      // The range extends away from the right-hand side: with rh 2 and range 3, a ROW_GE row gets
      // [2, 5], while the last branch gives [-1, 2].
      lo = rh;
      if (range < inf) up = rh + range;
    } else {
      up = rh;
      if (range < inf) lo = rh - range;
    }
  }
  return s;
}

// Result indices count the rows first, so column j sits at rows + j. The row count must be the
// snapshot's, because the live one may have shrunk in presolve.
std::vector<double> reported_columns(const model_snapshot& before, model_rec* lp) {
  std::vector<double> x(static_cast<size_t>(before.columns) + 1, 0.0);
  for (int j = 1; j <= before.columns; ++j) x[static_cast<size_t>(j)] = get_var_primalresult(lp, before.rows + j);
  return x;
}

namespace {

// Counts every violation but writes out only the first limit of them. With a limit of 6 and 9
// violations the text has six messages and then "... 3 more".
struct collector {
  std::ostringstream out;
  int count = 0, limit;
  explicit collector(int lim) : limit(lim) {}
  // Takes a callback rather than a string, so a message past the limit is never formatted.
  template <class F>
  void add(F write) {
    if (count++ < limit) {
      write(out);
      out << '\n';
    }
  }
  std::string text() {
    if (count > limit) out << "... " << count - limit << " more\n";
    return out.str();
  }
};

// Absolute for small values and relative for large ones: with tol 1e-6, a value of 0.5 gets 1e-6
// and one of 2000 gets 2e-3. The extra arguments widen it by the size of the terms behind a sum.
double slack_tol(double tol, double a, double b = 0, double c = 0) {
  return tol * std::max({1.0, std::fabs(a), std::fabs(b), std::fabs(c)});
}

}  // namespace

std::string check_solution(const model_snapshot& s, model_rec* lp, const check_options& opt) {
  collector bad(opt.max_messages);
  const double tol = opt.tolerance, inf = s.infinity;
  const auto x = reported_columns(s, lp);
  // Columns: bounds (a semi-continuous column may also be 0) and integrality.
  for (int j = 1; j <= s.columns; ++j) {
    const size_t u = static_cast<size_t>(j);
    const double v = x[u], lo = s.col_lo[u], up = s.col_up[u];
    // Zero is a legal value of a semi-continuous column even outside its bounds: with bounds [2,
    // 10], 0 passes and 1 is still reported.
    const bool sc_zero = s.semicont[u] && std::fabs(v) <= tol;
    // NaN makes every comparison below false and would pass unnoticed, so it has to be caught
    // first.
    if (!std::isfinite(v)) {
      bad.add([&](std::ostream& o) { o << "column " << j << " = " << v; });
      continue;
    }
    if (!sc_zero && lo > -inf && v < lo - slack_tol(tol, lo))
      bad.add([&](std::ostream& o) { o << "column " << j << " = " << v << " below its lower bound " << lo; });
    if (up < inf && v > up + slack_tol(tol, up) && !(s.semicont[u] && sc_zero))
      bad.add([&](std::ostream& o) { o << "column " << j << " = " << v << " above its upper bound " << up; });
    if (s.integer[u] && std::fabs(v - std::round(v)) > slack_tol(tol, v))
      bad.add([&](std::ostream& o) { o << "integer column " << j << " = " << v; });
  }
  // Rows: recomputed activities within the bounds and equal to the reported ones.
  std::vector<double> act(static_cast<size_t>(s.rows) + 1, 0.0), big(act.size(), 0.0);
  double obj = s.constant, obj_big = std::fabs(s.constant);
  for (int j = 1; j <= s.columns; ++j) {
    const double v = x[static_cast<size_t>(j)];
    for (const auto& [i, a] : s.entries[static_cast<size_t>(j)]) {
      act[static_cast<size_t>(i)] += a * v;
      // Rounding error follows the largest term, not the sum. Terms 1e6 and -999999 add up to 1,
      // yet the row deserves a tolerance scaled by 1e6.
      big[static_cast<size_t>(i)] = std::max(big[static_cast<size_t>(i)], std::fabs(a * v));
    }
    obj += s.cost[static_cast<size_t>(j)] * v;
    obj_big = std::max(obj_big, std::fabs(s.cost[static_cast<size_t>(j)] * v));
  }
  for (int i = 1; i <= s.rows; ++i) {
    const size_t u = static_cast<size_t>(i);
    const double a = act[u], lo = s.row_lo[u], up = s.row_up[u], rep = get_var_primalresult(lp, i);
    if (lo > -inf && a < lo - slack_tol(tol, lo, big[u]))
      bad.add([&](std::ostream& o) { o << "row " << i << " activity " << a << " below its lower bound " << lo; });
    if (up < inf && a > up + slack_tol(tol, up, big[u]))
      bad.add([&](std::ostream& o) { o << "row " << i << " activity " << a << " above its upper bound " << up; });
    if (std::fabs(rep - a) > slack_tol(tol, a, big[u]))
      bad.add([&](std::ostream& o) { o << "row " << i << " reported activity " << rep << ", recomputed " << a; });
  }
  const double rep_obj = get_objective(lp);
  if (std::fabs(rep_obj - obj) > slack_tol(tol, obj, obj_big))
    bad.add([&](std::ostream& o) { o << "reported objective " << rep_obj << ", c.x of the reported point " << obj; });

  // Integer, semi-continuous and set columns all rule out the dual check. The bound on j keeps
  // is_SOS_var from being asked about a column that the live model no longer has.
  bool lp_only = true;
  for (int j = 1; j <= s.columns; ++j)
    if (s.integer[static_cast<size_t>(j)] || s.semicont[static_cast<size_t>(j)] ||
        (j <= get_Ncolumns(lp) && is_SOS_var(lp, j)))
      lp_only = false;  // a set makes a search too: its duals are a node's
  // The pointer array is read by position with the snapshot's sizes, which fits only while no row
  // or column was removed; reading by index lifts that condition.
  const bool same_shape = get_Nrows(lp) == s.rows && get_Ncolumns(lp) == s.columns;
  if (opt.duals && lp_only && (same_shape || opt.duals_by_index) && bad.count == 0) {
    double* d = nullptr;
    std::vector<double> by_index;
    const bool have = get_ptr_sensitivity_rhs(lp, &d, nullptr, nullptr) && d;
    if (have && opt.duals_by_index) {
      // Moves the 1-based results to a 0-based array, so both sources share one layout: rows
      // first, then columns.
      by_index.resize(static_cast<size_t>(s.rows + s.columns));
      for (int k = 1; k <= s.rows + s.columns; ++k) by_index[static_cast<size_t>(k) - 1] = get_var_dualresult(lp, k);
      d = by_index.data();
    }
    if (!have) {
      bad.add([&](std::ostream& o) { o << "no duals for an optimal LP"; });
    } else {
      // d[0..rows-1] rows (d obj / d rhs), d[rows..] reduced costs c - y.A.
      // Minimising, a positive dual needs the variable at its lower bound and
      // a negative one at its upper bound; maximising, the other way round.
      const double sigma = s.maximise ? -1 : 1;
      // Starting at 1 keeps the dual tolerance from dropping below tol when all duals are tiny.
      double dmax = 1;
      for (int k = 0; k < s.rows + s.columns; ++k) dmax = std::max(dmax, std::fabs(d[k]));
      const double dtol = tol * dmax;
      // Tests complementary slackness for one row or column. Minimising, a dual of 2 on a row
      // bounded below by 3 demands activity 3; a dual within dtol of zero demands nothing, and an
      // equality row at its value satisfies either sign.
      auto side = [&](const char* what, int k, double dual, double value, double lo, double up, double scale) {
        // An infinite bound never counts as reached, so a significant dual pointing at it is
        // reported.
        const bool at_lo = lo > -inf && std::fabs(value - lo) <= slack_tol(tol, lo, scale);
        const bool at_up = up < inf && std::fabs(value - up) <= slack_tol(tol, up, scale);
        if (sigma * dual > dtol && !at_lo)
          bad.add([&](std::ostream& o) {
            o << what << ' ' << k << " dual " << dual << " needs it at its lower bound " << lo << ", value " << value;
          });
        if (sigma * dual < -dtol && !at_up)
          bad.add([&](std::ostream& o) {
            o << what << ' ' << k << " dual " << dual << " needs it at its upper bound " << up << ", value " << value;
          });
      };
      for (int i = 1; i <= s.rows; ++i)
        side("row", i, d[i - 1], act[static_cast<size_t>(i)], s.row_lo[static_cast<size_t>(i)],
             s.row_up[static_cast<size_t>(i)], big[static_cast<size_t>(i)]);
      for (int j = 1; j <= s.columns; ++j) {
        const size_t u = static_cast<size_t>(j);
        // Rebuilds the reduced cost from the row duals, with rbig tracking the largest term for
        // the tolerance.
        double r = s.cost[u], rbig = std::fabs(s.cost[u]);
        for (const auto& [i, a] : s.entries[u]) {
          r -= d[i - 1] * a;
          rbig = std::max(rbig, std::fabs(d[i - 1] * a));
        }
        const double rc = d[s.rows + j - 1];
        if (std::fabs(rc - r) > tol * std::max({1.0, rbig, dmax}))
          bad.add([&](std::ostream& o) { o << "column " << j << " reduced cost " << rc << ", c - y.A gives " << r; });
        side("column", j, rc, x[u], s.col_lo[u], s.col_up[u], 0);
      }
    }
  }
  return bad.text();
}

}  // namespace test_support
