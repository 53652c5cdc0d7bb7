// The solve entry: what the exported solve hands over to once it has checked
// for a factorization engine, counted the call and left row-entry mode.
#pragma once

#include "frame/model.hpp"

namespace vx {

// Runs the whole solve of the model (presolve, search, postprocess) and
// returns its status code.
int solve_entry(model_rec* model);
// After an allocation failure that escaped the engine as an exception: ends
// the solve with STATUS_OUT_OF_MEMORY and gives the model back in the
// caller's form (no search nodes, artificial, cut or split columns).
void abandon_solve(model_rec* model);

}  // namespace vx
