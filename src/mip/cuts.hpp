// Root strengthening of the branch-and-bound search: bound propagation and
// probing on a plain copy of the rows, cutting planes (lifted knapsack
// covers and mixed-integer rounding cuts) separated from the root LP and
// appended to the model as rows for the search, and taken out again before
// the results are built.
//
// The separators work on `cut_problem`, a plain copy of the model in the
// solver's internal column space (sign-flipped and split columns as the
// search sees them) but in the caller's units (unscaled). Every row reads
// lo <= a.x <= hi; every cut reads a.x <= rhs. They are valid for every
// point of the problem whose integer columns take integer values.
#pragma once

#include <unordered_map>
#include <vector>

#include "frame/model.hpp"

namespace vx {

struct bb_node;

struct cut_row {
  std::vector<int> idx;  // columns, 0-based
  std::vector<double> val;
  double lo = 0, hi = 0;  // sides; +-inf (>= 1e30 in magnitude) when absent
};

struct cut_problem {
  int n = 0;
  std::vector<double> lb, ub;
  std::vector<char> is_int;
  std::vector<cut_row> rows;
  double inf = 1e30;
  bool finite(double v) const { return v > -inf && v < inf; }
  bool is_binary(int j) const { return is_int[j] && lb[j] == 0 && ub[j] == 1; }
};

// The model's rows and column bounds (those of `lower`/`upper`, stored units
// over 1..columns, when given and not empty; else the model's) as a
// cut_problem.
void build_cut_problem(model_rec* model, cut_problem& p, const std::vector<double>* lower = nullptr,
                       const std::vector<double>* upper = nullptr);

// Kinds of cut, for the counts of the search's report.
enum cut_kind : int {
  CUT_COVER = 0,
  CUT_MIR = 1,
  CUT_GOMORY = 2,
  CUT_CLIQUE = 3,
  CUT_IMPLIED = 4,
  CUT_FLOW = 5,
  CUT_KINDS = 6
};
const char* cut_kind_name(int kind);

struct cut {
  int kind = CUT_MIR;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0;
  double efficacy = 0;  // violation at the separation point over the norm
};

// Tightens lb/ub from the rows' activity bounds (integer bounds rounded),
// at most `passes` sweeps; false when some row cannot be met.
bool propagate_bounds(cut_problem& p, int passes = 20);
// Probing on binary columns: a side that cannot be met fixes the column to
// the other side; bounds implied by both sides are kept. Returns false when
// the problem is shown infeasible. `budget` limits the work (row visits).
// When `implied` is given, the bounds of the other non-binary columns that
// each side of a probed binary implies are recorded there (see sep_implied.hpp).
struct implied_bound;
bool probe_binaries(cut_problem& p, long long budget, std::vector<implied_bound>* implied = nullptr);

// Cover and rounding cuts violated by the point x (size n), best first.
void separate_cuts(const cut_problem& p, const std::vector<double>& x, std::vector<cut>& out);
// Gomory mixed-integer cuts from the rows of the optimal tableau of the
// basis `basic` (flags over the n columns, then one per row for its
// activity); for models of moderate row count (the basis is factorized
// densely). Appends to out.
void separate_gomory(const cut_problem& p, const std::vector<double>& x, const std::vector<char>& basic,
                     std::vector<cut>& out);
// Whether the cut is numerically safe to add (coefficient dynamism, size).
bool cut_is_safe(const cut& c);
// Variable upper bounds x_j <= u y_k (y binary, x_j >= 0 continuous) read
// off two-term rows, every one per column in row order.
struct vbound {
  int k;
  double u;
};
std::vector<std::vector<vbound>> variable_bounds(const cut_problem& p);
// The cut coef.x <= rhs from a dense accumulator: terms tiny against the
// largest go to their bounds (relaxing rhs); false when it is not violated
// at x by enough to pay.
bool finish_cut(const cut_problem& p, const std::vector<double>& x, std::unordered_map<int, double>& coef, double rhs,
                cut& out);

// The search's use of the above (model in internal form, before the root
// node is opened): strengthens the root relaxation. Fills `lower`/`upper`
// with the column bounds (stored units, over 1..columns) that the root node
// should impose; empty when nothing was tightened. Appended cut rows are
// recorded in the model's search state.
void strengthen_root(model_rec* model, std::vector<double>& lower, std::vector<double>& upper);
// Imposes the bounds found by strengthen_root in the root node's arrays.
void apply_root_bounds(model_rec* model, bb_node* root, const std::vector<double>& lower,
                       const std::vector<double>& upper);
// Whether some integer column of the working point is off its integer by
// more than round-off (2.0000005 passes the relative integrality test, and
// with large coefficients elsewhere the objective moves well beyond the
// tolerances).
bool integer_columns_off(const model_rec* model);
// The LP under the bounds upbo/lowbo (stored units, unshifted; the model's
// own when null) with every integer column fixed at the integer nearest its
// value in the working point; semi-continuous columns and set members at
// zero stay there, semi-continuous columns off zero stay at or above their
// threshold. Returns the LP's status; when OPTIMAL the working point is the
// LP's, otherwise it is left as it was. fresh: from
// the slack basis, where the fixed columns are nonbasic at their values (a
// warm start can keep an integer column basic a hair off its fixed value).
int solve_with_integers_fixed(model_rec* model, const double* upbo, const double* lowbo, bool fresh);
// Records the one-line account of a finished search (mip_state's
// search_summary): nodes, LP iterations, the time of each component and the
// cuts by kind, added and kept. Empty when the search made no cuts.
void record_search_summary(model_rec* model, long long iterations, double total, double t_cuts, double t_lp,
                           double t_branch);
// Takes the appended cut rows out of the model and its results (duals and
// ranges of the caller's rows keep their places).
void remove_cut_rows(model_rec* model);

}  // namespace vx
