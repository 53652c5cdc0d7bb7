// Barrier solve of an LP (see barrier.cpp).
#pragma once

#include "frame/model.hpp"

namespace vx {

// Solves the caller's LP by the interior-point method and a crossover to an
// optimal basis, which `simplex` (the solve entry) carries out: the result,
// duals and sensitivity are those of a simplex solve. Points the barrier
// cannot bring near an optimum go to `simplex` directly.
int barrier_solve(model_rec* lp, int (*simplex)(model_rec*));

// True when solve should take the barrier: VX_LP_BARRIER, or VX_LP_AUTO on a
// large model, and an LP the barrier takes.
bool barrier_wanted(model_rec* lp);

}  // namespace vx
