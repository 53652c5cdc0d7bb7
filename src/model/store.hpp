// What the model store needs from the model lifecycle: growth of the row and
// column space and the shifts that open or close rows and columns in every
// per-row and per-column array (the matrix and the names included).
#pragma once

#include <vector>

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
// Appends one column per listed column holding its stored values negated,
// with the same scale factor, in a single growth (the free-column split of
// the solve): linear in the elements copied. Bounds, names and flags of the
// new columns are the caller's to set. False (model unchanged) on failure.
bool append_negated_columns(model_rec* model, const std::vector<int>& sources);
// Deletes the last `count` columns at once (undoing append_negated_columns).
bool delete_last_columns(model_rec* model, int count);
// Appends empty columns until the model has `columns` columns.
bool append_empty_columns(model_rec* model, int columns);

// ---- checks before a change (entries.cpp); each reports under fn ----

// A value that may be infinite (a bound, a right-hand side, a range) but
// not NaN; `what` and `index` name where it goes ("row" 3).
bool check_value(model_rec* model, const char* fn, double value, const char* what, int index);
// Entries of a row or column: with `index`, count entries whose indices lie
// in lo..hi (so count is at most hi-lo+1); without, the dense values[lo..hi].
// Every value must be finite and below infinity in magnitude. `what` is "row"
// or "column" (the indices' kind).
bool check_entries(model_rec* model, const char* fn, int count, const double* values, const int* index, int lo,
                   int hi, const char* what);
// True, with one of them in *repeated, when an index occurs twice.
bool has_repeat(int count, const int* index, int* repeated);
// Room for a model of rows x columns (the counts after the change).
bool room_for(model_rec* model, const char* fn, long long rows, long long columns);

}  // namespace vx
