// Reading the CLI's model file.
#pragma once

#include <cstdio>
#include <string>

#include "vexlin.h"

namespace cli {

enum class format { by_extension, lp, fixed_mps, free_mps };

const char* format_name(format fmt);

// Reads the model in `fmt`; a file that fails as fixed MPS is tried as free
// MPS (with a notice on stderr). The readers' messages go to `log`, never to
// standard output; a file that cannot be read is read once more with the
// reader's notices on, so that its reason is told at any verbosity. NULL when
// the file cannot be read.
model_rec* read_model(const std::string& file, format fmt, int verbosity, FILE* log);

}  // namespace cli
