// libFuzzer harness for the language-interface reader, driven through the
// in-tree CPLEX-style LP package. The package reads from a file name, so each
// input goes to a private temporary file first. Any model the package hands
// back is written out through it again and must read back with the same shape.
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexlin.h"
#include "read_back_check.hpp"

namespace {

// The directory name lives in a plain buffer so the exit handler that clears
// it up never sees a destroyed string (fork-mode runs start many workers).
char g_dir[32];

void remove_temp_dir() {
  const std::string d = g_dir;
  std::remove((d + "/in.lp").c_str());
  std::remove((d + "/out.lp").c_str());
  rmdir(g_dir);
}

const std::string& temp_dir() {
  static const std::string dir = [] {
    std::snprintf(g_dir, sizeof g_dir, "%s", "/tmp/fuzz_xli_XXXXXX");
    if (!mkdtemp(g_dir)) std::abort();
    std::atexit(remove_temp_dir);
    return std::string(g_dir);
  }();
  return dir;
}

bool write_bytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// The library unloads the package after every model; an unmapped package would
// leave the fuzzer's coverage counters pointing at freed pages, so one extra
// reference keeps it mapped for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dlopen(VEXLIN_XLI_CPLEX, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    std::fprintf(stderr, "cannot load %s: %s\n", VEXLIN_XLI_CPLEX, dlerror());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = temp_dir() + "/in.lp";
  const std::string out = temp_dir() + "/out.lp";
  if (!write_bytes(in, data, size)) return 0;

  model_rec* m = read_XLI(VEXLIN_XLI_CPLEX, in.c_str(), nullptr, "", 0);
  if (!m) return 0;
  set_verbose(m, 0);
  // The format has no way to state a row over no columns or a special
  // ordered set; the package refuses those with a message, which is sound.
  bool writable = !(get_Ncolumns(m) == 0 && get_Nrows(m) > 0);
  for (int j = 1; writable && j <= get_Ncolumns(m); j++) writable = !is_SOS_var(m, j);
  if (!writable) {
    delete_lp(m);
    return 0;
  }
  if (!write_XLI(m, out.c_str(), "", 0)) {
    std::fprintf(stderr, "a model the package read could not be written back\n");
    std::abort();
  }
  model_rec* back = read_XLI(VEXLIN_XLI_CPLEX, out.c_str(), nullptr, "", 0);
  if (!back) {
    std::fprintf(stderr, "written model does not read back (kept in %s)\n", out.c_str());
    std::abort();
  }
  check_read_back(m, back, out.c_str());
  delete_lp(back);
  delete_lp(m);
  return 0;
}
