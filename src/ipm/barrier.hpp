// Barrier solve of an LP (see barrier.cpp).
#pragma once

#include "frame/model.hpp"

namespace vx {

// Solves the caller's LP by the interior-point method and a crossover to an
// optimal basis, which `simplex` (the solve entry) carries out: the result,
// duals and sensitivity are those of a simplex solve. Models the barrier does
// not take (integer, semi-continuous or SOS columns, presolve reductions) and
// points it cannot bring near an optimum go to `simplex` directly.
int barrier_solve(model_rec* lp, int (*simplex)(model_rec*));

}  // namespace vx
