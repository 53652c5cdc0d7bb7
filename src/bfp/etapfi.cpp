// Product-form engine; see etapfi.hpp. Built twice: into the library (the
// entries become vx::pfi::*_entry) and, with VX_BFP_PLUGIN defined, as a
// package exporting the bfp_ names.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vexlin_plugin.h"

#ifndef VX_BFP_PLUGIN
#include "bfp/etapfi.hpp"
#endif

namespace {

constexpr int initial_pool = 30000;
constexpr int default_pivot_max = 42;
// A pivot must reach this fraction of the largest open entry of its
// transformed column; bounds the growth of the eta entries. Among the rows
// that qualify the one fewest remaining columns touch is taken (less fill).
constexpr double pivot_threshold = 0.1;
// A column whose open entries after the elimination fall below this
// fraction of its own size depends on the columns already in: singular.
constexpr double singular_ratio = 1e-9;

struct pfi_data {
  int status;
  int rows;            // basis size the scratch arrays are sized for
  int capacity;        // pool entries (the arrays hold capacity + 1)
  int eta_count;
  double* values;
  int* eta_rows;
  int starts_capacity; // starts/entering hold starts_capacity + 1
  int* entering;
  int* starts;
  int peak_basis_nz;
  int peak_eta_count;
  int eta_count_at_finish;
  int peak_eta_nz;
  int refact_all, refact_timed, refact_forced;
  int updates;
  double time_refact;
  double last_time_per_update;
  double* last_column;
  int singular_total;
  double peak_density;
  double lowest_pivots;
  unsigned char update_state;  // 0 idle, 1 update pending, 2 refactorizing
  unsigned char pending;       // an eta was prepared and not yet closed
  unsigned char forced;
  unsigned char timing_mode;
  unsigned char set_i;
  // scratch for packed column fetches, rows + 1 each
  double* col_values;
  int* col_rows;
};

// ---- access to the model through the plug-in head ----

const vx_package_services* services(model_rec* lp) { return VX_SERVICES(lp); }

double state(model_rec* lp, int key, double fallback = 0) {
  const vx_package_services* s = services(lp);
  return s != nullptr && s->get_value != nullptr ? s->get_value(lp, key) : fallback;
}
void set_state(model_rec* lp, int key, double value) {
  const vx_package_services* s = services(lp);
  if (s != nullptr && s->set_value != nullptr) s->set_value(lp, key, value);
}
void** data_slot(model_rec* lp) {
  const vx_package_services* s = services(lp);
  return s != nullptr && s->package_data != nullptr ? s->package_data(lp) : nullptr;
}
pfi_data* data_of(model_rec* lp) {
  if (lp == nullptr) return nullptr;
  void** slot = data_slot(lp);
  return slot != nullptr ? static_cast<pfi_data*>(*slot) : nullptr;
}
int model_rows(model_rec* lp) { return static_cast<int>(state(lp, VX_PKG_ROWS)); }
double eps_machine(model_rec* lp) { return state(lp, VX_PKG_EPS_MACHINE, 2.22e-16); }
double now(model_rec* lp) { return state(lp, VX_PKG_TIME_NOW); }
vx_internal_slots& internal(model_rec* lp) { return VX_HEAD(lp)->internal; }

template <class T>
bool grow(model_rec* lp, T** array, long long count) {
  void* p = std::realloc(*array, static_cast<size_t>(count) * sizeof(T));
  if (p == nullptr) {
    if (internal(lp).report != nullptr)
      internal(lp).report(lp, 1, "alloc of %lld bytes failed\n", count * static_cast<long long>(sizeof(T)));
    // Sticky until the next restart: whatever was being built is incomplete.
    if (pfi_data* d = data_of(lp)) d->status = VX_BFP_STATUS_NOMEMORY;
    return false;
  }
  *array = static_cast<T*>(p);
  return true;
}

bool ensure_scratch(model_rec* lp, pfi_data* d, int rows) {
  if (d->col_values != nullptr && rows <= d->rows) return true;
  if (!grow(lp, &d->col_values, rows + 1) || !grow(lp, &d->col_rows, rows + 1)) return false;
  d->rows = rows;
  return true;
}

// The packed column of a variable as the library delivers it ([I A], signed
// by its bound); row 0 included when the phase cost is non-zero.
int fetch_packed(model_rec* lp, pfi_data* d, int var) {
  if (internal(lp).fetch_var_column == nullptr) return 0;
  return internal(lp).fetch_var_column(lp, var, d->col_values, d->col_rows, nullptr);
}

}  // namespace

#ifdef VX_BFP_PLUGIN
#define PFI_ENTRY(ret, name) extern "C" __attribute__((visibility("default"))) ret VX_CALL name
#else
#define PFI_ENTRY(ret, name) static ret VX_CALL name
#endif

PFI_ENTRY(const char*, bfp_name)(void) { return "etaPFI v1.0"; }

PFI_ENTRY(vbool, bfp_compatible)(model_rec* lp, int bfpversion, int /*libversion*/) {
  return lp != nullptr && bfpversion == VX_BFP_INTERFACE_VERSION && services(lp) != nullptr &&
         services(lp)->version >= VX_PACKAGE_SERVICES_VERSION;
}

PFI_ENTRY(int, bfp_pivotmax)(model_rec* lp) {
  int limit = static_cast<int>(state(lp, VX_PKG_REFACTOR_LIMIT));
  return limit > 0 ? limit : default_pivot_max;
}

PFI_ENTRY(vbool, bfp_resize)(model_rec* lp, int newsize) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  int cap = d->capacity;
  if (cap == 0) {
    cap = newsize;
  } else {
    while (cap <= newsize) cap += cap / 4 > 0 ? cap / 4 : 1;
  }
  if (!grow(lp, &d->values, cap + 1LL) || !grow(lp, &d->eta_rows, cap + 1LL)) return 0;
  d->capacity = cap;
  return 1;
}

PFI_ENTRY(vbool, bfp_pivotalloc)(model_rec* lp, int newsize) {
  pfi_data* d = data_of(lp);
  if (d == nullptr || newsize < 0) return 0;
  bool first = d->starts == nullptr;
  if (!grow(lp, &d->starts, newsize + 1LL) || !grow(lp, &d->entering, newsize + 1LL)) return 0;
  if (first) d->starts[0] = 0;
  d->starts_capacity = newsize;
  return 1;
}

PFI_ENTRY(vbool, bfp_restart)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  d->status = 0;
  d->peak_basis_nz = d->peak_eta_count = d->peak_eta_nz = 0;
  d->refact_all = d->refact_timed = d->refact_forced = 0;
  d->updates = 0;
  d->last_column = nullptr;
  d->peak_density = 0;
  d->lowest_pivots = bfp_pivotmax(lp);
  return 1;
}

PFI_ENTRY(int, bfp_nonzeros)(model_rec* lp, vbool kind) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  if (kind == 1) return d->peak_eta_nz;
  if (kind == 2) return d->peak_basis_nz;
  return d->starts != nullptr ? d->starts[d->eta_count] : 0;
}

PFI_ENTRY(double, bfp_efficiency)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  double basis = d->peak_basis_nz > 0 ? d->peak_basis_nz : model_rows(lp) + 1;
  return d->peak_eta_nz / basis;
}

PFI_ENTRY(int, bfp_refactcount)(model_rec* lp, int kind) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return kind >= 0 && kind <= 2 ? 0 : -1;
  switch (kind) {
    case 0: return d->refact_all;
    case 1: return d->refact_timed;
    case 2: return d->refact_forced;
    default: return -1;
  }
}

PFI_ENTRY(void, bfp_finishfactorization)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return;
  int verbosity = static_cast<int>(state(lp, VX_PKG_VERBOSITY));
  if (state(lp, VX_PKG_BB_NODES) <= 1 && (verbosity & 4096) != 0 && internal(lp).report != nullptr) {
    double density = bfp_efficiency(lp);
    double next = std::floor(d->peak_density / 5) * 5 + 5;
    if (density >= 10 && density >= next)
      internal(lp).report(lp, 4, "Reduced speed with inverse density at %.1fx basis matrix.\n", density);
    if (density > d->peak_density) d->peak_density = density;
    double pivots = (state(lp, VX_PKG_ITERATIONS) - state(lp, VX_PKG_BOUND_FLIPS)) / (bfp_refactcount(lp, 0) + 1);
    double limit = std::floor(d->lowest_pivots / 5) * 5 + 5;
    if (pivots <= 30 && pivots <= limit)
      internal(lp).report(lp, 4, "Reduced numeric accuracy with %.1f pivots/refactorization.\n", pivots);
    if (pivots < d->lowest_pivots) d->lowest_pivots = pivots;
  }
  d->eta_count_at_finish = d->eta_count;
  if (d->eta_count > d->peak_eta_count) d->peak_eta_count = d->eta_count;
  int nz = bfp_nonzeros(lp, 0);
  if (nz > d->peak_eta_nz) d->peak_eta_nz = nz;
  d->update_state = 0;
  d->pending = 0;
  set_state(lp, VX_PKG_JUST_REFACTORIZED, 1);
  set_state(lp, VX_PKG_REFACTOR_REQUEST, 0);
  d->forced = 0;
  d->updates = 0;
}

PFI_ENTRY(void, bfp_updaterefactstats)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return;
  d->update_state = 2;
  d->pending = 0;
  d->eta_count = 0;
  d->last_time_per_update = 0;
  d->time_refact = now(lp);
  if (d->forced)
    d->refact_forced++;
  else if (d->timing_mode != 0 && state(lp, VX_PKG_REFACTOR_REQUEST) == 2)
    d->refact_timed++;
  d->refact_all++;
}

PFI_ENTRY(int, bfp_preparefactorization)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  if (d->update_state == 2) bfp_finishfactorization(lp);
  // The model may have gained rows since the last factorization.
  int rows = model_rows(lp);
  if (rows > d->rows) {
    ensure_scratch(lp, d, rows);
    if (d->starts_capacity < rows + bfp_pivotmax(lp)) bfp_pivotalloc(lp, rows + bfp_pivotmax(lp));
  }
  bfp_updaterefactstats(lp);
  return 0;
}

PFI_ENTRY(void, bfp_free)(model_rec* lp) {
  void** slot = lp != nullptr ? data_slot(lp) : nullptr;
  if (slot == nullptr || *slot == nullptr) return;
  pfi_data* d = static_cast<pfi_data*>(*slot);
  std::free(d->values);
  std::free(d->eta_rows);
  std::free(d->entering);
  std::free(d->starts);
  std::free(d->col_values);
  std::free(d->col_rows);
  std::free(d);
  *slot = nullptr;
}

PFI_ENTRY(vbool, bfp_init)(model_rec* lp, int size, int extra) {
  void** slot = lp != nullptr ? data_slot(lp) : nullptr;
  if (slot == nullptr || size < 0) return 0;
  if (*slot != nullptr) bfp_free(lp);
  pfi_data* d = static_cast<pfi_data*>(std::calloc(1, sizeof(pfi_data)));
  if (d == nullptr) {
    if (internal(lp).report != nullptr)
      internal(lp).report(lp, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(pfi_data)));
    return 0;
  }
  *slot = d;
  if (extra < 1) extra = bfp_pivotmax(lp);
  if (!ensure_scratch(lp, d, size) || !bfp_resize(lp, initial_pool) || !bfp_pivotalloc(lp, size + extra)) {
    bfp_free(lp);
    return 0;
  }
  bfp_restart(lp);
  bfp_preparefactorization(lp);
  d->refact_all = d->refact_timed = d->refact_forced = 0;
  d->singular_total = 0;
  d->timing_mode = 2;
  d->lowest_pivots = extra;
  return 1;
}

PFI_ENTRY(int, bfp_memallocated)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->capacity : 0;
}

PFI_ENTRY(int, bfp_status)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->status : 0;
}
PFI_ENTRY(int, bfp_indexbase)(model_rec*) { return 0; }
PFI_ENTRY(int, bfp_rowoffset)(model_rec*) { return 0; }
PFI_ENTRY(vbool, bfp_canresetbasis)(model_rec*) { return 1; }
PFI_ENTRY(vbool, bfp_isSetI)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->set_i : 0;
}
PFI_ENTRY(int, bfp_colcount)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->eta_count : 0;
}
PFI_ENTRY(int, bfp_pivotcount)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->updates : 0;
}
PFI_ENTRY(double*, bfp_pivotvector)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  return d != nullptr ? d->last_column : nullptr;
}

PFI_ENTRY(vbool, bfp_mustrefactorize)(model_rec* lp) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 1;
  int request = static_cast<int>(state(lp, VX_PKG_REFACTOR_REQUEST));
  if (request != 0) return static_cast<vbool>(request);
  int n = d->updates;
  int limit = bfp_pivotmax(lp);
  if (d->forced || n >= limit) {
    set_state(lp, VX_PKG_REFACTOR_REQUEST, 1);
    return 1;
  }
  double t = n > 0 ? (now(lp) - d->time_refact) / n : 0;
  if (d->timing_mode != 0 && n > 1 && t > 0.05 && t > d->last_time_per_update) {
    if (!(d->timing_mode == 2 && n < 0.4 * limit)) {
      set_state(lp, VX_PKG_REFACTOR_REQUEST, 2);
      return 2;
    }
    return 0;
  }
  d->last_time_per_update = t;
  return 0;
}

// Appends the eta that replaces basis position `rownr` by variable `colnr`;
// with pcol the transformed column is taken from it, else the variable's own
// column is used (right for singleton pivots, whose columns the earlier etas
// leave unchanged).
PFI_ENTRY(double, bfp_prepareupdate)(model_rec* lp, int rownr, int colnr, double* pcol) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return 0;
  int rows = model_rows(lp);
  int k = d->eta_count;
  if ((rows > d->rows && !ensure_scratch(lp, d, rows)) ||
      (k + 1 > d->starts_capacity && !bfp_pivotalloc(lp, (k + 1) + (k + 1) / 4 + 8)) ||
      (rows + d->starts[k] + 2 >= d->capacity && !bfp_resize(lp, rows + d->starts[k] + 2))) {
    d->status = VX_BFP_STATUS_NOMEMORY;
    return 0;
  }
  int pos = d->starts[k];
  double pivot = 0;
  if (pcol != nullptr) {
    for (int r = 0; r <= rows; r++) {
      if (r == rownr || pcol[r] == 0) continue;
      d->eta_rows[pos] = r;
      d->values[pos++] = pcol[r];
    }
    pivot = pcol[rownr];
  } else {
    int n = fetch_packed(lp, d, colnr);
    for (int e = 0; e < n; e++) {
      int r = d->col_rows[e];
      if (r == rownr) {
        pivot = d->col_values[e];
        continue;
      }
      if (d->col_values[e] == 0) continue;
      d->eta_rows[pos] = r;
      d->values[pos++] = d->col_values[e];
    }
  }
  d->eta_rows[pos] = rownr;
  d->values[pos++] = pivot;
  d->entering[k] = colnr;
  d->starts[k + 1] = pos;
  if (k + 1 > d->peak_eta_count) d->peak_eta_count = k + 1;
  if (d->update_state != 2) d->update_state = 1;
  d->pending = 1;
  d->last_column = pcol;
  return pivot;
}

PFI_ENTRY(double, bfp_pivotRHS)(model_rec* lp, double theta, double* pcol) {
  pfi_data* d = data_of(lp);
  const vx_package_services* s = services(lp);
  double* rhs = s != nullptr && s->basic_solution != nullptr ? s->basic_solution(lp) : nullptr;
  if (d == nullptr || rhs == nullptr) return 0;
  double eps = eps_machine(lp);
  if (pcol != nullptr) {
    int rows = model_rows(lp);
    for (int i = 0; i <= rows; i++) {
      rhs[i] -= theta * pcol[i];
      if (std::fabs(rhs[i]) < eps) rhs[i] = 0;
    }
    return 0;
  }
  if (!d->pending) return 0;
  int k = d->eta_count;
  for (int e = d->starts[k]; e < d->starts[k + 1]; e++) {
    int r = d->eta_rows[e];
    rhs[r] -= theta * d->values[e];
    if (std::fabs(rhs[r]) < eps) rhs[r] = 0;
  }
  return d->values[d->starts[k + 1] - 1];
}

PFI_ENTRY(vbool, bfp_finishupdate)(model_rec* lp, vbool changesign) {
  pfi_data* d = data_of(lp);
  if (d == nullptr || !d->pending) return 0;
  int k = d->eta_count;
  int first = d->starts[k], last = d->starts[k + 1] - 1;
  if (changesign) {
    for (int e = first; e <= last; e++) d->values[e] = -d->values[e];
  }
  double pivot = d->values[last];
  d->pending = 0;
  if (pivot == 0 || !std::isfinite(pivot)) {
    // A zero pivot cannot be inverted: drop the eta and have the basis
    // refactorized before it is used again.
    d->forced = 1;
    if (d->update_state != 2) d->update_state = 0;
    return 0;
  }
  double inverse = 1 / pivot;
  d->values[last] = inverse;
  if (std::fabs(inverse + 1) >= eps_machine(lp)) {
    double mult = -inverse;
    for (int e = first; e < last; e++) d->values[e] *= mult;
  }
  d->eta_count = k + 1;
  d->updates++;
  if (d->update_state != 2) d->update_state = 0;
  set_state(lp, VX_PKG_JUST_REFACTORIZED, 0);
  return 1;
}

PFI_ENTRY(void, bfp_ftran_normal)(model_rec* lp, double* x, int* /*nzidx*/) {
  pfi_data* d = data_of(lp);
  if (d == nullptr || x == nullptr) return;
  const double* values = d->values;
  const int* rows = d->eta_rows;
  for (int k = 0; k < d->eta_count; k++) {
    int last = d->starts[k + 1] - 1;
    int r = rows[last];
    double b = x[r];
    if (b == 0) continue;
    for (int e = d->starts[k]; e < last; e++) x[rows[e]] += b * values[e];
    x[r] = b * values[last];
  }
}

PFI_ENTRY(void, bfp_ftran_prepare)(model_rec* lp, double* x, int* nzidx) {
  bfp_ftran_normal(lp, x, nzidx);
  if (x == nullptr) return;
  int rows = model_rows(lp);
  double m = 0;
  for (int i = 0; i <= rows; i++) m = std::fmax(m, std::fabs(x[i]));
  if (m == 0) return;
  double eps = eps_machine(lp);
  for (int i = 0; i <= rows; i++) {
    if (std::fabs(x[i]) / m < eps) x[i] = 0;
  }
}

namespace {
void btran_pass(pfi_data* d, double eps, double* y1, double* y2) {
  const double* values = d->values;
  const int* rows = d->eta_rows;
  for (int k = d->eta_count - 1; k >= 0; k--) {
    int first = d->starts[k], last = d->starts[k + 1] - 1;
    double s1 = 0, s2 = 0;
    if (y2 == nullptr) {
      for (int e = first; e <= last; e++) s1 += values[e] * y1[rows[e]];
    } else {
      for (int e = first; e <= last; e++) {
        s1 += values[e] * y1[rows[e]];
        s2 += values[e] * y2[rows[e]];
      }
      y2[rows[last]] = std::fabs(s2) < eps ? 0 : s2;
    }
    y1[rows[last]] = std::fabs(s1) < eps ? 0 : s1;
  }
}
}  // namespace

PFI_ENTRY(void, bfp_btran_normal)(model_rec* lp, double* y, int* /*nzidx*/) {
  pfi_data* d = data_of(lp);
  if (d == nullptr || y == nullptr) return;
  btran_pass(d, eps_machine(lp), y, nullptr);
}

PFI_ENTRY(void, bfp_btran_double)(model_rec* lp, double* y1, int* /*nz1*/, double* y2, int* /*nz2*/) {
  pfi_data* d = data_of(lp);
  if (d == nullptr) return;
  double eps = eps_machine(lp);
  if (y1 != nullptr && y2 != nullptr)
    btran_pass(d, eps, y1, y2);
  else if (y1 != nullptr || y2 != nullptr)
    btran_pass(d, eps, y1 != nullptr ? y1 : y2, nullptr);
}

namespace {

// Working state of one factorization: the structure of the marked columns
// restricted to the open rows, and which rows and columns are still open.
struct factor_work {
  int rows = 0;
  int columns = 0;
  int* col_start = nullptr;   // per marked column slot
  int* col_index = nullptr;   // open row numbers, by column slot
  int* row_start = nullptr;   // row -> column slots
  int* row_index = nullptr;
  int* col_var = nullptr;     // slot -> variable
  int* col_count = nullptr;   // entries in open rows
  int* row_count = nullptr;   // open columns touching the row
  int* order = nullptr;       // slots in elimination order
  unsigned char* row_open = nullptr;
  unsigned char* col_open = nullptr;
  double* dense = nullptr;
  // nonzero pattern of the working column `dense`
  int* pattern = nullptr;
  int pattern_count = 0;
  unsigned char* in_pattern = nullptr;
  int* singletons = nullptr;  // columns whose open count dropped to 1
  int* eta_of_row = nullptr;  // L eta pivoting on the row, -1 when none
  unsigned char* eta_queued = nullptr;
  int* heap = nullptr;
  int singleton_count = 0;
  // U columns, kept until every L eta is in place: per step the pivot row,
  // the variable and the range of its entries in u_rows/u_values.
  int u_steps = 0, u_capacity = 0, u_used = 0, u_values_capacity = 0;
  int* u_pivot = nullptr;
  int* u_var = nullptr;
  int* u_start = nullptr;
  double* u_diag = nullptr;
  int* u_rows = nullptr;
  double* u_values = nullptr;

  ~factor_work() {
    for (void* p : {static_cast<void*>(col_start), static_cast<void*>(col_index), static_cast<void*>(row_start),
                    static_cast<void*>(row_index), static_cast<void*>(col_var), static_cast<void*>(col_count),
                    static_cast<void*>(row_count), static_cast<void*>(order), static_cast<void*>(row_open),
                    static_cast<void*>(col_open), static_cast<void*>(dense), static_cast<void*>(u_pivot),
                    static_cast<void*>(u_var), static_cast<void*>(u_start), static_cast<void*>(u_diag),
                    static_cast<void*>(u_rows), static_cast<void*>(u_values), static_cast<void*>(pattern),
                    static_cast<void*>(in_pattern), static_cast<void*>(singletons), static_cast<void*>(eta_of_row),
                    static_cast<void*>(eta_queued), static_cast<void*>(heap)})
      std::free(p);
  }
};

void close_column(factor_work& w, int c) {
  w.col_open[c] = 0;
  for (int e = w.col_start[c]; e < w.col_start[c + 1]; e++) w.row_count[w.col_index[e]]--;
}
void close_row(factor_work& w, int r) {
  w.row_open[r] = 0;
  for (int e = w.row_start[r]; e < w.row_start[r + 1]; e++) {
    int c = w.row_index[e];
    if (--w.col_count[c] == 1 && w.col_open[c]) w.singletons[w.singleton_count++] = c;
  }
}

// The working column: scattered into `dense` with its pattern recorded.
void load_column(model_rec* lp, pfi_data* d, factor_work& w, int var) {
  int n = fetch_packed(lp, d, var);
  for (int e = 0; e < n; e++) {
    int r = d->col_rows[e];
    if (r < 0 || r > w.rows || d->col_values[e] == 0) continue;
    if (!w.in_pattern[r]) {
      w.in_pattern[r] = 1;
      w.pattern[w.pattern_count++] = r;
    }
    w.dense[r] += d->col_values[e];
  }
}

void clear_column(factor_work& w) {
  for (int k = 0; k < w.pattern_count; k++) {
    int r = w.pattern[k];
    w.dense[r] = 0;
    w.in_pattern[r] = 0;
  }
  w.pattern_count = 0;
}

// Applies the L etas filed so far to the working column, keeping its
// pattern. Only the etas whose pivot row is (or becomes) non-zero matter;
// they are visited in filing order through a heap. An eta's entries lie in
// rows that were open when it was filed, so any eta it reaches was filed
// after it.
void heap_push(int* heap, int& n, int k) {
  int i = n++;
  while (i > 0 && heap[(i - 1) / 2] > k) {
    heap[i] = heap[(i - 1) / 2];
    i = (i - 1) / 2;
  }
  heap[i] = k;
}
int heap_pop(int* heap, int& n) {
  int top = heap[0], k = heap[--n], i = 0;
  while (true) {
    int c = 2 * i + 1;
    if (c >= n) break;
    if (c + 1 < n && heap[c + 1] < heap[c]) c++;
    if (heap[c] >= k) break;
    heap[i] = heap[c];
    i = c;
  }
  if (n > 0) heap[i] = k;
  return top;
}

void apply_l_etas(pfi_data* d, factor_work& w) {
  double* x = w.dense;
  int n = 0;
  for (int p = 0; p < w.pattern_count; p++) {
    int k = w.eta_of_row[w.pattern[p]];
    if (k >= 0 && !w.eta_queued[k]) {
      w.eta_queued[k] = 1;
      heap_push(w.heap, n, k);
    }
  }
  while (n > 0) {
    int k = heap_pop(w.heap, n);
    w.eta_queued[k] = 0;
    int last = d->starts[k + 1] - 1;
    double b = x[d->eta_rows[last]];
    if (b == 0) continue;
    for (int e = d->starts[k]; e < last; e++) {
      int r = d->eta_rows[e];
      if (!w.in_pattern[r]) {
        w.in_pattern[r] = 1;
        w.pattern[w.pattern_count++] = r;
        int j = w.eta_of_row[r];
        if (j >= 0 && !w.eta_queued[j]) {
          w.eta_queued[j] = 1;
          heap_push(w.heap, n, j);
        }
      }
      x[r] += b * d->values[e];
    }
  }
}

bool poll(model_rec* lp) { return internal(lp).poll_abort != nullptr && internal(lp).poll_abort(lp, -1); }

// Appends a finished eta: entries (rows[e], values[e]) and the pivot last.
bool push_eta(model_rec* lp, pfi_data* d, int var, int pivot_row, double pivot_value, const int* rows,
              const double* values, int n) {
  int k = d->eta_count;
  if (k + 1 > d->starts_capacity && !bfp_pivotalloc(lp, (k + 1) + (k + 1) / 4 + 8)) return false;
  if (d->starts[k] + n + 2 >= d->capacity && !bfp_resize(lp, d->starts[k] + n + 2)) return false;
  int pos = d->starts[k];
  for (int e = 0; e < n; e++) {
    d->eta_rows[pos] = rows[e];
    d->values[pos++] = values[e];
  }
  d->eta_rows[pos] = pivot_row;
  d->values[pos++] = pivot_value;
  d->entering[k] = var;
  d->starts[k + 1] = pos;
  d->eta_count = k + 1;
  if (d->eta_count > d->peak_eta_count) d->peak_eta_count = d->eta_count;
  return true;
}

// Records the U column of a step: the entries of x at closed rows other
// than the pivot (objective row included).
bool keep_u_column(model_rec* lp, factor_work& w, int var, int pivot_row, const double* x) {
  if (w.u_steps + 1 >= w.u_capacity) {
    int cap = w.u_capacity * 2 + 64;
    if (!grow(lp, &w.u_pivot, cap) || !grow(lp, &w.u_var, cap) || !grow(lp, &w.u_start, cap + 1) ||
        !grow(lp, &w.u_diag, cap))
      return false;
    if (w.u_capacity == 0) w.u_start[0] = 0;
    w.u_capacity = cap;
  }
  if (w.u_used + w.rows + 1 > w.u_values_capacity) {
    int cap = w.u_values_capacity * 2 + w.rows + 1;
    if (!grow(lp, &w.u_rows, cap) || !grow(lp, &w.u_values, cap)) return false;
    w.u_values_capacity = cap;
  }
  for (int k = 0; k < w.pattern_count; k++) {
    int r = w.pattern[k];
    if (r == pivot_row || x[r] == 0 || (r > 0 && w.row_open[r])) continue;
    w.u_rows[w.u_used] = r;
    w.u_values[w.u_used++] = x[r];
  }
  w.u_pivot[w.u_steps] = pivot_row;
  w.u_var[w.u_steps] = var;
  w.u_diag[w.u_steps] = x[pivot_row];
  w.u_start[++w.u_steps] = w.u_used;
  return true;
}

// Stable counting sort of the first n slots of w.order by open count.
void order_by_count(model_rec* lp, factor_work& w, int n) {
  int* start = nullptr;
  int* sorted = nullptr;
  if (!grow(lp, &start, w.rows + 2) || !grow(lp, &sorted, n + 1)) {
    std::free(start);
    return;  // keep the index order
  }
  for (int k = 0; k <= w.rows + 1; k++) start[k] = 0;
  for (int a = 0; a < n; a++) start[w.col_count[w.order[a]] + 1]++;
  for (int k = 1; k <= w.rows + 1; k++) start[k] += start[k - 1];
  for (int a = 0; a < n; a++) sorted[start[w.col_count[w.order[a]]]++] = w.order[a];
  for (int a = 0; a < n; a++) w.order[a] = sorted[a];
  std::free(start);
  std::free(sorted);
}

}  // namespace

// The basis is factorized as B = L U and kept in product form: the L etas
// (one per elimination step, in step order) followed by the U etas (one per
// column, in reverse step order), so that the FTRAN, BTRAN and update
// arithmetic of the eta file applies unchanged. Columns with a single open
// entry go first and need no elimination; the rest follow by increasing
// count, each pivoting on an open row chosen by threshold partial pivoting
// with the fewest remaining columns as tie-break (less fill).
PFI_ENTRY(int, bfp_factorize)(model_rec* lp, int uservars, int bsize, vbool* usedpos, vbool /*final*/) {
  pfi_data* d = data_of(lp);
  if (d == nullptr || usedpos == nullptr || internal(lp).assign_basis_var == nullptr) return 0;
  int rows = model_rows(lp);
  int sum = rows + static_cast<int>(state(lp, VX_PKG_COLUMNS));
  int basis_nz = bsize + rows - uservars + 1;
  if (basis_nz > d->peak_basis_nz) d->peak_basis_nz = basis_nz;
  d->eta_count = 0;  // a factorization always starts from the identity
  d->pending = 0;
  if (uservars == 0) return 0;
  if (!ensure_scratch(lp, d, rows)) return 0;

  factor_work w;
  w.rows = rows;
  int marked = 0;
  for (int v = rows + 1; v <= sum; v++)
    if (usedpos[v]) marked++;
  if (!grow(lp, &w.col_var, marked + 1) || !grow(lp, &w.col_start, marked + 2) ||
      !grow(lp, &w.col_count, marked + 1) || !grow(lp, &w.col_open, marked + 1) || !grow(lp, &w.order, marked + 1) ||
      !grow(lp, &w.row_start, rows + 2) || !grow(lp, &w.row_count, rows + 1) || !grow(lp, &w.row_open, rows + 1) ||
      !grow(lp, &w.dense, rows + 1) || !grow(lp, &w.pattern, rows + 1) || !grow(lp, &w.in_pattern, rows + 1) ||
      !grow(lp, &w.singletons, marked + rows + 1) || !grow(lp, &w.eta_of_row, rows + 1) ||
      !grow(lp, &w.eta_queued, rows + 1) || !grow(lp, &w.heap, rows + 1))
    return 0;
  for (int i = 0; i <= rows; i++) {
    w.row_open[i] = i > 0 && !usedpos[i];
    w.row_count[i] = 0;
    w.dense[i] = 0;
    w.in_pattern[i] = 0;
    w.eta_of_row[i] = -1;
    w.eta_queued[i] = 0;
  }
  // Structure of the marked columns in the open rows.
  long long nz_total = 0;
  long long index_capacity = 0;
  int slot = 0;
  w.col_start[0] = 0;
  for (int v = rows + 1; v <= sum; v++) {
    if (!usedpos[v]) continue;
    int n = fetch_packed(lp, d, v);
    if (nz_total + n > index_capacity) {
      index_capacity = (nz_total + n) * 3 / 2 + 16;
      if (!grow(lp, &w.col_index, index_capacity)) return 0;
    }
    int count = 0;
    for (int e = 0; e < n; e++) {
      int r = d->col_rows[e];
      if (r >= 1 && r <= rows && w.row_open[r] && d->col_values[e] != 0) {
        w.col_index[nz_total++] = r;
        w.row_count[r]++;
        count++;
      }
    }
    w.col_var[slot] = v;
    w.col_count[slot] = count;
    w.col_open[slot] = 1;
    w.col_start[++slot] = static_cast<int>(nz_total);
  }
  w.columns = slot;
  if (!grow(lp, &w.row_index, nz_total + 1)) return 0;
  {
    w.row_start[0] = 0;
    for (int r = 0; r <= rows; r++) w.row_start[r + 1] = w.row_start[r] + w.row_count[r];
    int* next = nullptr;
    if (!grow(lp, &next, rows + 1)) return 0;
    for (int r = 0; r <= rows; r++) next[r] = w.row_start[r];
    for (int c = 0; c < w.columns; c++)
      for (int e = w.col_start[c]; e < w.col_start[c + 1]; e++) w.row_index[next[w.col_index[e]]++] = c;
    std::free(next);
  }

  double eps_mach = eps_machine(lp);
  bool trace = state(lp, VX_PKG_TRACE) != 0;
  int singular = 0;
  int* l_rows = d->col_rows;      // scratch for one L eta
  double* l_values = d->col_values;

  // Column singletons, as long as there are any: no elimination, the
  // column is its own U part.
  for (int c = 0; c < w.columns; c++)
    if (w.col_count[c] == 1) w.singletons[w.singleton_count++] = c;
  while (w.singleton_count > 0) {
    int c = w.singletons[--w.singleton_count];
    if (!w.col_open[c] || w.col_count[c] != 1) continue;
    int r = 0;
    for (int e = w.col_start[c]; e < w.col_start[c + 1]; e++)
      if (w.row_open[w.col_index[e]]) {
        r = w.col_index[e];
        break;
      }
    if (r == 0) continue;
    load_column(lp, d, w, w.col_var[c]);
    bool ok = w.dense[r] != 0 && keep_u_column(lp, w, w.col_var[c], r, w.dense);
    clear_column(w);
    if (!ok) continue;
    internal(lp).assign_basis_var(lp, r, w.col_var[c]);
    close_column(w, c);
    close_row(w, r);
  }
  w.singleton_count = 0;

  // The rest by increasing count of open entries.
  int remaining = 0;
  for (int c = 0; c < w.columns; c++)
    if (w.col_open[c]) w.order[remaining++] = c;
  order_by_count(lp, w, remaining);
  bool stop = poll(lp);
  double* x = w.dense;
  for (int a = 0; a < remaining && !stop; a++) {
    int c = w.order[a];
    int var = w.col_var[c];
    load_column(lp, d, w, var);
    double original = 0;
    for (int k = 0; k < w.pattern_count; k++) {
      int r = w.pattern[k];
      if (r > 0 && std::fabs(x[r]) > original) original = std::fabs(x[r]);
    }
    apply_l_etas(d, w);  // only L etas are in place yet
    double biggest = 0;
    int biggest_row = 0;
    for (int k = 0; k < w.pattern_count; k++) {
      int r = w.pattern[k];
      if (r > 0 && w.row_open[r] && std::fabs(x[r]) > biggest) {
        biggest = std::fabs(x[r]);
        biggest_row = r;
      }
    }
    double limit = singular_ratio * original;
    if (biggest_row == 0 || biggest <= (limit > eps_mach ? limit : eps_mach)) {
      singular++;
      close_column(w, c);
      if (trace && internal(lp).report != nullptr)
        internal(lp).report(lp, 5, "bfp_factorize: Skipped singular column %d\n", var);
      clear_column(w);
      continue;
    }
    int pivot_row = biggest_row;
    double accept = pivot_threshold * biggest;
    int best_count = w.row_count[biggest_row];
    for (int k = 0; k < w.pattern_count; k++) {
      int r = w.pattern[k];
      if (r > 0 && w.row_open[r] && w.row_count[r] < best_count && std::fabs(x[r]) >= accept) {
        best_count = w.row_count[r];
        pivot_row = r;
      }
    }
    double pivot = x[pivot_row];
    // L eta: eliminate the other open entries below the pivot.
    int n = 0;
    for (int k = 0; k < w.pattern_count; k++) {
      int r = w.pattern[k];
      if (r == 0 || r == pivot_row || !w.row_open[r] || x[r] == 0) continue;
      double l = x[r] / pivot;
      if (std::fabs(l) < eps_mach) continue;
      l_rows[n] = r;
      l_values[n++] = -l;
    }
    if (!keep_u_column(lp, w, var, pivot_row, x)) {
      clear_column(w);
      break;
    }
    if (n > 0) {
      if (!push_eta(lp, d, var, pivot_row, 1.0, l_rows, l_values, n)) {
        clear_column(w);
        break;
      }
      w.eta_of_row[pivot_row] = d->eta_count - 1;
    }
    clear_column(w);
    internal(lp).assign_basis_var(lp, pivot_row, var);
    close_column(w, c);
    close_row(w, pivot_row);
    w.singleton_count = 0;  // only the first pass looks for singletons
    stop = poll(lp);
  }

  // U etas, last step first: x[p] /= d, then the entries above.
  for (int k = w.u_steps - 1; k >= 0; k--) {
    double diag = w.u_diag[k];
    int first = w.u_start[k], count = w.u_start[k + 1] - first;
    if (count == 0 && diag == 1) continue;
    for (int e = first; e < first + count; e++) w.u_values[e] = -w.u_values[e] / diag;
    if (!push_eta(lp, d, w.u_var[k], w.u_pivot[k], 1 / diag, w.u_rows + first, w.u_values + first, count)) break;
  }
  d->pending = 0;
  d->last_column = nullptr;
  d->singular_total += singular;
  return singular;
}

#ifndef VX_BFP_PLUGIN
namespace vx::pfi {
#define VX_PFI_DEFINE(i, name) const vx_##name##_fn name##_entry = &::name;
VX_BFP_ENTRIES(VX_PFI_DEFINE)
#undef VX_PFI_DEFINE
}  // namespace vx::pfi
#endif
