// Loading language-interface packages by file name and handing them models
// to fill or to write. A package builds the model only through the api table
// at the head of model_rec, so it never links against the library.
#include "bfp/xli.hpp"

#include <cstdio>

#include "frame/guard.hpp"
#include "frame/loader.hpp"
#include "frame/model.hpp"
#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "vexlin.h"

namespace vx {
namespace {

// Both pointers are cleared, so has_XLI turns false and a later unload does not delete the table
// twice. The table's entries point into the library and are unusable once it is closed.
void unload_xli(model_rec* lp) {
  delete lp->xli;
  lp->xli = nullptr;
  close_library(lp->xli_library);
  lp->xli_library = nullptr;
}

}  // namespace
}  // namespace vx

using namespace vx;

// The present package is dropped before the new one is tried, so a failed load leaves the model
// with none. A null filename therefore serves to unload, and still returns false.
extern "C" VX_API vbool VX_CALL set_XLI(model_rec* lp, const char* filename) {
  if (lp == nullptr) return VX_FALSE;
  VX_GUARD(lp, "set_XLI", VX_FALSE, {
    unload_xli(lp);
    if (filename == nullptr) return VX_FALSE;

    int outcome = 0;
    lp->xli = new xli_table{};
    lp->xli_library = open_library(filename);
    if (lp->xli_library == nullptr) {
      outcome = 1;
    } else {
      xli_table& t = *lp->xli;
      t.xli_compatible = find_function<vx_xli_compatible_fn>(lp->xli_library, "xli_compatible");
      if (t.xli_compatible == nullptr) {
        outcome = 2;
      } else if (!t.xli_compatible(lp, VX_XLI_INTERFACE_VERSION, VX_LIBRARY_MAJOR_VERSION)) {
        // The version check runs before the other entry points are looked up, so a package that
        // refuses this interface is never asked for them. Its empty table also counts as
        // incomplete, but code 4 is kept for the report.
        outcome = 4;
      } else {
        t.xli_name = find_function<vx_xli_name_fn>(lp->xli_library, "xli_name");
        t.xli_readmodel = find_function<vx_xli_readmodel_fn>(lp->xli_library, "xli_readmodel");
        t.xli_writemodel = find_function<vx_xli_writemodel_fn>(lp->xli_library, "xli_writemodel");
      }
    }
    const xli_table& t = *lp->xli;
    bool complete = t.xli_name && t.xli_compatible && t.xli_readmodel && t.xli_writemodel;
    if (outcome != 0 || !complete) {
      // Loading is all or nothing. t refers to the table deleted here, so completeness has to be
      // worked out before this call and t must not be used after it.
      unload_xli(lp);
      if (outcome == 0) outcome = 3;
    }
    report(lp, 3, "set_XLI: %s - %s.\n", filename, load_outcome_text(outcome));
    return outcome == 0 ? VX_TRUE : VX_FALSE;
  });
}

extern "C" VX_API vbool VX_CALL has_XLI(model_rec* lp) {
  return lp != nullptr && lp->xli_library != nullptr ? VX_TRUE : VX_FALSE;
}

extern "C" VX_API vbool VX_CALL is_nativeXLI(model_rec*) { return VX_FALSE; }

extern "C" VX_API model_rec* VX_CALL read_XLI(const char* xliname, const char* modelname, const char* dataname,
                                             const char* options, int verbose) {
  // The package fills an empty model, which the caller owns on success and must delete.
  model_rec* lp = make_lp(0, 0);
  if (lp == nullptr) return nullptr;
  bool ok = guarded(lp, "read_XLI", false, [&]() {
    if (!set_XLI(lp, xliname)) {
      std::fputs("No valid XLI package selected or available\n", stdout);
      std::fflush(stdout);
      return false;
    }
    // The verbosity takes effect only after loading, so the load message is filtered by the
    // default level.
    set_verbose(lp, verbose);
    return lp->xli->xli_readmodel(lp, modelname, dataname, options, verbose) != 0;
  });
  // A refused package, a failed read and an exception caught by the guard all end here, so a
  // partly filled model is never returned.
  if (!ok) {
    delete_lp(lp);
    return nullptr;
  }
  return lp;
}

// Writing can change the model's state: row-entry mode is ended for good, not restored after the
// package has run.
extern "C" VX_API vbool VX_CALL write_XLI(model_rec* lp, const char* filename, const char* options, vbool results) {
  if (lp == nullptr) return VX_FALSE;
  VX_GUARD(lp, "write_XLI", VX_FALSE, {
    if (!has_XLI(lp) || lp->xli == nullptr) return VX_FALSE;
    // The package reads the model through the getters, which want the
    // column-major form with a valid row index.
    if (is_add_rowmode(lp)) set_add_rowmode(lp, VX_FALSE);
    if (!mat_prepare(lp->matrix)) return VX_FALSE;
    return lp->xli->xli_writemodel(lp, filename, options, results) ? VX_TRUE : VX_FALSE;
  });
}
