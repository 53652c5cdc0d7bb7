// The sparse matrix against a dense reference model under a random mix of
// building calls, plus the storage rules that the mix cannot show.
#include <gtest/gtest.h>

#include <random>

#include "store_fixture.hpp"

using namespace store_test;

namespace {

// The caller's view of a model: coefficients, types, senses.
struct dense_model {
  // Row 0 is the objective and always exists, so a is never empty and cols() can read a[0].
  std::vector<std::vector<double>> a;  // a[i][j], rows 0..R, columns 0..C (column 0 unused)
  // Entry 0 is a placeholder that lets type[i] and a[i] share an index, so an erase at begin() + i
  // hits the same row in both.
  std::vector<int> type;               // rows 1..R
  bool maxim = false;
  int rows() const { return static_cast<int>(a.size()) - 1; }
  int cols() const { return static_cast<int>(a[0].size()) - 1; }
};

// Reads the model back by row, by column, by single element and from the raw storage, and holds
// each against d. A failed ASSERT returns only from this helper, so the caller wraps it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void expect_same(model_rec* lp, const dense_model& d) {
  ASSERT_EQ(get_Nrows(lp), d.rows());
  ASSERT_EQ(get_Ncolumns(lp), d.cols());
  ASSERT_EQ(is_maxim(lp) != 0, d.maxim);
  int nz = 0;
  std::vector<double> row(d.cols() + 1), col(d.rows() + 1);
  for (int i = 0; i <= d.rows(); ++i) {
    ASSERT_TRUE(get_row(lp, i, row.data()));
    if (i > 0) {
      ASSERT_EQ(get_constr_type(lp, i), d.type[i]) << "row " << i;
    }
    for (int j = 1; j <= d.cols(); ++j) {
      ASSERT_EQ(row[j], d.a[i][j]) << "row " << i << " column " << j;
      ASSERT_EQ(get_mat(lp, i, j), d.a[i][j]);
      // Counts the objective row too, so the total must match get_nonzeros, and an explicitly
      // stored zero would show up as a surplus.
      nz += d.a[i][j] != 0;
      // Internal form: greater-or-equal rows and the objective of a maximisation are negated.
      bool neg = i == 0 ? d.maxim : d.type[i] == ROW_GE;
      ASSERT_EQ(vx::mat_get_value(lp->matrix, i, j), neg ? -d.a[i][j] : d.a[i][j]);
    }
  }
  for (int j = 1; j <= d.cols(); ++j) {
    ASSERT_TRUE(get_column(lp, j, col.data()));
    for (int i = 0; i <= d.rows(); ++i) ASSERT_EQ(col[i], d.a[i][j]);
  }
  ASSERT_EQ(get_nonzeros(lp), nz);
  expect_matrix_invariants(lp);
}

}  // namespace

// Each seed grows a model from 0 by 0 through 250 random calls and repeats each change on d. The
// full comparison runs after each step, so the first wrong call is the one reported.
TEST(StoreMatrix, RandomBuildingMatchesDenseReference) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // uniform_int_distribution may map the same generator output differently in another standard
    // library, so a seed and step number identify a failure only within one.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Quarter steps are exact, so rounding never differs from the reference.
    auto value = [&]() {
      int v = pick(-12, 12);
      return v == 0 ? 0.0 : v / 4.0;
    };
    model_ptr lp = quiet_model(0, 0);
    dense_model d;
    d.a.assign(1, std::vector<double>(1, 0.0));
    d.type.assign(1, 0);
    for (int step = 0; step < 250; ++step) {
      int R = d.rows(), C = d.cols();
      // Operations that cannot run fall through. Without columns a column is added whatever op
      // says, without rows a row is added unless op is 0, and op 7 with a single column ends in
      // the last branch and flips the sense.
      int op = pick(0, 11);
      if (C == 0 || op == 0) {  // add a column, sparse or dense
        std::vector<double> v(R + 1);
        std::vector<int> idx;
        std::vector<double> sv;
        for (int i = 0; i <= R; ++i)
          if (pick(0, 2) == 0) v[i] = value();
        bool sparse = pick(0, 1);
        // Indices go in from the last row down, while the storage must end up ascending, so the
        // call has to sort them.
        for (int i = R; i >= 0; --i)
          if (v[i] != 0) idx.push_back(i), sv.push_back(v[i]);
        ASSERT_TRUE(sparse ? add_columnex(lp.get(), static_cast<int>(idx.size()), sv.data(), idx.data())
                           : add_column(lp.get(), v.data()));
        for (int i = 0; i <= R; ++i) d.a[i].push_back(v[i]);
      } else if (op <= 2 || R == 0) {  // add a row
        int type = pick(1, 3);
        std::vector<double> v(C + 1);
        std::vector<int> idx;
        std::vector<double> sv;
        for (int j = 1; j <= C; ++j)
          if (pick(0, 2) == 0) v[j] = value();
        for (int j = C; j >= 1; --j)
          if (v[j] != 0) idx.push_back(j), sv.push_back(v[j]);
        ASSERT_TRUE(pick(0, 1) ? add_constraintex(lp.get(), static_cast<int>(idx.size()), sv.data(), idx.data(), type, 1)
                               : add_constraint(lp.get(), v.data(), type, 1));
        d.a.push_back(v);
        d.type.push_back(type);
      } else if (op <= 5) {  // single values, zero deletes
        int i = pick(0, R), j = pick(1, C);
        double v = pick(0, 2) == 0 ? 0.0 : value();
        ASSERT_TRUE(set_mat(lp.get(), i, j, v));
        d.a[i][j] = v;
      } else if (op == 6) {
        int i = pick(1, R);
        // A negative row asks for lazy deletion, yet the model must read the same straight after
        // the call, because expect_same runs before the next step.
        ASSERT_TRUE(del_constraint(lp.get(), pick(0, 1) ? i : -i));
        d.a.erase(d.a.begin() + i);
        d.type.erase(d.type.begin() + i);
      } else if (op == 7 && C > 1) {
        int j = pick(1, C);
        ASSERT_TRUE(del_column(lp.get(), j));
        for (auto& r : d.a) r.erase(r.begin() + j);
      } else if (op == 8) {  // replace a row
        int i = pick(0, R);
        std::vector<double> v(C + 1);
        for (int j = 1; j <= C; ++j)
          if (pick(0, 1)) v[j] = value();
        ASSERT_TRUE(set_row(lp.get(), i, v.data()));
        for (int j = 1; j <= C; ++j) d.a[i][j] = v[j];
      } else if (op == 9) {  // replace a column, sparse
        int j = pick(1, C);
        std::vector<int> idx;
        std::vector<double> sv;
        idx.reserve(R + 1), sv.reserve(R + 1);  // an empty sparse column, not a dense one
        // The call replaces the whole column, so rows missing from the sparse list become zero in
        // the reference too.
        for (int i = 0; i <= R; ++i) d.a[i][j] = 0;
        for (int i = R; i >= 0; --i)
          if (pick(0, 1)) {
            double v = value();
            if (v == 0) continue;
            idx.push_back(i), sv.push_back(v), d.a[i][j] = v;
          }
        ASSERT_TRUE(set_columnex(lp.get(), j, static_cast<int>(idx.size()), sv.data(), idx.data()));
      } else if (op == 10) {
        int i = pick(1, R), t = pick(1, 3);
        // Moving to or from ROW_GE has to flip the stored signs of the row while get_mat keeps its
        // answers.
        ASSERT_TRUE(set_constr_type(lp.get(), i, t));
        d.type[i] = t;
      } else {
        d.maxim = !d.maxim;
        ASSERT_TRUE(set_sense(lp.get(), d.maxim));
      }
      ASSERT_NO_FATAL_FAILURE(expect_same(lp.get(), d)) << "after step " << step << " (op " << op << ")";
    }
  }
}

// Enters one model twice, normally into a and in row-entry mode into b, and expects identical
// column storage after the mode is left, not merely equal values.
TEST(StoreMatrix, RowEntryModeEqualsNormalEntry) {
  const double obj[] = {0, 1, -2, 3};
  const double rows[3][4] = {{0, 1, 1, 0}, {0, 0, 2.5, -1}, {0, 4, 0, 4}};
  const int types[3] = {ROW_LE, ROW_GE, ROW_EQ};
  model_ptr a = quiet_model(0, 3), b = quiet_model(0, 3);
  for (model_rec* lp : {a.get(), b.get()}) {
    set_maxim(lp);
    if (lp == b.get()) {
      // Has to precede the first coefficient: with a value in the matrix the mode is refused, as
      // RowEntryModeOnlyOnAnEmptyMatrix shows.
      ASSERT_TRUE(set_add_rowmode(lp, 1));
    }
    ASSERT_TRUE(set_obj_fn(lp, obj));
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(add_constraint(lp, rows[k], types[k], k + 1.0));
    if (lp == b.get()) {
      ASSERT_TRUE(is_add_rowmode(lp));
      ASSERT_TRUE(set_add_rowmode(lp, 0));
      ASSERT_FALSE(set_add_rowmode(lp, 0));
    }
  }
  vx::sparse_matrix* ma = a->matrix;
  vx::sparse_matrix* mb = b->matrix;
  ASSERT_EQ(ma->rows, mb->rows);
  ASSERT_EQ(ma->columns, mb->columns);
  ASSERT_EQ(get_nonzeros(a.get()), get_nonzeros(b.get()));
  // The nine nonzeros fall three to a column, giving ends 0, 3, 6, 9.
  for (int j = 0; j <= ma->columns; ++j) EXPECT_EQ(ma->column_ends[j], mb->column_ends[j]);
  for (int p = 0; p < get_nonzeros(a.get()); ++p) {
    EXPECT_EQ(ma->elem_row[p], mb->elem_row[p]);
    EXPECT_EQ(ma->value[p], mb->value[p]);
  }
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(get_rh(a.get(), i), get_rh(b.get(), i));
  expect_matrix_invariants(b.get());
}

TEST(StoreMatrix, RowEntryModeOnlyOnAnEmptyMatrix) {
  model_ptr lp = quiet_model(0, 2);
  ASSERT_TRUE(set_obj(lp.get(), 1, 5));
  EXPECT_FALSE(set_add_rowmode(lp.get(), 1));
  EXPECT_FALSE(is_add_rowmode(lp.get()));
}

TEST(StoreMatrix, StorageRules) {
  log_capture log;
  model_ptr lp = quiet_model(2, 2, &log);
  vx::sparse_matrix* m = lp->matrix;
  EXPECT_EQ(m->elem_capacity, 10000);
  EXPECT_GE(m->row_capacity, 100);
  EXPECT_GE(m->column_capacity, 100);

  // A tiny value on an empty position stores nothing; on an existing one it deletes.
  ASSERT_TRUE(vx::mat_set_value(m, 1, 1, 1e-13, false));
  EXPECT_EQ(get_nonzeros(lp.get()), 0);
  ASSERT_TRUE(set_mat(lp.get(), 1, 1, 2));
  EXPECT_EQ(get_nonzeros(lp.get()), 1);
  ASSERT_TRUE(vx::mat_set_value(m, 1, 1, 1e-13, false));
  EXPECT_EQ(get_nonzeros(lp.get()), 0);

  // -1 stands for a position outside the matrix and comes with a message; -2 means the position is
  // valid but holds no entry. The model has 2 rows and 2 columns, so index 3 is the first one too
  // high.
  EXPECT_EQ(vx::mat_findelm(m, 0, 3), -1);
  EXPECT_TRUE(log.saw("mat_findelm: Column 3 out of range\n"));
  EXPECT_EQ(vx::mat_findelm(m, 0, 2), -2);
  EXPECT_EQ(vx::mat_findelm(m, 3, 1), -1);
  EXPECT_TRUE(log.saw("mat_findelm: Row 3 out of range\n"));

  // Every stored value passes the precision rounding.
  ASSERT_TRUE(set_mat(lp.get(), 2, 2, 3.0 - 1e-13));
  EXPECT_EQ(get_mat(lp.get(), 2, 2), 3.0);
}

// Four rows of two entries make 8 nonzeros; deleting row 2 leaves 6 and moves the 9 from row 4 to
// row 3.
TEST(StoreMatrix, LazyRowDeleteLeavesCompactStorage) {
  model_ptr lp = quiet_model(0, 2);
  const double r[] = {0, 1, 2};
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(add_constraint(lp.get(), r, ROW_LE, k));
  ASSERT_TRUE(set_mat(lp.get(), 4, 2, 9));
  ASSERT_TRUE(del_constraint(lp.get(), -2));
  // Checked before any read, because a read might tidy up marked entries and hide them.
  EXPECT_FALSE(lp->matrix->has_marked);
  EXPECT_EQ(get_mat(lp.get(), 3, 2), 9);  // the former row 4
  EXPECT_EQ(get_nonzeros(lp.get()), 6);
  expect_matrix_invariants(lp.get());
  EXPECT_EQ(vx::mat_drop_zeros(lp->matrix), 0);
}

TEST(StoreMatrix, RandomRowEntryModeEqualsNormalEntry) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // b copies its size from a, since drawing again could give another one.
    model_ptr a = quiet_model(pick(0, 2), pick(1, 3)), b = quiet_model(a->n_rows, a->n_columns);
    ASSERT_TRUE(set_add_rowmode(b.get(), 1));
    // The same calls on both models; b stays in row-entry mode throughout.
    for (int step = 0; step < 60; ++step) {
      // With no rows, ops 7 and 9 match no branch and the step does nothing.
      int op = pick(0, 9), R = a->n_rows, C = a->n_columns;
      std::vector<double> v;
      std::vector<int> idx;
      if (op <= 4) {
        int type = pick(1, 3);
        double rh = pick(0, 1);
        // A pick of 0 puts an explicit zero into the sparse list, and both modes have to treat it
        // alike.
        for (int j = C; j >= 1; --j)
          if (pick(0, 1)) idx.push_back(j), v.push_back(pick(-8, 8) / 2.0);
        for (model_rec* lp : {a.get(), b.get()})
          ASSERT_TRUE(add_constraintex(lp, static_cast<int>(idx.size()), v.data(), idx.data(), type, rh));
      } else if (op == 5) {
        v.assign(R + 1, 0);
        for (auto& x : v) x = pick(0, 1) ? pick(-8, 8) / 2.0 : 0;
        for (model_rec* lp : {a.get(), b.get()}) ASSERT_TRUE(add_column(lp, v.data()));
      } else if (op == 6) {
        // Element 0 gets a value too; whatever it does to the objective constant is compared
        // through get_rh at the end.
        v.assign(C + 1, 0);
        for (auto& x : v) x = pick(-4, 4);
        for (model_rec* lp : {a.get(), b.get()}) ASSERT_TRUE(set_obj_fn(lp, v.data()));
      } else if (op == 7 && R > 0) {
        int i = pick(1, R), t = pick(1, 3);
        for (model_rec* lp : {a.get(), b.get()}) ASSERT_TRUE(set_constr_type(lp, i, t));
      } else if (op == 8) {
        vbool mx = static_cast<vbool>(pick(0, 1));
        for (model_rec* lp : {a.get(), b.get()}) ASSERT_TRUE(set_sense(lp, mx));
      } else if (R > 0) {
        int i = pick(0, R);
        v.assign(C + 1, 0);
        for (auto& x : v) x = pick(0, 2) ? 0 : pick(-4, 4);
        for (model_rec* lp : {a.get(), b.get()}) ASSERT_TRUE(set_row(lp, i, v.data()));
      }
    }
    // The mode ends before any comparison: get_mat does not read in row-entry mode, and the
    // invariants describe column order.
    ASSERT_TRUE(set_add_rowmode(b.get(), 0));
    ASSERT_NO_FATAL_FAILURE(expect_matrix_invariants(b.get()));
    ASSERT_EQ(get_nonzeros(a.get()), get_nonzeros(b.get()));
    for (int i = 0; i <= a->n_rows; ++i) {
      ASSERT_EQ(get_rh(a.get(), i), get_rh(b.get(), i));
      for (int j = 1; j <= a->n_columns; ++j) {
        ASSERT_EQ(get_mat(a.get(), i, j), get_mat(b.get(), i, j)) << i << "," << j;
        ASSERT_EQ(vx::mat_get_value(a->matrix, i, j), vx::mat_get_value(b->matrix, i, j));
      }
    }
  }
}
