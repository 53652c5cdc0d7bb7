// Helpers of the tests that load packages of this tree by file name or drive
// a factorization engine without a solve.
#pragma once

#include <gtest/gtest.h>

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

// How the tests name an engine: "builtin" for the built-in one (""), a
// package by its name without the "bfp_" prefix.
inline std::string engine_label(const char* engine) {
  return engine[0] == '\0' ? std::string("builtin") : std::string(engine + 4);
}

// Parameter name of a case that pairs a model with an engine: "<model>_<engine>".
template <class Case>
std::string model_engine_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.model) + "_" + engine_label(info.param.engine);
}

}  // namespace test_support
