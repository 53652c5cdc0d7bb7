// The solve entry: what the exported solve hands over to once it has checked
// for a factorization engine, counted the call and left row-entry mode.
#pragma once

#include "frame/model.hpp"

namespace vx {

// Runs the whole solve of the model (presolve, search, postprocess) and
// returns its status code.
int solve_entry(model_rec* model);

}  // namespace vx
