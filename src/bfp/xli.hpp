// Language-interface packages: shared libraries that read and write further
// model formats through the four xli_* entry points of vexlin_plugin.h.
// The library has no format of its own here; set_XLI, has_XLI, is_nativeXLI,
// read_XLI and write_XLI are declared in vexlin.h.
#pragma once

#include "vexlin_plugin.h"

namespace vx {

// Entry points of the package loaded into a model (model_rec::xli), in the
// order of VX_XLI_ENTRIES.
struct xli_table {
  vx_xli_name_fn xli_name;
  vx_xli_compatible_fn xli_compatible;
  vx_xli_readmodel_fn xli_readmodel;
  vx_xli_writemodel_fn xli_writemodel;
};

}  // namespace vx
