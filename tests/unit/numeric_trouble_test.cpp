// Numerically awkward LPs: cycling examples from the literature, a badly
// scaled model, a highly degenerate vertex, two almost parallel rows, and a
// degenerate infeasible and unbounded model. Each is solved under the default
// settings and under every simplex type; each must end with its known status,
// and when optimal with its known objective at a point that satisfies the
// model. Where the optimum is claimed, the test re-derives it by enumerating
// every vertex of the model, so a wrong expectation cannot hide an engine bug.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vexlin.h"

namespace {

struct row_t {
  std::vector<double> a;  // dense, one entry per column
  int type;               // ROW_LE or ROW_GE
  double rhs;
};

struct lp_case {
  const char* name;
  bool maximize;
  std::vector<double> c;
  std::vector<row_t> rows;
  int status;        // expected final status
  double objective;  // expected optimum when status is STATUS_OPTIMAL
};

constexpr double kInf = 1e30;

model_rec* build(const lp_case& k) {
  const int n = static_cast<int>(k.c.size());
  model_rec* lp = make_lp(0, n);
  if (lp == nullptr) return nullptr;
  set_verbose(lp, VERB_SILENT);
  std::vector<double> dense(n + 1, 0.0);
  for (int j = 0; j < n; ++j) dense[j + 1] = k.c[j];
  set_obj_fn(lp, dense.data());
  if (k.maximize) set_maxim(lp); else set_minim(lp);
  for (const row_t& r : k.rows) {
    for (int j = 0; j < n; ++j) dense[j + 1] = r.a[j];
    add_constraint(lp, dense.data(), r.type, r.rhs);
  }
  return lp;
}

// Every column is x >= 0, so the feasible set is pointed and a finite optimum
// is attained at a vertex: try every choice of n tight constraints.
bool solve_dense(std::vector<std::vector<double>> m, std::vector<double> b,
                 std::vector<double>& x) {
  const int n = static_cast<int>(b.size());
  for (int p = 0; p < n; ++p) {
    int piv = p;
    for (int i = p + 1; i < n; ++i)
      if (std::fabs(m[i][p]) > std::fabs(m[piv][p])) piv = i;
    if (std::fabs(m[piv][p]) < 1e-13) return false;
    std::swap(m[p], m[piv]);
    std::swap(b[p], b[piv]);
    for (int i = p + 1; i < n; ++i) {
      const double f = m[i][p] / m[p][p];
      for (int j = p; j < n; ++j) m[i][j] -= f * m[p][j];
      b[i] -= f * b[p];
    }
  }
  x.assign(n, 0.0);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  return true;
}

// Largest violation of a row or bound, relative to the row's magnitude.
double violation(const lp_case& k, const std::vector<double>& x) {
  double worst = 0.0;
  for (double v : x) worst = std::max(worst, -v);
  for (const row_t& r : k.rows) {
    double act = 0.0, scale = std::max(1.0, std::fabs(r.rhs));
    for (size_t j = 0; j < x.size(); ++j) {
      act += r.a[j] * x[j];
      scale = std::max(scale, std::fabs(r.a[j] * x[j]));
    }
    const double v = r.type == ROW_LE ? act - r.rhs : r.rhs - act;
    worst = std::max(worst, v / scale);
  }
  return worst;
}

double vertex_optimum(const lp_case& k) {
  const int n = static_cast<int>(k.c.size());
  const int m = static_cast<int>(k.rows.size());
  const int total = m + n;  // rows, then the bounds x_j >= 0
  double best = k.maximize ? -kInf : kInf;
  std::vector<int> pick(n);
  for (int i = 0; i < n; ++i) pick[i] = i;
  for (;;) {
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    std::vector<double> b(n, 0.0), x;
    for (int i = 0; i < n; ++i) {
      if (pick[i] < m) {
        a[i] = k.rows[pick[i]].a;
        b[i] = k.rows[pick[i]].rhs;
      } else {
        a[i][pick[i] - m] = 1.0;
      }
    }
    if (solve_dense(a, b, x) && violation(k, x) <= 1e-9) {
      double z = 0.0;
      for (int j = 0; j < n; ++j) z += k.c[j] * x[j];
      best = k.maximize ? std::max(best, z) : std::min(best, z);
    }
    int i = n - 1;
    while (i >= 0 && pick[i] == total - n + i) --i;
    if (i < 0) break;
    ++pick[i];
    for (int j = i + 1; j < n; ++j) pick[j] = pick[j - 1] + 1;
  }
  return best;
}

bool close(double got, double want) {
  return std::fabs(got - want) <= 1e-7 * std::max(1e-6, std::fabs(want));
}

struct setting {
  const char* name;
  int simplextype;  // 0 = leave the default
};

const setting kSettings[] = {
    {"default", 0}, {"SPX_PP", SPX_PP}, {"SPX_DP", SPX_DP}, {"SPX_PD", SPX_PD}, {"SPX_DD", SPX_DD}};

void run_case(const lp_case& k) {
  SCOPED_TRACE(k.name);
  if (k.status == STATUS_OPTIMAL) {
    ASSERT_TRUE(close(vertex_optimum(k), k.objective))
        << "vertex enumeration gives " << vertex_optimum(k);
  }
  for (const setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    model_rec* lp = build(k);
    ASSERT_NE(lp, nullptr);
    if (s.simplextype != 0) set_simplextype(lp, s.simplextype);
    const int st = solve(lp);
    EXPECT_EQ(st, k.status);
    if (st == STATUS_OPTIMAL && k.status == STATUS_OPTIMAL) {
      EXPECT_TRUE(close(get_objective(lp), k.objective))
          << "objective " << get_objective(lp) << ", expected " << k.objective;
      std::vector<double> x(k.c.size(), 0.0);
      ASSERT_TRUE(get_variables(lp, x.data()));
      EXPECT_LE(violation(k, x), 1e-6);
    }
    delete_lp(lp);
  }
}

// Beale (1955), the original form: -1/20 at x4 = 1/25, x6 = 1.
const lp_case kBeale = {
    "beale_1955", false, {-0.75, 150.0, -0.02, 6.0},
    {{{0.25, -60.0, -0.04, 9.0}, ROW_LE, 0.0},
     {{0.5, -90.0, -0.02, 3.0}, ROW_LE, 0.0},
     {{0.0, 0.0, 1.0, 0.0}, ROW_LE, 1.0}},
    STATUS_OPTIMAL, -0.05};

// The textbook variant of Beale's example (cost 20 on x5, -1/2 on x6):
// -5/4 at x4 = 1, x6 = 1.
const lp_case kBealeTextbook = {
    "beale_textbook", false, {-0.75, 20.0, -0.5, 6.0},
    {{{0.25, -8.0, -1.0, 9.0}, ROW_LE, 0.0},
     {{0.5, -12.0, -0.5, 3.0}, ROW_LE, 0.0},
     {{0.0, 0.0, 1.0, 0.0}, ROW_LE, 1.0}},
    STATUS_OPTIMAL, -1.25};

// Kuhn's cycling example: -2 at x1 = 2, x3 = 2.
const lp_case kKuhn = {
    "kuhn", false, {-2.0, -3.0, 1.0, 12.0},
    {{{-2.0, -9.0, 1.0, 9.0}, ROW_LE, 0.0},
     {{1.0 / 3.0, 1.0, -1.0 / 3.0, -2.0}, ROW_LE, 0.0},
     {{2.0, 3.0, -1.0, -12.0}, ROW_LE, 2.0}},
    STATUS_OPTIMAL, -2.0};

// Coefficients from 1e-6 to 1e6 in one row and in one column; the cheap way
// to cover both rows is x1 = 1, x3 = 0.999999e-6 (checked by vertex enumeration).
const lp_case kBadlyScaled = {
    "badly_scaled", false, {1e-3, 1e3, 1.0},
    {{{1e6, 1.0, 1e-6}, ROW_GE, 1e6},
     {{1e-6, 1e-3, 1e6}, ROW_GE, 1.0},
     {{1.0, 1e6, 1.0}, ROW_LE, 1e7}},
    STATUS_OPTIMAL, 0.001000999999};

lp_case degenerate_case() {
  // Many rows through (1,1,1) plus rows through the origin: max x1+x2+x3 = 3.
  lp_case k{"degenerate_vertex", true, {1.0, 1.0, 1.0}, {}, STATUS_OPTIMAL, 3.0};
  k.rows.push_back({{1.0, 1.0, 1.0}, ROW_LE, 3.0});
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b)
      for (int c = 1; c <= 2; ++c) k.rows.push_back({{double(a), double(b), double(c)}, ROW_LE, double(a + b + c)});
  k.rows.push_back({{1.0, -1.0, 0.0}, ROW_LE, 0.0});
  k.rows.push_back({{0.0, 1.0, -1.0}, ROW_LE, 0.0});
  k.rows.push_back({{-1.0, 0.0, 1.0}, ROW_LE, 0.0});
  return k;
}

lp_case degenerate4_case() {
  // Four columns, every row with positive weights tight at (1,1,1,1): max sum = 4.
  lp_case k{"degenerate_vertex_4", true, {1.0, 1.0, 1.0, 1.0}, {}, STATUS_OPTIMAL, 4.0};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b)
      for (int c = 1; c <= 3; ++c) {
        const double d = double((a * b + c) % 3 + 1);
        k.rows.push_back({{double(a), double(b), double(c), d}, ROW_LE, a + b + c + d});
      }
  return k;
}

// Beale's and Kuhn's homogeneous rows without their bounding row: the
// degenerate start at the origin has an improving ray.
const lp_case kBealeUnbounded = {
    "beale_unbounded", false, {-0.75, 150.0, -0.02, 6.0},
    {{{0.25, -60.0, -0.04, 9.0}, ROW_LE, 0.0}, {{0.5, -90.0, -0.02, 3.0}, ROW_LE, 0.0}},
    STATUS_UNBOUNDED, 0.0};
const lp_case kKuhnUnbounded = {
    "kuhn_unbounded", false, {-2.0, -3.0, 1.0, 12.0},
    {{{-2.0, -9.0, 1.0, 9.0}, ROW_LE, 0.0}, {{1.0 / 3.0, 1.0, -1.0 / 3.0, -2.0}, ROW_LE, 0.0}},
    STATUS_UNBOUNDED, 0.0};

// The same crossing with rows parallel to 1e-12, and scaled by 1e6.
const lp_case kNearSingular12 = {
    "near_singular_1e-12", true, {1.0, 2.0},
    {{{1e6, 1e6}, ROW_LE, 1e6}, {{1.0, 1.0 + 1e-12}, ROW_LE, 1.0 + 1e-12}},
    STATUS_OPTIMAL, 2.0};

// Two almost parallel rows whose crossing is the optimum: x = 0, y = 1.
const lp_case kNearSingular = {
    "near_singular", true, {1.0, 2.0},
    {{{1.0, 1.0}, ROW_LE, 1.0}, {{1.0, 1.0 + 1e-9}, ROW_LE, 1.0 + 1e-9}},
    STATUS_OPTIMAL, 2.0};

// The thin sliver between x + y <= 1 and x + (1+1e-9) y >= 1, feasible at
// (1,0) and (0,1) exactly; min x - y = -1 at the crossing (0,1).
const lp_case kNearSingularSliver = {
    "near_singular_sliver", false, {1.0, -1.0},
    {{{1.0, 1.0}, ROW_LE, 1.0}, {{1.0, 1.0 + 1e-9}, ROW_GE, 1.0}},
    STATUS_OPTIMAL, -1.0};

// x1 = x2 = 0 and x3 <= x1 are forced by degenerate rows through the origin,
// which leaves x1 + x2 + x3 >= 1 out of reach.
const lp_case kInfeasible = {
    "degenerate_infeasible", false, {1.0, 1.0, 1.0},
    {{{1.0, -1.0, 0.0}, ROW_LE, 0.0},
     {{-1.0, 1.0, 0.0}, ROW_LE, 0.0},
     {{1.0, 1.0, 0.0}, ROW_LE, 0.0},
     {{-1.0, 0.0, 1.0}, ROW_LE, 0.0},
     {{1.0, 1.0, 1.0}, ROW_GE, 1.0}},
    STATUS_INFEASIBLE, 0.0};

// Degenerate rows through the origin leave the ray (1,1,1) open.
const lp_case kUnbounded = {
    "degenerate_unbounded", true, {1.0, 0.0, 0.0},
    {{{1.0, -1.0, 0.0}, ROW_LE, 0.0},
     {{1.0, 0.0, -1.0}, ROW_LE, 0.0},
     {{0.0, -1.0, 1.0}, ROW_LE, 0.0},
     {{0.0, 1.0, -1.0}, ROW_LE, 0.0},
     {{1.0, -2.0, 1.0}, ROW_LE, 0.0}},
    STATUS_UNBOUNDED, 0.0};

TEST(NumericTrouble, EndsWithTheKnownStatus) {
  const lp_case cases[] = {kBeale, kBealeTextbook, kKuhn, kBadlyScaled, degenerate_case(),
                           degenerate4_case(), kNearSingular, kNearSingular12, kInfeasible,
                           kUnbounded, kBealeUnbounded, kKuhnUnbounded};
  for (const lp_case& k : cases) run_case(k);
}

// A sliver as wide as the feasibility tolerance: the primal phase 1 steps a
// hair past the second row's bound, which must count as feasible.
TEST(NumericTrouble, NearSingularSliver) { run_case(kNearSingularSliver); }

}  // namespace
