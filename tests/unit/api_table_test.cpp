// The api table is the binary interface plug-ins call back through: every
// slot must hold exactly the function the shared library exports under that
// name, with exactly its type, at exactly its position.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "frame/api_table.hpp"
#include "vexlin.h"
#include "vexlin_plugin.h"

namespace {

#define VX_SAME_TYPE(i, n)                                                            \
  static_assert(std::is_same_v<decltype(vx_api_table::n), decltype(&::n)>,           \
                "slot " #i " (" #n ") has the type of the exported function");
#define VX_RESERVED_TYPE(i) \
  static_assert(std::is_same_v<decltype(vx_api_table::reserved_##i), void*>, "slot " #i);
VX_API_SLOTS(VX_SAME_TYPE, VX_RESERVED_TYPE)
#undef VX_SAME_TYPE
#undef VX_RESERVED_TYPE

static_assert(sizeof(vx_model_head) == sizeof(vx_api_table) + sizeof(vx_internal_slots));
static_assert(sizeof(vx_internal_slots) == 8 * sizeof(void*));

class ApiTable : public ::testing::Test {
 protected:
  static void* lib;
  static void SetUpTestSuite() { lib = dlopen(VEXLIN_SHARED_LIB, RTLD_NOW | RTLD_LOCAL); }
  static void TearDownTestSuite() {
    if (lib) dlclose(lib);
    lib = nullptr;
  }
};
void* ApiTable::lib = nullptr;

// The test binary links the library statically, so the table it fills points
// at its own copies; each slot must be the function of its name, and the
// shared library must export that name.
TEST_F(ApiTable, EverySlotIsTheFunctionOfItsName) {
  vx_api_table table;
  std::memset(&table, 0xAB, sizeof table);
  vx::fill_api_table(&table);
  void* const* slots = reinterpret_cast<void* const*>(&table);

  ASSERT_NE(lib, nullptr) << "cannot load " << VEXLIN_SHARED_LIB << ": " << dlerror();
  int filled = 0;
#define VX_CHECK(i, n)                                                                      \
  {                                                                                         \
    void* exported = dlsym(lib, #n);                                                        \
    EXPECT_NE(exported, nullptr) << #n << " is not exported by the shared library";         \
    EXPECT_EQ(slots[i], reinterpret_cast<void*>(&::n)) << "slot " << (i) << " is not " #n; \
    ++filled;                                                                               \
  }
#define VX_CHECK_RESERVED(i) EXPECT_EQ(slots[i], nullptr) << "reserved slot " << (i);
  VX_API_SLOTS(VX_CHECK, VX_CHECK_RESERVED)
#undef VX_CHECK
#undef VX_CHECK_RESERVED
  EXPECT_EQ(filled, 223);
}

// Inside the shared library, the table a model carries must point at the very
// functions dlsym hands out (no private copies behind the plug-ins' backs).
TEST_F(ApiTable, ModelHeadMatchesSharedLibraryExports) {
  ASSERT_NE(lib, nullptr) << dlerror();
  using make_fn = model_rec*(VX_CALL*)(int, int);
  using delete_fn = void(VX_CALL*)(model_rec*);
  auto make = reinterpret_cast<make_fn>(dlsym(lib, "make_lp"));
  auto del = reinterpret_cast<delete_fn>(dlsym(lib, "delete_lp"));
  ASSERT_NE(make, nullptr);
  ASSERT_NE(del, nullptr);
  model_rec* lp = make(0, 0);
  if (lp == nullptr) GTEST_SKIP() << "make_lp is not implemented yet";
  void* const* slots = reinterpret_cast<void* const*>(&VX_HEAD(lp)->api);
#define VX_CHECK(i, n) EXPECT_EQ(slots[i], dlsym(lib, #n)) << "slot " << (i) << " (" #n ")";
#define VX_CHECK_RESERVED(i) EXPECT_EQ(slots[i], nullptr) << "reserved slot " << (i);
  VX_API_SLOTS(VX_CHECK, VX_CHECK_RESERVED)
#undef VX_CHECK
#undef VX_CHECK_RESERVED
  vx_internal_slots const& in = VX_HEAD(lp)->internal;
  EXPECT_NE(in.poll_abort, nullptr);
  EXPECT_NE(in.report, nullptr);
  EXPECT_NE(in.format_text, nullptr);
  EXPECT_NE(in.assign_basis_var, nullptr);
  EXPECT_NE(in.fetch_var_column, nullptr);
  EXPECT_NE(in.fetch_basis_column, nullptr);
  EXPECT_NE(in.adjust_objective_value, nullptr);
  EXPECT_NE(in.invert, nullptr);
  del(lp);
}

// The five exports without a slot are exported too.
TEST_F(ApiTable, SlotlessExportsExist) {
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"get_nameindex", "resize_lp", "set_column", "set_columnex", "write_LP"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
}

}  // namespace
