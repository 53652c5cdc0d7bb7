// A model record filled by hand (dense matrix given row by row, objective
// first), for testing scaling and the crash basis on exact data without the
// rest of the library.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "frame/model.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"

namespace vx_test {

struct raw_model {
  model_rec m{};
  vx::sparse_matrix mat{};
  std::vector<double> rhs, upbo, lowbo, vals, sc;
  std::vector<int> rtype, erow, ecol, ends, heading;
  std::vector<unsigned char> flags, basic, lower;

  // dense: (rows+1) x cols, row 0 = objective (stored form, i.e. as the
  // internal matrix holds it).
  raw_model(int rows, int cols, const std::vector<std::vector<double>>& dense) {
    m.n_rows = rows;
    m.n_columns = cols;
    m.n_total = rows + cols;
    m.sum_capacity = rows + cols;
    m.infinity_value = 1e30;
    m.eps_value = 1e-12;
    m.eps_primal = 1e-10;
    m.eps_int = 1e-7;
    m.eps_machine = 2.22e-16;
    m.scale_limit = 5;
    m.verbosity = 1;
    m.bb_level = 0;
    rhs.assign((size_t)rows + 1, 0.0);
    upbo.assign((size_t)m.n_total + 1, 1e30);
    lowbo.assign((size_t)m.n_total + 1, 0.0);
    rtype.assign((size_t)rows + 1, ROW_LE);
    rtype[0] = 5;
    flags.assign((size_t)cols + 1, 0);
    sc.assign((size_t)cols + 1, 0.0);
    heading.assign((size_t)rows + 1, 0);
    basic.assign((size_t)m.n_total + 1, 0);
    lower.assign((size_t)m.n_total + 1, 1);
    heading[0] = 2;
    ends.assign((size_t)cols + 1, 0);
    for (int j = 1; j <= cols; ++j) {
      for (int i = 0; i <= rows; ++i) {
        double v = dense[(size_t)i][(size_t)j - 1];
        if (v == 0) continue;
        vals.push_back(v);
        erow.push_back(i);
        ecol.push_back(j);
      }
      ends[(size_t)j] = (int)vals.size();
    }
    mat.model = &m;
    mat.rows = rows;
    mat.columns = cols;
    mat.value = vals.data();
    mat.elem_row = erow.data();
    mat.elem_col = ecol.data();
    mat.column_ends = ends.data();
    m.matrix = &mat;
    m.orig_rhs = rhs.data();
    m.orig_upbo = upbo.data();
    m.orig_lowbo = lowbo.data();
    m.row_type = rtype.data();
    m.column_flags = flags.data();
    m.sc_bounds = sc.data();
    m.basis_heading = heading.data();
    m.is_basic = basic.data();
    m.at_lower = lower.data();
  }
  ~raw_model() {
    std::free(m.scalars);
    vx::prep_free(&m);
  }
  raw_model(const raw_model&) = delete;
  raw_model& operator=(const raw_model&) = delete;

  // Stored value of (i, j), 0 when absent.
  double at(int i, int j) const {
    for (int k = ends[(size_t)j - 1]; k < ends[(size_t)j]; ++k)
      if (erow[(size_t)k] == i) return vals[(size_t)k];
    return 0;
  }
  double r(int i) const { return m.scalars ? m.scalars[i] : 1.0; }
  double c(int j) const { return m.scalars ? m.scalars[m.n_rows + j] : 1.0; }
};

}  // namespace vx_test
