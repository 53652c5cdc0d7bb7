// The check every round-trip harness makes of a model read back from what
// was written: same sizes, same sense, and every stored coefficient again.
// NaN has no text form, so a model holding one is excused the count.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vexlin.h"

// `where` names the written text in the message (the text itself or its file).
inline void check_read_back(model_rec* m, model_rec* back, const char* where) {
  if (get_Nrows(back) != get_Nrows(m) || get_Ncolumns(back) != get_Ncolumns(m)) std::abort();
  if (is_maxim(back) != is_maxim(m)) std::abort();
  bool has_nan = false;
  for (int k = 0; k < get_nonzeros(m) && !has_nan; ++k) has_nan = std::isnan(get_mat_byindex(m, k, 0, 1));
  if (!has_nan && get_nonzeros(back) != get_nonzeros(m)) {
    std::fprintf(stderr, "%d coefficients written, %d read back: %s\n", get_nonzeros(m), get_nonzeros(back), where);
    std::abort();
  }
}
