/* Preprocessed into the linker version script of libvexlin.so: the exported
   names are the api-table list plus the five exports without a slot and
   the additions with the vx_ prefix, so
   nothing else (template instantiations included) leaks out of the library. */
#include "vexlin_slots.h"
#define VX_MAP_NAME(i, name) name;
#define VX_MAP_SKIP(i)
{
  global:
    VX_API_SLOTS(VX_MAP_NAME, VX_MAP_SKIP)
    get_nameindex; resize_lp; set_column; set_columnex; write_LP;
    vx_set_lp_method; vx_get_lp_method; vx_set_barrier_threads; vx_get_barrier_threads;
    vx_set_barrier_crossover; vx_get_barrier_crossover; vx_get_barrier_residuals;
    vx_get_bb_bound;
    vx_get_search_summary;
  local: *;
};
