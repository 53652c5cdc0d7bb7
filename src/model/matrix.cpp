// The sparse constraint matrix (see matrix.hpp for the storage contract).
#include "model/matrix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "frame/limits.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"
#include "model/names.hpp"
#include "model/store.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

// The smallest element capacity mat_grow_elements asks for. From there capacity rises in steps of
// a quarter, so small models allocate their element arrays once.
constexpr int kMinElemCapacity = 10000;

// True only for the matrix its model points to. Other matrices may carry a model pointer as well,
// but their values are stored without scaling or sign change and their edits raise no refactor
// request.
bool is_model_matrix(const sparse_matrix* m) { return m->model && m->model->matrix == m; }

template <class T>
bool resize_array(model_rec* model, T** p, long long n) {
  // A size of zero is raised to one, since realloc with zero bytes may free the block and return
  // null, which would look like a failure here.
  if (n < 1) n = 1;
  // The result goes to q first: when realloc fails the old block is still valid and still owned
  // through *p. Added slots are uninitialised, so the callers fill them.
  void* q = std::realloc(*p, sizeof(T) * static_cast<size_t>(n));
  if (!q) {
    report(model, 1, "alloc of %lld bytes failed\n", static_cast<long long>(sizeof(T)) * n);
    return false;
  }
  *p = static_cast<T*>(q);
  return true;
}

// Capacity increment of the growth rule.
int grow_step(int n, int extra) {
  // The increment is extra times 1.5 to the power extra/(extra+n+1), so a request that is large
  // against n gets more slack. With n = 999 and extra = 1000 the power is 0.5 and the step 1224;
  // with n = 0 and extra = 11 the formula gives 15 and the floor of 100 wins.
  double e = extra;
  double f = std::floor(e * std::pow(1.5, std::fabs(e) / (e + n + 1)));
  return std::max(100, static_cast<int>(f));
}

// Model row / column of stored (row, column): in row-entry mode stored
// column r+1 holds model row r and the stored row is the model column.
inline int model_row_of(const sparse_matrix* m, int srow, int scol) { return m->row_mode ? scol - 1 : srow; }
inline int model_col_of(const sparse_matrix* m, int srow, int scol) { return m->row_mode ? srow : scol; }

// The value to store at stored (srow, scol): rounded, then on the model's
// matrix scaled (do_scale) and negated in a greater-or-equal row (apply_sign).
double stored_value(const sparse_matrix* m, int srow, int scol, double v, bool do_scale, bool apply_sign) {
  // Rounding comes before scaling, so drop_eps acts on the value in the caller's units and not on
  // the scaled one.
  v = round_to_precision(v, m->drop_eps);
  if (!is_model_matrix(m)) return v;
  model_rec* model = m->model;
  // Scale factors and row signs belong to model rows and columns, so the stored coordinates are
  // translated first. In row mode stored (4, 3) is model row 2, column 4.
  int r = model_row_of(m, srow, scol), c = model_col_of(m, srow, scol);
  if (do_scale && is_scaled(model)) v = to_stored_coef(model, v, r, c);
  if (apply_sign && is_chsign(model, r)) v = my_chsign(true, v);
  return v;
}

// Removes elements whose row was marked by a lazy delete.
void compact_marked(sparse_matrix* m) {
  // Squeezes the arrays in one forward pass. The write position w never overtakes the read
  // position r, so this works in place. Each old column end is read before it is overwritten, and
  // r runs on from column to column because the old start of a column is by then gone.
  if (!m->has_marked) return;
  int w = 0, r = 0;
  for (int j = 1; j <= m->columns; ++j) {
    int end = m->column_ends[j];
    for (; r < end; ++r) {
      if (m->elem_row[r] < 0) continue;
      m->elem_row[w] = m->elem_row[r];
      m->elem_col[w] = j;
      m->value[w] = m->value[r];
      ++w;
    }
    m->column_ends[j] = w;
  }
  m->has_marked = 0;
  m->row_index_valid = 0;
}

// Must run before anything that relies on ascending rows in a column or uses a row number as an
// array index: a marked element carries a negative row and breaks both.
inline void ensure_compact(sparse_matrix* m) {
  if (m->has_marked) compact_marked(m);
}

// Raises the flag only for the model's own matrix; an edit of a separate matrix leaves the model's
// request as it is.
void mark_refactor(sparse_matrix* m) {
  if (is_model_matrix(m)) m->model->refactor_request = 1;
}

// Search of `row` within stored column `col`: position, or -2 and *ins.
int search_column(const sparse_matrix* m, int row, int col, int* ins) {
  // Needs ascending rows within the column and no marked elements. Halves the range until at most
  // five elements remain, then scans them. With rows 1, 4, 7 at positions 10 to 12, a search for
  // row 5 stops at 7 and reports insert position 12.
  int lo = m->column_ends[col - 1], hi = m->column_ends[col] - 1;
  if (lo > hi) {
    // An empty column has one possible insert position, its start, which is also its end.
    if (ins) *ins = lo;
    return -2;
  }
  while (hi - lo + 1 > 5) {
    int mid = lo + (hi - lo) / 2;
    int r = m->elem_row[mid];
    if (r == row) return mid;
    if (r < row) lo = mid + 1;
    else hi = mid - 1;
  }
  for (int p = lo; p <= hi; ++p) {
    int r = m->elem_row[p];
    if (r == row) return p;
    if (r > row) {
      if (ins) *ins = p;
      return -2;
    }
  }
  // All remaining rows are smaller, so the new element belongs just after the range. This holds
  // after halving too, because what was cut off above hi has larger rows.
  if (ins) *ins = hi + 1;
  return -2;
}

// Ensures stored column capacity and count reach `col` (new columns empty).
bool extend_columns(sparse_matrix* m, int col) {
  // Does nothing when the column already exists; it never shrinks the matrix. Capacity is secured
  // before the count changes, so a failed growth leaves the column count as it was.
  if (col <= m->columns) return true;
  if (col > m->column_capacity && !mat_grow_columns(m, col - m->columns)) return false;
  int nz = m->column_ends[m->columns];
  // Spare slots may hold an element count from an earlier growth, so they are set to the current
  // total here. Otherwise the new columns would not be empty.
  for (int j = m->columns + 1; j <= col; ++j) m->column_ends[j] = nz;
  m->columns = col;
  return true;
}

// Rows own no storage of their own apart from the row index, so a new row only needs room in
// row_ends. The index is dropped because it has no entry for the added rows.
bool extend_rows(sparse_matrix* m, int row) {
  if (row <= m->rows) return true;
  if (row > m->row_capacity && !mat_grow_rows(m, row - m->rows)) return false;
  m->rows = row;
  m->row_index_valid = 0;
  return true;
}

// One coefficient on its way into storage. idx is a stored row when a stored column is being
// written, and a stored column when a stored row is being written.
struct entry {
  int idx;
  double v;
};

// Sorted entries (by idx) from index or dense form. Index form keeps every
// entry (values stored as given after rounding); dense form keeps those with
// magnitude above drop_eps over first..last. False on an index outside
// [lo, hi] or a repeated index.
bool gather(const sparse_matrix* m, int count, const double* values, const int* idx, int first, int last, int lo,
            int hi, bool skip_small_indexed, std::vector<entry>& out) {
  out.clear();
  // An index list without values is accepted only when it is empty. With neither list nor values
  // the result is an empty set and true, which lets the set calls clear a row or column.
  if (idx && !values) return count == 0;
  if (idx) {
    if (count < 0) return false;
    out.reserve(count);
    for (int k = 0; k < count; ++k) {
      if (skip_small_indexed && std::fabs(values[k]) <= m->drop_eps) continue;
      out.push_back({idx[k], values[k]});
    }
    // Sorting puts equal indices next to each other, so the loop below finds a repeat by comparing
    // neighbours, and the raw operations get the ascending order they need.
    std::stable_sort(out.begin(), out.end(), [](const entry& a, const entry& b) { return a.idx < b.idx; });
    for (size_t k = 0; k < out.size(); ++k) {
      if (out[k].idx < lo || out[k].idx > hi) return false;
      if (k && out[k].idx == out[k - 1].idx) return false;
    }
  } else if (values) {
    // The dense form is indexed by row or column number itself, so it comes out sorted and without
    // repeats. The array must reach up to last.
    for (int k = first; k <= last; ++k)
      if (std::fabs(values[k]) > m->drop_eps) out.push_back({k, values[k]});
  }
  return true;
}

// ---- raw operations on the stored orientation ----

// Replaces stored column `col` by entries (sorted stored rows).
bool raw_set_column(sparse_matrix* m, int col, const std::vector<entry>& e, bool do_scale, bool apply_sign) {
  if (!extend_columns(m, col)) return false;
  int beg = m->column_ends[col - 1], end = m->column_ends[col];
  int nz = m->column_ends[m->columns];
  // The difference in size decides how far the later elements move. Replacing 3 elements by 5
  // gives diff = 2, so the tail moves up two slots and each end from col onwards rises by two.
  int diff = static_cast<int>(e.size()) - (end - beg);
  // Growth comes before any element is moved, so a failure here leaves the stored coefficients
  // untouched. It may reallocate, so the arrays are addressed through m afterwards.
  if (diff > 0 && !mat_grow_elements(m, diff)) return false;
  int tail = nz - end;
  // memmove is required because source and target overlap whenever the tail is longer than the
  // shift.
  if (diff != 0 && tail > 0) {
    std::memmove(m->elem_row + end + diff, m->elem_row + end, sizeof(int) * tail);
    std::memmove(m->elem_col + end + diff, m->elem_col + end, sizeof(int) * tail);
    std::memmove(m->value + end + diff, m->value + end, sizeof(double) * tail);
  }
  int p = beg;
  for (const entry& x : e) {
    m->elem_row[p] = x.idx;
    m->elem_col[p] = col;
    m->value[p] = stored_value(m, x.idx, col, x.v, do_scale, apply_sign);
    ++p;
  }
  for (int j = col; j <= m->columns; ++j) m->column_ends[j] += diff;
  m->row_index_valid = 0;
  return true;
}

// Replaces stored row `row` by entries (sorted stored columns), merging
// into the columns in one pass.
bool raw_set_row(sparse_matrix* m, int row, const std::vector<entry>& e, bool do_scale, bool apply_sign) {
  // The entries are sorted, so the last one names the highest column needed. Columns beyond the
  // present count are created empty before the merge walks them.
  if (!e.empty() && !extend_columns(m, e.back().idx)) return false;
  if (!extend_rows(m, row)) return false;
  int nz = m->column_ends[m->columns];
  int old_in_row = 0;
  // The row index may be out of date, so the old elements of the row are counted by a full scan.
  // The new total is the old one less these, plus the new entries.
  for (int p = 0; p < nz; ++p) old_in_row += (m->elem_row[p] == row);
  int newnz = nz - old_in_row + static_cast<int>(e.size());
  // The merge goes into separate arrays because some columns may gain an element and others lose
  // one. Written in place, a gain could overwrite elements not yet read.
  std::vector<int> nr(newnz), nc(newnz);
  std::vector<double> nv(newnz);
  size_t k = 0;
  int w = 0, p = 0;
  for (int j = 1; j <= m->columns; ++j) {
    int end = m->column_ends[j];
    // True when this column has no new entry. Otherwise the entry goes in before the first stored
    // row greater than row, or at the column's end when there is none, which keeps the rows
    // ascending.
    bool placed = !(k < e.size() && e[k].idx == j);
    for (; p < end; ++p) {
      int r = m->elem_row[p];
      if (!placed && r > row) {
        nr[w] = row, nc[w] = j, nv[w] = stored_value(m, row, j, e[k].v, do_scale, apply_sign);
        ++w, ++k, placed = true;
      }
      // The old element of the row is dropped in either case: a new entry replaces it, and a
      // column without an entry loses it.
      if (r == row) continue;
      nr[w] = r, nc[w] = j, nv[w] = m->value[p];
      ++w;
    }
    if (!placed) {
      nr[w] = row, nc[w] = j, nv[w] = stored_value(m, row, j, e[k].v, do_scale, apply_sign);
      ++w, ++k;
    }
    m->column_ends[j] = w;
  }
  if (newnz > m->elem_capacity && !mat_grow_elements(m, newnz - nz)) return false;
  if (newnz) {
    std::memcpy(m->elem_row, nr.data(), sizeof(int) * newnz);
    std::memcpy(m->elem_col, nc.data(), sizeof(int) * newnz);
    std::memcpy(m->value, nv.data(), sizeof(double) * newnz);
  }
  m->row_index_valid = 0;
  return true;
}

// Appends entries (sorted stored columns) as stored row `row`, which must
// hold no elements and be the largest row number present.
int raw_add_row(sparse_matrix* m, int row, const std::vector<entry>& e, double multiplier, bool do_scale,
                bool apply_sign) {
  if (!e.empty() && !extend_columns(m, e.back().idx)) return mat_no_memory;
  if (!extend_rows(m, row)) return mat_no_memory;
  int k = static_cast<int>(e.size());
  // An empty row still counts: the row number was extended above, and only the element work is
  // skipped.
  if (k == 0) return 0;
  if (!mat_grow_elements(m, k)) return mat_no_memory;
  // pos is the number of entries not yet placed, which is also how far the end of the current
  // column moves. Columns are handled from last to first, so each block moves into space already
  // vacated and column_ends[j - 1] is still the old value when read.
  int pos = k;
  for (int j = m->columns; j >= 1 && pos > 0; --j) {
    int beg = m->column_ends[j - 1], end = m->column_ends[j];
    bool has = e[pos - 1].idx == j;
    // The column's old elements move by the number of entries that belong to earlier columns. With
    // two elements in column 1, one in column 2 and an entry for each, column 2's element moves
    // from 2 to 3, the new ones land at 4 and 2, and the ends become 3 and 5.
    int off = pos - (has ? 1 : 0);
    if (off > 0 && end > beg) {
      std::memmove(m->elem_row + beg + off, m->elem_row + beg, sizeof(int) * (end - beg));
      std::memmove(m->elem_col + beg + off, m->elem_col + beg, sizeof(int) * (end - beg));
      std::memmove(m->value + beg + off, m->value + beg, sizeof(double) * (end - beg));
    }
    if (has) {
      // The new element goes behind the column's old ones. This keeps the rows ascending only
      // because row is the largest row number present.
      int q = end + off;
      m->elem_row[q] = row;
      m->elem_col[q] = j;
      m->value[q] = stored_value(m, row, j, e[pos - 1].v * multiplier, do_scale, apply_sign);
    }
    m->column_ends[j] = end + pos;
    pos = off;
  }
  m->row_index_valid = 0;
  return k;
}

// Appends entries (sorted stored rows) as stored column `col`, which must be
// the last column and hold no elements.
int raw_add_column(sparse_matrix* m, int col, const std::vector<entry>& e, double multiplier, bool do_scale,
                   bool apply_sign) {
  // Room for the column, its highest row and its elements is secured in that order before anything
  // is written. The result is the number of elements added, or mat_no_memory.
  if (!extend_columns(m, col)) return mat_no_memory;
  if (!e.empty() && !extend_rows(m, e.back().idx)) return mat_no_memory;
  int k = static_cast<int>(e.size());
  if (k && !mat_grow_elements(m, k)) return mat_no_memory;
  int nz = m->column_ends[m->columns];
  int p = nz;
  for (const entry& x : e) {
    m->elem_row[p] = x.idx;
    m->elem_col[p] = col;
    // The multiplier is applied before stored_value, so the product is what gets rounded, scaled
    // and signed.
    m->value[p] = stored_value(m, x.idx, col, x.v * multiplier, do_scale, apply_sign);
    ++p;
  }
  for (int j = col; j <= m->columns; ++j) m->column_ends[j] = p;
  m->row_index_valid = 0;
  return k;
}

// A column out of range is ignored. Positions do not change, so a valid row index stays valid.
void raw_scale_column(sparse_matrix* m, int col, double f) {
  if (col < 1 || col > m->columns) return;
  for (int p = m->column_ends[col - 1]; p < m->column_ends[col]; ++p) m->value[p] *= f;
}

// Scans every element instead of using the row index, so it works whether or not that index is
// built and does not spend time building it.
void raw_scale_row(sparse_matrix* m, int row, double f) {
  int nz = m->column_ends[m->columns];
  for (int p = 0; p < nz; ++p)
    if (m->elem_row[p] == row) m->value[p] *= f;
}

// Opens (delta > 0) or removes (delta < 0) stored rows at base.
bool raw_shift_rows(sparse_matrix* m, int base, bool lazy, int delta) {
  int nz = m->column_ends[m->columns];
  if (delta > 0) {
    // A base past the end is pulled back to the next free row, so it acts as an append. Otherwise
    // rows from base on move up: base 3 and delta 2 turn rows 2, 3, 5 into 2, 5, 7.
    if (base > m->rows + 1) base = m->rows + 1;
    if (base < 0) base = 0;
    for (int p = 0; p < nz; ++p)
      if (m->elem_row[p] >= base) m->elem_row[p] += delta;
    if (!extend_rows(m, m->rows + delta)) return false;
    m->row_index_valid = 0;
    return true;
  }
  // Row 0 cannot be removed, and a base outside the matrix is a successful no-op.
  if (base < 1 || base > m->rows) return true;
  int n = -delta;
  // The count is cut to the rows that exist: with 5 rows, base 4 and delta -3 remove only rows 4
  // and 5.
  if (base + n - 1 > m->rows) n = m->rows - base + 1;
  int last = base + n - 1;
  if (lazy) {
    for (int p = 0; p < nz; ++p) {
      int r = m->elem_row[p];
      // Elements marked by an earlier delete no longer have a row number, so they must not be
      // renumbered.
      if (r < 0) continue;
      if (r >= base && r <= last) m->elem_row[p] = -1, m->has_marked = 1;
      else if (r > last) m->elem_row[p] = r - n;
    }
  } else {
    int w = 0, r = 0;
    for (int j = 1; j <= m->columns; ++j) {
      int end = m->column_ends[j];
      for (; r < end; ++r) {
        int row = m->elem_row[r];
        if (row >= base && row <= last) continue;
        // Rows above the removed block close the gap. Each shifts by the same n, so the order
        // within a column is kept.
        m->elem_row[w] = row > last ? row - n : row;
        m->elem_col[w] = j;
        m->value[w] = m->value[r];
        ++w;
      }
      m->column_ends[j] = w;
    }
  }
  m->rows -= n;
  m->row_index_valid = 0;
  return true;
}

// Opens (delta > 0) or removes (delta < 0) stored columns at base.
bool raw_shift_columns(sparse_matrix* m, int base, int delta) {
  if (delta > 0) {
    if (base < 1) base = 1;
    if (base > m->columns + 1) base = m->columns + 1;
    int old = m->columns;
    if (m->columns + delta > m->column_capacity && !mat_grow_columns(m, delta)) return false;
    // Ends are copied from the top down so that none is overwritten before it is moved. The opened
    // columns then get the end of column base - 1, which makes them empty. Ends 0, 2, 5, 6 with
    // base 2 and delta 1 become 0, 2, 2, 5, 6.
    for (int j = old; j >= base; --j) m->column_ends[j + delta] = m->column_ends[j];
    for (int j = base; j < base + delta; ++j) m->column_ends[j] = m->column_ends[base - 1];
    m->columns = old + delta;
    int nz = m->column_ends[m->columns];
    // Elements do not move when columns open; only their recorded column number changes, from the
    // first element behind the gap onwards.
    for (int p = m->column_ends[base - 1]; p < nz; ++p) m->elem_col[p] += delta;
    m->row_index_valid = 0;
    return true;
  }
  if (base < 1 || base > m->columns) return true;
  int n = -delta;
  if (base + n - 1 > m->columns) n = m->columns - base + 1;
  int last = base + n - 1;
  // The removed columns occupy the positions from `from` up to but not including `to`. Ends 0, 2,
  // 5, 6 with column 2 removed give from 2, to 5 and gone 3, and the ends become 0, 2, 3.
  int from = m->column_ends[base - 1], to = m->column_ends[last];
  int nz = m->column_ends[m->columns];
  int gone = to - from;
  if (gone > 0 && nz > to) {
    std::memmove(m->elem_row + from, m->elem_row + to, sizeof(int) * (nz - to));
    std::memmove(m->elem_col + from, m->elem_col + to, sizeof(int) * (nz - to));
    std::memmove(m->value + from, m->value + to, sizeof(double) * (nz - to));
  }
  for (int j = last + 1; j <= m->columns; ++j) m->column_ends[j - n] = m->column_ends[j] - gone;
  m->columns -= n;
  for (int p = from; p < nz - gone; ++p) m->elem_col[p] -= n;
  m->row_index_valid = 0;
  return true;
}

}  // namespace

// ---- creation and growth ----

sparse_matrix* mat_new(model_rec* model, int rows, int columns, double drop_eps) {
  if (rows < 0 || columns < 0) return nullptr;
  // Zeroed memory matters: the growth functions take a null array pointer as the sign of a first
  // allocation, and realloc and free both accept null.
  auto* m = static_cast<sparse_matrix*>(std::calloc(1, sizeof(sparse_matrix)));
  if (!m) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(sparse_matrix)));
    return nullptr;
  }
  m->model = model;
  m->drop_eps = drop_eps;
  // Space is made while both counts are still zero, and the counts are set only once it exists.
  // The extra row and column leave room for one more before the next growth.
  bool ok = mat_grow_rows(m, rows + 1) && mat_grow_columns(m, columns + 1);
  if (ok) {
    m->rows = rows;
    m->columns = columns;
    ok = mat_grow_elements(m, std::max(rows, columns) + 1);
  }
  if (!ok) {
    // The release copes with a half-built matrix, since arrays not yet allocated are still null.
    mat_release(&m);
    return nullptr;
  }
  return m;
}

// Accepts null and an already released pointer. The caller's pointer is cleared, but other copies
// of it, such as one held by the model, are not; the model itself is not freed.
void mat_release(sparse_matrix** matrix) {
  if (!matrix || !*matrix) return;
  sparse_matrix* m = *matrix;
  std::free(m->elem_col);
  std::free(m->elem_row);
  std::free(m->value);
  std::free(m->column_ends);
  std::free(m->row_order);
  std::free(m->row_ends);
  std::free(m);
  *matrix = nullptr;
}

// Past the model's limits the capacity arithmetic would leave int; the
// building calls refuse such sizes with their own message first.
static bool beyond_limit(sparse_matrix* m, int count, int extra, int limit) {
  // The limit is compared by subtraction so that count + extra is not formed here. One above the
  // limit is allowed, since mat_new asks for one more than its count: with limit 100 and count 60,
  // 41 more pass and 42 are refused.
  if (extra <= limit + 1 - count) return false;
  report(m->model, VERB_ERROR, "mat_grow: %d + %d exceeds the largest model\n", count, extra);
  return true;
}

// Enlarges capacity only; the caller raises m->rows afterwards. A negative extra counts as zero.
bool mat_grow_rows(sparse_matrix* m, int extra) {
  if (extra < 0) extra = 0;
  if (m->row_ends && m->row_capacity >= m->rows + extra) return true;
  if (beyond_limit(m, m->rows, extra, max_rows)) return false;
  int cap = m->row_capacity + grow_step(m->rows, extra);
  if (cap < m->rows + extra) cap = m->rows + extra;
  // One slot more than the capacity, because the ends are indexed from 0 up to and including the
  // last row.
  if (!resize_array(m->model, &m->row_ends, cap + 1LL)) return false;
  // Clearing starts at the old capacity itself, a slot the last row may be using, so the row index
  // is marked invalid below.
  for (int i = m->row_capacity; i <= cap; ++i) m->row_ends[i] = 0;
  m->row_capacity = cap;
  m->row_index_valid = 0;
  return true;
}

// Like mat_grow_rows it changes capacity and not the count. The column ends are real data, not a
// rebuildable index, so the existing ones are kept and the spare slots get the current element
// total.
bool mat_grow_columns(sparse_matrix* m, int extra) {
  if (extra < 0) extra = 0;
  if (m->column_ends && m->column_capacity >= m->columns + extra) return true;
  if (beyond_limit(m, m->columns, extra, max_columns)) return false;
  int cap = m->column_capacity + grow_step(m->columns, extra);
  if (cap < m->columns + extra) cap = m->columns + extra;
  bool fresh = m->column_ends == nullptr;
  if (!resize_array(m->model, &m->column_ends, cap + 1LL)) return false;
  int nz = fresh ? 0 : m->column_ends[m->columns];
  if (fresh) m->column_ends[0] = 0;
  for (int j = m->columns + 1; j <= cap; ++j) m->column_ends[j] = nz;
  if (fresh)
    for (int j = 0; j <= m->columns && j <= cap; ++j) m->column_ends[j] = 0;
  m->column_capacity = cap;
  return true;
}

// Makes room for extra elements beyond those stored. Row, column, value and row_order arrays grow
// together, so the single elem_capacity holds for each of them.
bool mat_grow_elements(sparse_matrix* m, int extra) {
  int nz = m->column_ends ? m->column_ends[m->columns] : 0;
  long long need = static_cast<long long>(nz) + std::max(extra, 0);
  if (m->elem_col && need <= m->elem_capacity) return true;
  double e = std::max(extra, 0);
  // Same rule as grow_step, in 64 bits. With 9000 elements and 2000 more, the formula asks for
  // about 2150, so about 11150 in total; capacity then steps from 10000 to 12500.
  long long wanted = std::max<long long>(extra, static_cast<long long>(std::floor(e * std::pow(1.5, e / (e + nz + 1)))));
  if (m->elem_col) wanted += nz;
  wanted = std::max(wanted, need);
  long long cap = m->elem_capacity;
  if (cap < kMinElemCapacity) cap = kMinElemCapacity;
  while (cap < wanted) cap += cap / 4;
  // Positions are int, so capacity stops at the largest int. If even that is below the need, the
  // call fails before any array is touched.
  if (cap > 0x7fffffffLL) cap = 0x7fffffffLL;
  if (cap < need) return false;
  // Capacity is recorded only after the four arrays have grown. If one fails, those already
  // enlarged merely have unused room and the old capacity is still true for each.
  if (!resize_array(m->model, &m->elem_col, cap) || !resize_array(m->model, &m->elem_row, cap) ||
      !resize_array(m->model, &m->value, cap) || !resize_array(m->model, &m->row_order, cap))
    return false;
  m->elem_capacity = static_cast<int>(cap);
  return true;
}

// ---- counts and search ----

int mat_element_count(const sparse_matrix* m) {
  // A null matrix counts as empty. The parameter is const, yet the call may squeeze out marked
  // elements, so positions obtained earlier are no longer reliable if there were marks.
  if (!m) return 0;
  // Marked elements of a lazy row delete are no longer part of the model.
  if (m->has_marked) compact_marked(const_cast<sparse_matrix*>(m));
  return m->column_ends[m->columns];
}

// Takes a stored column: in row mode the elements of model row r are counted with j = r + 1. Out
// of range gives 0, the same as an empty column.
int mat_col_count(const sparse_matrix* m, int j) {
  if (j < 1 || j > m->columns) return 0;
  return m->column_ends[j] - m->column_ends[j - 1];
}

// Needs the row index and builds it if necessary. A result of 0 can mean an empty row, a row out
// of range or an index that could not be built.
int mat_row_count(sparse_matrix* m, int i) {
  if (i < 0 || i > m->rows || !mat_prepare(m)) return 0;
  return i == 0 ? m->row_ends[0] : m->row_ends[i] - m->row_ends[i - 1];
}

// Returns the element's position, -2 when the coefficient is absent, or -1 when a coordinate is
// out of range. Coordinates are stored ones; row mode is not translated here.
int mat_findelm(sparse_matrix* m, int row, int column) {
  if (column < 1 || column > m->columns) {
    report(m->model, 3, "mat_findelm: Column %d out of range\n", column);
    return -1;
  }
  if (row < 0 || row > m->rows) {
    report(m->model, 3, "mat_findelm: Row %d out of range\n", row);
    return -1;
  }
  ensure_compact(m);
  return search_column(m, row, column, nullptr);
}

// Returns like mat_findelm, and on -2 also gives the position where the element would go. Without
// strict, a row or column past the end counts as absent rather than as an error, which
// mat_set_value relies on to add new columns.
int mat_findins(sparse_matrix* m, int row, int column, int* insert_pos, bool strict) {
  int ins = 0;
  if (column < 1) {
    report(m->model, 3, "mat_findins: Column %d out of range\n", column);
    return -1;
  }
  // Squeezing must come before any position is taken from column_ends, since it moves elements.
  ensure_compact(m);
  if (column > m->columns) {
    if (strict) {
      report(m->model, 3, "mat_findins: Column %d out of range\n", column);
      return -1;
    }
    // A column past the last one would start behind all present elements.
    if (insert_pos) *insert_pos = m->column_ends[m->columns];
    return -2;
  }
  if (row < 0) {
    report(m->model, 3, "mat_findins: Row %d out of range\n", row);
    return -1;
  }
  if (row > m->rows) {
    if (strict) {
      report(m->model, 3, "mat_findins: Row %d out of range\n", row);
      return -1;
    }
    if (insert_pos) *insert_pos = m->column_ends[column];
    return -2;
  }
  int r = search_column(m, row, column, &ins);
  if (r == -2 && insert_pos) *insert_pos = ins;
  return r;
}

// Takes model coordinates and translates them in row mode. The number returned is the stored one,
// so on the model's matrix it still carries scaling and row sign. An absent or out-of-range
// element reads as 0.
double mat_get_value(sparse_matrix* m, int row, int column) {
  int sr = row, sc = column;
  if (m->row_mode) sr = column, sc = row + 1;
  if (sc < 1 || sc > m->columns || sr < 0 || sr > m->rows) return 0;
  ensure_compact(m);
  int p = search_column(m, sr, sc, nullptr);
  return p >= 0 ? m->value[p] : 0;
}

// ---- changing values ----

bool mat_set_value(sparse_matrix* m, int row, int column, double value, bool do_scale) {
  bool model_mat = is_model_matrix(m);
  // The edits below address storage by model row and column, so the model's matrix is first turned
  // back to column order.
  if (model_mat && m->row_mode) mat_flip_orientation(m, true);
  // Kept unrounded and unscaled for the helper column at the end, because value is changed on the
  // way.
  double input = value;
  // A value below drop_eps becomes exactly 0, which selects the delete branch for a present
  // element and does nothing for an absent one.
  value = std::fabs(value) < m->drop_eps ? 0 : round_to_precision(value, m->drop_eps);
  if (column > m->columns) {
    if (model_mat) {
      if (!grow_col_space(m->model, column - m->columns)) return false;
    } else if (!mat_grow_columns(m, column - m->columns)) {
      return false;
    }
  }
  int ins = 0;
  int pos = mat_findins(m, row, column, &ins, false);
  if (pos == -1) return false;
  mark_refactor(m);
  if (pos == -2) {
    if (std::fabs(value) > m->drop_eps) {
      // Missing columns are created for a new element, but missing rows are not.
      if (row > m->rows) return false;
      if (!mat_grow_elements(m, 1)) return false;
      if (column > m->columns) {
        if (model_mat) {
          if (!shift_columns(m->model, m->model->n_columns + 1, column - m->model->n_columns)) return false;
        } else if (!extend_columns(m, column)) {
          return false;
        }
        // The position found earlier was for a column that did not exist yet, so it is taken again
        // from the ends now that the column is there.
        ins = m->column_ends[column - 1];
      }
      int nz = m->column_ends[m->columns];
      int tail = nz - ins;
      if (tail > 0) {
        std::memmove(m->elem_row + ins + 1, m->elem_row + ins, sizeof(int) * tail);
        std::memmove(m->elem_col + ins + 1, m->elem_col + ins, sizeof(int) * tail);
        std::memmove(m->value + ins + 1, m->value + ins, sizeof(double) * tail);
      }
      if (model_mat) {
        // Scaling comes first, then the sign of a greater-or-equal row, the same order as in
        // stored_value.
        if (do_scale && is_scaled(m->model)) value = to_stored_coef(m->model, value, row, column);
        value = my_chsign(is_chsign(m->model, row), value);
      }
      m->elem_row[ins] = row;
      m->elem_col[ins] = column;
      m->value[ins] = value;
      for (int j = column; j <= m->columns; ++j) m->column_ends[j]++;
      m->row_index_valid = 0;
    }
  } else if (std::fabs(value) > m->drop_eps) {
    if (model_mat) {
      if (do_scale && is_scaled(m->model)) value = to_stored_coef(m->model, value, row, column);
      value = my_chsign(is_chsign(m->model, row), value);
    }
    // Overwriting in place moves nothing, so the row index stays valid, unlike after an insert or
    // delete.
    m->value[pos] = value;
  } else {
    // The new value is zero, so the element is removed: later elements move down one slot and the
    // ends from this column on drop by one.
    int nz = m->column_ends[m->columns];
    int tail = nz - pos - 1;
    if (tail > 0) {
      std::memmove(m->elem_row + pos, m->elem_row + pos + 1, sizeof(int) * tail);
      std::memmove(m->elem_col + pos, m->elem_col + pos + 1, sizeof(int) * tail);
      std::memmove(m->value + pos, m->value + pos + 1, sizeof(double) * tail);
    }
    for (int j = column; j <= m->columns; ++j) m->column_ends[j]--;
    m->row_index_valid = 0;
  }
  // When the column has a helper column, that column must hold the negated coefficient. Setting 3
  // in a column whose helper is 8 also sets -3 in column 8. The original input is passed, so the
  // helper gets its own column's scaling.
  if (model_mat && m->model->free_split_map && column <= m->model->n_columns) {
    int helper = m->model->free_split_map[column];
    if (helper > 0 && helper != column && helper <= m->columns)
      return mat_set_value(m, row, helper, -input, do_scale);
  }
  return true;
}

bool mat_set_row(sparse_matrix* m, int row, int count, const double* values, const int* columns, bool do_scale,
                 bool check_row_mode) {
  bool model_mat = is_model_matrix(m);
  // In row mode the stored columns are the model rows plus one, so the last model row is columns -
  // 1.
  if (row < 0 || row > (m->row_mode ? m->columns - 1 : m->rows)) return false;
  ensure_compact(m);
  int ncols = m->row_mode ? m->rows : m->columns;
  if (model_mat) ncols = m->model->n_columns;
  std::vector<entry> e;
  // The columns must be distinct, so a count above the number of columns is refused before the
  // lists are read.
  if (columns && (count < 0 || count > ncols)) return false;
  if (!gather(m, count, values, columns, 1, ncols, 1, ncols, false, e)) return false;
  if (m->row_mode) {
    if (!check_row_mode) return false;
    // In row mode a model row is one stored column, so only that column is replaced. Otherwise the
    // row is spread over the columns and needs the full merge of raw_set_row.
    return raw_set_column(m, row + 1, e, do_scale, model_mat);
  }
  return raw_set_row(m, row, e, do_scale, model_mat);
}

bool mat_set_column(sparse_matrix* m, int column, int count, const double* values, const int* rows, bool do_scale,
                    bool check_row_mode) {
  bool model_mat = is_model_matrix(m);
  ensure_compact(m);
  int ncols = m->row_mode ? m->rows : m->columns;
  int nrows = m->row_mode ? m->columns - 1 : m->rows;
  if (model_mat) ncols = m->model->n_columns, nrows = m->model->n_rows;
  if (column < 1 || column > ncols) return false;
  std::vector<entry> e;
  // One more than the row count is allowed because row 0 can have an entry too.
  if (rows && (count < 0 || count > nrows + 1)) return false;
  if (!gather(m, count, values, rows, 0, nrows, 0, nrows, false, e)) return false;
  if (m->row_mode) {
    if (!check_row_mode) return false;
    for (entry& x : e) x.idx += 1;  // model row r is stored column r+1
    return raw_set_row(m, column, e, do_scale, model_mat);
  }
  return raw_set_column(m, column, e, do_scale, model_mat);
}

// Returns the number of elements added, 0 when nothing was stored, or mat_no_memory. A list that
// gather refuses is treated as an empty row, so callers must check their entries beforehand.
int mat_add_row(sparse_matrix* m, int count, const double* values, const int* columns, double multiplier,
                bool check_row_mode) {
  bool model_mat = is_model_matrix(m);
  ensure_compact(m);
  int ncols = m->row_mode ? m->rows : m->columns;
  if (model_mat) ncols = m->model->n_columns;
  std::vector<entry> e;
  try {
    if (!gather(m, count, values, columns, 1, ncols, 1, ncols, false, e)) e.clear();
  } catch (const std::bad_alloc&) {
    // The row cannot even be scanned: the model is out of memory.
    if (m->model) m->model->solve_status = STATUS_OUT_OF_MEMORY;
    return mat_no_memory;
  }
  if (m->row_mode) {
    if (!check_row_mode) return 0;
    // The model must already have counted the new row. With n_rows at 5, the row goes to stored
    // column 6 here and to stored row 5 in column order below.
    int target = model_mat ? m->model->n_rows + 1 : m->columns + 1;
    if (target <= m->columns) {  // already opened: must be the last, empty column
      std::vector<entry> none;
      if (!raw_set_column(m, target, none, false, false)) return 0;
    }
    // The last argument is false: row signs are not applied on this path, unlike in
    // mat_add_column.
    return raw_add_column(m, target, e, multiplier, model_mat, false);
  }
  int target = model_mat ? m->model->n_rows : m->rows + 1;
  // raw_add_row needs a row number at least as large as those present, so a smaller target is
  // moved behind the last stored row.
  if (target < m->rows) target = m->rows + 1;
  return raw_add_row(m, target, e, multiplier, model_mat, false);
}

int mat_add_column(sparse_matrix* m, int count, const double* values, const int* rows, double multiplier,
                   bool check_row_mode) {
  bool model_mat = is_model_matrix(m);
  ensure_compact(m);
  int nrows = m->row_mode ? m->columns - 1 : m->rows;
  if (model_mat) nrows = m->model->n_rows;
  std::vector<entry> e;
  if (rows) {
    if (count < 0) return 0;
    e.reserve(count);
    for (int k = 0; k < count; ++k) e.push_back({rows[k], values[k]});
    std::stable_sort(e.begin(), e.end(), [](const entry& a, const entry& b) { return a.idx < b.idx; });
    // After sorting, a negative row can only be at the front, so one test covers the list.
    if (!e.empty() && e.front().idx < 0) return 0;
    std::vector<entry> kept;
    for (size_t k = 0; k < e.size(); ++k) {
      // Rows above the model's last are left out, and sorting lets the loop stop at the first one.
      // With 4 rows, entries for rows 2, 6 and 0 store 0 and 2.
      if (e[k].idx > nrows) break;
      // Compared with the full sorted list and not with the kept entries, so a repeat is found
      // even if the first of the pair was too small to keep.
      if (k && e[k].idx == e[k - 1].idx) return -1;
      if (std::fabs(e[k].v) <= m->drop_eps) continue;
      kept.push_back(e[k]);
    }
    e.swap(kept);
  } else if (values) {
    for (int i = 0; i <= nrows; ++i)
      if (std::fabs(values[i]) > m->drop_eps) e.push_back({i, values[i]});
  }
  if (m->row_mode) {
    if (!check_row_mode) return 0;
    int target = model_mat ? m->model->n_columns : m->rows + 1;
    // Model row r is stored column r + 1. Adding one to each index keeps the order raw_add_row
    // needs.
    for (entry& x : e) x.idx += 1;
    return raw_add_row(m, target, e, multiplier, model_mat, model_mat);
  }
  int target = model_mat ? m->model->n_columns : m->columns + 1;
  if (target < m->columns) target = m->columns + 1;
  // raw_add_column appends at the end of storage and needs an empty column, so elements left in
  // the target are removed first.
  if (target <= m->columns && mat_col_count(m, target) > 0) {
    std::vector<entry> none;
    raw_set_column(m, target, none, false, false);
  }
  return raw_add_column(m, target, e, multiplier, model_mat, model_mat);
}

// Multiplies the stored numbers directly. In row mode the row is one contiguous stored column,
// otherwise the elements are searched out; the element order is unchanged.
void mat_scale_row(sparse_matrix* m, int row, double factor) {
  ensure_compact(m);
  if (m->row_mode) raw_scale_column(m, row + 1, factor);
  else raw_scale_row(m, row, factor);
}

void mat_scale_column(sparse_matrix* m, int column, double factor) {
  ensure_compact(m);
  if (m->row_mode) raw_scale_row(m, column, factor);
  else raw_scale_column(m, column, factor);
}

// ---- insert and delete ----

bool mat_shift_rows(sparse_matrix* m, int* base, int delta) {
  if (delta == 0) return true;
  // The lazy form (negated base) removes the rows at once as well: marking
  // costs the same pass over the elements as removing, and marked elements
  // would be seen by everything that walks the columns directly (crash,
  // scaling, the engine), so the two forms must leave identical storage.
  int b = std::abs(*base);
  ensure_compact(m);
  // Model row b is stored column b + 1 in row mode. Model columns need no such offset, so
  // mat_shift_columns passes b unchanged.
  if (m->row_mode) return raw_shift_columns(m, b + 1, delta);
  return raw_shift_rows(m, b, false, delta);
}

bool mat_shift_columns(sparse_matrix* m, int* base, int delta) {
  if (delta == 0) return true;
  int b = std::abs(*base);
  ensure_compact(m);
  if (m->row_mode) return raw_shift_rows(m, b, false, delta);
  return raw_shift_columns(m, b, delta);
}

// Removes marked elements along with those at or below drop_eps, so no squeeze is needed
// beforehand. Returns how many went; columns left empty stay in place.
int mat_drop_zeros(sparse_matrix* m) {
  int nz = m->column_ends[m->columns];
  int w = 0, r = 0;
  for (int j = 1; j <= m->columns; ++j) {
    int end = m->column_ends[j];
    for (; r < end; ++r) {
      if (m->elem_row[r] < 0 || std::fabs(m->value[r]) <= m->drop_eps) continue;
      m->elem_row[w] = m->elem_row[r];
      m->elem_col[w] = j;
      m->value[w] = m->value[r];
      ++w;
    }
    m->column_ends[j] = w;
  }
  m->has_marked = 0;
  // If nothing was removed no position has changed, so an existing row index can be kept.
  if (w != nz) m->row_index_valid = 0;
  return nz - w;
}

// marked is indexed by stored column from 1; slot 0 is not read. Remaining columns are renumbered
// without gaps and the number of removed elements is returned.
int mat_drop_columns(sparse_matrix* m, const unsigned char* marked) {
  if (!marked) return 0;
  ensure_compact(m);
  int nz = m->column_ends[m->columns];
  int w = 0, r = 0, nj = 0;
  for (int j = 1; j <= m->columns; ++j) {
    int end = m->column_ends[j];
    if (marked[j]) {
      // Skipping the read position past the column drops its elements. With ends 0, 2, 5, 6 and
      // column 2 marked, the ends become 0, 2, 3 and the result is 3.
      r = end;
      continue;
    }
    ++nj;
    for (; r < end; ++r) {
      m->elem_row[w] = m->elem_row[r];
      m->elem_col[w] = nj;
      m->value[w] = m->value[r];
      ++w;
    }
    m->column_ends[nj] = w;
  }
  m->columns = nj;
  m->row_index_valid = 0;
  return nz - w;
}

// ---- row index and checks ----

bool mat_prepare(sparse_matrix* m) {
  // Builds the row view of the column storage by counting: row_order lists element positions row
  // by row, and row_ends[i] is the end of row i's part. It returns at once while the index is
  // valid, so each edit that moves elements or changes rows must clear row_index_valid.
  ensure_compact(m);
  if (m->row_index_valid) return true;
  if (m->rows > m->row_capacity && !mat_grow_rows(m, m->rows - m->row_capacity)) return false;
  int nz = m->column_ends[m->columns];
  if (nz > m->elem_capacity && !mat_grow_elements(m, 0)) return false;
  for (int i = 0; i <= m->rows; ++i) m->row_ends[i] = 0;
  // First the elements per row are counted, then summed up. For elements in rows 1, 2, 1 the
  // counts 0, 2, 1 become ends 0, 2, 3, and row_order ends up as 0, 2, 1.
  for (int p = 0; p < nz; ++p) m->row_ends[m->elem_row[p]]++;
  for (int i = 1; i <= m->rows; ++i) m->row_ends[i] += m->row_ends[i - 1];
  // Fill each row's slot from its start; walk columns in order so every
  // row lists its elements by ascending column.
  std::vector<int> next(m->rows + 1);
  // A separate cursor per row is needed because row_ends must keep its final values while the
  // slots are filled.
  for (int i = 0; i <= m->rows; ++i) next[i] = i == 0 ? 0 : m->row_ends[i - 1];
  int p = 0;
  for (int j = 1; j <= m->columns; ++j) {
    for (; p < m->column_ends[j]; ++p) {
      // The column number is written again from the column ends, so elem_col can be relied on
      // while the index is valid.
      m->elem_col[p] = j;
      m->row_order[next[m->elem_row[p]]++] = p;
    }
  }
  m->row_index_valid = 1;
  if (is_model_matrix(m)) m->model->matrix_validated = 1;
  return true;
}

// Caller arrays need rows + 1 and columns + 1 slots and are cleared before counting. A null array
// is replaced by a temporary one.
int mat_checkcounts(sparse_matrix* m, int* row_counts, int* column_counts, bool free_them) {
  ensure_compact(m);
  std::vector<int> rc_own, cc_own;
  int* rc = row_counts;
  int* cc = column_counts;
  if (!rc) rc_own.assign(m->rows + 1, 0), rc = rc_own.data();
  else std::fill(rc, rc + m->rows + 1, 0);
  if (!cc) cc_own.assign(m->columns + 1, 0), cc = cc_own.data();
  else std::fill(cc, cc + m->columns + 1, 0);
  for (int j = 1; j <= m->columns; ++j)
    for (int p = m->column_ends[j - 1]; p < m->column_ends[j]; ++p) {
      rc[m->elem_row[p]]++;
      cc[j]++;
    }
  // Counts the empty rows and columns reported, not the empty ones as such: without presolve and
  // enough verbosity or tracing, the result stays 0.
  int reported = 0;
  model_rec* model = m->model;
  if (model && model->presolve_mode != 0 && (model->trace_on || model->verbosity >= 5)) {
    for (int j = 1; j <= m->columns; ++j)
      if (cc[j] == 0) {
        report(model, 6, "mat_checkcounts: Variable %s is not used in any constraints\n", col_name_of(model, j));
        ++reported;
      }
    for (int i = 0; i <= m->rows; ++i)
      if (rc[i] == 0) {
        report(model, 6, "mat_checkcounts: Constraint %s empty\n", row_name_of(model, i));
        ++reported;
      }
  }
  // Caller-provided arrays are the caller's: free_them only releases ours,
  // which the vectors above do on their own.
  (void)free_them;
  return reported;
}

bool mat_flip_orientation(sparse_matrix* m, bool leaving) {
  ensure_compact(m);
  if (!leaving) {
    // Row mode can be entered only while no element is stored, so nothing has to be transposed on
    // the way in.
    if (m->row_mode || m->column_ends[m->columns] != 0) return false;
    int model_rows = m->rows, model_cols = m->columns;
    // Stored: rows = model columns, columns = model rows + 1.
    std::swap(m->row_capacity, m->column_capacity);
    // The two arrays change roles together with their capacities, which reuses the memory. The old
    // contents mean nothing in the new orientation, so the column ends are rebuilt below.
    std::swap(m->row_ends, m->column_ends);
    m->rows = model_cols;
    m->columns = 0;
    if (!m->column_ends || m->column_capacity < model_rows + 1) {
      // column_ends must be reset anyway: build it fresh.
      if (!resize_array(m->model, &m->column_ends, model_rows + 2LL)) return false;
      m->column_capacity = model_rows + 1;
    }
    m->column_ends[0] = 0;
    if (m->row_capacity < m->rows && !mat_grow_rows(m, 0)) return false;
    // One column more than the model rows, since row 0 needs a column too. A model with 3 rows and
    // 2 columns is stored with 2 rows and 4 columns.
    if (!extend_columns(m, model_rows + 1)) return false;
    m->row_mode = 1;
    m->row_index_valid = 0;
    return true;
  }
  if (!m->row_mode) return false;
  // Transpose back: stored column r+1 -> model row r, stored row j -> model column j.
  int model_rows = m->columns - 1, model_cols = m->rows;
  int nz = m->column_ends[m->columns];
  std::vector<int> cnt(model_cols + 2, 0);
  for (int p = 0; p < nz; ++p) cnt[m->elem_row[p]]++;
  std::vector<int> start(model_cols + 2, 0);
  // With 2 elements in model column 1 and 1 in column 2, start[1] is 0 and start[2] is 2; after
  // the copy the ends become 2 and 3.
  for (int j = 1; j <= model_cols; ++j) start[j] = start[j - 1] + cnt[j - 1];
  // start[j] = first slot of model column j (stored rows run 1..model_cols;
  // index 0 stays empty).
  std::vector<int> nr(nz > 0 ? nz : 1), nc(nz > 0 ? nz : 1);
  std::vector<double> nv(nz > 0 ? nz : 1);
  std::vector<int> fill(start);
  // Stored columns are read in ascending order, which is ascending model row, so each model column
  // receives its rows already sorted as search_column requires.
  for (int sc = 1; sc <= m->columns; ++sc)
    for (int p = m->column_ends[sc - 1]; p < m->column_ends[sc]; ++p) {
      int j = m->elem_row[p];
      int q = fill[j]++;
      nr[q] = sc - 1;
      nc[q] = j;
      nv[q] = m->value[p];
    }
  std::swap(m->row_capacity, m->column_capacity);
  std::swap(m->row_ends, m->column_ends);
  m->rows = model_rows;
  // With the count at zero and the first end cleared, extend_columns creates the columns afresh.
  // The real ends are written after it, since it would overwrite them.
  m->columns = 0;
  if (!m->column_ends || m->column_capacity < model_cols) {
    if (!resize_array(m->model, &m->column_ends, model_cols + 2LL)) return false;
    m->column_capacity = model_cols + 1;
  }
  m->column_ends[0] = 0;
  if (m->row_capacity < m->rows && !mat_grow_rows(m, 0)) return false;
  if (!extend_columns(m, model_cols)) return false;
  for (int j = 1; j <= model_cols; ++j) m->column_ends[j] = start[j] + cnt[j];
  if (nz) {
    // The number of elements is unchanged, so the existing arrays are large enough. Values are
    // copied as stored, with scaling and sign already in them.
    std::memcpy(m->elem_row, nr.data(), sizeof(int) * nz);
    std::memcpy(m->elem_col, nc.data(), sizeof(int) * nz);
    std::memcpy(m->value, nv.data(), sizeof(double) * nz);
  }
  m->row_mode = 0;
  m->row_index_valid = 0;
  return true;
}

// Gives a range that includes begin and excludes end. For a row the numbers are places in
// row_order and must be translated, as mat_element_at does with by_row; for a column they are
// element positions.
bool mat_element_range(sparse_matrix* m, int index, bool by_row, int* begin, int* end) {
  if (by_row) {
    if (index < 0 || index > m->rows || !mat_prepare(m)) return false;
    *begin = index == 0 ? 0 : m->row_ends[index - 1];
    *end = m->row_ends[index];
    return true;
  }
  if (index < 1 || index > m->columns) return false;
  *begin = m->column_ends[index - 1];
  *end = m->column_ends[index];
  return true;
}

// Finds the first column whose end lies beyond the position, which passes over empty columns: with
// ends 0, 2, 2, 5, position 2 belongs to column 3. The position must be below the element count,
// otherwise the last column is returned.
int mat_column_of(const sparse_matrix* m, int position) {
  int lo = 1, hi = m->columns;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (m->column_ends[mid] > position) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// With by_row, position counts through the elements in row order. The result pointers may be null
// when a part is not wanted, and the value is the stored one, without unscaling.
bool mat_element_at(sparse_matrix* m, int position, bool by_row, int* row, int* column, double* value) {
  ensure_compact(m);
  int nz = m->column_ends[m->columns];
  if (position < 0 || position >= nz) return false;
  if (by_row) {
    if (!mat_prepare(m)) return false;
    position = m->row_order[position];
  }
  if (row) *row = m->elem_row[position];
  // mat_prepare refreshes elem_col, so it is read directly while the row index is valid; otherwise
  // the column is found from the column ends.
  if (column) *column = m->row_index_valid ? m->elem_col[position] : mat_column_of(m, position);
  if (value) *value = m->value[position];
  return true;
}

}  // namespace vx
