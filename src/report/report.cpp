// Printed views of a model and of its results: the dense model picture,
// objective, solution and constraint listings, duals with their limits,
// scale factors, the simplex tableau and the debug dump, plus the two
// reports the solve path sends through the report function (the extended
// result report and the model summary).
//
// Everything except the debug dump's raw arrays goes through the public
// getters, so what is printed is in the caller's units and signs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bfp/bfp.hpp"
#include "frame/guard.hpp"
#include "frame/model.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "simplex/refactor.hpp"
#include "simplex/sensitivity.hpp"

namespace vx {
namespace {

// Stream the print calls below write to: the one set on the model, or stdout when none is set.
// They flush it when done but do not close it.
FILE* out_of(const model_rec* m) { return m->output_stream ? m->output_stream : stdout; }

// Passing a null pointer to a %s conversion is undefined behaviour, so a missing name prints as an
// empty field instead.
const char* safe(const char* s) { return s ? s : ""; }

// Index 0 is valid here and names the objective row; the model summary and the scale listing both
// ask for it. A generated name may sit in a shared buffer, so use the result before asking for
// another one.
const char* row_name(model_rec* m, int i) { return safe(get_row_name(m, i)); }
const char* col_name(model_rec* m, int j) { return safe(get_col_name(m, j)); }

// Limits of row i in the caller's form.
void row_limits(model_rec* m, int i, double* lo, double* up) {
  // The range is a width measured from the right-hand side, not a second limit. With a right-hand
  // side of 10 and a range of 4, a <= row spans 6 to 10 and a >= row spans 10 to 14; an infinite
  // range leaves the far side open.
  const double inf = m->infinity_value, rh = get_rh(m, i), range = get_rh_range(m, i);
  // The mask keeps the two type bits, so other bits in the stored type cannot send a row to the
  // wrong case. Whatever is neither <= nor >= counts as an equality, whose limits coincide and
  // whose range is ignored.
  switch (get_constr_type(m, i) & 3) {
    case ROW_LE:
      *up = rh;
      *lo = range >= inf ? -inf : rh - range;
      break;
    case ROW_GE:
      *lo = rh;
      *up = range >= inf ? inf : rh + range;
      break;
    default:
      *lo = *up = rh;
      break;
  }
}

// Value/name listing shared by print_solution and print_constraints.
struct listing {
  FILE* out;
  // Used as a divisor, so it must not be zero; both callers turn a request below 1 into 2.
  int per_line;
  // Counts entries actually written. Values the caller skips never get here, so they leave no gap
  // in the layout.
  int count = 0;
  void entry(const char* name, double value) {
    std::fprintf(out, "%-20s %12g", name, value);
    // The counter is raised before the test, so the separator follows the entry just written: with
    // two per line, entry 1 is followed by spaces and entry 2 by a newline.
    if (++count % per_line != 0)
      std::fputs("       ", out);
    else
      std::fputs("\n", out);
  }
};

// Bit 2 of the print mode hides near-zero values. The comparison is strict, so a value whose size
// equals eps_primal is still printed, and with the bit clear even exact zeros appear.
bool suppressed(const model_rec* m, double value) {
  return (m->print_mode & 2) != 0 && std::fabs(value) < m->eps_primal;
}

// ---- debug dump blocks ----

void dump_ints(FILE* f, const char* label, const int* v, int first, int last) {
  // Both ends of the index range are inclusive. A null array is printed as zeros, so the block
  // keeps its shape and position in the dump even when the model has no such array.
  std::fprintf(f, "%s\n", label);
  int n = 0;
  for (int i = first; i <= last; i++) {
    std::fprintf(f, " %5d", v ? v[i] : 0);
    if (++n % 12 == 0) std::fputs("\n", f);
  }
  // Closes a line left partly filled. With 25 values the loop breaks after 12 and 24 and this ends
  // the last one; with 24 the loop has already done it and no blank line appears.
  if (n % 12 != 0) std::fputs("\n", f);
}

void dump_flags(FILE* f, const char* label, const unsigned char* v, int first, int last) {
  std::fprintf(f, "%s\n", label);
  int n = 0;
  for (int i = first; i <= last; i++) {
    // The byte is printed as a number, not as a character, and not reduced to 0 or 1: a column
    // flag byte of 4 shows as 4.
    std::fprintf(f, " %1d", v ? static_cast<int>(v[i]) : 0);
    if (++n % 36 == 0) std::fputs("\n", f);
  }
  if (n % 36 != 0) std::fputs("\n", f);
}

void dump_reals(FILE* f, const char* label, const double* v, int first, int last) {
  // The matrix dump passes no label, so that its rows follow one another under a single heading.
  if (label) std::fprintf(f, "%s\n", label);
  int n = 0;
  for (int i = first; i <= last; i++) {
    std::fprintf(f, " %18g", v ? v[i] : 0.0);
    if (++n % 4 == 0) std::fputs("\n", f);
  }
  if (n % 4 != 0) std::fputs("\n", f);
}

// ---- tableau ----

// Signed index of a variable in the tableau: columns by number, slacks
// after them, negative for a sign-changed row with a range and again for a
// variable at its upper bound.
int tableau_index(model_rec* m, int v) {
  const int rows = m->n_rows, columns = m->n_columns;
  int k;
  if (v > rows) {
    k = v - rows;
  } else {
    // Slacks are numbered after the columns: with 3 rows and 2 columns, variable 4 (the first
    // column) becomes 1 and the slack of row 2 becomes 4.
    k = v + columns;
    if (is_chsign(m, v) && m->orig_upbo[v] != 0) k = -k;
  }
  // The two sign changes can cancel. In the 3-by-2 example, the slack of a sign-changed row 2 with
  // a range goes from 4 to -4, and back to 4 when it is at its upper bound.
  if (!m->at_lower[v]) k = -k;
  return k;
}

}  // namespace

// Builds three tables at level 4. Solution, dual and limit arrays may each be absent, and their
// entries then print as zero. Arrays covering both rows and columns hold row i at i and column j
// at rows + j, while the objective limits are indexed by the column number alone.
void report_extended(model_rec* m) {
  const int rows = m->n_rows, columns = m->n_columns;
  const double inf = m->infinity_value, eps = m->eps_primal;
  auto snap = [eps](double x) {
    const double r = snap_to_integer(x, eps);
    return r == 0 ? 0.0 : r;  // no "-0" for a zero product
  };
  const double* best = m->best_values;
  auto value_of = [&](int k) { return best ? best[k] : 0.0; };
  report(m, 4, " \n");
  report(m, 4, "Primal objective:\n");
  report(m, 4, " \n");
  report(m, 4, "  Column name                      Value   Objective         Min         Max\n");
  report(m, 4, "  --------------------------------------------------------------------------\n");
  for (int j = 1; j <= columns; j++) {
    // Row 0 of the matrix is the objective, so this is the column's cost. The next field is its
    // contribution: a cost of 3 at a value of 2 gives 6.
    const double c = get_mat(m, 0, j);
    report(m, 4, "  %-25s %18g%18g%18g%18g\n", col_name(m, j), snap(c), snap(c * value_of(rows + j)),
           snap(m->obj_from ? m->obj_from[j] : 0.0), snap(m->obj_till ? m->obj_till[j] : 0.0));
  }
  report(m, 4, " \n");
  report(m, 4, "Primal variables:\n");
  report(m, 4, " \n");
  report(m, 4, "  Column name                      Value       Slack         Min         Max\n");
  report(m, 4, "  --------------------------------------------------------------------------\n");
  for (int j = 1; j <= columns; j++) {
    double d = m->duals ? m->duals[rows + j] : 0.0;
    // Limits the figure to the model's own infinity, so a larger magnitude prints as that value in
    // either direction.
    if (d > inf) d = inf;
    if (d < -inf) d = -inf;
    report(m, 4, "  %-25s %18g%18g%18g%18g\n", col_name(m, j), snap(value_of(rows + j)), snap(d),
           snap(m->dual_from ? m->dual_from[rows + j] : 0.0), snap(m->dual_till ? m->dual_till[rows + j] : 0.0));
  }
  report(m, 4, " \n");
  report(m, 4, "Dual variables:\n");
  report(m, 4, " \n");
  report(m, 4, "  Row name                         Value       Slack         Min         Max\n");
  report(m, 4, "  --------------------------------------------------------------------------\n");
  for (int i = 1; i <= rows; i++) {
    report(m, 4, "  %-25s %18g%18g%18g%18g\n", row_name(m, i), snap(m->duals ? m->duals[i] : 0.0),
           snap(value_of(i)), snap(m->dual_from ? m->dual_from[i] : 0.0),
           snap(m->dual_till ? m->dual_till[i] : 0.0));
  }
  report(m, 4, " \n");
}

// Without the header the name and objective lines are left out, and a null caption drops its line;
// the size lines are printed either way.
void report_model_summary(model_rec* m, bool header, const char* caption) {
  // Every line is level 4; below that nothing is built (the objective row's
  // name would come from the generated-name buffer a caller may still hold).
  if (!m || m->verbosity < 4) return;
  if (header) {
    report(m, 4, "Model name:  '%s' - run #%-5d\n", safe(get_lp_name(m)), m->solve_calls);
    // The format supplies the ending, so "Max" and "Min" come out as "Maximize" and "Minimize".
    report(m, 4, "Objective:   %simize(%s)\n", is_maxim(m) ? "Max" : "Min", row_name(m, 0));
    report(m, 4, " \n");
  }
  if (caption) report(m, 4, "%s\n", caption);
  int sos_columns = 0;
  if (m->column_flags)
    for (int j = 1; j <= m->n_columns; j++)
      if (m->column_flags[j] & 4) sos_columns++;
  report(m, 4, "Model size:  %7d constraints, %7d variables, %12d non-zeros.\n", m->n_rows, m->n_columns,
         get_nonzeros(m));
  // The SOS figure here is the model's own count, while the one on the next line was tallied from
  // bit 4 of the column flags, so the two need not agree.
  report(m, 4, "Constraints: %7d equality,    %7d GUB,            %7d SOS.\n", m->n_equalities, 0, m->sos_count);
  report(m, 4, "Variables:   %7d integer,     %7d semi-cont.,     %7d SOS.\n", m->int_count, m->sc_count,
         sos_columns);
  report(m, 4, " \n");
}

}  // namespace vx

using vx::out_of;

extern "C" {

// Writes every coefficient, zeros included, through one getter call per cell, so the work and the
// output grow with rows times columns. Fields are padded to eight characters but not cut, so
// longer names or numbers shift the columns.
VX_API void VX_CALL print_lp(model_rec* lp) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_lp", {
    if (lp->matrix && lp->matrix->row_mode) {
      // A refusal goes through the report function at level 3, and nothing is written to the
      // output stream.
      vx::report(lp, 3, "REPORT_lp: Cannot print lp while in row entry mode.\n");
      return;
    }
    FILE* f = out_of(lp);
    const int rows = lp->n_rows, columns = lp->n_columns;
    const double inf = lp->infinity_value;
    std::fprintf(f, "Model name: %s\n", vx::safe(get_lp_name(lp)));
    std::fputs("          ", f);
    for (int j = 1; j <= columns; j++) std::fprintf(f, "%8s ", vx::col_name(lp, j));
    std::fprintf(f, "\n%s  ", is_maxim(lp) ? "Maximize" : "Minimize");
    for (int j = 1; j <= columns; j++) std::fprintf(f, "%8g ", get_mat(lp, 0, j));
    for (int i = 1; i <= rows; i++) {
      // Each row begins with the newline that ends the line before it, so the last row is closed
      // by the "Type" heading.
      std::fprintf(f, "\n%-9s ", vx::row_name(lp, i));
      for (int j = 1; j <= columns; j++) std::fprintf(f, "%8g ", get_mat(lp, i, j));
      const int type = get_constr_type(lp, i) & 3;
      std::fputs(type == ROW_GE ? ">= " : type == ROW_LE ? "<= " : " = ", f);
      std::fprintf(f, "%8g", get_rh(lp, i));
      double lo, up;
      // The right-hand side just printed is already one limit, so only the opposite one is added,
      // and only when finite. A <= row with right-hand side 10 and range 4 shows "lowbo = 6"; an
      // equality shows neither.
      vx::row_limits(lp, i, &lo, &up);
      if (type == ROW_GE && up < inf)
        std::fprintf(f, "  %s = %8g", "upbo", up);
      else if (type == ROW_LE && lo > -inf)
        std::fprintf(f, "  %s = %8g", "lowbo", lo);
    }
    std::fputs("\nType      ", f);
    for (int j = 1; j <= columns; j++) std::fputs(is_int(lp, j) ? "     Int " : "    Real ", f);
    std::fputs("\nupbo      ", f);
    for (int j = 1; j <= columns; j++) {
      // Bounds at or beyond the model's infinity are shown as a word of the same width as a number
      // field, which keeps the columns aligned.
      const double u = get_upbo(lp, j);
      if (u >= inf)
        std::fputs("     Inf ", f);
      else
        std::fprintf(f, "%8g ", u);
    }
    std::fputs("\nlowbo     ", f);
    for (int j = 1; j <= columns; j++) {
      const double l = get_lowbo(lp, j);
      if (l <= -inf)
        std::fputs("    -Inf ", f);
      else
        std::fprintf(f, "%8g ", l);
    }
    std::fputs("\n", f);
    std::fflush(f);
  });
}

// Element 0 of the solution array is the objective value; the variables and constraints follow it.
// Before a solution exists the line still appears, with 0.
VX_API void VX_CALL print_objective(model_rec* lp) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_objective", {
    FILE* f = out_of(lp);
    std::fprintf(f, "\nValue of objective function: %g\n", lp->best_values ? lp->best_values[0] : 0.0);
    std::fflush(f);
  });
}

VX_API void VX_CALL print_solution(model_rec* lp, int columns) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_solution", {
    FILE* f = out_of(lp);
    std::fputs("\nActual values of the variables:\n", f);
    vx::listing out{f, columns < 1 ? 2 : columns};
    const int orows = vx::norig_rows(lp), ocols = vx::norig_columns(lp);
    for (int j = 1; j <= ocols; j++) {
      // The values are addressed in the numbering of norig_rows and norig_columns, so the offset
      // must be orows and the name must come from the matching getter. Using n_rows here would
      // pick the wrong entry whenever the two counts differ.
      const double value = get_var_primalresult(lp, orows + j);
      if (vx::suppressed(lp, value)) continue;
      out.entry(vx::safe(get_origcol_name(lp, j)), value);
    }
    std::fflush(f);
  });
}

VX_API void VX_CALL print_constraints(model_rec* lp, int columns) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_constraints", {
    FILE* f = out_of(lp);
    std::fputs("\nActual values of the constraints:\n", f);
    vx::listing out{f, columns < 1 ? 2 : columns};
    for (int i = 1; i <= lp->n_rows; i++) {
      // Unlike the variable listing, this walks the model's present rows and reads the solution
      // array directly, where row i is element i.
      const double value = lp->best_values ? lp->best_values[i] : 0.0;
      if (vx::suppressed(lp, value)) continue;
      out.entry(vx::row_name(lp, i), value);
    }
    std::fflush(f);
  });
}

// The two sections are independent: each is printed only if its getter succeeds, and a failure of
// one does not stop the other.
VX_API void VX_CALL print_duals(model_rec* lp) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_duals", {
    FILE* f = out_of(lp);
    const int rows = lp->n_rows, columns = lp->n_columns;
    double *from = nullptr, *till = nullptr, *value = nullptr;
    if (get_ptr_sensitivity_objex(lp, &from, &till, &value, nullptr)) {
      std::fputs("\nObjective function limits:\n", f);
      std::fputs("                                 From            Till       FromValue\n", f);
      // The arrays from the getter start at 0 and cover columns only, so column j is element j -
      // 1.
      for (int j = 1; j <= columns; j++) {
        // The negative part of a split free column is not the caller's.
        if (lp->free_split_map && lp->free_split_map[j] < 0 && lp->free_split_map[j] != -j) continue;
        std::fprintf(f, "%-20s  %15.7g %15.7g %15.7g\n", vx::col_name(lp, j), from[j - 1], till[j - 1],
                     value[j - 1]);
      }
    }
    double *duals = nullptr, *dfrom = nullptr, *dtill = nullptr;
    if (get_ptr_sensitivity_rhs(lp, &duals, &dfrom, &dtill)) {
      std::fputs("\nDual values with from - till limits:\n", f);
      std::fputs("                           Dual value            From            Till\n", f);
      // These arrays also start at 0 but hold the rows first and then the columns. With 3 rows, i
      // = 4 is the first column and its figures are in element 3.
      for (int i = 1; i <= rows + columns; i++)
        std::fprintf(f, "%-20s  %15.7g %15.7g %15.7g\n", i <= rows ? vx::row_name(lp, i) : vx::col_name(lp, i - rows),
                     duals[i - 1], dfrom[i - 1], dtill[i - 1]);
    }
    std::fflush(f);
  });
}

VX_API void VX_CALL print_scales(model_rec* lp) {
  if (!lp) return;
  VX_GUARD_VOID(lp, "print_scales", {
    FILE* f = out_of(lp);
    if (lp->scaling_active && lp->scalars) {
      std::fputs("\nScale factors:\n", f);
      const int rows = lp->n_rows;
      // Starts at 0 because the objective row has a factor of its own; the columns follow the last
      // row.
      for (int i = 0; i <= rows + lp->n_columns; i++)
        std::fprintf(f, "%-20s scaled at %g\n", i <= rows ? vx::row_name(lp, i) : vx::col_name(lp, i - rows),
                     lp->scalars[i]);
    }
    std::fflush(f);
  });
}

// Preconditions that fail leave the stored result as it is: the tableau
// is a view, and a refused view must not make a solved model unsolved.
VX_API vbool VX_CALL print_tableau(model_rec* lp) {
  if (!lp) return 0;
  VX_GUARD(lp, "print_tableau", (vbool)0, {
    if (!lp->matrix_validated || !has_BFP(lp) || get_total_iter(lp) == 0 || lp->solve_status == STATUS_NOT_SOLVED ||
        !lp->basis_is_valid)
      return (vbool)0;
    if (!vx::refresh_for_sensitivity(lp)) return (vbool)0;
    const int rows = lp->n_rows, sum = lp->n_rows + lp->n_columns;
    std::vector<double> prow;
    std::vector<int> list;
    try {
      // Both arrays are indexed by variable number, with slot 0 for the objective in prow and for
      // the count in list, hence one more than rows plus columns.
      prow.assign(sum + 1, 0.0);
      list.assign(sum + 1, 0);
    } catch (const std::bad_alloc&) {
      // Unlike a refused precondition, running out of memory is recorded in the model's status.
      lp->solve_status = STATUS_OUT_OF_MEMORY;
      return (vbool)0;
    }
    FILE* f = out_of(lp);
    std::fprintf(f, "\n");
    std::fprintf(f, "Tableau at iteration %d:\n", static_cast<int>(get_total_iter(lp)));
    vx::build_var_list(lp, vx::SCAN_USER_VARS | vx::SCAN_SLACK_VARS | vx::USE_NONBASIC_VARS, list.data(), false);
    for (int p = 1; p <= list[0]; p++) std::fprintf(f, "%15d", vx::tableau_index(lp, list[p]));
    std::fprintf(f, "\n");
    const bool maxim = is_maxim(lp);
    for (int p = 1; p <= rows + 1; p++) {
      // One pass more than there are rows: the last one prints the objective row, which has no
      // basic variable and so gets a blank index field.
      const bool objective = p == rows + 1;
      if (!objective)
        std::fprintf(f, "%3d", vx::tableau_index(lp, lp->basis_heading[p]));
      else
        std::fputs("   ", f);
      // prow is both the input of the backward solve and the output of the product with the
      // columns, so the row part still holds earlier data and must be cleared before each pass.
      for (int i = 0; i <= rows; i++) prow[i] = 0;
      // A unit entry at p yields row p of the basis inverse; an entry at 0 yields the objective
      // row instead.
      prow[objective ? 0 : p] = 1;
      vx::btran_row(lp, -1, prow.data(), nullptr, lp->eps_machine, 1.0);
      // Turns the row of the inverse into tableau entries for the listed nonbasic variables, each
      // stored in prow under its variable number. The listing order therefore matches the heading
      // printed above.
      vx::row_times_columns(lp, list.data(), prow.data(), nullptr, 0, lp->eps_machine, 1.0, prow.data(), nullptr);
      for (int k = 1; k <= list[0]; k++) {
        const int v = list[k];
        double x = prow[v];
        // A variable at its upper bound is shown negated, in line with the negative sign its index
        // gets for the same reason. The objective row is negated once more, so for such a variable
        // a raw 2 prints as -2 in a basis row and as 2 in the objective row.
        if (!lp->at_lower[v]) x = -x;
        if (objective) x = -x;
        std::fprintf(f, "%15.7f", x);
      }
      double rhs;
      if (!objective) {
        rhs = lp->rhs[p];
      } else {
        // The stored objective value is negated when minimizing: a minimum of 12 ends the row with
        // -12, a maximum of 12 with 12.
        rhs = lp->best_values ? lp->best_values[0] : 0.0;
        if (!maxim) rhs = -rhs;
      }
      std::fprintf(f, "%15.7f", rhs);
      std::fprintf(f, "\n");
    }
    std::fflush(f);
    return (vbool)1;
  });
}

VX_API vbool VX_CALL print_debugdump(model_rec* lp, const char* filename) {
  if (!lp) return 0;
  VX_GUARD(lp, "print_debugdump", (vbool)0, {
    FILE* f = nullptr;
    if (filename) {
      // Replaces an existing file of that name. If it cannot be opened, the call returns 0 without
      // a message and writes nothing.
      f = std::fopen(filename, "w");
      if (!f) return (vbool)0;
    } else {
      // This stream belongs to the model, so the end of the function flushes it and closes only a
      // file opened here.
      f = out_of(lp);
    }
    const int rows = lp->n_rows, columns = lp->n_columns, sum = rows + columns;
    const vx::bfp_table* bfp = lp->bfp;
    const bool factorized = bfp && lp->bfp_data;
    std::fputs("\nGENERAL INFORMATION\n-------------------\n\n", f);
    std::fprintf(f,
                 "Model size:     %d rows (%d equalities, %d Lagrangean), %d columns (%d integers, %d SC, %d SOS, %d "
                 "GUB)\n",
                 rows, lp->n_equalities, get_Lrows(lp), columns, lp->int_count, lp->sc_count, lp->sos_count, 0);
    std::fprintf(f, "Data size:      %d model non-zeros, %d invB non-zeros (engine is %s)\n", get_nonzeros(lp),
                 factorized ? bfp->bfp_nonzeros(lp, 0) : 0, bfp ? vx::safe(bfp->bfp_name()) : "none");
    std::fprintf(f, "Internal sizes: %d rows allocated, %d columns allocated, %d columns used, %d eta length\n",
                 lp->row_capacity, lp->column_capacity, columns, factorized ? bfp->bfp_colcount(lp) : 0);
    std::fprintf(f, "Memory use:     %d sparse matrix, %d eta\n", lp->matrix ? lp->matrix->elem_capacity : 0,
                 factorized ? bfp->bfp_memallocated(lp) : 0);
    std::fprintf(f, "Parameters:     Maximize=%d, Names used=%d, Scalingmode=%d, Presolve=%d, SimplexPivot=%d\n",
                 is_maxim(lp) ? 1 : 0, lp->names_in_use ? 1 : 0, lp->scale_mode, lp->presolve_mode, lp->pivot_mode);
    std::fprintf(f, "Precision:      EpsValue=%g, EpsPrimal=%g, EpsDual=%g, EpsPivot=%g, EpsPerturb=%g\n",
                 lp->eps_value, lp->eps_primal, lp->eps_dual, lp->eps_pivot, lp->eps_perturb);
    std::fprintf(f, "Stability:      AntiDegen=%d, Improvement=%d, Split variables at=%g\n", lp->anti_degen_mode,
                 lp->improve_mode, lp->neg_range);
    std::fprintf(f,
                 "B&B settings:   BB pivot rule=%d, BB branching=%s, BB strategy=%d, Integer precision=%g, MIP "
                 "gaps=%g,%g\n",
                 lp->branch_rule, lp->branch_modes ? "TRUE" : "FALSE", lp->branch_floor_default ? 1 : 0, lp->eps_int,
                 lp->mip_gap_abs, lp->mip_gap_rel);
    std::fputs("\nCORE DATA\n---------\n\n", f);
    vx::dump_ints(f, "Column starts", lp->matrix ? lp->matrix->column_ends : nullptr, 0, columns);
    vx::dump_ints(f, "row_type", lp->row_type, 0, rows);
    vx::dump_reals(f, "orig_rhs", lp->orig_rhs, 0, rows);
    vx::dump_reals(f, "orig_lowbo", lp->orig_lowbo, 0, sum);
    vx::dump_reals(f, "orig_upbo", lp->orig_upbo, 0, sum);
    vx::dump_flags(f, "must_be_int", lp->column_flags, 0, columns);
    std::fputs("A\n", f);
    if (lp->matrix && vx::mat_prepare(lp->matrix)) {
      // Slot 0 stays unused so that the buffer can be filled and dumped by column number. If the
      // matrix could not be prepared, the heading "A" stands alone.
      std::vector<double> row(columns + 1, 0.0);
      // Starts with the objective row. The entries come through the getter, in the caller's units,
      // whereas the arrays dumped above are the raw stored ones and may differ from them in scale
      // and sign.
      for (int i = 0; i <= rows; i++) {
        for (int j = 1; j <= columns; j++) row[j] = get_mat(lp, i, j);
        vx::dump_reals(f, nullptr, row.data(), 1, columns);
      }
    }
    if (get_total_iter(lp) > 0) {
      // Without iterations there is no simplex state worth showing, so the whole section is left
      // out.
      std::fputs("\nPROCESS DATA\n------------\n\n", f);
      vx::dump_reals(f, "Active rhs", lp->rhs, 0, rows);
      vx::dump_ints(f, "Basic variables", lp->basis_heading, 0, rows);
      vx::dump_flags(f, "is_basic", lp->is_basic, 0, sum);
      vx::dump_reals(f, "lowbo", lp->lowbo, 0, sum);
      vx::dump_reals(f, "upbo", lp->upbo, 0, sum);
      // Left out when scaling is not in use; printing it anyway would show a null array as factors
      // of zero.
      if (lp->scaling_active && lp->scalars) vx::dump_reals(f, "scalars", lp->scalars, 0, sum);
    }
    // A full disk shows only at the flush or the close.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (filename && std::fclose(f) != 0) ok = false;
    if (!ok) vx::report(lp, 1, "print_debugdump: write error\n");
    return (vbool)ok;
  });
}

}  // extern "C"
