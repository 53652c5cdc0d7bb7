// Printed results and the machine-readable solution file of the CLI.
#pragma once

#include <cstdio>

#include "vexlin.h"

namespace cli {

// What the solve left to report.
struct outcome {
  int status = STATUS_NOT_SOLVED;
  bool have_solution = false;  // values to print (optimal, or a stop with a solution)
  bool have_duals = false;     // duals and reduced costs exist (LPs solved with them asked for)
  bool have_ranges = false;    // sensitivity ranges exist
};

// Duals and (with `ranges`) ranges are looked up quietly: a MIP has none
// after its search and the getters would report that as an error.
void probe_sensitivity(model_rec* lp, outcome* out, bool ranges);

// Result blocks on `f`, values with `digits` significant digits.
void print_variables(model_rec* lp, FILE* f, int digits);
void print_constraints_block(model_rec* lp, FILE* f, int digits);
// Objective function limits, then duals of the rows and reduced costs of the
// columns, each in its own labelled block (ranges when they exist).
void print_sensitivity(model_rec* lp, const outcome& out, FILE* f, int digits);

// The solution as text (see write_solution_text) or JSON; false on a write error.
bool write_solution(model_rec* lp, const outcome& out, FILE* f, bool json);

}  // namespace cli
