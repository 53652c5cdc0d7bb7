// Creation, growth, shifting and destruction of the model record, and the
// checked memory helpers every subsystem allocates its arrays with.
#pragma once

#include <cstddef>

#include "frame/model.hpp"

namespace vx {

// ---- checked allocation ----

// Modes of the allocation helpers.
enum alloc_mode : int {
  ALLOC_NEW = 0,           // fresh block, contents undefined (the old pointer is overwritten, not freed)
  ALLOC_CLEAR = 1,         // fresh block, zero-filled
  ALLOC_RESIZE = 2,        // resize keeping the contents
  ALLOC_RESIZE_CLEAR = 3,  // resize and zero-fill the whole resulting block
};

// (model, address of the array pointer, element count, mode) -> success. On
// failure "alloc of %d bytes failed" is reported at level 1 and the old
// block (resize modes) stays in place. A count below 1 always succeeds (a
// one-element block is handed out so the pointer is never left dangling).
bool alloc_bytes(model_rec* model, unsigned char** array, int count, int mode);
bool alloc_ints(model_rec* model, int** array, int count, int mode);
bool alloc_reals(model_rec* model, double** array, int count, int mode);
// The 8-byte kind used for the working right-hand side.
bool alloc_rhs_reals(model_rec* model, double** array, int count, int mode);
// A text buffer of `size` bytes.
bool alloc_text(model_rec* model, char** buffer, int size, int mode);

// Test seam: the n-th following allocation through these helpers on this
// thread fails (0 switches it off), so tests can break a construction at
// every step and check that nothing leaks.
void set_alloc_failure_countdown(int n);

// Frees *block and nulls it; a null block reports
// "free failed on line 137 of file ../lp_utils.cpp" at level 1 and gives false.
bool free_block(model_rec* model, void** block);
template <class T>
bool free_array(model_rec* model, T** array) {
  void* p = *array;
  bool ok = free_block(model, &p);
  *array = static_cast<T*>(p);
  return ok;
}

// New arrays holding elements 0..n of the source; null (reported) on failure.
double* copy_reals(model_rec* model, const double* source, int n);
int* copy_ints(model_rec* model, const int* source, int n);
// Copies n+1 bytes, so a text with its terminator is copied with n = its length.
unsigned char* copy_bytes(model_rec* model, const unsigned char* source, int n);
char* copy_text(model_rec* model, const char* text);

// ---- growth ----

// Room for `extra` more rows / columns: the matrix grows first, then, when
// the model's capacity does not cover count + extra, every per-row /
// per-column array and (through grow_var_space) every array over variables.
bool grow_row_space(model_rec* model, int extra);
bool grow_col_space(model_rec* model, int extra);
// Grows the arrays over variables by `extra` slots at the end.
bool grow_var_space(model_rec* model, int extra, bool is_row);

// ---- shifting (insert: delta > 0, delete: delta < 0) ----

// Arrays over variables from variable index base (a row index, or rows + j).
bool shift_var_arrays(model_rec* model, int base, int delta, bool is_row);
// Keeps a valid basis valid across the insert or delete at variable index base.
bool shift_basis_entries(model_rec* model, int base, int delta, bool is_row);
// Opens or closes |delta| rows / columns at `base` (row or column number). A
// negative base asks the matrix for the lazy (marking) delete. The presolve
// index map and the name tables for deletions are kept by the callers.
bool shift_rows(model_rec* model, int base, int delta);
bool shift_columns(model_rec* model, int base, int delta);

}  // namespace vx
