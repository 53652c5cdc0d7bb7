// The solve entry's internals and the result store: building the full
// solution from the basis, storing it as the best one, checking it against
// the bounds, and the pre- and post-processing that bracket the search.
#pragma once

#include "frame/model.hpp"

namespace vx {

int spx_solve(model_rec* model);
// Sign flips of columns with non-positive bounds and splits of free
// columns; false on failure (out of memory sets solve_status = -2).
bool preprocess(model_rec* model);
void postprocess(model_rec* model);
// The full solution over 0..sum from the current basis, into target or,
// when null, into the working solution (with the bound bookkeeping).
void build_solution(model_rec* model, double* target);
// Copies the working solution into best_values (and full_values).
void transfer_solution(model_rec* model, bool presolve_active);
int check_solution(model_rec* model, int columns, const double* values, const double* upbo, const double* lowbo,
                   double tolerance);
bool report_outcome(model_rec* model, int status);

}  // namespace vx
