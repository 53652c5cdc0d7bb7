// libFuzzer harness for the LP reader. Any text the reader accepts must be
// written out again and read back: the writer's output is checked as hard as
// the reader's input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vexlin.h"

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
  if (get_Nrows(back) != get_Nrows(m) || get_Ncolumns(back) != get_Ncolumns(m)) std::abort();
  if (is_maxim(back) != is_maxim(m)) std::abort();
  // Every stored coefficient comes back, except NaN, which is written as 0.
  bool has_nan = false;
  for (int k = 0; k < get_nonzeros(m) && !has_nan; ++k) has_nan = std::isnan(get_mat_byindex(m, k, 0, 1));
  if (!has_nan && get_nonzeros(back) != get_nonzeros(m)) {
    std::fprintf(stderr, "%d coefficients written, %d read back:\n%s\n", get_nonzeros(m), get_nonzeros(back), text);
    std::abort();
  }
  delete_lp(back);
  delete_lp(m);
  std::free(text);
  return 0;
}
