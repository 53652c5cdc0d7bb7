// What every stand-alone factorization package needs of the model: its
// services and internal slots through the plug-in head, its own data slot,
// and the entry points whose behaviour does not depend on the engine.
//
// Header-only: each package is a shared library of its own and links
// nothing of the library, so everything here is inline.
#pragma once

#include <cmath>

#include "vexlin_plugin.h"

#define VX_PKG_ENTRY(ret, name) extern "C" __attribute__((visibility("default"))) ret VX_CALL name

namespace vx_pkg {

inline const vx_package_services* services(model_rec* lp) { return VX_SERVICES(lp); }

inline double state(model_rec* lp, int key, double fallback = 0) {
  const vx_package_services* s = services(lp);
  return s != nullptr ? s->get_value(lp, key) : fallback;
}

inline void set_state(model_rec* lp, int key, double value) {
  if (services(lp) != nullptr) services(lp)->set_value(lp, key, value);
}

// The package's own data slot; null for a null model or one without services.
inline void** slot_of(model_rec* lp) {
  return lp != nullptr && services(lp) != nullptr ? services(lp)->package_data(lp) : nullptr;
}

template <class Data>
Data* package_data(model_rec* lp) {
  void** slot = slot_of(lp);
  return slot != nullptr ? static_cast<Data*>(*slot) : nullptr;
}

inline vx_internal_slots& internal(model_rec* lp) { return VX_HEAD(lp)->internal; }
inline int rows_of(model_rec* lp) { return static_cast<int>(state(lp, VX_PKG_ROWS)); }
inline double machine_eps(model_rec* lp) { return state(lp, VX_PKG_EPS_MACHINE, 2.22e-16); }

// Zeroes the entries below machine precision relative to the largest one.
inline void clean_relative(model_rec* lp, double* x, int n) {
  double big = 0;
  for (int i = 0; i < n; i++) big = std::fmax(big, std::fabs(x[i]));
  double eps = machine_eps(lp) * big;
  for (int i = 0; i < n; i++)
    if (std::fabs(x[i]) < eps) x[i] = 0;
}

inline bool compatible(model_rec* lp, int bfpversion) {
  return lp != nullptr && bfpversion == VX_BFP_INTERFACE_VERSION && services(lp) != nullptr &&
         services(lp)->version >= VX_PACKAGE_SERVICES_VERSION;
}

// The model's refactorization limit, or the package's own when none is set.
inline int pivot_max(model_rec* lp, int fallback) {
  int limit = static_cast<int>(state(lp, VX_PKG_REFACTOR_LIMIT));
  return limit > 0 ? limit : fallback;
}

}  // namespace vx_pkg

// Defined by VX_PKG_COMMON_ENTRIES and by the package, and called by both
// whatever the order they come in.
VX_PKG_ENTRY(void, bfp_updaterefactstats)(model_rec* lp);
VX_PKG_ENTRY(void, bfp_btran_normal)(model_rec* lp, double* y, int* nzidx);

// Entry points shared by the packages. Data must have the members
// updates, forced, refact_all, refact_forced and last_column.
#define VX_PKG_COMMON_ENTRIES(Data)                                                             \
  VX_PKG_ENTRY(vbool, bfp_compatible)(model_rec * lp, int bfpversion, int /*libversion*/) {     \
    return vx_pkg::compatible(lp, bfpversion);                                                  \
  }                                                                                             \
  VX_PKG_ENTRY(void, bfp_updaterefactstats)(model_rec * lp) {                                   \
    Data* d = vx_pkg::package_data<Data>(lp);                                                   \
    if (d == nullptr) return;                                                                   \
    if (d->forced) d->refact_forced++;                                                          \
    d->refact_all++;                                                                            \
  }                                                                                             \
  VX_PKG_ENTRY(void, bfp_finishfactorization)(model_rec * lp) {                                 \
    Data* d = vx_pkg::package_data<Data>(lp);                                                   \
    if (d == nullptr) return;                                                                   \
    d->updates = 0;                                                                             \
    d->forced = false;                                                                          \
    vx_pkg::set_state(lp, VX_PKG_JUST_REFACTORIZED, 1);                                         \
    vx_pkg::set_state(lp, VX_PKG_REFACTOR_REQUEST, 0);                                          \
  }                                                                                             \
  VX_PKG_ENTRY(void, bfp_btran_double)(model_rec * lp, double* y1, int* nz1, double* y2, int* nz2) { \
    if (y1 != nullptr) bfp_btran_normal(lp, y1, nz1);                                           \
    if (y2 != nullptr) bfp_btran_normal(lp, y2, nz2);                                           \
  }                                                                                             \
  VX_PKG_ENTRY(int, bfp_status)(model_rec*) { return 0; }                                       \
  VX_PKG_ENTRY(int, bfp_indexbase)(model_rec*) { return 0; }                                    \
  VX_PKG_ENTRY(int, bfp_rowoffset)(model_rec*) { return 0; }                                    \
  /* The factor is built from the basis as it stands, so the heading is kept. */                \
  VX_PKG_ENTRY(vbool, bfp_canresetbasis)(model_rec*) { return 0; }                              \
  VX_PKG_ENTRY(double*, bfp_pivotvector)(model_rec * lp) {                                      \
    Data* d = vx_pkg::package_data<Data>(lp);                                                   \
    return d != nullptr ? d->last_column : nullptr;                                             \
  }                                                                                             \
  VX_PKG_ENTRY(int, bfp_pivotcount)(model_rec * lp) {                                           \
    Data* d = vx_pkg::package_data<Data>(lp);                                                   \
    return d != nullptr ? d->updates : 0;                                                       \
  }                                                                                             \
  VX_PKG_ENTRY(int, bfp_refactcount)(model_rec * lp, int kind) {                                \
    Data* d = vx_pkg::package_data<Data>(lp);                                                   \
    int all = d != nullptr ? d->refact_all : 0, forced = d != nullptr ? d->refact_forced : 0;   \
    switch (kind) {                                                                             \
      case 0: return all;                                                                       \
      case 1: return 0;                                                                         \
      case 2: return forced;                                                                    \
      default: return -1;                                                                       \
    }                                                                                           \
  }                                                                                             \
  VX_PKG_ENTRY(vbool, bfp_isSetI)(model_rec*) { return 0; }
