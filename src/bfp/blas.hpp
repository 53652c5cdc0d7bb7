// Level-1 vector kernels with reference-BLAS calling conventions, and the
// loader that may replace six of them by an external BLAS library.
//
// The kernels take every argument by reference and number elements from 1;
// a negative increment walks from element (1 - n) * inc + 1 backwards, as in
// the reference BLAS (dscal and idamax do nothing / return 0 for inc <= 0).
// The library's own callers use the blas_* wrappers below, which take plain
// values and arrays whose element 1 is the first one (x[1..n]).
//
// Threads: the kernel pointers are process-wide. They are published as one
// immutable table through an atomic pointer, changed only under a lock, and
// an external library once loaded stays mapped for the rest of the process
// (unloading switches back to the native table but keeps the code in
// place), so a model on another thread that is inside a kernel, or that has
// just read the table, never runs into unmapped code. Model creation installs
// the native kernels and tries the automatic "myBLAS" library once per
// process; deleting a model leaves the kernels alone, so one model's delete
// never changes the kernels under another model.
#pragma once

#include "vexlin_plugin.h"

namespace vx {

struct blas_kernels {
  vx_dscal_fn dscal;
  vx_dcopy_fn dcopy;
  vx_daxpy_fn daxpy;
  vx_dswap_fn dswap;
  vx_ddot_fn ddot;
  vx_idamax_fn idamax;
  vx_dsetval_fn dsetval;
  vx_dmaxabs_fn dmaxabs;
};

// The kernels now in use (never null after init_blas or any load call).
const blas_kernels& blas();
// The library's own implementations.
const blas_kernels& native_blas();

// Called by make_lp: installs the native kernels on first use and tries the
// external library "myBLAS" once per process (bare name: the system loader's
// standard search only, never the working directory).
void init_blas();
// With a name: loads the library and takes dscal, dcopy, daxpy, dswap, ddot
// and idamax from it (also under their Fortran names with a trailing '_');
// false and the native kernels when it does not load or lacks one of them.
// Without a name: puts the native kernels back; true when that changed
// anything or on the first use.
bool load_blas_library(const char* name);
bool unload_blas_library();
bool is_native_blas();

// Wrappers for the library's callers: arrays are 1-based (x[1] first).
void blas_dscal(int n, double alpha, double* x, int incx);
void blas_dcopy(int n, const double* x, int incx, double* y, int incy);
void blas_daxpy(int n, double alpha, const double* x, int incx, double* y, int incy);
void blas_dswap(int n, double* x, int incx, double* y, int incy);
double blas_ddot(int n, const double* x, int incx, const double* y, int incy);
// 1-based position within x[1..] of the first element of largest magnitude.
int blas_idamax(int n, const double* x, int incx);
void blas_dsetval(int n, double value, double* x, int incx);
double blas_dmaxabs(int n, const double* x);

}  // namespace vx
