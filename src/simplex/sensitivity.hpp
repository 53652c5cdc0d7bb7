// Duals and sensitivity analysis from the final basis: dual values of the
// rows and reduced costs of the columns, the ranges over which they stay
// valid, and the ranges of the objective coefficients over which the basis
// stays optimal. Every array lives in model_rec (duals, dual_from,
// dual_till, obj_from, obj_till, obj_from_till_basic) over 0..sum resp.
// 0..columns; element 0 is unused. Each routine frees and rebuilds its own
// arrays; all values are in the caller's units (unscaled).
#pragma once

#include <vector>

#include "frame/model.hpp"

namespace vx {

// Dual values (rows) and reduced costs (columns) into duals. False without a
// valid, factorized basis with shifted bounds, or when out of memory (then
// solve_status = -2).
bool compute_duals(model_rec* model);
// dual_from / dual_till and obj_from_till_basic. False when out of memory
// or when a forward solve fails.
bool compute_dual_ranges(model_rec* model);
// obj_from / obj_till. False when out of memory.
bool compute_objective_ranges(model_rec* model);
// Frees all six arrays.
void free_sensitivity(model_rec* model);

// The arrays were computed while preprocessing had sign-flipped or split
// columns (split_map as kept by the solve entry: >0 negative-part column,
// -j flipped, other negative = this is a negative part); turns them into
// the caller's columns. Call before the negative-part columns are deleted.
void sensitivity_to_caller(model_rec* model, const std::vector<int>& split_map, int columns);

// Makes the final basis usable for the lazy computations after the solve
// turned its columns back: refactorizes with the caller's bounds when the
// factorization no longer matches. False without a valid basis.
bool refresh_for_sensitivity(model_rec* model);

}  // namespace vx
