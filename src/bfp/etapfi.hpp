// The built-in product-form engine "etaPFI v1.0": the inverse of the basis
// kept as a product of eta columns. A refactorization starts from the slack
// basis, brings the basic columns in by a sparse LU with threshold pivoting
// (column singletons first) and files the L and U factors as etas; every
// simplex update appends one more eta.
//
// The engine reads the model only through the plug-in head (internal slots
// and the package services), so the same source also builds the stand-alone
// package in plugins/; there the functions are exported under their bfp_
// names instead.
#pragma once

#include "vexlin_plugin.h"

namespace vx::pfi {

#define VX_PFI_DECLARE(i, name) extern const vx_##name##_fn name##_entry;
VX_BFP_ENTRIES(VX_PFI_DECLARE)
#undef VX_PFI_DECLARE

}  // namespace vx::pfi
