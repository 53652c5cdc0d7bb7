// Printed results and the machine-readable solution file of the CLI.
//
// Solution file (-wsol FILE, "-" for standard output), one record a line,
// fields separated by one space, numbers as %.17g:
//   vexlin-solution 1
//   status <code> <status text>
//   objective <value>                      (only with a solution)
//   rows <m>
//   columns <n>
//   row <name> <activity> <dual value>     (m lines, only with a solution)
//   column <name> <value> <reduced cost>   (n lines, only with a solution)
//   end
// A dual value or reduced cost is "-" when the solve produced none (MIPs).
// With --json the same content is one JSON object:
//   {"status": code, "status_text": "...", "objective": v,
//    "rows": [{"name": "...", "value": v, "dual": v}, ...],
//    "columns": [{"name": "...", "value": v, "reduced_cost": v}, ...]}
// where missing values are null.
#include "results.hpp"

#include <cmath>
#include <string>

namespace cli {

namespace {

const char* name_or_empty(const char* s) { return s ? s : ""; }

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string json_number(double v) { return std::isfinite(v) ? number(v) : "null"; }

std::string json_string(const char* s) {
  std::string out = "\"";
  for (const char* p = s; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Rows and columns of the model as read (before any presolve), with their
// values, and duals mapped to them (a removed row or column has dual 0).
int orig_rows(model_rec* lp) { return get_Norig_rows(lp); }
int orig_columns(model_rec* lp) { return get_Norig_columns(lp); }

void header(FILE* f, const char* title, int digits, const char* c1, const char* c2, const char* c3) {
  std::fprintf(f, "\n%s\n", title);
  if (c1) std::fprintf(f, "%-24s %*s %*s %*s\n", "", digits + 7, c1, digits + 7, c2, digits + 7, c3);
}

}  // namespace

void probe_sensitivity(model_rec* lp, outcome* out, bool ranges) {
  if (!out->have_solution) return;
  const int verbosity = get_verbose(lp);
  set_verbose(lp, 0);
  double *d = nullptr, *from = nullptr, *till = nullptr;
  out->have_duals = get_ptr_sensitivity_rhs(lp, &d, nullptr, nullptr) != 0;
  // The ranges cost a pass over the basis per row: only when printed.
  out->have_ranges = ranges && out->have_duals && get_ptr_sensitivity_rhs(lp, nullptr, &from, &till) != 0;
  set_verbose(lp, verbosity);
}

void print_variables(model_rec* lp, FILE* f, int digits) {
  std::fprintf(f, "\nActual values of the variables:\n");
  const int rows = orig_rows(lp);
  for (int j = 1; j <= orig_columns(lp); j++)
    std::fprintf(f, "%-24s %*.*g\n", name_or_empty(get_origcol_name(lp, j)), digits + 7, digits,
                 get_var_primalresult(lp, rows + j));
}

void print_constraints_block(model_rec* lp, FILE* f, int digits) {
  std::fprintf(f, "\nActual values of the constraints:\n");
  for (int i = 1; i <= orig_rows(lp); i++)
    std::fprintf(f, "%-24s %*.*g\n", name_or_empty(get_origrow_name(lp, i)), digits + 7, digits,
                 get_var_primalresult(lp, i));
}

void print_sensitivity(model_rec* lp, const outcome& out, FILE* f, int digits) {
  if (!out.have_duals) {
    std::fprintf(f, "\nDual values: none (not computed for this model; MIPs have none after the search)\n");
    return;
  }
  const int rows = get_Nrows(lp), columns = get_Ncolumns(lp);
  const int w = digits + 7;
  double *objfrom = nullptr, *objtill = nullptr, *objval = nullptr;
  const int verbosity = get_verbose(lp);
  set_verbose(lp, 0);
  const bool obj_ranges = out.have_ranges && get_ptr_sensitivity_objex(lp, &objfrom, &objtill, &objval, nullptr);
  double *duals = nullptr, *from = nullptr, *till = nullptr;
  get_ptr_sensitivity_rhs(lp, &duals, out.have_ranges ? &from : nullptr, out.have_ranges ? &till : nullptr);
  set_verbose(lp, verbosity);
  if (obj_ranges) {
    header(f, "Objective function limits:", digits, "From", "Till", "FromValue");
    for (int j = 1; j <= columns; j++)
      std::fprintf(f, "%-24s %*.*g %*.*g %*.*g\n", name_or_empty(get_col_name(lp, j)), w, digits, objfrom[j - 1], w,
                   digits, objtill[j - 1], w, digits, objval[j - 1]);
  }
  for (int block = 0; block < 2; block++) {
    const bool is_rows = block == 0;
    if (from)
      header(f, is_rows ? "Dual values with from - till limits:" : "Reduced costs with from - till limits:", digits,
             is_rows ? "Dual value" : "Reduced cost", "From", "Till");
    else
      header(f, is_rows ? "Dual values:" : "Reduced costs:", digits, nullptr, nullptr, nullptr);
    const int first = is_rows ? 1 : rows + 1, last = is_rows ? rows : rows + columns;
    for (int i = first; i <= last; i++) {
      const char* name = name_or_empty(is_rows ? get_row_name(lp, i) : get_col_name(lp, i - rows));
      if (from)
        std::fprintf(f, "%-24s %*.*g %*.*g %*.*g\n", name, w, digits, duals[i - 1], w, digits, from[i - 1], w, digits,
                     till[i - 1]);
      else
        std::fprintf(f, "%-24s %*.*g\n", name, w, digits, duals[i - 1]);
    }
  }
}

bool write_solution(model_rec* lp, const outcome& out, FILE* f, bool json) {
  const int rows = orig_rows(lp), columns = orig_columns(lp);
  const char* text = get_statustext(lp, out.status);
  auto dual = [&](int index) { return out.have_duals ? get_var_dualresult(lp, index) : NAN; };
  if (json) {
    std::fprintf(f, "{\"status\": %d, \"status_text\": %s", out.status, json_string(text).c_str());
    if (out.have_solution) {
      std::fprintf(f, ", \"objective\": %s,\n \"rows\": [", json_number(get_objective(lp)).c_str());
      for (int i = 1; i <= rows; i++)
        std::fprintf(f, "%s\n  {\"name\": %s, \"value\": %s, \"dual\": %s}", i > 1 ? "," : "",
                     json_string(name_or_empty(get_origrow_name(lp, i))).c_str(),
                     json_number(get_var_primalresult(lp, i)).c_str(), json_number(dual(i)).c_str());
      std::fprintf(f, "],\n \"columns\": [");
      for (int j = 1; j <= columns; j++)
        std::fprintf(f, "%s\n  {\"name\": %s, \"value\": %s, \"reduced_cost\": %s}", j > 1 ? "," : "",
                     json_string(name_or_empty(get_origcol_name(lp, j))).c_str(),
                     json_number(get_var_primalresult(lp, rows + j)).c_str(), json_number(dual(rows + j)).c_str());
      std::fprintf(f, "]");
    } else {
      std::fprintf(f, ", \"objective\": null, \"rows\": [], \"columns\": []");
    }
    std::fprintf(f, "}\n");
  } else {
    std::fprintf(f, "vexlin-solution 1\nstatus %d %s\n", out.status, text);
    if (out.have_solution) std::fprintf(f, "objective %s\n", number(get_objective(lp)).c_str());
    std::fprintf(f, "rows %d\ncolumns %d\n", rows, columns);
    if (out.have_solution) {
      auto value_or_dash = [&](int index) { return out.have_duals ? number(dual(index)) : std::string("-"); };
      for (int i = 1; i <= rows; i++)
        std::fprintf(f, "row %s %s %s\n", name_or_empty(get_origrow_name(lp, i)),
                     number(get_var_primalresult(lp, i)).c_str(), value_or_dash(i).c_str());
      for (int j = 1; j <= columns; j++)
        std::fprintf(f, "column %s %s %s\n", name_or_empty(get_origcol_name(lp, j)),
                     number(get_var_primalresult(lp, rows + j)).c_str(), value_or_dash(rows + j).c_str());
    }
    std::fprintf(f, "end\n");
  }
  return std::fflush(f) == 0 && !std::ferror(f);
}

}  // namespace cli
