#include "frame/api_table.hpp"

#include <cstddef>

namespace vx {
namespace {

// The slot list, the struct and the numbers in the list must agree: count the
// entries and check that every member sits at the offset its number says.
#define VX_COUNT_SLOT(i, n) +1
#define VX_COUNT_RESERVED(i) +1
constexpr int slot_count = 0 VX_API_SLOTS(VX_COUNT_SLOT, VX_COUNT_RESERVED);
#undef VX_COUNT_SLOT
#undef VX_COUNT_RESERVED
static_assert(slot_count == VX_API_SLOT_COUNT, "the api table has 225 slots");
static_assert(sizeof(vx_api_table) == VX_API_SLOT_COUNT * sizeof(void*),
              "the api table is exactly 225 pointers");

#define VX_CHECK_SLOT(i, n) \
  static_assert(offsetof(vx_api_table, n) == (i) * sizeof(void*), "slot " #i " is " #n);
#define VX_CHECK_RESERVED(i) \
  static_assert(offsetof(vx_api_table, reserved_##i) == (i) * sizeof(void*), "slot " #i " reserved");
VX_API_SLOTS(VX_CHECK_SLOT, VX_CHECK_RESERVED)
#undef VX_CHECK_SLOT
#undef VX_CHECK_RESERVED

}  // namespace

void fill_api_table(vx_api_table* table) {
#define VX_FILL_SLOT(i, n) table->n = &::n;
#define VX_FILL_RESERVED(i) table->reserved_##i = nullptr;
  VX_API_SLOTS(VX_FILL_SLOT, VX_FILL_RESERVED)
#undef VX_FILL_SLOT
#undef VX_FILL_RESERVED
}

}  // namespace vx
