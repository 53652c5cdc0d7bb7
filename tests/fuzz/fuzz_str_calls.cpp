// libFuzzer harness for the text-taking building calls (str_add_constraint,
// str_add_column, str_set_obj_fn, str_set_rh_vec, str_add_lag_con).
//
// Input layout: byte 0 rows (0..7), byte 1 columns (0..7), then a sequence of
// records "selector byte, text up to the next NUL". Each record is one call on
// the same model, so the calls see the sizes the earlier ones left behind.
// A failed call must leave the sizes as they were; a successful one must grow
// the model by exactly one row, column or Lagrangean row.
//
//   build-fuzz/tests/fuzz/fuzz_str_calls -max_total_time=1800 -close_fd_mask=3
//       -dict=tests/fuzz/str.dict corpus-str tests/fuzz/corpus_str
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexlin.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  model_rec* m = make_lp(data[0] % 8, data[1] % 8);
  require(m != nullptr);
  set_verbose(m, data[0] >> 6);  // mostly silent; levels 1..3 exercise the reports
  size_t pos = 2;
  int calls = 0;
  while (pos < size && calls < 64) {
    const uint8_t selector = data[pos++];
    size_t end = pos;
    while (end < size && data[end] != 0) ++end;
    const std::string text(reinterpret_cast<const char*>(data) + pos, end - pos);
    pos = end + 1;
    ++calls;

    const int rows = get_Nrows(m), cols = get_Ncolumns(m), lrows = get_Lrows(m);
    const int type = (selector >> 3) % 5;  // includes one invalid row type
    const double rh = (selector & 0x80) ? -1.5 : 2.0;
    vbool ok = 0;
    switch (selector % 6) {
      case 0: ok = str_add_constraint(m, text.c_str(), type, rh); break;
      case 1: ok = str_add_column(m, text.c_str()); break;
      case 2: ok = str_set_obj_fn(m, text.c_str()); break;
      case 3: ok = str_set_rh_vec(m, text.c_str()); break;
      case 4: ok = str_add_lag_con(m, text.c_str(), type, rh); break;
      case 5:
        // Row-entry mode changes how str_add_constraint stores the row.
        set_add_rowmode(m, (selector & 0x40) != 0);
        continue;
    }
    const int drows = get_Nrows(m) - rows, dcols = get_Ncolumns(m) - cols,
              dl = get_Lrows(m) - lrows;
    if (!ok) {
      require(drows == 0 && dcols == 0 && dl == 0);
    } else {
      switch (selector % 6) {
        case 0: require(drows == 1 && dcols == 0); break;
        case 1: require(drows == 0 && dcols == 1); break;
        case 4: require(drows == 0 && dcols == 0 && dl == 1); break;
        default: require(drows == 0 && dcols == 0); break;
      }
    }
  }
  set_add_rowmode(m, 0);
  // Whatever was built must be consistent enough to read back every entry.
  for (int i = 0; i <= get_Nrows(m); ++i)
    for (int j = 1; j <= get_Ncolumns(m); ++j) (void)get_mat(m, i, j);
  delete_lp(m);
  return 0;
}
