// Crash basis: replace slack variables of the slack basis by structural
// columns, one row at a time, choosing rows with few large entries first and
// for each the column whose large entry in that row is least shared, so that
// the first factorization starts from a sparse, well-conditioned basis with
// many structural columns.
#include <cmath>
#include <queue>
#include <utility>
#include <vector>

#include "frame/report.hpp"
#include "prep/prep.hpp"
#include "prep/prep_internal.hpp"

namespace vx {

namespace {

constexpr double kSignificant = 0.167;

void install_slack_basis(model_rec* m) {
  default_basis(m);
  if (m->basis_is_valid) return;
  // Fallback when no basis module is linked: the same slack basis.
  for (int i = 1; i <= m->n_rows; ++i) m->basis_heading[i] = i;
  for (int v = 0; v <= m->n_total; ++v) {
    m->is_basic[v] = v >= 1 && v <= m->n_rows;
    m->at_lower[v] = 1;
  }
  m->basis_heading[0] = 1;
  m->bounds_unshifted = 1;
  m->refactor_request = 1;
  m->basis_is_valid = 1;
}

void put_in_basis(model_rec* m, int position, int var) {
  // Basic variables are flagged at their lower bound: a column the caller's
  // basis had at its upper bound was otherwise valued there once basic.
  m->at_lower[var] = 1;
  if (m->internal.assign_basis_var) {
    m->internal.assign_basis_var(m, position, var);
    return;
  }
  int leaving = m->basis_heading[position];
  m->basis_heading[0] = 0;
  m->basis_heading[position] = var;
  m->is_basic[leaving] = 0;
  m->is_basic[var] = 1;
}

bool column_is_free(const model_rec* m, int j) {
  if (m->free_split_map && m->free_split_map[j] < 0) return true;
  int v = m->n_rows + j;
  return m->orig_lowbo[v] <= -m->infinity_value && m->orig_upbo[v] >= m->infinity_value;
}

// True when position i holds the slack of row i for every row.
bool is_slack_basis(const model_rec* m) {
  for (int i = 1; i <= m->n_rows; ++i)
    if (m->basis_heading[i] != i) return false;
  return true;
}

}  // namespace

bool crash_basis(model_rec* m) {
  const int rows = m->n_rows, cols = m->n_columns;
  if (!m->basis_heading || !m->is_basic || !m->at_lower) return true;

  // 1. Basis flags consistent with the heading.
  if (!m->basis_is_valid)
    install_slack_basis(m);
  else
    m->basis_heading[0] = 0;
  for (int v = 0; v <= m->n_total; ++v) m->is_basic[v] = 0;
  for (int i = 1; i <= rows; ++i) m->is_basic[m->basis_heading[i]] = 1;

  if (m->crash_mode != CRASH_BUILD || !m->matrix || rows == 0 || cols == 0) return true;
  // The crash replaces slacks position by position, so it only starts from
  // the slack basis; a basis given by the caller or a previous solve is kept.
  if (!is_slack_basis(m)) return true;
  report(m, 4, "crash_basis: Basis crashing selected\n");

  mat_view mv(m);
  std::vector<int> row_nz((size_t)rows + 1, 0), col_nz((size_t)cols + 1, 0);
  std::vector<double> row_max((size_t)rows + 1, 0.0), col_max((size_t)cols + 1, 0.0);
  double global_max = 0;
  for (int j = 1; j <= cols; ++j)
    for (int k = mv.begin(j); k < mv.end(j); ++k) {
      int i = mv.row(k);
      if (i < 0) continue;
      double a = std::fabs(mv.value(k));
      row_nz[(size_t)i]++;
      col_nz[(size_t)j]++;
      if (a > row_max[(size_t)i]) row_max[(size_t)i] = a;
      if (a > col_max[(size_t)j]) col_max[(size_t)j] = a;
      if (a > global_max) global_max = a;
    }
  col_max[0] = global_max;
  const double sig = kSignificant * global_max;
  for (int j = 1; j <= cols; ++j)
    for (int k = mv.begin(j); k < mv.end(j); ++k)
      if (mv.row(k) >= 0 && std::fabs(mv.value(k)) < sig) {
        row_nz[(size_t)mv.row(k)]--;
        col_nz[(size_t)j]--;
      }

  // Kinds; candidates are the rows and columns of non-zero kind.
  const double inf = m->infinity_value;
  std::vector<int> row_kind((size_t)rows + 1, 0), col_kind((size_t)cols + 1, 0);
  std::vector<char> row_cand((size_t)rows + 1, 0), col_cand((size_t)cols + 1, 0);
  for (int i = 1; i <= rows; ++i) {
    if ((m->row_type[i] & 3) == ROW_EQ)
      row_kind[(size_t)i] = 3;
    else if (std::fabs(m->orig_upbo[i]) < inf)
      row_kind[(size_t)i] = 2;
    else if (std::fabs(m->orig_rhs[i]) < inf)
      row_kind[(size_t)i] = 1;
    row_cand[(size_t)i] = row_kind[(size_t)i] != 0;
  }
  for (int j = 1; j <= cols; ++j) {
    int v = rows + j;
    if (column_is_free(m, j))
      col_kind[(size_t)j] = 3;
    else if (m->orig_upbo[v] >= inf)
      col_kind[(size_t)j] = 2;
    else if (m->orig_upbo[v] - m->orig_lowbo[v] <= m->eps_machine)
      col_kind[(size_t)j] = 0;
    else
      col_kind[(size_t)j] = 1;
    col_cand[(size_t)j] = col_kind[(size_t)j] != 0;
  }

  row_index ri;
  ri.build(m);
  std::vector<double> obj((size_t)cols + 1, 0.0);
  for (int k = ri.start[0]; k < ri.start[1]; ++k) obj[(size_t)ri.col[(size_t)k]] = mv.value(ri.pos[(size_t)k]);

  // The next row is the candidate of highest score (kind - 10 * large
  // entries), the lowest index among equals. Scores only rise as columns
  // are taken, so a heap with stale entries skipped finds it without a scan
  // of every row per round.
  auto row_score = [&](int i) { return row_kind[(size_t)i] - 10 * row_nz[(size_t)i]; };
  std::priority_queue<std::pair<int, int>> next_row;  // (score, -row)
  for (int i = 1; i <= rows; ++i)
    if (row_cand[(size_t)i]) next_row.push({row_score(i), -i});

  int pivots = 0;
  for (int round = 0; round < rows; ++round) {
    if ((round & 1023) == 1023 && prep_stopped(m)) break;
    int best_row = 0;
    while (!next_row.empty() && best_row == 0) {
      const auto [score, neg] = next_row.top();
      next_row.pop();
      if (row_cand[(size_t)-neg] && score == row_score(-neg)) best_row = -neg;
    }
    if (best_row == 0) break;
    row_cand[(size_t)best_row] = 0;

    int best_col = 0;
    double best_score = 0;
    const double row_sig = kSignificant * row_max[(size_t)best_row];
    for (int t = ri.start[(size_t)best_row]; t < ri.start[(size_t)best_row + 1]; ++t) {
      int j = ri.col[(size_t)t];
      double a = mv.value(ri.pos[(size_t)t]);
      if (std::fabs(a) >= sig) col_nz[(size_t)j]--;
      if (!col_cand[(size_t)j] || std::fabs(a) < row_sig) continue;
      double s = (obj[(size_t)j] >= 0 ? 1.0 : -1.0) + (a >= 0 ? -1.0 : 1.0);
      double score = col_kind[(size_t)j] + 0.5 * s - 10.0 * col_nz[(size_t)j];
      if (best_col == 0 || score > best_score) {
        best_col = j;
        best_score = score;
      }
    }
    if (best_col == 0) break;
    col_cand[(size_t)best_col] = 0;
    for (int k = mv.begin(best_col); k < mv.end(best_col); ++k) {
      const int i = mv.row(k);
      if (i < 0 || std::fabs(mv.value(k)) < sig) continue;
      row_nz[(size_t)i]--;
      if (row_cand[(size_t)i]) next_row.push({row_score(i), -i});
    }
    put_in_basis(m, best_row, rows + best_col);
    ++pivots;
  }
  if (pivots > 0) {
    m->refactor_request = 1;
    m->bounds_unshifted = 1;
  }
  return true;
}

}  // namespace vx
