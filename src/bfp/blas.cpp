// Native level-1 kernels and the loader of an external BLAS library.
#include "bfp/blas.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/loader.hpp"

namespace vx {
namespace {

// First element touched by a walk of n elements with increment inc (0-based).
inline long start_of(int n, int inc) { return inc < 0 ? static_cast<long>(1 - n) * inc : 0; }

extern "C" void native_dscal(const int* n, const double* alpha, double* x, const int* incx) {
  // The reference kernel does nothing for a non-positive increment.
  if (*n <= 0 || *incx <= 0) return;
  const double a = *alpha;
  const long inc = *incx;
  for (long i = 0, p = 0; i < *n; ++i, p += inc) x[p] *= a;
}

extern "C" void native_dcopy(const int* n, const double* x, const int* incx, double* y, const int* incy) {
  if (*n <= 0) return;
  long px = start_of(*n, *incx), py = start_of(*n, *incy);
  for (int i = 0; i < *n; ++i, px += *incx, py += *incy) y[py] = x[px];
}

extern "C" void native_daxpy(const int* n, const double* alpha, const double* x, const int* incx, double* y,
                             const int* incy) {
  if (*n <= 0 || *alpha == 0) return;
  const double a = *alpha;
  long px = start_of(*n, *incx), py = start_of(*n, *incy);
  for (int i = 0; i < *n; ++i, px += *incx, py += *incy) y[py] += a * x[px];
}

extern "C" void native_dswap(const int* n, double* x, const int* incx, double* y, const int* incy) {
  if (*n <= 0) return;
  long px = start_of(*n, *incx), py = start_of(*n, *incy);
  for (int i = 0; i < *n; ++i, px += *incx, py += *incy) {
    double t = x[px];
    x[px] = y[py];
    y[py] = t;
  }
}

extern "C" double native_ddot(const int* n, const double* x, const int* incx, const double* y, const int* incy) {
  if (*n <= 0) return 0;
  double sum = 0;
  long px = start_of(*n, *incx), py = start_of(*n, *incy);
  for (int i = 0; i < *n; ++i, px += *incx, py += *incy) sum += x[px] * y[py];
  return sum;
}

extern "C" int native_idamax(const int* n, const double* x, const int* incx) {
  if (*n <= 0 || *incx <= 0) return 0;
  if (*n == 1) return 1;
  int best = 1;
  double big = std::fabs(x[0]);
  const long inc = *incx;
  long p = inc;
  for (int i = 2; i <= *n; ++i, p += inc) {
    double v = std::fabs(x[p]);
    if (v > big) {  // strictly larger: the first of equal magnitudes wins
      big = v;
      best = i;
    }
  }
  return best;
}

extern "C" void native_dsetval(const int* n, const double* value, double* x, const int* incx) {
  const int count = *n;
  if (count <= 0) return;
  const double v = *value;
  if (*incx == 1) {
    // Unit stride: the remainder first, then groups of seven.
    int m = count % 7;
    for (int i = 0; i < m; ++i) x[i] = v;
    for (int i = m; i < count; i += 7) {
      x[i] = v;
      x[i + 1] = v;
      x[i + 2] = v;
      x[i + 3] = v;
      x[i + 4] = v;
      x[i + 5] = v;
      x[i + 6] = v;
    }
    return;
  }
  long p = start_of(count, *incx);
  for (int i = 0; i < count; ++i, p += *incx) x[p] = v;
}

extern "C" double native_dmaxabs(const int* n, const double* x) {
  double big = 0;
  for (int i = 0; i < *n; ++i) big = std::fmax(big, std::fabs(x[i]));
  return big;
}

const blas_kernels native_table = {native_dscal, native_dcopy,   native_daxpy,  native_dswap,
                                   native_ddot,  native_idamax,  native_dsetval, native_dmaxabs};

// One immutable table per external library ever loaded. Tables and handles
// are kept for the life of the process: a thread may still be running a
// kernel of a library another thread has just unloaded.
struct external_blas {
  library_handle handle;
  blas_kernels table;
};

struct blas_state {
  std::mutex lock;  // serializes load and unload; readers never take it
  std::atomic<const blas_kernels*> active{nullptr};
  bool first_use = true;
  library_handle current = nullptr;  // external library in use, or null
  std::vector<std::unique_ptr<external_blas>> loaded;
  std::once_flag automatic;
};

blas_state& state() {
  // A static object rather than a heap one, so that a host that unloads the
  // library does not lose it. Exit destroys only the list's buffer; the
  // kernel tables it points at stay valid for threads still running.
  static blas_state s;
  return s;
}

void* look_up(library_handle library, const char* name) {
  if (void* f = find_symbol(library, name)) return f;
  // Fortran builds of the reference BLAS and OpenBLAS add a trailing underscore.
  std::string fortran = std::string(name) + "_";
  return find_symbol(library, fortran.c_str());
}

// A bare name without a suffix is tried as lib<name>.so and <name>.so first.
library_handle open_blas(const char* name) {
  if (std::strchr(name, '/') == nullptr && std::strstr(name, ".so") == nullptr) {
    std::string lib = std::string("lib") + name + ".so";
    if (library_handle h = open_library(lib.c_str())) return h;
    std::string plain = std::string(name) + ".so";
    if (library_handle h = open_library(plain.c_str())) return h;
  }
  return open_library(name);
}

// Native kernels back in place (caller holds the lock). True when anything
// changed or on the first use.
bool install_native(blas_state& s) {
  bool changed = s.first_use || s.current != nullptr;
  if (changed) {
    s.current = nullptr;
    s.active.store(&native_table, std::memory_order_release);
  }
  s.first_use = false;
  return changed;
}

}  // namespace

const blas_kernels& native_blas() { return native_table; }

const blas_kernels& blas() {
  const blas_kernels* t = state().active.load(std::memory_order_acquire);
  return t != nullptr ? *t : native_table;
}

bool load_blas_library(const char* name) {
  blas_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (name == nullptr) return install_native(s);

  install_native(s);
  library_handle h = open_blas(name);
  if (h == nullptr) return false;
  for (const auto& e : s.loaded) {
    if (e->handle == h) {
      // Already mapped: dlopen only counted one more reference.
      close_library(h);
      s.current = h;
      s.active.store(&e->table, std::memory_order_release);
      return true;
    }
  }
  blas_kernels t = native_table;
  t.dscal = reinterpret_cast<vx_dscal_fn>(look_up(h, "dscal"));
  t.dcopy = reinterpret_cast<vx_dcopy_fn>(look_up(h, "dcopy"));
  t.daxpy = reinterpret_cast<vx_daxpy_fn>(look_up(h, "daxpy"));
  t.dswap = reinterpret_cast<vx_dswap_fn>(look_up(h, "dswap"));
  t.ddot = reinterpret_cast<vx_ddot_fn>(look_up(h, "ddot"));
  t.idamax = reinterpret_cast<vx_idamax_fn>(look_up(h, "idamax"));
  if (!t.dscal || !t.dcopy || !t.daxpy || !t.dswap || !t.ddot || !t.idamax) {
    // Nothing of this library was ever published, so it can go.
    close_library(h);
    return false;
  }
  s.loaded.push_back(std::make_unique<external_blas>(external_blas{h, t}));
  s.current = h;
  s.active.store(&s.loaded.back()->table, std::memory_order_release);
  return true;
}

bool unload_blas_library() { return load_blas_library(nullptr); }

bool is_native_blas() {
  blas_state& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.current == nullptr;
}

void init_blas() {
  blas_state& s = state();
  std::call_once(s.automatic, [&]() {
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.first_use) install_native(s);
      if (s.current != nullptr) return;
    }
    load_blas_library("myBLAS");
  });
}

// ---- wrappers: plain values, arrays from element 1 ----

void blas_dscal(int n, double alpha, double* x, int incx) { blas().dscal(&n, &alpha, x + 1, &incx); }
void blas_dcopy(int n, const double* x, int incx, double* y, int incy) {
  blas().dcopy(&n, x + 1, &incx, y + 1, &incy);
}
void blas_daxpy(int n, double alpha, const double* x, int incx, double* y, int incy) {
  blas().daxpy(&n, &alpha, x + 1, &incx, y + 1, &incy);
}
void blas_dswap(int n, double* x, int incx, double* y, int incy) { blas().dswap(&n, x + 1, &incx, y + 1, &incy); }
double blas_ddot(int n, const double* x, int incx, const double* y, int incy) {
  return blas().ddot(&n, x + 1, &incx, y + 1, &incy);
}
int blas_idamax(int n, const double* x, int incx) { return blas().idamax(&n, x + 1, &incx); }
void blas_dsetval(int n, double value, double* x, int incx) { blas().dsetval(&n, &value, x + 1, &incx); }
double blas_dmaxabs(int n, const double* x) { return blas().dmaxabs(&n, x + 1); }

}  // namespace vx
