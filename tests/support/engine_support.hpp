// Helpers of the tests that load packages of this tree by file name or drive
// a factorization engine without a solve.
#pragma once

#include <string>

#include "vexlin.h"

namespace test_support {

// A package built with the tests, by its library name (bfp_denseLU, xli_CPLEX...).
inline std::string plugin_path(const char* name) { return std::string(VEXLIN_PLUGIN_DIR) + "/lib" + name + ".so"; }

// The phase cost is the stored cost while no solve runs.
inline vbool VX_CALL plain_cost(model_rec*, int, double* value, double mult) {
  *value *= mult;
  return *value != 0;
}

}  // namespace test_support
