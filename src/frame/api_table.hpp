// The api table at the head of every model: the library's exported functions
// in the fixed slot order of vexlin_plugin.h, through which plug-ins call back.
#pragma once

#include "vexlin_plugin.h"

namespace vx {

// Fills every function slot; the two reserved slots become null.
void fill_api_table(vx_api_table* table);

}  // namespace vx
