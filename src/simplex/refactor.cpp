/*
 * Keeps the factors of the basis and the basic solution in step with the model, and provides the
 * solves and matrix products built on both. invert hands the basis columns to the factorization
 * package behind model->bfp, then has model->rhs recomputed from the bounds and solved with the
 * new factors. The solves load a column or row through fetch_var_column and pass it to the same
 * package, so they need a current factorization. Pricing multiplies a solved row with the nonbasic
 * columns, by rows through a cached row image when the row is sparse and by columns otherwise.
 * Variables share one numbering throughout: 0 is the objective, 1 to n_rows the row variables, and
 * the columns follow.
 */
#include "simplex/refactor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bfp/bfp.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "simplex/basis.hpp"
#include "simplex/simplex.hpp"

namespace vx {

// The pricer's weight restart; the pricing code provides the real one.
__attribute__((weak)) void reset_pricer_weights(model_rec*, int) {}

namespace {

// Highest variable number. Arrays indexed by variable need one element more, because index 0
// belongs to the objective.
int sum_of(const model_rec* model) { return model->n_rows + model->n_columns; }

// Zero-filled work array that the caller releases with std::free. A count of zero or less still
// asks for one element, so a null result can only mean that memory ran out.
template <class T>
T* scratch(model_rec* model, int count) {
  size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(T);
  T* block = static_cast<T*>(std::calloc(1, bytes));
  if (block == nullptr) report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(bytes));
  return block;
}

// Phase-dependent objective coefficient of column variable var, scaled by
// mult: the stored coefficient goes in, false when the result is zero.
bool objective_entry(model_rec* model, int var, double* value, double mult) {
  return phase_cost(model, var, value, mult);
}

// Stored objective coefficient of column j (row 0 is first in its column).
double stored_objective(const sparse_matrix* m, int j) {
  // The range test has to come first: in an empty column begin already points at the next column's
  // first element, whose row 0 entry would otherwise be taken for this one.
  int begin = m->column_ends[j - 1];
  return begin < m->column_ends[j] && m->elem_row[begin] == 0 ? m->value[begin] : 0;
}

// First element of column j below the objective row.
int first_constraint_element(const sparse_matrix* m, int j) {
  int begin = m->column_ends[j - 1];
  return begin < m->column_ends[j] && m->elem_row[begin] == 0 ? begin + 1 : begin;
}

double refine_limit(model_rec* model) { return model->eps_machine; }

// Solves B x = b in place with one step of iterative refinement: solve, form b - B x, solve that
// for the correction and add it. With B = [2] and b = 6, a computed x of 2.999 leaves the residual
// 0.002, whose solution 0.001 brings x to 3. False means that the residual vector could not be
// allocated; x is then still the unsolved input.
bool refined_ftran(model_rec* model, double* x, double round_zero) {
  int rows = model->n_rows;
  double* residual = scratch<double>(model, rows + 1);
  if (residual == nullptr) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  // The right-hand side must be saved before the solve, which overwrites x.
  std::memcpy(residual, x, (rows + 1) * sizeof(double));
  model->bfp->bfp_ftran_normal(model, x, nullptr);
  // The multiplier -1 makes this add -B x to the saved right-hand side, which leaves the residual
  // in place.
  basis_times_vector(model, nullptr, x, -1, 0, residual);
  model->bfp->bfp_ftran_normal(model, residual, nullptr);
  double metric = 0;
  for (int i = 1; i <= rows; i++) metric = std::fmax(metric, std::fabs(residual[i]));
  // Corrections that are all within the limit are dropped as rounding noise. In that case x is not
  // rounded to zero either, since round_zero is applied only while correcting.
  if (metric > refine_limit(model)) {
    report(model, 5, "Iterative FTRAN correction metric %g\n", metric);
    for (int i = 1; i <= rows; i++) {
      x[i] += residual[i];
      if (std::fabs(x[i]) < round_zero) x[i] = 0;
    }
  }
  std::free(residual);
  return true;
}

// Row counterpart of refined_ftran for y B = e. The residual needs one dot product per basis
// position, so the basic columns are fetched one at a time in packed form. Unlike refined_ftran,
// the correction also covers element 0.
bool refined_btran(model_rec* model, double* y, double round_zero) {
  int rows = model->n_rows;
  double* input = scratch<double>(model, rows + 1);
  if (input == nullptr) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  std::memcpy(input, y, (rows + 1) * sizeof(double));
  model->bfp->bfp_btran_normal(model, y, nullptr);
  // residual by basis position: e_i - y . (basic column i); solving it again
  // gives the correction to add.
  double* residual = input;
  // residual is only another name for input, so the exits below free that block once, under the
  // name input.
  double* column = scratch<double>(model, rows + 1);
  int* index = scratch<int>(model, rows + 1);
  if (column == nullptr || index == nullptr) {
    std::free(input);
    std::free(column);
    std::free(index);
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return false;
  }
  // Position 0 of the basis is the objective's own unit column, so its product with y is y[0]
  // alone.
  residual[0] -= y[0];
  for (int i = 1; i <= rows; i++) {
    int n = fetch_var_column(model, model->basis_heading[i], column, index, nullptr);
    double product = 0;
    for (int e = 0; e < n; e++) product += y[index[e]] * column[e];
    residual[i] -= product;
  }
  model->bfp->bfp_btran_normal(model, residual, nullptr);
  double metric = 0;
  for (int i = 1; i <= rows; i++) metric = std::fmax(metric, std::fabs(residual[i]));
  if (metric > refine_limit(model)) {
    report(model, 5, "Iterative BTRAN correction metric %g\n", metric);
    for (int i = 0; i <= rows; i++) {
      y[i] += residual[i];
      if (std::fabs(y[i]) < round_zero) y[i] = 0;
    }
  }
  std::free(input);
  std::free(column);
  std::free(index);
  return true;
}

}  // namespace

// ---- columns of [I A] ----

int VX_CALL fetch_var_column(model_rec* model, int var, double* values, int* rowno, int* maxabs) {
  // Writes the column of a variable either dense, when rowno is null, with values indexed by row
  // and cleared first, or packed, with values and rowno filled from index 0 in parallel. A dense
  // caller needs n_rows + 1 elements. The return value is the number of entries written.
  int rows = model->n_rows;
  // Packages call in through the plug-in slots: a bad number gives nothing.
  if (var < 0 || var > sum_of(model) || values == nullptr) return 0;
  // A variable that is not at its lower bound gets its whole column negated, objective entry
  // included. Callers that need the plain column must read the matrix themselves, as
  // column_product does.
  double sign = model->at_lower[var] ? 1.0 : -1.0;
  if (rowno == nullptr)
    for (int i = 0; i <= rows; i++) values[i] = 0;
  if (var <= rows) {
    if (rowno == nullptr) {
      values[var] = sign;
    } else {
      values[0] = sign;
      rowno[0] = var;
    }
    if (maxabs != nullptr) *maxabs = var;
    return 1;
  }
  const sparse_matrix* m = model->matrix;
  int j = var - rows;
  int n = 0;
  int best_row = -1;
  double best = -1;
  // Shared by the objective entry and the constraint elements, so sign, storage form and the
  // search for the largest entry are handled alike. The strict comparison keeps the first row on a
  // tie, and best_row stays -1 for a column without entries.
  auto put = [&](int r, double a) {
    a *= sign;
    if (rowno == nullptr) {
      values[r] = a;
    } else {
      values[n] = a;
      rowno[n] = r;
    }
    n++;
    if (std::fabs(a) > best) {
      best = std::fabs(a);
      best_row = r;
    }
  };
  // The objective entry goes through the phase function even when no coefficient is stored, and it
  // is put first, so a packed column lists row 0 before the constraint rows.
  double c = stored_objective(m, j);
  if (objective_entry(model, var, &c, 1)) put(0, c);
  for (int e = first_constraint_element(m, j); e < m->column_ends[j]; e++) put(m->elem_row[e], m->value[e]);
  if (maxabs != nullptr) *maxabs = best_row;
  return n;
}

// Callback through which the package reads columns while factorizing. Its row numbers start at the
// package's own index base, and its column numbers may carry an offset that is removed first. Note
// that rowno comes before values here, the reverse of fetch_var_column.
int VX_CALL fetch_basis_column(model_rec* model, int colnr, int* rowno, double* values) {
  int base = model->bfp->bfp_indexbase(model);
  int j = colnr - model->bfp->bfp_rowoffset(model);
  if (rowno == nullptr || values == nullptr || j < 0) return 0;
  // A package that does not set the identity part itself counts basis positions, so the position
  // is translated to a variable through the heading. Otherwise the number already names a
  // variable.
  if (!model->bfp->bfp_isSetI(model) && j > 0) {
    if (j > model->n_rows) return 0;
    j = model->basis_heading[j];
  }
  if (j > sum_of(model)) return 0;
  // Row variables, and the objective at 0, are handed over as plain +1 unit columns whatever
  // at_lower says, whereas fetch_var_column would apply its sign.
  if (j <= model->n_rows) {
    rowno[0] = j + base;
    values[0] = 1.0;
    return 1;
  }
  int n = fetch_var_column(model, j, values, rowno, nullptr);
  for (int e = 0; e < n; e++) rowno[e] += base;
  return n;
}

// ---- refactorization ----

vbool VX_CALL invert(model_rec* model, vbool shift_mode, vbool final) {
  // Rebuilds the factors for the current heading, then recomputes the basic solution and restarts
  // the pricer weights. shift_mode goes on to initialize_solution. False means that the matrix,
  // the package or memory was not available, that an abort was seen before factorizing, or that
  // the package reported singular columns.
  if (model->matrix == nullptr || !mat_prepare(model->matrix)) {
    // mat_prepare has said so when its row index could not be allocated.
    if (model->solve_status != STATUS_OUT_OF_MEMORY) model->solve_status = STATUS_INFEASIBLE;
    return VX_FALSE;
  }
  const bfp_table* bfp = model->bfp;
  if (bfp == nullptr) return VX_FALSE;
  int rows = model->n_rows, sum = sum_of(model);
  // The package's data is created on the first call and reused afterwards; later calls only
  // announce the new factorization.
  if (model->bfp_data == nullptr) {
    if (!bfp->bfp_init(model, rows, 0)) {
      model->solve_status = STATUS_OUT_OF_MEMORY;
      return VX_FALSE;
    }
  } else {
    bfp->bfp_preparefactorization(model);
  }
  if (poll_abort(model, 4)) return VX_FALSE;
  // One flag per variable, 0 to sum, telling the package which columns belong to the basis.
  auto* used = static_cast<vbool*>(std::calloc(sum + 1, 1));
  if (used == nullptr) {
    report(model, 1, "alloc of %d bytes failed\n", sum + 1);
    model->solve_status = STATUS_OUT_OF_MEMORY;
    model->search_break = 1;
    return VX_FALSE;
  }
  // The flags and sizes must be gathered before the heading is reset to the identity below, since
  // after that the heading no longer shows which columns were basic.
  used[0] = VX_TRUE;
  int user_vars = 0;
  int basis_size = 0;
  for (int i = 1; i <= rows; i++) {
    int v = model->basis_heading[i];
    used[v] = VX_TRUE;
    if (v > rows) {
      user_vars++;
      // Only matrix columns count towards the size; row variables are unit columns and add no
      // stored elements.
      basis_size += mat_col_count(model->matrix, v - rows);
    }
  }
  if (bfp->bfp_canresetbasis(model)) {
    // The package brings the flagged columns back itself. A basis of slacks
    // alone it takes for the identity, so the heading must be the identity
    // too: slacks that dual steps left in each other's positions gave every
    // basic value to another row (a bound flip then passed a blocking row).
    for (int i = 1; i <= rows; i++) {
      // Only columns lose their basic flag here. A row variable found in the heading needs no
      // clearing, because the loop makes each row variable basic in its own position anyway.
      int v = model->basis_heading[i];
      if (v > rows) model->is_basic[v] = VX_FALSE;
      model->basis_heading[i] = i;
      model->is_basic[i] = VX_TRUE;
    }
  }
  int singular = bfp->bfp_factorize(model, user_vars, basis_size, used, final);
  if (bfp->bfp_status(model) == VX_BFP_STATUS_NOMEMORY) {
    // The factors are incomplete: nothing computed with them would hold.
    std::free(used);
    model->solve_status = STATUS_OUT_OF_MEMORY;
    model->search_break = 1;
    return VX_FALSE;
  }
  // The finish step has to precede the refresh, which already solves with the new factors.
  if (!poll_abort(model, 4)) {
    bfp->bfp_finishfactorization(model);
    refresh_basic_solution(model, shift_mode);
    reset_pricer_weights(model, 2);
  }
  if (refactor_frequency(model, false) < 5.0) {
    report(model, 4, "invert: Refactorization frequency %.1g indicates numeric instability\n",
           refactor_frequency(model, true));
    model->solve_status = STATUS_NUMERIC_FAILURE;
  }
  std::free(used);
  return singular <= 0 ? VX_TRUE : VX_FALSE;
}

// Average number of major iterations per refactorization, with bound flips left out because they
// change no basis column. Before the first branch and bound node, one full interval is credited,
// so that a young run does not look unstable: 100 majors, a pivot limit of 250 and 4
// refactorizations give 350 / 5 = 70, where the final figure is 100 / 4 = 25.
double refactor_frequency(model_rec* model, bool final) {
  double majors = static_cast<double>((model->total_iter + model->iter_count) -
                                      (model->total_bound_flips + model->bound_flip_count));
  int n = model->bfp->bfp_refactcount(model, 0);
  if (final) return n < 1 ? majors : majors / n;
  if (model->bb_node_count < 1) return (majors + model->bfp->bfp_pivotmax(model)) / (n + 1);
  return model->bfp->bfp_pivotmax(model);
}

// Builds the right-hand side that the basis has to match: the original one less each column at its
// current bound. Basic columns are not skipped, so one flagged at its lower bound contributes that
// bound, and its solved value is measured from there. The result is not solved yet; the refresh
// functions do that.
void initialize_solution(model_rec* model, int shift_mode) {
  int rows = model->n_rows, sum = sum_of(model);
  // Shifting twice would subtract the lower bounds twice: while the bounds
  // already hold ranges, a shift request only computes.
  if (shift_mode == INIT_SHIFT_BOUNDS && !model->bounds_unshifted) shift_mode = INIT_BOUNDS_SHIFTED;
  double inf = model->infinity_value;
  // The working right-hand side is rebuilt from orig_rhs each time, so errors gathered by step
  // updates do not carry over.
  std::memcpy(model->rhs, model->orig_rhs, (rows + 1) * sizeof(double));
  const sparse_matrix* m = model->matrix;
  for (int i = rows + 1; i <= sum; i++) {
    double u = model->upbo[i], l = model->lowbo[i];
    bool finite = l > -inf && u < inf;
    // upper must end up as the true upper bound in both modes. For bounds 2 and 7, shifting stores
    // the range 5 but keeps the 7 read beforehand, while with ranges already stored it is 5 + 2 =
    // 7. With an infinite bound on either side, upbo is never converted and is used as it stands.
    double upper = u;
    switch (shift_mode) {
      case INIT_SHIFT_BOUNDS:
        if (finite) {
          model->upbo[i] = u - l;
          if (model->upbo[i] < 0)
            report(model, 2, "initialize_solution: Invalid rebounding; variable %d at refactorization %d\n", i,
                   model->bfp->bfp_refactcount(model, 0));
        }
        break;
      case INIT_BOUNDS_SHIFTED:
        if (finite) upper = u + l;
        break;
      case INIT_UNSHIFT_BOUNDS:
        if (finite) model->upbo[i] = u + l;
        // Unshifting only restores the stored bounds; the columns contribute nothing to rhs in
        // this mode.
        continue;
      default:
        report(model, 2, "initialize_solution: Invalid option value '%d'\n", shift_mode);
        break;
    }
    double value = model->at_lower[i] ? l : upper;
    // Most columns rest at a zero bound, so this saves walking their elements.
    if (value == 0) continue;
    int j = i - rows;
    double c = stored_objective(m, j);
    if (objective_entry(model, i, &c, 1)) model->rhs[0] -= c * value;
    for (int e = first_constraint_element(m, j); e < m->column_ends[j]; e++)
      model->rhs[m->elem_row[e]] -= m->value[e] * value;
  }
  // A row variable has a unit column, so resting at its upper bound costs its own row just the
  // range.
  for (int i = 1; i <= rows; i++)
    if (!model->at_lower[i]) model->rhs[i] -= model->upbo[i];
  if (shift_mode == INIT_SHIFT_BOUNDS) model->bounds_unshifted = VX_FALSE;
}

// Variant for more accurate values: it expects bounds that already hold ranges and passes a zero
// tolerance, so no small value is rounded away.
void refresh_basic_solution_refined(model_rec* model) {
  initialize_solution(model, INIT_BOUNDS_SHIFTED);
  refined_ftran(model, model->rhs, 0.0);
}

// Shifts or keeps the bounds as asked, then solves in place, so rhs[i] becomes the value of the
// variable in basis position i.
void refresh_basic_solution(model_rec* model, int shift_mode) {
  initialize_solution(model, shift_mode);
  model->bfp->bfp_ftran_normal(model, model->rhs, nullptr);
  // Noise below machine precision is cleared, so that a basic variable resting at its bound reads
  // as exactly zero.
  for (int i = 0; i <= model->n_rows; i++)
    if (std::fabs(model->rhs[i]) < model->eps_machine) model->rhs[i] = 0;
}

// ---- solves ----

bool ftran_column(model_rec* model, int var, double* vec, int* nzidx, double round_zero, double obj_scalar,
                  bool prepare) {
  // With var of zero or less, vec is taken as already filled by the caller.
  if (var > 0) fetch_var_column(model, var, vec, nullptr, nullptr);
  vec[0] *= obj_scalar;
  // The prepare request is tested first, so such a column goes through the package's own routine
  // and is never refined. The refined path leaves nzidx unfilled.
  if (prepare) {
    model->bfp->bfp_ftran_prepare(model, vec, nzidx);
  } else if ((model->improve_mode & IMPROVE_FSOLVE) != 0 && model->bfp->bfp_pivotcount(model) > 0) {
    return refined_ftran(model, vec, round_zero);
  } else {
    model->bfp->bfp_ftran_normal(model, vec, nzidx);
  }
  return true;
}

bool btran_row(model_rec* model, int r, double* vec, int* nzidx, double round_zero, double obj_scalar) {
  // Row 0 asks for the duals through a unit vector in the objective position. A positive r loads
  // the column of that variable, and a negative r means that vec already holds the input.
  if (r == 0) {
    for (int i = 0; i <= model->n_rows; i++) vec[i] = 0;
    vec[0] = 1;
  } else if (r > 0) {
    fetch_var_column(model, r, vec, nullptr, nullptr);
  }
  vec[0] *= obj_scalar;
  if ((model->improve_mode & IMPROVE_BSOLVE) != 0 && model->bfp->bfp_pivotcount(model) > 0)
    return refined_btran(model, vec, round_zero);
  model->bfp->bfp_btran_normal(model, vec, nzidx);
  return true;
}

// ---- variable lists and products ----

bool build_var_list(model_rec* model, int selection, int* list, bool append) {
  // Leaving out both the fixed and the non-fixed variables would leave nothing, so the pair is
  // rejected before the list is touched.
  if ((selection & OMIT_FIXED) && (selection & OMIT_NON_FIXED)) return false;
  if (list == nullptr) return false;
  int rows = model->n_rows, sum = sum_of(model);
  // Artificials are the last columns. With 12 variables and 3 artificials the first one is 10; the
  // sign of the stored count does not matter.
  int first_art = sum - std::abs(model->artificial_count) + 1;
  // Lists hold their length in element 0 and the entries from 1 on. Appending continues after the
  // current length.
  int n = append ? list[0] : 0;
  const int every_kind = SCAN_USER_VARS | SCAN_SLACK_VARS | SCAN_ARTIFICIAL_VARS;
  if ((selection & ~OMIT_FIXED) == (every_kind | USE_NONBASIC_VARS)) {
    // The pricing lists, built at every iteration: nonbasic, maybe non-fixed.
    const vbool* basic = model->is_basic;
    if (selection & OMIT_FIXED) {
      for (int v = 1; v <= sum; v++)
        if (!basic[v] && model->upbo[v] != 0) list[++n] = v;
    } else {
      for (int v = 1; v <= sum; v++)
        if (!basic[v]) list[++n] = v;
    }
    list[0] = n;
    return true;
  }
  for (int v = 1; v <= sum; v++) {
    if (v <= rows) {
      if (!(selection & SCAN_SLACK_VARS)) continue;
    } else if (v < first_art) {
      if (!(selection & SCAN_USER_VARS)) continue;
    } else if (!(selection & SCAN_ARTIFICIAL_VARS)) {
      continue;
    }
    if (model->is_basic[v] ? !(selection & USE_BASIC_VARS) : !(selection & USE_NONBASIC_VARS)) continue;
    // Fixed means a range of exactly zero, so the test relies on upbo holding ranges rather than
    // true upper bounds.
    bool fixed = model->upbo[v] == 0;
    if ((selection & OMIT_FIXED) && fixed) continue;
    if ((selection & OMIT_NON_FIXED) && !fixed) continue;
    list[++n] = v;
  }
  list[0] = n;
  return true;
}

namespace {

// x . column j of [I A] (unsigned), the objective entry as the phase wants it.
double column_product(model_rec* model, int v, const double* x, double obj_scalar) {
  // A row variable's column is a unit vector, so its product is simply the element of x.
  int rows = model->n_rows;
  if (v <= rows) return x[v];
  const sparse_matrix* m = model->matrix;
  int j = v - rows;
  double s = 0;
  if (x[0] != 0) {
    double c = stored_objective(m, j);
    if (objective_entry(model, v, &c, obj_scalar)) s = x[0] * c;
  }
  for (int e = first_constraint_element(m, j); e < m->column_ends[j]; e++) s += x[m->elem_row[e]] * m->value[e];
  return s;
}

// Does the work of two column_product calls in one walk over the column, for iterations that need
// the pivot row and the reduced costs together.
void two_products(model_rec* model, int v, const double* x1, const double* x2, double obj_scalar, double* s1,
                  double* s2) {
  int rows = model->n_rows;
  if (v <= rows) {
    *s1 = x1[v];
    *s2 = x2[v];
    return;
  }
  const sparse_matrix* m = model->matrix;
  int j = v - rows;
  double a = 0, b = 0;
  if (x1[0] != 0 || x2[0] != 0) {
    double c = stored_objective(m, j);
    if (objective_entry(model, v, &c, obj_scalar)) {
      a = x1[0] * c;
      b = x2[0] * c;
    }
  }
  for (int e = first_constraint_element(m, j); e < m->column_ends[j]; e++) {
    a += x1[m->elem_row[e]] * m->value[e];
    b += x2[m->elem_row[e]] * m->value[e];
  }
  *s1 = a;
  *s2 = b;
}

// Clears the output where no list is kept (the row part survives in place).
void clear_output(model_rec* model, const double* x, double* output) {
  int rows = model->n_rows, sum = sum_of(model);
  for (int i = (x == output ? rows + 1 : 0); i <= sum; i++) output[i] = 0;
}

// Relative zero tolerance over a result list.
int drop_relative(double* output, int* list, double biggest, double round_zero) {
  // The test is relative to the largest product: with biggest 1000 and a tolerance of 1e-9,
  // entries below 1e-6 are zeroed and leave the list. Compacting in place works because the write
  // position never passes the read position.
  int n = list[0];
  if (round_zero <= 0 || biggest <= 0) return n;
  int k = 0;
  for (int p = 1; p <= n; p++) {
    int j = list[p];
    if (std::fabs(output[j]) / biggest < round_zero)
      output[j] = 0;
    else
      list[++k] = j;
  }
  list[0] = k;
  return k;
}

// Frees the list only if it was allocated here, so a list given by the caller survives. It must
// not be copied, or both copies would free the same block.
struct owned_list {
  int* list = nullptr;
  bool owned = false;
  ~owned_list() {
    if (owned) std::free(list);
  }
};

bool pricing_list(model_rec* model, const int* given, owned_list& out) {
  if (given != nullptr) {
    out.list = const_cast<int*>(given);
    return true;
  }
  out.list = scratch<int>(model, sum_of(model) + 1);
  if (out.list == nullptr) return false;
  out.owned = true;
  build_var_list(model, SCAN_PRICING, out.list, false);
  return true;
}

// ---- row-wise products ----

bool image_current(const row_image& im, const model_rec* model) {
  // Compares shape only. Columns added after the image was built are allowed and handled
  // separately, but element values changed in place go unnoticed here, so such a change has to
  // clear valid.
  const sparse_matrix* m = model->matrix;
  return im.valid && im.matrix == m && im.rows == model->n_rows && model->n_columns >= im.columns &&
         m->column_ends[im.columns] == im.elements;
}

// Builds a row-ordered copy of the constraint elements by counting sort. Row counts of 2, 0 and 3
// give start = 0, 2, 2, 5, so row i occupies start[i - 1] up to start[i]. The objective row is
// left out because its entries depend on the phase.
bool build_image(model_rec* model, row_image& im) {
  const sparse_matrix* m = model->matrix;
  const int rows = model->n_rows, cols = model->n_columns;
  im.valid = false;
  im.start.assign(rows + 1, 0);
  for (int j = 1; j <= cols; j++)
    for (int e = first_constraint_element(m, j); e < m->column_ends[j]; e++) {
      const int i = m->elem_row[e];
      if (i < 1 || i > rows) return false;  // marked or foreign elements: no image
      im.start[i]++;
    }
  for (int i = 1; i <= rows; i++) im.start[i] += im.start[i - 1];
  const int nz = im.start[rows];
  im.column.resize(nz);
  im.value.resize(nz);
  // Filled backwards so that every row keeps its columns in increasing order.
  std::vector<int>& pos = im.touched;
  // A separate copy of the row ends is counted down while filling, because start itself must stay
  // intact for the finished image. The touched vector only lends its storage here.
  pos.assign(im.start.begin(), im.start.end());
  for (int j = cols; j >= 1; j--)
    for (int e = m->column_ends[j] - 1; e >= first_constraint_element(m, j); e--) {
      const int p = --pos[m->elem_row[e]];
      im.column[p] = j;
      im.value[p] = m->value[e];
    }
  im.matrix = m;
  im.rows = rows;
  im.columns = cols;
  im.elements = m->column_ends[cols];
  im.touched.clear();
  im.valid = true;
  return true;
}

}  // namespace

namespace {

// x . [I A] by the rows where x is nonzero, for x with no objective entry.
// Returns false (nothing written) when the product is better done by
// columns: outside a run, without a usable image, or when x is dense.
bool rowwise_product(model_rec* model, const int* collist, const double* x, int sign, double round_zero,
                     double* output, int* nz_output, int* result) {
  // The image has no objective row, so an x with an objective entry cannot use it. Neither can x
  // and output be one array, since the sums would overwrite elements of x.
  if (model->spx == nullptr || !model->spx->in_run || x == output || x[0] != 0) return false;
  if (model->matrix == nullptr || model->matrix->row_mode) return false;
  row_image& im = model->spx->by_row;
  if (!image_current(im, model)) {
    // A failed build is remembered, so the matrix is not scanned again at each iteration.
    if (im.failed) return false;
    if (!build_image(model, im)) {
      im.failed = true;
      return false;
    }
  }
  const int rows = model->n_rows, sum = sum_of(model);
  // Work by rows against work by columns (every element once).
  std::vector<int>& nzr = im.nonzero_rows;
  nzr.clear();
  long long work = 0;
  // Row work is worthwhile only well below one full pass over the elements. With 30000 elements
  // and 1000 rows the budget is 10250, and the loop gives up as soon as it is exceeded, before
  // anything is written to output.
  const long long budget = static_cast<long long>(im.elements) / 3 + rows / 4;
  for (int i = 1; i <= rows; i++) {
    if (x[i] == 0) continue;
    nzr.push_back(i);
    work += im.start[i] - im.start[i - 1] + 1;
    if (work > budget) return false;
  }
  // mark is all zero between calls, since both endings clear the entries they set; it needs
  // filling only when it grows.
  if (static_cast<int>(im.mark.size()) < sum + 1) im.mark.assign(sum + 1, 0);
  unsigned char* mark = im.mark.data();
  std::vector<int>& touched = im.touched;
  touched.clear();
  // The accumulation lives in output itself; mark says which entries hold
  // this product.
  auto add = [&](int v, double a) {
    // The first contribution overwrites whatever output held before, so output needs no clearing
    // beforehand. An entry that later cancels to zero stays marked and is sorted out at the end.
    if (mark[v]) {
      output[v] += a;
    } else {
      mark[v] = 1;
      output[v] = a;
      touched.push_back(v);
    }
  };
  const int* start = im.start.data();
  const int* colno = im.column.data();
  const double* val = im.value.data();
  for (int i : nzr) {
    const double xi = x[i];
    add(i, xi);
    for (int p = start[i - 1]; p < start[i]; p++) add(rows + colno[p], xi * val[p]);
  }
  // Columns beyond the image (artificials) one by one.
  const int first_extra = rows + im.columns + 1;
  // The image knows nothing of columns added after it was built, so their products are computed
  // from the matrix itself.
  auto extra = [&](int v) {
    const double a = column_product(model, v, x, 1.0);
    if (a != 0) add(v, a);
  };
  // Membership of the result: the given list, or the pricing selection.
  std::vector<unsigned char>& listed = im.listed;
  if (collist != nullptr) {
    listed.assign(sum + 1, 0);
    for (int p = 1; p <= collist[0]; p++) {
      const int v = collist[p];
      if (v < 0 || v > sum) continue;
      listed[v] = 1;
      if (v >= first_extra) extra(v);
    }
  } else {
    for (int v = first_extra; v <= sum; v++)
      if (!model->is_basic[v] && model->upbo[v] != 0) extra(v);
  }
  auto in_list = [&](int v) {
    return collist != nullptr ? listed[v] != 0 : (!model->is_basic[v] && model->upbo[v] != 0);
  };
  // Index lists are increasing.
  if (touched.size() * 16 < static_cast<size_t>(sum)) {
    // Sorting pays only for few entries, such as fewer than 1000 among 16000 variables. Otherwise
    // one scan over the marks yields the same increasing order.
    std::sort(touched.begin(), touched.end());
  } else {
    touched.clear();
    for (int v = 1; v <= sum; v++)
      if (mark[v]) touched.push_back(v);
  }
  if (nz_output == nullptr) {
    // Dense result: everything else is zero.
    size_t t = 0;
    int n = 0;
    // Walks all variables alongside the sorted touched list, so a single pass zeroes what does not
    // belong, clears the marks and counts the nonzeros.
    for (int v = 0; v <= sum; v++) {
      if (t < touched.size() && touched[t] == v) {
        t++;
        mark[v] = 0;
        if (in_list(v)) {
          if (output[v] != 0) n++;
          continue;
        }
      }
      output[v] = 0;
    }
    *result = n;
    return true;
  }
  int n = 0;
  double biggest = 0;
  // In list form only touched entries are written and the rest of output keeps its old content, so
  // results must be read through nz_output.
  for (int v : touched) {
    mark[v] = 0;
    const double a = output[v];
    if (!in_list(v)) {
      output[v] = 0;
      continue;
    }
    if (a == 0) continue;
    // The largest value is taken before the sign filter, so entries of the unwanted sign still set
    // the scale for dropping small ones.
    biggest = std::fmax(biggest, std::fabs(a));
    if (sign == 0 || a * sign > 0) nz_output[++n] = v;
  }
  nz_output[0] = n;
  *result = drop_relative(output, nz_output, biggest, round_zero);
  return true;
}

}  // namespace

// Computes x times the listed columns, or the nonbasic, non-fixed ones when collist is null, and
// returns the number of nonzeros kept. A sign of 0 keeps both signs, otherwise only products of
// that sign are listed. x and output may be one array of full length: row entries are rewritten
// with their own value and column results land above n_rows, so x stays readable throughout.
int row_times_columns(model_rec* model, const int* collist, double* x, const int* /*nz_x*/, int sign,
                      double round_zero, double obj_scalar, double* output, int* nz_output) {
  int product_count = 0;
  if (rowwise_product(model, collist, x, sign, round_zero, output, nz_output, &product_count))
    return product_count;
  if (nz_output == nullptr) clear_output(model, x, output);
  // By columns: x . column v for each listed variable, the pricing selection
  // tested in place when no list is given.
  const sparse_matrix* m = model->matrix;
  const int rows = model->n_rows, sum = sum_of(model);
  const int* ends = m->column_ends;
  const int* elem_row = m->elem_row;
  const double* value = m->value;
  const double x0 = x[0];
  int n = 0;
  double biggest = 0;
  auto take = [&](int v) {
    double a;
    if (v <= rows) {
      a = x[v];
    } else {
      const int j = v - rows;
      int b = ends[j - 1];
      const int e = ends[j];
      a = 0;
      double c = 0;
      // Steps past the objective element in any case, so that the loop below never multiplies it
      // as a constraint row.
      if (b < e && elem_row[b] == 0) c = value[b++];
      if (x0 != 0 && phase_cost(model, v, &c, obj_scalar)) a = x0 * c;
      for (; b < e; b++) a += x[elem_row[b]] * value[b];
    }
    output[v] = a;
    if (a == 0) return;
    biggest = std::fmax(biggest, std::fabs(a));
    if (nz_output == nullptr) n++;
    else if (sign == 0 || a * sign > 0) nz_output[++n] = v;
  };
  if (collist != nullptr) {
    for (int p = 1; p <= collist[0]; p++) take(collist[p]);
  } else {
    const vbool* basic = model->is_basic;
    const double* upbo = model->upbo;
    for (int v = 1; v <= sum; v++)
      if (!basic[v] && upbo[v] != 0) take(v);
  }
  if (nz_output == nullptr) return n;
  nz_output[0] = n;
  return drop_relative(output, nz_output, biggest, round_zero);
}

// Prices two rows in one pass. Each x may share its array with its own output, but the two outputs
// must differ. The return value is the length of the first list, and 0 when that list is not
// requested.
int two_rows_times_columns(model_rec* model, const int* collist, double* x1, const int* /*nz_x1*/,
                           double round_zero1, double* output1, int* nz_output1, double* x2,
                           const int* /*nz_x2*/, double round_zero2, double* output2, int* nz_output2,
                           double obj_scalar) {
  if (nz_output1 == nullptr) clear_output(model, x1, output1);
  if (nz_output2 == nullptr) clear_output(model, x2, output2);
  owned_list list;
  if (!pricing_list(model, collist, list)) {
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return 0;
  }
  int n1 = 0, n2 = 0;
  double big1 = 0, big2 = 0;
  for (int p = 1; p <= list.list[0]; p++) {
    int j = list.list[p];
    double a, b;
    two_products(model, j, x1, x2, obj_scalar, &a, &b);
    output1[j] = a;
    output2[j] = b;
    if (a != 0) {
      big1 = std::fmax(big1, std::fabs(a));
      if (nz_output1 != nullptr) nz_output1[++n1] = j;
    }
    if (b != 0) {
      big2 = std::fmax(big2, std::fabs(b));
      if (nz_output2 != nullptr) nz_output2[++n2] = j;
    }
  }
  if (nz_output1 != nullptr) {
    nz_output1[0] = n1;
    n1 = drop_relative(output1, nz_output1, big1, round_zero1);
  }
  if (nz_output2 != nullptr) {
    nz_output2[0] = n2;
    drop_relative(output2, nz_output2, big2, round_zero2);
  }
  return n1;
}

// Adds mult * B x to output instead of replacing it, which lets refined_ftran turn a saved
// right-hand side into a residual. poslist restricts the product to some basis positions, with its
// count in element 0; without it all positions including 0 are used. x and output must be
// different arrays.
void basis_times_vector(model_rec* model, const int* poslist, const double* x, double mult, double round_zero,
                        double* output) {
  int rows = model->n_rows;
  double* column = scratch<double>(model, rows + 1);
  int* index = scratch<int>(model, rows + 1);
  if (column == nullptr || index == nullptr) {
    std::free(column);
    std::free(index);
    model->solve_status = STATUS_OUT_OF_MEMORY;
    return;
  }
  int count = poslist != nullptr ? poslist[0] : rows + 1;
  for (int p = 0; p < count; p++) {
    int i = poslist != nullptr ? poslist[p + 1] : p;
    double xi = x[i];
    if (xi == 0) continue;
    if (i == 0) {
      output[0] += mult * xi;  // position 0 is the objective row's own unit column
      continue;
    }
    int n = fetch_var_column(model, model->basis_heading[i], column, index, nullptr);
    for (int e = 0; e < n; e++) output[index[e]] += mult * xi * column[e];
  }
  std::free(column);
  std::free(index);
  for (int i = 1; i <= rows; i++)
    if (std::fabs(output[i]) < round_zero) output[i] = 0;
}

// Fills the pivot row or the reduced costs for pricing. In dual mode, prow becomes row r of the
// basis inverse times the columns, with drow computed alongside if given. In primal mode only drow
// is filled. The arrays need room for all variables, because the solve uses their row part and the
// products fill the rest.
bool price_reduced_costs(model_rec* model, bool dual, int r, double* prow, int* nzprow, double* drow,
                         int* nzdrow) {
  int rows = model->n_rows, sum = sum_of(model);
  double tol = model->eps_dual;
  if (dual) {
    for (int i = 0; i <= sum; i++) prow[i] = 0;
    prow[r] = 1;
    if (drow == nullptr) {
      model->bfp->bfp_btran_normal(model, prow, nullptr);
      row_times_columns(model, nullptr, prow, nullptr, 0, tol, 1, prow, nzprow);
      return true;
    }
    for (int i = 0; i <= sum; i++) drow[i] = 0;
    drow[0] = 1;
    // Both unit vectors go through the factors in one call, and the products then also share a
    // single pass over the columns.
    model->bfp->bfp_btran_double(model, prow, nullptr, drow, nullptr);
    two_rows_times_columns(model, nullptr, prow, nullptr, tol, prow, nzprow, drow, nullptr, tol, drow, nzdrow, 1);
    return true;
  }
  if (drow == nullptr) return false;
  // With artificials present the duals get their own vector. If nzdrow is null, basic rows then
  // end as zero in drow, whereas the in-place way below leaves the duals there.
  if (model->artificial_count != 0) {
    double* duals = scratch<double>(model, rows + 1);
    if (duals == nullptr) {
      model->solve_status = STATUS_OUT_OF_MEMORY;
      return false;
    }
    btran_row(model, 0, duals, nullptr, tol, 1);
    row_times_columns(model, nullptr, duals, nullptr, 0, tol, 1, drow, nzdrow);
    std::free(duals);
    return true;
  }
  btran_row(model, 0, drow, nullptr, tol, 1);
  row_times_columns(model, nullptr, drow, nullptr, 0, tol, 1, drow, nzdrow);
  return true;
}

// Packs the entries of first to last whose size exceeds tol, counting from 1, with the number in
// index[0]. The values 3, 0, -2 at 1 to 3 give index 2, 1, 3 and packed 3, -2 from element 1.
// packed may be null when only the positions are wanted.
bool dense_to_packed(const double* dense, int first, int last, double tol, double* packed, int* index) {
  if (dense == nullptr || index == nullptr || last < first) return false;
  int n = 0;
  for (int i = first; i <= last; i++) {
    if (std::fabs(dense[i]) <= tol) continue;
    n++;
    index[n] = i;
    if (packed != nullptr) packed[n] = dense[i];
  }
  index[0] = n;
  return true;
}

// Reverse of dense_to_packed. Only first to last is cleared and filled; packed entries outside
// that range are ignored and the rest of dense is left alone.
bool packed_to_dense(const double* packed, const int* index, double* dense, int first, int last) {
  if (packed == nullptr || index == nullptr || dense == nullptr || last < first) return false;
  for (int i = first; i <= last; i++) dense[i] = 0;
  for (int k = 1; k <= index[0]; k++) {
    int i = index[k];
    if (i >= first && i <= last) dense[i] = packed[k];
  }
  return true;
}

}  // namespace vx
