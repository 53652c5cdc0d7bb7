// What the model store needs from the model lifecycle: growth of the row and
// column space and the shifts that open or close rows and columns in every
// per-row and per-column array (the matrix and the names included).
#pragma once

#include "frame/model.hpp"

#include "frame/lifecycle.hpp"

namespace vx {

// One-byte booleans for the exported bodies (the header's VX_TRUE/VX_FALSE
// are ints, which would not agree with vbool results in one lambda).
inline constexpr vbool kYes = 1;
inline constexpr vbool kNo = 0;

// Reads `count` numbers (standard decimal conversion) into out[0..count-1];
// false with *rest at the text that holds no number where one is expected.
bool parse_numbers(const char* text, int count, double* out, const char** rest);
// Appends one empty row of the given type (1..3) with right-hand side 0.
bool append_empty_row(model_rec* model, int type);
// Appends empty columns until the model has `columns` columns.
bool append_empty_columns(model_rec* model, int columns);

}  // namespace vx
