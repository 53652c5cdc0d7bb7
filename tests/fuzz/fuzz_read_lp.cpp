// libFuzzer harness for the LP reader. Any text the reader accepts must be
// written out again and read back: the writer's output is checked as hard as
// the reader's input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vexlin.h"
#include "read_back_check.hpp"

namespace {

model_rec* read_bytes(const char* data, size_t size) {
  FILE* f = fmemopen(const_cast<char*>(data), size, "r");
  if (!f) return nullptr;
  model_rec* m = read_lp(f, 0, nullptr);
  std::fclose(f);
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  model_rec* m = read_bytes(reinterpret_cast<const char*>(data), size);
  if (!m) return 0;

  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  set_verbose(m, 0);
  const bool written = write_LP(m, out);
  std::fclose(out);
  if (!written) std::abort();

  model_rec* back = read_bytes(text, length);
  if (!back) {
    std::fprintf(stderr, "written text does not read back:\n%s\n", text);
    std::abort();
  }
  check_read_back(m, back, text);
  delete_lp(back);
  delete_lp(m);
  std::free(text);
  return 0;
}
