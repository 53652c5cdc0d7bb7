// Writers on a full device: every one of them fails, and says so under its
// own name (what a full device takes shows only when the buffer is flushed).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "vexlin.h"

namespace {

// Appends instead of assigning, so a report delivered in several calls still ends up as one
// searchable string.
void VX_CALL collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

TEST(WriteFailure, FullDeviceFailsWithTheCallersName) {
  // Opening the device succeeds where it exists and only writes to it fail, so this probe tests
  // presence alone.
  FILE* probe = std::fopen("/dev/full", "w");
  if (!probe) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  struct {
    const char* name;
    std::function<vbool(model_rec*)> write;
  } cases[] = {
      {"write_lp", [](model_rec* lp) { return write_lp(lp, "/dev/full"); }},
      {"write_mps", [](model_rec* lp) { return write_mps(lp, "/dev/full"); }},
      {"write_freemps", [](model_rec* lp) { return write_freemps(lp, "/dev/full"); }},
      {"print_debugdump", [](model_rec* lp) { return print_debugdump(lp, "/dev/full"); }},
      {"write_LP", [](model_rec* lp) {
         // The lambda owns the stream, and the result is taken before fclose. A model this small
         // fits in the stdio buffer, so the writer must flush before returning to see the error.
         FILE* f = std::fopen("/dev/full", "w");
         vbool ok = write_LP(lp, f);
         std::fclose(f);
         return ok;
       }},
      {"write_MPS", [](model_rec* lp) {
         FILE* f = std::fopen("/dev/full", "w");
         vbool ok = write_MPS(lp, f);
         std::fclose(f);
         return ok;
       }},
      {"write_freeMPS", [](model_rec* lp) {
         FILE* f = std::fopen("/dev/full", "w");
         vbool ok = write_freeMPS(lp, f);
         std::fclose(f);
         return ok;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_rec* lp = make_lp(2, 3);
    ASSERT_NE(lp, nullptr);
    set_mat(lp, 1, 1, 2.5);
    set_mat(lp, 2, 3, -1);
    // Declared inside the loop so each case starts with an empty log; it outlives the model that
    // holds its address.
    std::string messages;
    put_logfunc(lp, collect, &messages);
    set_verbose(lp, 1);
    EXPECT_FALSE(c.write(lp));
    // The search is case-sensitive, so "write_lp: write error" does not satisfy the write_LP case.
    EXPECT_NE(messages.find(std::string(c.name) + ": write error"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("MPS_writefile"), std::string::npos) << messages;
    delete_lp(lp);
  }
}

}  // namespace
