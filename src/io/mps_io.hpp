// MPS files: the reader and the writer behind the exported read_/write_
// functions, in the fixed (1) and the free (2) variant.
#pragma once

#include <cstdio>
#include <string>

#include "io/mps_fields.hpp"
#include "vexlin.h"

namespace vx {

// Builds a new model from the stream; null unless an ENDATA line was reached
// without error. Messages go through the new model's report function at the
// given verbosity.
model_rec* MPS_readfile(FILE* stream, int format, int verbose);

// Writes the model to `filename` (opened with "w" and closed), or to
// `stream` when filename is null (null stream = standard output). False on a
// precondition, an unopenable file or a write error; a write error is
// reported under the exported function's name `caller`.
bool MPS_writefile(model_rec* model, int format, const char* filename, FILE* stream, const char* caller);

// A value in exactly 12 characters, so that fixed-format columns line up.
std::string format_mps_number(double x);

}  // namespace vx
