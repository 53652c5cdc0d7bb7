// libFuzzer harness for the MPS readers. The first byte picks the variant
// (even: fixed, odd: free), the rest is the file. Whatever a reader accepts
// must be written in both variants and read back with the same sizes.
//
//   cmake --build build-fuzz --target fuzz_read_mps
//   build-fuzz/tests/fuzz/fuzz_read_mps -max_total_time=600 -close_fd_mask=3 -dict=tests/fuzz/mps.dict corpus-work tests/fuzz/corpus_mps
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vexlin.h"

namespace {

model_rec* read_bytes(const char* data, size_t size, bool free) {
  FILE* f = fmemopen(const_cast<char*>(data), size, "r");
  if (!f) return nullptr;
  model_rec* m = free ? read_freemps(f, 0) : read_mps(f, 0);
  std::fclose(f);
  return m;
}

void check_roundtrip(model_rec* m, bool free) {
  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  const bool written = free ? write_freeMPS(m, out) : write_MPS(m, out);
  std::fclose(out);
  if (!written) std::abort();
  model_rec* back = read_bytes(text, length, free);
  if (!back) {
    std::fprintf(stderr, "written text does not read back:\n%s\n", text);
    std::abort();
  }
  if (get_Nrows(back) != get_Nrows(m) || get_Ncolumns(back) != get_Ncolumns(m) ||
      get_nonzeros(back) != get_nonzeros(m)) {
    std::fprintf(stderr, "sizes differ after reading back:\n%s\n", text);
    std::abort();
  }
  delete_lp(back);
  std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool free = data[0] & 1;
  model_rec* m = read_bytes(reinterpret_cast<const char*>(data) + 1, size - 1, free);
  if (!m) return 0;
  set_verbose(m, 0);
  check_roundtrip(m, false);
  check_roundtrip(m, true);
  delete_lp(m);
  return 0;
}
