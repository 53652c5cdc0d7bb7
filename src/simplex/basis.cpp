#include "simplex/basis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "simplex/refactor.hpp"
#include "simplex/simplex.hpp"

namespace vx {
namespace {

int sum_of(const model_rec* model) { return model->n_rows + model->n_columns; }
int artificials(const model_rec* model) { return std::abs(model->artificial_count); }
// First variable index of the trailing artificial columns.
int first_artificial(const model_rec* model) { return sum_of(model) - artificials(model) + 1; }

template <class T>
T* checked_copy(model_rec* model, const T* source, int count) {
  size_t bytes = static_cast<size_t>(count) * sizeof(T);
  T* block = static_cast<T*>(std::malloc(bytes > 0 ? bytes : 1));
  if (block == nullptr) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(bytes));
    return nullptr;
  }
  if (bytes > 0) std::memcpy(block, source, bytes);
  return block;
}

void free_snapshot(basis_snapshot* s) {
  std::free(s->heading);
  std::free(s->basic);
  std::free(s->lower);
  std::free(s->diff);
  std::free(s);
}

// Turns `below` (full arrays) into the differences from the arrays that
// `heading`/`basic`/`lower` hold; false (and `below` unchanged) when the
// list cannot be allocated.
bool encode_below(model_rec* model, basis_snapshot* below, const int* heading, const unsigned char* basic,
                  const unsigned char* lower) {
  const int rows = model->n_rows, sum = sum_of(model);
  int nh = 0, nb = 0, nl = 0;
  for (int i = 0; i <= rows; i++) nh += below->heading[i] != heading[i];
  for (int v = 0; v <= sum; v++) {
    nb += below->basic[v] != basic[v];
    nl += below->lower[v] != lower[v];
  }
  const size_t count = static_cast<size_t>(2 * nh + nb + nl);
  int* diff = static_cast<int*>(std::malloc(sizeof(int) * (count > 0 ? count : 1)));
  if (diff == nullptr) return false;
  int p = 0;
  for (int i = 0; i <= rows; i++)
    if (below->heading[i] != heading[i]) {
      diff[p++] = i;
      diff[p++] = below->heading[i];
    }
  for (int v = 0; v <= sum; v++)
    if (below->basic[v] != basic[v]) diff[p++] = v;
  for (int v = 0; v <= sum; v++)
    if (below->lower[v] != lower[v]) diff[p++] = v;
  std::free(below->heading);
  std::free(below->basic);
  std::free(below->lower);
  below->heading = nullptr;
  below->basic = below->lower = nullptr;
  below->diff = diff;
  below->heading_diffs = nh;
  below->basic_diffs = nb;
  below->lower_diffs = nl;
  return true;
}

// Hands the full arrays of `top` to `below`, applying below's differences.
void decode_below(basis_snapshot* top, basis_snapshot* below) {
  int p = 0;
  for (int q = 0; q < below->heading_diffs; q++, p += 2) top->heading[below->diff[p]] = below->diff[p + 1];
  for (int q = 0; q < below->basic_diffs; q++) top->basic[below->diff[p++]] ^= 1;
  for (int q = 0; q < below->lower_diffs; q++) top->lower[below->diff[p++]] ^= 1;
  std::free(below->diff);
  below->diff = nullptr;
  below->heading_diffs = below->basic_diffs = below->lower_diffs = 0;
  below->heading = top->heading;
  below->basic = top->basic;
  below->lower = top->lower;
  top->heading = nullptr;
  top->basic = top->lower = nullptr;
}

// The factorization belongs to the basis positions and the signs of the
// basic columns: a snapshot that matches both keeps it, and only the basic
// solution has to be computed again (new nonbasic bounds).
bool same_factored_basis(const model_rec* model, const basis_snapshot* s) {
  for (int i = 1; i <= model->n_rows; i++) {
    const int v = s->heading[i];
    if (model->basis_heading[i] != v || model->at_lower[v] != s->lower[v]) return false;
  }
  return true;
}

void copy_back(model_rec* model, const basis_snapshot* s) {
  // A basis of another model size (rows or columns added since) cannot come back.
  if (s->rows != model->n_rows || s->sum != sum_of(model)) return;
  const bool same = model->basis_is_valid && same_factored_basis(model, s);
  if (!same) {
    std::memcpy(model->basis_heading, s->heading, (model->n_rows + 1) * sizeof(int));
    std::memcpy(model->is_basic, s->basic, sum_of(model) + 1);
  }
  std::memcpy(model->at_lower, s->lower, sum_of(model) + 1);
  model->bounds_unshifted = VX_TRUE;
  if (!same) model->refactor_request = 1;
}

}  // namespace

int VX_CALL assign_basis_var(model_rec* model, int position, int entering) {
  // Packages call in through the plug-in slots: bad numbers change nothing.
  if (position < 1 || position > model->n_rows || entering < 1 || entering > sum_of(model)) return 0;
  int leaving = model->basis_heading[position];
  model->basis_heading[0] = 0;
  model->basis_heading[position] = entering;
  if (leaving >= 0 && leaving <= sum_of(model)) model->is_basic[leaving] = VX_FALSE;
  model->is_basic[entering] = VX_TRUE;
  return leaving;
}

bool check_basis_invariants(const model_rec* model) {
  int rows = model->n_rows, sum = sum_of(model);
  for (int i = 1; i <= rows; i++) {
    int v = model->basis_heading[i];
    if (v < 1 || v > sum || !model->is_basic[v]) return false;
  }
  int count = 0;
  for (int v = 1; v <= sum; v++)
    if (model->is_basic[v]) count++;
  return count == rows;
}

basis_snapshot* save_basis(model_rec* model, const int* heading, const unsigned char* basic,
                           const unsigned char* lower) {
  int rows = model->n_rows, sum = sum_of(model);
  auto* s = static_cast<basis_snapshot*>(std::calloc(1, sizeof(basis_snapshot)));
  if (s == nullptr) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(basis_snapshot)));
    return nullptr;
  }
  s->heading = checked_copy(model, heading != nullptr ? heading : model->basis_heading, rows + 1);
  s->basic = checked_copy(model, basic != nullptr ? basic : model->is_basic, sum + 1);
  s->lower = checked_copy(model, lower != nullptr ? lower : model->at_lower, sum + 1);
  if (s->heading == nullptr || s->basic == nullptr || s->lower == nullptr) {
    free_snapshot(s);
    return nullptr;
  }
  s->rows = rows;
  s->sum = sum;
  s->previous = model->saved_bases;
  s->level = s->previous != nullptr ? s->previous->level + 1 : 0;
  // The flags are compared as 0/1 (the differences flip them back).
  for (int v = 0; v <= sum; v++) {
    s->basic[v] = s->basic[v] != 0;
    s->lower[v] = s->lower[v] != 0;
  }
  // Keeping the one below in full is only a matter of memory.
  if (s->previous != nullptr && s->previous->heading != nullptr && s->previous->rows == rows &&
      s->previous->sum == sum)
    encode_below(model, s->previous, s->heading, s->basic, s->lower);
  model->saved_bases = s;
  return s;
}

bool restore_saved_basis(model_rec* model) {
  if (model->saved_bases == nullptr) return false;
  copy_back(model, model->saved_bases);
  return true;
}

bool drop_saved_basis(model_rec* model, bool restore) {
  basis_snapshot* top = model->saved_bases;
  if (top == nullptr) return false;
  model->saved_bases = top->previous;
  if (top->previous != nullptr && top->previous->heading == nullptr) decode_below(top, top->previous);
  free_snapshot(top);
  if (restore && model->saved_bases != nullptr) copy_back(model, model->saved_bases);
  return true;
}

int drop_all_saved_bases(model_rec* model, bool restore) {
  int count = 0;
  while (drop_saved_basis(model, restore)) count++;
  return count;
}

bool same_as_saved_basis(const model_rec* model) {
  const basis_snapshot* s = model->saved_bases;
  if (s == nullptr) return false;
  int rows = model->n_rows, sum = sum_of(model);
  for (int i = 1; i <= rows; i++) {
    int v = s->heading[i];
    if (v < 0 || v > sum || !model->is_basic[v]) return false;
  }
  for (int v = 1; v <= sum; v++)
    if (!s->lower[v] || !model->at_lower[v]) return false;
  return true;
}

bool make_dual_feasible(model_rec* model) {
  const int rows = model->n_rows, sum = sum_of(model);
  if (model->bfp == nullptr || model->bfp_data == nullptr || model->artificial_count != 0) return false;
  std::vector<double> y(sum + 1, 0.0), d(sum + 1, 0.0);
  if (!btran_row(model, 0, y.data(), nullptr, 0.0, 1.0)) return false;
  row_times_columns(model, nullptr, y.data(), nullptr, 0, 0.0, 1.0, d.data(), nullptr);
  // The dual loops' own optimality tolerance: what they would not price.
  const double tol = std::max(model->eps_dual, 1e-11);
  const double inf = model->infinity_value;
  int flips = 0;
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v] || var_is_fixed(model, v)) continue;
    const double score = model->at_lower[v] ? -d[v] : d[v];
    if (score <= tol) continue;
    // A boxed variable is dual feasible at its other bound; any other is not.
    if (!(model->upbo[v] < inf)) return false;
    model->at_lower[v] = !model->at_lower[v];
    flips++;
  }
  (void)rows;
  if (flips > 0) refresh_basic_solution(model, INIT_BOUNDS_SHIFTED);
  return true;
}

// How far round-off of the data alone (the stored matrix, right-hand
// sides and bounds, each within a few units in the last place of the
// caller's) may move the basic variable whose row of the inverse is rho:
// on an ill-conditioned basis a vertex that meets its rows exactly reads
// 1e-10 off them. Rows that hold only to a tolerance of their own (cut
// rows) count with 1e-9 of their size.
// spread: the size of the terms that make up the basic variable.
static double data_roundoff(model_rec* model, const std::vector<double>& rho, double* spread_out = nullptr) {
  const int rows = model->n_rows;
  const double inf = model->infinity_value;
  std::vector<double> row_size(rows + 1, 0.0);
  for (int i = 1; i <= rows; i++) row_size[i] = std::fabs(model->orig_rhs[i]);
  std::vector<double> basic_value(sum_of(model) + 1, 0.0);
  for (int i = 1; i <= rows; i++) basic_value[model->basis_heading[i]] = model->rhs[i];
  const sparse_matrix* m = model->matrix;
  for (int j = 1; j <= model->n_columns; j++) {
    const int k = rows + j;
    // Bounds shifted (as in a run): basic values and upper bounds are
    // measured from the lower bound.
    const double l = model->lowbo[k], u = model->upbo[k];
    const bool shifted = !model->bounds_unshifted;
    double x = model->is_basic[k] ? basic_value[k] : (model->at_lower[k] ? (shifted ? 0.0 : l) : u);
    if (shifted && std::fabs(l) < inf) x += l;
    if (!(std::fabs(x) < inf)) continue;
    for (int e = m->column_ends[j - 1]; e < m->column_ends[j]; e++)
      if (m->elem_row[e] > 0) row_size[m->elem_row[e]] += std::fabs(m->value[e] * x);
  }
  const int inexact = model->spx ? model->spx->inexact_rows_from : 0;
  double spread = 0, loose = 0;
  for (int i = 1; i <= rows; i++) (inexact > 0 && i >= inexact ? loose : spread) += std::fabs(rho[i]) * row_size[i];
  if (spread_out) *spread_out = spread + loose;
  return 100 * model->eps_machine * spread + 1e-9 * loose;
}

bool row_proves_infeasible(model_rec* model, int position) {
  const int rows = model->n_rows, sum = sum_of(model);
  if (position < 1 || position > rows || model->bfp == nullptr || model->bfp_data == nullptr ||
      model->artificial_count != 0)
    return false;
  std::vector<double> rho(sum + 1, 0.0), alpha(sum + 1, 0.0);
  rho[position] = 1;
  if (!btran_row(model, -1, rho.data(), nullptr, 0.0, 1.0)) return false;
  row_times_columns(model, nullptr, rho.data(), nullptr, 0, 0.0, 1.0, alpha.data(), nullptr);
  // x = rhs[position] - sum alpha_j t_j, every nonbasic t_j in [0, upbo_j]
  // (measured from its present bound; columns at their upper bound enter
  // negated): the interval x can reach.
  const double inf = model->infinity_value;
  const double x = model->rhs[position];
  double lo = x, hi = x, scale = std::fabs(x);
  bool lo_open = false, hi_open = false;
  // Asked down to round-off, an entry no larger than the round-off of its
  // own products rho_i a_ij opens no way out (-5e-20 in a row of ones).
  const double factor = model->spx ? model->spx->primal_tol_factor : 1.0;
  std::vector<double> noise;
  if (factor < 1) {
    noise.assign(sum + 1, 0.0);
    for (int i = 1; i <= rows; i++) noise[i] = std::fabs(rho[i]);
    const sparse_matrix* m = model->matrix;
    for (int j = 1; j <= model->n_columns; j++)
      for (int e = m->column_ends[j - 1]; e < m->column_ends[j]; e++)
        if (m->elem_row[e] > 0) noise[rows + j] += std::fabs(rho[m->elem_row[e]] * m->value[e]);
    for (double& v : noise) v *= 1e3 * model->eps_machine;
  }
  for (int v = 1; v <= sum; v++) {
    if (model->is_basic[v]) continue;
    const double a = model->at_lower[v] ? alpha[v] : -alpha[v];
    const double u = model->upbo[v];
    if (a == 0 || (!noise.empty() && std::fabs(a) <= noise[v]) || u <= 0) continue;
    if (u >= inf) {
      if (a > 0) lo_open = true;
      else hi_open = true;
      continue;
    }
    const double d = a * u;
    scale += std::fabs(d);
    if (d > 0) lo -= d;
    else hi -= d;
  }
  const double ub = model->upbo[model->basis_heading[position]];
  // Well beyond the round-off of the row: the proof must not hang on a
  // tolerance (one asked down to round-off proves a row a hair off).
  // The scale counts the terms the basic value is made of too: a row whose
  // nonbasic entries all open one way has a scale of its value alone, while
  // an ill-conditioned basis leaves it 1e-7 off a point that meets it
  // exactly (a node holding the optimum's single point read INFEASIBLE).
  double spread = 0;
  const double roundoff = data_roundoff(model, rho, &spread);
  double tol = factor * std::max(1e3 * model->eps_primal, 1e-9 * std::max(scale, spread));
  if (factor < 1) tol = std::max(tol, roundoff);
  if (!hi_open && hi < -tol) return true;
  if (!lo_open && ub < inf && lo > ub + tol) return true;
  return false;
}

bool var_is_fixed(const model_rec* model, int variable) {
  // While the bounds are shifted a column's upper bound already holds its range.
  if (variable <= model->n_rows || !model->bounds_unshifted) return model->eps_primal > model->upbo[variable];
  return model->eps_primal > model->upbo[variable] - model->lowbo[variable];
}

bool basic_value_feasible(const model_rec* model, double eps, int position) {
  double x = model->rhs[position];
  return x >= -eps && x <= model->upbo[model->basis_heading[position]] + eps;
}

bool basis_feasible(const model_rec* model, double eps) {
  for (int i = 1; i <= model->n_rows; i++)
    if (!basic_value_feasible(model, eps, i)) return false;
  return true;
}

__attribute__((weak)) double dual_phase1_offset(const model_rec*) { return 0; }

bool phase1_active(const model_rec* model) {
  return model->artificial_count != 0 || dual_phase1_offset(model) != 0;
}

// ---- artificial columns ----

// The artificial of an infeasible basis position is a signed copy of the
// column basic there (objective entry 1); that variable moves to its nearest
// bound. The basis matrix only changes that column's sign, so it stays
// regular and every other basic value stays where it was; the artificial
// takes the distance to the bound. (Unit columns of the position's row are
// regular only while the row's slack is basic: after branching or dual
// steps they made singular bases.)
bool add_artificial(model_rec* model, int position) {
  if (basic_value_feasible(model, model->eps_pivot, position)) return false;
  const int rows = model->n_rows;
  const int v = model->basis_heading[position];
  const double x = model->rhs[position];
  const double u = model->upbo[v];
  const bool to_upper = x > u && u < model->infinity_value;
  const double distance = to_upper ? x - u : x;
  const double sign = distance < 0 ? -1.0 : 1.0;
  std::vector<int> idx{0};
  std::vector<double> val{1.0};
  if (v <= rows) {
    idx.push_back(v);
    val.push_back(sign);
  } else {
    const sparse_matrix* m = model->matrix;
    const int j = v - rows;
    for (int p = m->column_ends[j - 1]; p < m->column_ends[j]; p++) {
      if (m->elem_row[p] <= 0) continue;
      idx.push_back(m->elem_row[p]);
      val.push_back(sign * m->value[p]);
    }
  }
  // Stored values: the setter applies the row signs, so hand them over in the
  // caller's orientation.
  for (size_t k = 0; k < idx.size(); k++) val[k] = my_chsign(is_chsign(model, idx[k]), val[k]);
  if (!add_columnex(model, 0, nullptr, nullptr)) return false;
  if (!mat_set_column(model->matrix, model->n_columns, static_cast<int>(idx.size()), val.data(), idx.data(), false,
                      true)) {
    del_column(model, model->n_columns);
    return false;
  }
  const int sum = sum_of(model);
  simplex_state* s = spx_state(model);
  const int ordinal = artificials(model);
  if (static_cast<int>(s->artificial_origin.size()) <= ordinal) s->artificial_origin.resize(ordinal + 1);
  s->artificial_origin[ordinal] = v;
  model->at_lower[v] = to_upper ? VX_FALSE : VX_TRUE;
  assign_basis_var(model, position, sum);
  model->rhs[position] = std::fabs(distance);
  model->artificial_count = artificials(model) + 1;
  model->basis_is_valid = VX_TRUE;
  return true;
}

int artificial_row(const model_rec* model, int variable) {
  const sparse_matrix* m = model->matrix;
  int j = variable - model->n_rows;
  int begin = m->column_ends[j - 1];
  if (m->column_ends[j] - begin < 2) return m->column_ends[j] > begin ? m->elem_row[begin] : 0;
  return m->elem_row[begin + 1];
}

int basic_artificial_row(const model_rec* model, int row) {
  if (artificials(model) == 0 || row < 1 || row > model->n_rows || !model->is_basic[row]) return 0;
  int limit = first_artificial(model);
  int found = 0;
  for (int i = 1; i <= model->n_rows; i++) {
    int v = model->basis_heading[i];
    if (v >= limit && model->rhs[i] == 0) found = artificial_row(model, v);
  }
  return found;
}

namespace {
void delete_artificial_columns(model_rec* model) {
  int count = artificials(model);
  for (int k = 0; k < count; k++) del_column(model, model->n_columns);
  model->artificial_count = 0;
}
}  // namespace

int remove_artificials(model_rec* model) {
  int count = artificials(model);
  if (count == 0) return 0;
  int limit = first_artificial(model);
  int swaps = 0;
  // The variable each artificial copied returns to its position: the basis
  // matrix is the same up to that column's sign.
  const std::vector<int>& origin = spx_state(model)->artificial_origin;
  for (int k = 1; k <= model->n_rows && swaps < count; k++) {
    int v = model->basis_heading[k];
    if (v < limit) continue;
    const int ordinal = v - limit;
    int back = ordinal < static_cast<int>(origin.size()) ? origin[ordinal] : 0;
    if (back <= 0 || back >= limit || model->is_basic[back]) back = artificial_row(model, v);
    assign_basis_var(model, k, back);
    swaps++;
  }
  delete_artificial_columns(model);
  if (swaps > 0) {
    model->refactor_request = 1;
    model->basis_is_valid = VX_TRUE;
  }
  return swaps;
}

void replace_artificials(model_rec* model, double* work) {
  int count = artificials(model);
  if (count == 0) return;
  int rows = model->n_rows, sum = sum_of(model);
  int limit = first_artificial(model);
  double* prow = work;
  bool own = false;
  if (prow == nullptr) {
    prow = static_cast<double*>(std::calloc(sum + 1, sizeof(double)));
    if (prow == nullptr) {
      report(model, 1, "alloc of %d bytes failed\n", static_cast<int>((sum + 1) * sizeof(double)));
      return;
    }
    own = true;
  }
  for (int i = 1; i <= rows; i++) {
    int v = model->basis_heading[i];
    if (v < limit) continue;
    int q = artificial_row(model, v);
    // Row i of the inverse times the columns: the pivot row of position i.
    std::memset(prow, 0, (sum + 1) * sizeof(double));
    prow[i] = 1;
    btran_row(model, -1, prow, nullptr, 0, 1);
    row_times_columns(model, nullptr, prow, nullptr, 0, 0, 1, prow, nullptr);
    int best = 0;
    double best_value = 0;
    for (int j = 1; j < limit; j++) {
      if (model->is_basic[j] || var_is_fixed(model, j)) continue;
      double a = std::fabs(prow[j]);
      if (a > best_value) {
        best_value = a;
        best = j;
      }
    }
    // Nothing qualifies: the row's own slack keeps the heading valid.
    if (best == 0 && q >= 1 && !model->is_basic[q]) best = q;
    if (best == 0) {
      for (int r = 1; r <= rows && best == 0; r++)
        if (!model->is_basic[r]) best = r;
    }
    if (best != 0) assign_basis_var(model, i, best);
  }
  if (own) std::free(prow);
  delete_artificial_columns(model);
  model->refactor_request = 1;
}

}  // namespace vx

using namespace vx;

extern "C" VX_API void VX_CALL default_basis(model_rec* lp) {
  if (lp == nullptr) return;
  VX_GUARD_VOID(lp, "default_basis", {
    int rows = lp->n_rows, sum = lp->n_rows + lp->n_columns;
    for (int i = 1; i <= rows; i++) {
      lp->basis_heading[i] = i;
      lp->is_basic[i] = VX_TRUE;
      lp->at_lower[i] = VX_TRUE;
    }
    for (int v = rows + 1; v <= sum; v++) {
      lp->is_basic[v] = VX_FALSE;
      lp->at_lower[v] = VX_TRUE;
    }
    lp->at_lower[0] = VX_TRUE;
    lp->basis_heading[0] = 1;
    lp->bounds_unshifted = VX_TRUE;
    lp->refactor_request = 1;
    lp->basis_is_valid = VX_TRUE;
  });
}

extern "C" VX_API vbool VX_CALL set_basis(model_rec* lp, const int* bascolumn, vbool nonbasic) {
  if (lp == nullptr || bascolumn == nullptr) return VX_FALSE;
  VX_GUARD(lp, "set_basis", VX_FALSE, {
    // The basis is built aside and installed only when it is whole: a
    // refused one leaves the previous basis as it was.
    const int rows = lp->n_rows, sum = lp->n_rows + lp->n_columns;
    std::vector<int> heading(rows + 1, 0);
    std::vector<vbool> basic(sum + 1, VX_FALSE), lower(sum + 1, VX_TRUE);
    const int last = nonbasic ? sum : rows;
    for (int i = 1; i <= last; i++) {
      const int m = std::abs(bascolumn[i]);
      if (m < 1 || m > sum) return VX_FALSE;
      if (i <= rows) {
        if (basic[m]) return VX_FALSE;  // named twice: fewer than rows basic
        heading[i] = m;
        basic[m] = VX_TRUE;
      } else if (bascolumn[i] > 0) {
        lower[m] = VX_FALSE;
      }
    }
    heading[0] = 0;
    std::copy(heading.begin(), heading.end(), lp->basis_heading);
    std::copy(basic.begin(), basic.end(), lp->is_basic);
    std::copy(lower.begin(), lower.end(), lp->at_lower);
    lp->refactor_request = 1;
    lp->bounds_unshifted = VX_TRUE;
    lp->basis_is_valid = VX_TRUE;
    return VX_TRUE;
  });
}

extern "C" VX_API vbool VX_CALL get_basis(model_rec* lp, int* bascolumn, vbool nonbasic) {
  if (lp == nullptr || bascolumn == nullptr || !lp->basis_is_valid) return VX_FALSE;
  VX_GUARD(lp, "get_basis", VX_FALSE, {
    int rows = lp->n_rows, sum = lp->n_rows + lp->n_columns;
    bascolumn[0] = 0;
    for (int i = 1; i <= rows; i++) {
      int v = lp->basis_heading[i];
      bascolumn[i] = lp->at_lower[v] ? -v : v;
    }
    if (nonbasic) {
      int k = rows + 1;
      for (int v = 1; v <= sum && k <= sum; v++) {
        if (lp->is_basic[v]) continue;
        bascolumn[k++] = lp->at_lower[v] ? -v : v;
      }
    }
    return VX_TRUE;
  });
}

extern "C" VX_API void VX_CALL reset_basis(model_rec* lp) {
  VX_REFUSE_REENTRY(lp, "reset_basis", );
  if (lp != nullptr) lp->basis_is_valid = VX_FALSE;
}

extern "C" VX_API void VX_CALL set_basiscrash(model_rec* lp, int mode) {
  VX_REFUSE_REENTRY(lp, "set_basiscrash", );
  if (lp != nullptr) lp->crash_mode = mode;
}

extern "C" VX_API int VX_CALL get_basiscrash(model_rec* lp) { return lp != nullptr ? lp->crash_mode : 0; }
