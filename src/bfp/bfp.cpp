/*
 * Switches a model between the built-in factorization engine and one loaded from a shared library,
 * and hands either one its access to the model through a small services table. Every switch first
 * detaches the old engine, which leaves the table pointer null, and then fills it again, so each
 * path through set_BFP and release_bfp ends with a table installed. An engine reads counters and
 * tolerances by key and keeps its own state behind the model's bfp_data pointer.
 */
#include "bfp/bfp.hpp"

#include <cstdlib>
#include <new>

#include "bfp/etapfi.hpp"
#include "frame/guard.hpp"
#include "frame/loader.hpp"
#include "frame/report.hpp"

namespace vx {
namespace {

// ---- the services every package reads the engine state through ----

double VX_CALL service_get(model_rec* lp, int key) {
  if (lp == nullptr) return 0;
  switch (key) {
    case VX_PKG_ROWS: return lp->n_rows;
    case VX_PKG_COLUMNS: return lp->n_columns;
    case VX_PKG_EPS_PIVOT: return lp->eps_pivot;
    case VX_PKG_EPS_MACHINE: return lp->eps_machine;
    case VX_PKG_REFACTOR_LIMIT: return lp->refactor_limit;
    case VX_PKG_REFACTOR_REQUEST: return lp->refactor_request;
    case VX_PKG_JUST_REFACTORIZED: return lp->just_refactorized;
    case VX_PKG_TRACE: return lp->trace_on;
    case VX_PKG_VERBOSITY: return lp->verbosity;
    // Finished total plus the running count: 100 and 7 give 107.
    case VX_PKG_ITERATIONS: return static_cast<double>(lp->total_iter + lp->iter_count);
    case VX_PKG_BOUND_FLIPS: return static_cast<double>(lp->total_bound_flips + lp->bound_flip_count);
    case VX_PKG_BB_NODES: return static_cast<double>(lp->bb_node_count);
    case VX_PKG_TIME_NOW: return timer_now();
    default: return 0;
  }
}

vbool VX_CALL service_set(model_rec* lp, int key, double value) {
  if (lp == nullptr) return 0;
  switch (key) {
    case VX_PKG_REFACTOR_REQUEST:
      // Kept as a number, not a flag: the built-in engine writes 1 for an ordinary request and 2
      // for one made on timing, and later tests for 2.
      lp->refactor_request = static_cast<unsigned char>(value);
      return 1;
    case VX_PKG_JUST_REFACTORIZED:
      lp->just_refactorized = value != 0;
      return 1;
    default: return 0;
  }
}

double* VX_CALL service_rhs(model_rec* lp) { return lp != nullptr ? lp->rhs : nullptr; }
// Returns the address of the slot, so that a package can store its data pointer on init and null
// it on free.
void** VX_CALL service_data(model_rec* lp) { return lp != nullptr ? &lp->bfp_data : nullptr; }

const vx_package_services services = {VX_PACKAGE_SERVICES_VERSION, service_get, service_set, service_rhs,
                                      service_data};

bfp_table make_native_table() {
  bfp_table t{};
// The entry bfp_init, for example, takes its pointer from pfi::bfp_init_entry.
#define VX_NATIVE_SLOT(i, name) t.name = pfi::name##_entry;
  VX_BFP_ENTRIES(VX_NATIVE_SLOT)
#undef VX_NATIVE_SLOT
  return t;
}

// Drops the private data, the package library and its table; afterwards
// the model has no engine until one is installed.
void detach_engine(model_rec* model) {
  // Must come first: bfp_free is reached through the table and its code may lie in the library,
  // both of which go below.
  if (model->bfp_data != nullptr && model->bfp != nullptr && model->bfp->bfp_free != nullptr)
    model->bfp->bfp_free(model);
  model->bfp_data = nullptr;
  // The built-in table is a shared static, so only a table allocated by set_BFP may be deleted.
  if (model->bfp != nullptr && model->bfp != &const_cast<bfp_table&>(native_bfp_table())) delete model->bfp;
  model->bfp = nullptr;
  if (model->bfp_library != nullptr) {
    close_library(model->bfp_library);
    model->bfp_library = nullptr;
  }
}

void install_native(model_rec* model) {
  model->services = &services;
  model->bfp = &const_cast<bfp_table&>(native_bfp_table());
}

void look_up_entries(library_handle library, bfp_table* table) {
#define VX_LOOKUP_SLOT(i, name) table->name = find_function<vx_##name##_fn>(library, #name);
  VX_BFP_ENTRIES(VX_LOOKUP_SLOT)
#undef VX_LOOKUP_SLOT
}

// One missing entry rejects the whole package, because the engine calls through the table.
bool all_entries_present(const bfp_table& table) {
  bool complete = true;
#define VX_CHECK_SLOT(i, name) complete = complete && table.name != nullptr;
  VX_BFP_ENTRIES(VX_CHECK_SLOT)
#undef VX_CHECK_SLOT
  return complete;
}

}  // namespace

const bfp_table& native_bfp_table() {
  static const bfp_table table = make_native_table();
  return table;
}

const vx_package_services* package_services() { return &services; }

void release_bfp(model_rec* model) {
  if (model == nullptr) return;
  detach_engine(model);
  install_native(model);
}

}  // namespace vx

using namespace vx;

// A failed load leaves the built-in engine in place, not the package that was there before. The
// old private data is gone in either case.
extern "C" VX_API vbool VX_CALL set_BFP(model_rec* lp, const char* filename) {
  if (lp == nullptr) return VX_FALSE;
  VX_GUARD(lp, "set_BFP", VX_FALSE, {
    detach_engine(lp);
    lp->services = package_services();
    if (filename == nullptr) {
      install_native(lp);
      return VX_TRUE;
    }
    int outcome = 0;
    auto* table = new (std::nothrow) bfp_table{};
    if (table == nullptr) {
      install_native(lp);
      report(lp, 1, "set_BFP: not enough memory\n");
      return VX_FALSE;
    }
    lp->bfp = table;
    lp->bfp_library = open_library(filename);
    if (lp->bfp_library == nullptr) {
      outcome = 1;
    } else {
      // Looked up alone and called before the others, so a package that refuses the interface
      // version is rejected early.
      table->bfp_compatible = find_function<vx_bfp_compatible_fn>(lp->bfp_library, "bfp_compatible");
      if (table->bfp_compatible == nullptr) {
        outcome = 2;
      } else if (!table->bfp_compatible(lp, VX_BFP_INTERFACE_VERSION, VX_LIBRARY_MAJOR_VERSION)) {
        outcome = 4;
      } else {
        look_up_entries(lp->bfp_library, table);
      }
    }
    bool complete = all_entries_present(*table);
    if (outcome != 0 || !complete) {
      // Deletes `table` and closes the library, so completeness had to be read beforehand.
      detach_engine(lp);
      install_native(lp);
      // Outcomes 1, 2 and 4 also leave the table incomplete; only an otherwise good load becomes
      // 3, a missing entry.
      if (outcome == 0) outcome = 3;
    }
    report(lp, 3, "set_BFP: %s - %s.\n", filename, load_outcome_text(outcome));
    return outcome == 0 ? VX_TRUE : VX_FALSE;
  });
}

extern "C" VX_API vbool VX_CALL has_BFP(model_rec* lp) {
  if (lp == nullptr) return VX_FALSE;
  return (is_nativeBFP(lp) && lp->bfp != nullptr) || lp->bfp_library != nullptr ? VX_TRUE : VX_FALSE;
}

extern "C" VX_API vbool VX_CALL is_nativeBFP(model_rec* lp) {
  if (lp == nullptr) return VX_FALSE;
  return lp->bfp_library == nullptr ? VX_TRUE : VX_FALSE;
}
