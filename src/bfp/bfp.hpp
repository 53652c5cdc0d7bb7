// The factorization-package interface: the table of the 32 bfp_ entry points
// held by every model, and the switch between the built-in engine and a
// package loaded from a shared library.
//
// The simplex engine reaches the factorization only through
// model->bfp->bfp_xxx(model, ...). The table pointer is never null on a live
// model: make_lp calls set_BFP(model, nullptr), which installs the built-in
// engine; delete_lp calls model->bfp->bfp_free(model) and then
// set_BFP(model, nullptr), which unloads a package and frees its table.
#pragma once

#include "frame/model.hpp"

namespace vx {

struct bfp_table {
#define VX_BFP_MEMBER(i, name) vx_##name##_fn name;
  VX_BFP_ENTRIES(VX_BFP_MEMBER)
#undef VX_BFP_MEMBER
};

// The built-in engine's table (shared, never written).
const bfp_table& native_bfp_table();

// The services table that every model's head points at.
const vx_package_services* package_services();

// Releases the package's private data (when any), unloads a loaded package
// and installs the built-in engine again. What delete_lp needs.
void release_bfp(model_rec* model);

}  // namespace vx
