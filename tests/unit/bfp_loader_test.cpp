// Installing and refusing factorization packages by file name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "bfp/bfp.hpp"
#include "frame/model.hpp"
#include "simplex/refactor.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::plugin_path;

void VX_CALL collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

class BfpLoader : public ::testing::Test {
 protected:
  model_rec* lp = nullptr;
  std::string log;

  void SetUp() override {
    lp = make_lp(3, 0);
    ASSERT_NE(lp, nullptr);
    // Objective 1, then rows 2, 0, 1. With 3 rows this column is variable 4.
    double col[] = {1, 2, 0, 1};
    ASSERT_TRUE(add_column(lp, col));
    set_outputfile(lp, "/dev/null");
    put_logfunc(lp, collect, &log);
    set_verbose(lp, 4);
  }
  void TearDown() override { delete_lp(lp); }

  // The model still factorizes and solves with whatever engine is installed.
  void expect_working() {
    // Solves with column 1 and slacks 2 and 3 as the basis. Row 1 reads 2 * x4 = 4, so x4 must be
    // 2 whatever engine is in use.
    ASSERT_TRUE(has_BFP(lp));
    int bas[] = {0, -4, -2, -3};
    ASSERT_TRUE(set_basis(lp, bas, VX_FALSE));
    EXPECT_TRUE(vx::invert(lp, vx::INIT_SHIFT_BOUNDS, VX_TRUE));
    double x[] = {0, 4, 1, 1};  // B = [a4 e2 e3]: a4 = (.,2,0,1)
    lp->bfp->bfp_ftran_normal(lp, x, nullptr);
    // The position is looked up rather than assumed, since a factorization may place the basic
    // variables in another order than bas gave.
    int p4 = 0;
    for (int p = 1; p <= 3; p++)
      if (lp->basis_heading[p] == 4) p4 = p;
    ASSERT_NE(p4, 0);
    EXPECT_NEAR(x[p4], 2, 1e-12);
  }
};

TEST_F(BfpLoader, FreshModelRunsTheBuiltInEngine) {
  EXPECT_TRUE(is_nativeBFP(lp));
  EXPECT_TRUE(has_BFP(lp));
  EXPECT_STREQ(lp->bfp->bfp_name(), "etaPFI v1.0");
  EXPECT_TRUE(set_BFP(lp, nullptr));
  // Asking for the built-in engine with a null name succeeds and logs nothing.
  EXPECT_EQ(log, "");
  expect_working();
}

// A refusal must leave the model as it was: the message names the reason, the native table is
// still in place, no library handle is kept, and the model still solves.
TEST_F(BfpLoader, RefusedPackagesLeaveTheBuiltInEngine) {
  struct refusal {
    std::string name;
    const char* outcome;
  };
  const refusal cases[] = {
      {"missing_package", "File not found"},
      {plugin_path("bfp_fixture_noversion"), "No version data"},
      {plugin_path("bfp_fixture_oldversion"), "Incompatible version"},
      {plugin_path("bfp_fixture_incomplete"), "Missing function header"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, because the comparison below is with the whole log.
    log.clear();
    EXPECT_FALSE(set_BFP(lp, c.name.c_str()));
    EXPECT_EQ(log, "set_BFP: " + c.name + " - " + c.outcome + ".\n");
    EXPECT_TRUE(is_nativeBFP(lp));
    EXPECT_EQ(lp->bfp_library, nullptr);
    expect_working();
  }
}

TEST_F(BfpLoader, PackagesLoadByFileNameAndSwitchBack) {
  for (const char* name : {"bfp_etaPFI", "bfp_denseLU"}) {
    SCOPED_TRACE(name);
    std::string path = plugin_path(name);
    log.clear();
    ASSERT_TRUE(set_BFP(lp, path.c_str()));
    EXPECT_EQ(log, "set_BFP: " + path + " - Successfully loaded.\n");
    EXPECT_FALSE(is_nativeBFP(lp));
    EXPECT_TRUE(has_BFP(lp));
    EXPECT_NE(lp->bfp, &vx::native_bfp_table());
    expect_working();
    // expect_working ran an invert, so the package now has data of its own for the switch to
    // release.
    EXPECT_NE(lp->bfp_data, nullptr);
    // Switching releases the package's data and the library.
    EXPECT_TRUE(set_BFP(lp, nullptr));
    EXPECT_TRUE(is_nativeBFP(lp));
    EXPECT_EQ(lp->bfp_data, nullptr);
    expect_working();
  }
  ASSERT_TRUE(set_BFP(lp, plugin_path("bfp_denseLU").c_str()));
  EXPECT_STREQ(lp->bfp->bfp_name(), "denseLU v1.0");
  // A package directly replaced by another one.
  ASSERT_TRUE(set_BFP(lp, plugin_path("bfp_etaPFI").c_str()));
  EXPECT_STREQ(lp->bfp->bfp_name(), "etaPFI v1.0");
  expect_working();
}

TEST_F(BfpLoader, BareNamesAreNotLookedUpInTheWorkingDirectory) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(VEXLIN_PLUGIN_DIR), 0);
  // Both results are stored and tested only after the directory is restored, since the working
  // directory belongs to the whole process. The same file is refused by bare name and accepted
  // with a ./ prefix.
  vbool bare = set_BFP(lp, "libbfp_etaPFI.so");
  vbool relative = set_BFP(lp, "./libbfp_etaPFI.so");
  ASSERT_EQ(chdir(here), 0);
  EXPECT_FALSE(bare);
  EXPECT_TRUE(relative);
}

TEST_F(BfpLoader, RemovedEngineIsReported) {
  // release_bfp leaves the native engine installed rather than none, both from a working state and
  // after the pointer has been nulled.
  vx::release_bfp(lp);
  EXPECT_TRUE(has_BFP(lp));
  lp->bfp = nullptr;
  EXPECT_FALSE(has_BFP(lp));
  vx::release_bfp(lp);
  EXPECT_TRUE(has_BFP(lp));
}

}  // namespace
