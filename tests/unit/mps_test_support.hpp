// Helpers shared by the MPS tests: reading a model from text, writing one to
// text, capturing the reader's reports, and comparing two models through
// the public getters.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "mip/sos.hpp"
#include "model/matrix.hpp"
#include "vexlin.h"

namespace mps_test {

struct model_holder {
  model_rec* lp = nullptr;
  explicit model_holder(model_rec* m = nullptr) : lp(m) {}
  model_holder(const model_holder&) = delete;
  model_holder& operator=(const model_holder&) = delete;
  ~model_holder() { delete_lp(lp); }
  model_rec* get() const { return lp; }
  explicit operator bool() const { return lp != nullptr; }
};

inline FILE* stream_of(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// Reads `text` as fixed (free = false) or free MPS; the reader's reports
// (it routes them to standard output) end up in *messages when given.
inline model_rec* read_text(const std::string& text, bool free, int verbose = 1, std::string* messages = nullptr) {
  FILE* f = stream_of(text);
  if (messages) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
  }
  model_rec* lp = free ? read_freemps(f, verbose) : read_mps(f, verbose);
  if (messages) {
    std::fflush(stdout);
    *messages = testing::internal::GetCapturedStdout();
  }
  std::fclose(f);
  return lp;
}

inline std::string write_text(model_rec* lp, bool free, bool* ok = nullptr) {
  FILE* f = std::tmpfile();
  vbool r = free ? write_freeMPS(lp, f) : write_MPS(lp, f);
  if (ok) *ok = r != 0;
  std::string text;
  std::rewind(f);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Effective limits of row i: lo <= row <= hi (infinite ends as +-1e30).
inline void row_limits(model_rec* lp, int i, double& lo, double& hi) {
  const double inf = get_infinite(lp);
  const double rhs = get_rh(lp, i), range = get_rh_range(lp, i);
  if (is_constr_type(lp, i, ROW_EQ)) {
    lo = hi = rhs;
  } else if (is_constr_type(lp, i, ROW_GE)) {
    lo = rhs;
    hi = range >= inf ? inf : rhs + range;
  } else {
    hi = rhs;
    lo = range >= inf ? -inf : rhs - range;
  }
}

// Values as the 12-character format keeps them: fixed forms hold at least 9
// decimals, exponent forms 7 significant digits.
inline bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 + 6e-7 * std::fabs(a); }

struct compare_options {
  bool names = true;            // compare row and column names
  std::vector<bool> row_renamed, col_renamed;  // names the variant could not hold
};

// Expects `b` (written and read back) to be the same model as `a`, with a
// maximisation of `a` turned into the equivalent minimisation.
inline void expect_same_model(model_rec* a, model_rec* b, const compare_options& opt = {}) {
  ASSERT_EQ(get_Nrows(a), get_Nrows(b));
  ASSERT_EQ(get_Ncolumns(a), get_Ncolumns(b));
  EXPECT_EQ(get_nonzeros(a), get_nonzeros(b));
  EXPECT_FALSE(is_maxim(b));
  const int rows = get_Nrows(a), cols = get_Ncolumns(a);
  const double sense = is_maxim(a) ? -1 : 1;
  for (int i = 1; i <= rows; ++i) {
    // Rows made by make_lp have type 0, which acts as (and is written as) <=.
    const int ta = get_constr_type(a, i) == 0 ? ROW_LE : get_constr_type(a, i);
    EXPECT_EQ(ta, get_constr_type(b, i)) << "row " << i;
    double la, ha, lb, hb;
    row_limits(a, i, la, ha);
    row_limits(b, i, lb, hb);
    EXPECT_TRUE(close(la, lb)) << "row " << i << ": " << la << " vs " << lb;
    EXPECT_TRUE(close(ha, hb)) << "row " << i << ": " << ha << " vs " << hb;
    if (opt.names && (opt.row_renamed.empty() || !opt.row_renamed[static_cast<size_t>(i)])) {
      EXPECT_STREQ(get_row_name(a, i), std::string(get_row_name(b, i)).c_str());
    }
  }
  EXPECT_TRUE(close(sense * get_rh(a, 0), get_rh(b, 0))) << get_rh(a, 0) << " vs " << get_rh(b, 0);
  int mismatches = 0;
  const vx::sparse_matrix* ma = a->matrix;
  const vx::sparse_matrix* mb = b->matrix;
  for (int j = 1; j <= cols && mismatches < 10; ++j) {
    // Same number of stored elements, and each of a's found in b.
    EXPECT_EQ(ma->column_ends[j] - ma->column_ends[j - 1], mb->column_ends[j] - mb->column_ends[j - 1])
        << "column " << j;
    for (int k = ma->column_ends[j - 1]; k < ma->column_ends[j]; ++k) {
      const int i = ma->elem_row[k];
      const double va = get_mat_byindex(a, k, VX_FALSE, VX_TRUE) * (i == 0 ? sense : 1);
      const double vb = get_mat(b, i, j);
      if (!close(va, vb) || vb == 0) {
        ADD_FAILURE() << "column " << j << " row " << i << ": " << va << " vs " << vb;
        ++mismatches;
      }
    }
    EXPECT_TRUE(close(get_lowbo(a, j), get_lowbo(b, j))) << "column " << j;
    EXPECT_TRUE(close(get_upbo(a, j), get_upbo(b, j))) << "column " << j;
    EXPECT_EQ(is_int(a, j), is_int(b, j)) << "column " << j;
    EXPECT_EQ(is_semicont(a, j), is_semicont(b, j)) << "column " << j;
    EXPECT_EQ(is_SOS_var(a, j), is_SOS_var(b, j)) << "column " << j;
    if (opt.names && (opt.col_renamed.empty() || !opt.col_renamed[static_cast<size_t>(j)])) {
      EXPECT_STREQ(get_col_name(a, j), std::string(get_col_name(b, j)).c_str());
    }
  }
  const int na = a->sos_groups ? a->sos_groups->count : 0;
  const int nb = b->sos_groups ? b->sos_groups->count : 0;
  ASSERT_EQ(na, nb);
  for (int k = 0; k < na; ++k) {
    const vx::sos_set* sa = a->sos_groups->sets[k];
    const vx::sos_set* sb = b->sos_groups->sets[k];
    EXPECT_EQ(sa->type, sb->type);
    EXPECT_EQ(sa->priority, sb->priority);
    ASSERT_EQ(sa->members[0], sb->members[0]);
    for (int m = 1; m <= sa->members[0]; ++m) {
      EXPECT_EQ(sa->members[m], sb->members[m]);
      EXPECT_TRUE(close(sa->weights[m], sb->weights[m]));
    }
  }
}

}  // namespace mps_test
