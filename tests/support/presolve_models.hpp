// Small models for the presolve tests, built through the public interface
// from a dense objective and dense rows; deleted at scope end.
#pragma once

#include <memory>
#include <vector>

#include "vexlin.h"

namespace prep_test {

struct lp_free {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using lp_ptr = std::unique_ptr<model_rec, lp_free>;

struct row_def {
  std::vector<double> coefs;  // dense over columns 1..n
  int type;
  double rhs;
};

inline lp_ptr build(const std::vector<double>& obj, const std::vector<row_def>& rows, bool maxim = false) {
  const int n = (int)obj.size();
  lp_ptr lp(make_lp(0, n));
  set_verbose(lp.get(), 1);
  std::vector<double> v((size_t)n + 1, 0.0);
  for (int j = 0; j < n; ++j) v[(size_t)j + 1] = obj[(size_t)j];
  set_obj_fn(lp.get(), v.data());
  for (const auto& r : rows) {
    for (int j = 0; j < n; ++j) v[(size_t)j + 1] = r.coefs[(size_t)j];
    add_constraint(lp.get(), v.data(), r.type, r.rhs);
  }
  if (maxim) set_maxim(lp.get());
  return lp;
}

// The value of a column in the caller's numbering, also one presolve removed.
inline double column_value(model_rec* lp, int orig_column) {
  return get_var_primalresult(lp, get_Norig_rows(lp) + orig_column);
}

// An abort callback that counts its calls (the handle is an int) and asks to
// stop at once.
inline int VX_CALL count_and_abort(model_rec*, void* calls) {
  ++*static_cast<int*>(calls);
  return 1;
}

}  // namespace prep_test
