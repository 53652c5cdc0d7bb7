// Duals and sensitivity: on small models of ours and on small Netlib models
// the returned duals satisfy dual feasibility and complementary slackness
// against the returned primal point and strong duality holds; where GLPK's
// glpsol is installed the duals also agree with its.
//
// Convention checked throughout: the dual value of a row is the change of
// the objective per unit increase of its right-hand side, and the reduced
// cost of a column is c_j minus the duals priced against its column, for
// minimisation and maximisation alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "vexlin.h"

namespace {

struct lp_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using lp_ptr = std::unique_ptr<model_rec, lp_deleter>;

const double kInf = 1e30;

struct row_bounds {
  double lo, up;
};

row_bounds bounds_of_row(model_rec* lp, int i) {
  const double rh = get_rh(lp, i), range = get_rh_range(lp, i);
  switch (get_constr_type(lp, i) & 3) {
    case ROW_LE: return {range >= kInf ? -kInf : rh - range, rh};
    case ROW_GE: return {rh, range >= kInf ? kInf : rh + range};
    default: return {rh, rh};
  }
}

// Checks a dual vector (rows then columns, 0-based) against the solved
// model's primal point; returns a text of every failure.
std::string check_dual_vector(model_rec* lp, const double* duals, double tol = 1e-6) {
  std::ostringstream err;
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  const bool maxim = is_maxim(lp);
  double *x = nullptr, *act = nullptr;
  if (!get_ptr_variables(lp, &x) || !get_ptr_constraints(lp, &act)) return "no primal point";
  // Scale for relative checks: the largest dual times the largest value.
  double big = 1;
  for (int k = 0; k < rows + cols; k++) big = std::fmax(big, std::fabs(duals[k]));
  const double s = maxim ? -1 : 1;  // sign of a dual that pushes the objective up at a lower bound
  std::vector<double> priced(cols + 1, 0);
  for (int j = 1; j <= cols; j++) priced[j] = get_mat(lp, 0, j);
  for (int i = 1; i <= rows; i++) {
    const double y = duals[i - 1];
    for (int j = 1; j <= cols; j++) {
      const double a = get_mat(lp, i, j);
      if (a != 0) priced[j] -= y * a;
    }
    const row_bounds b = bounds_of_row(lp, i);
    const double r = act[i - 1];
    const double slack_tol = tol * (1 + std::fabs(r));
    if (s * y > tol * big && std::fabs(r - b.lo) > slack_tol)
      err << "row " << get_row_name(lp, i) << ": dual " << y << " but activity " << r << " not at lower " << b.lo
          << "\n";
    if (s * y < -tol * big && std::fabs(r - b.up) > slack_tol)
      err << "row " << get_row_name(lp, i) << ": dual " << y << " but activity " << r << " not at upper " << b.up
          << "\n";
  }
  // Strong duality with each dual times the bound its variable sits at.
  double dual_obj = get_rh(lp, 0);
  for (int j = 1; j <= cols; j++) {
    const double d = duals[rows + j - 1];
    if (std::fabs(d - priced[j]) > tol * big * (1 + std::fabs(priced[j])))
      err << "column " << get_col_name(lp, j) << ": reduced cost " << d << " but c - A'y = " << priced[j] << "\n";
    const double l = get_lowbo(lp, j), u = get_upbo(lp, j), v = x[j - 1];
    const double vt = tol * (1 + std::fabs(v));
    if (s * d > tol * big && std::fabs(v - l) > vt)
      err << "column " << get_col_name(lp, j) << ": reduced cost " << d << " but value " << v << " not at lower "
          << l << "\n";
    if (s * d < -tol * big && std::fabs(v - u) > vt)
      err << "column " << get_col_name(lp, j) << ": reduced cost " << d << " but value " << v << " not at upper "
          << u << "\n";
    if (d != 0) dual_obj += d * (std::fabs(v - l) <= std::fabs(v - u) ? l : u);
  }
  for (int i = 1; i <= rows; i++) {
    const double y = duals[i - 1];
    if (y == 0) continue;
    const row_bounds b = bounds_of_row(lp, i);
    const double r = act[i - 1];
    dual_obj += y * (std::fabs(r - b.lo) <= std::fabs(r - b.up) ? b.lo : b.up);
  }
  const double z = get_objective(lp);
  if (std::fabs(z - dual_obj) > 1e-7 * std::fmax(1.0, std::fabs(z)))
    err << "strong duality: primal " << z << " dual " << dual_obj << "\n";
  return err.str();
}

// The model's own duals: the copying getters agree with the pointer, and
// the vector passes check_dual_vector.
std::string check_duals(model_rec* lp) {
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  double* duals = nullptr;
  if (!get_ptr_sensitivity_rhs(lp, &duals, nullptr, nullptr) || !duals) return "no duals";
  std::vector<double> dfull(rows + cols + 1);
  if (!get_dual_solution(lp, dfull.data())) return "get_dual_solution failed";
  for (int k = 1; k <= rows + cols; k++)
    if (dfull[k] != duals[k - 1]) return "get_dual_solution differs at " + std::to_string(k);
  return check_dual_vector(lp, duals);
}

lp_ptr solve_text(const std::string& text, int presolve = PRE_WANT_DUALS | PRE_WANT_SENSITIVITY, int scaling = 0) {
  char path[] = "/tmp/vx_sens_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  lp_ptr lp(read_LP(path, 1, nullptr));
  std::remove(path);
  if (!lp) return nullptr;
  set_presolve(lp.get(), presolve);
  set_scaling(lp.get(), scaling);
  EXPECT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  return lp;
}

std::vector<double> duals_of(model_rec* lp) {
  std::vector<double> d(get_Nrows(lp) + get_Ncolumns(lp), 0);
  EXPECT_TRUE(get_sensitivity_rhs(lp, d.data(), nullptr, nullptr));
  return d;
}

TEST(SensDuals, GreaterOrEqualRowMinimised) {
  lp_ptr lp = solve_text("min: x + y;\nc1: x + y >= 2;\n");
  ASSERT_TRUE(lp);
  auto d = duals_of(lp.get());
  EXPECT_DOUBLE_EQ(d[0], 1);
  EXPECT_DOUBLE_EQ(d[1], 0);
  EXPECT_DOUBLE_EQ(d[2], 0);
  EXPECT_EQ(check_duals(lp.get()), "");
}

// The table covers both senses, both inequality directions, equality and
// ranged rows, negative and free columns (flipped and split by the solver)
// and columns at their upper bounds.
struct small_case {
  const char* name;
  const char* text;
  std::vector<double> duals;  // rows then columns
};

void PrintTo(const small_case& c, std::ostream* os) { *os << c.name; }

class SensSmall : public ::testing::TestWithParam<small_case> {};

TEST_P(SensSmall, DualsAsExpectedAndConsistent) {
  const small_case& c = GetParam();
  for (int scaled = 0; scaled < 2; scaled++) {
    lp_ptr lp = solve_text(c.text, PRE_WANT_DUALS | PRE_WANT_SENSITIVITY,
                           scaled ? SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS : 0);
    ASSERT_TRUE(lp);
    auto d = duals_of(lp.get());
    ASSERT_EQ(d.size(), c.duals.size());
    for (size_t k = 0; k < d.size(); k++) EXPECT_NEAR(d[k], c.duals[k], 1e-9) << "index " << k + 1;
    EXPECT_EQ(check_duals(lp.get()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, SensSmall,
    ::testing::Values(
        small_case{"max_le", "max: 3x + 2y;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nx <= 3;\n", {2, 0, 1, 0}},
        small_case{"min_ge_eq", "min: 2x + 3y + 2z;\nc1: x + y >= 2;\nc2: x - z = 1;\nc3: y + z >= 0.5;\n",
                   {3, -1, 0, 0, 0, 1}},
        small_case{"max_ranged", "max: x + y;\nc1: -2 <= x - y <= 1;\nc2: x + y <= 10;\n", {0, 1, 0, 0}},
        small_case{"min_upper_bound", "min: -x - 2y;\nc1: x + y <= 5;\ny <= 2;\n", {-1, 0, -1}},
        small_case{"min_negative_column", "min: x + y;\nc1: x - y >= -3;\n-5 <= x <= -1;\n", {1, 0, 2}},
        small_case{"max_free_column", "max: -x - y;\nc1: x + y >= -4;\nc2: x - y <= 1;\nx >= -1e30;\ny >= -1e30;\n",
                   {-1, 0, 0, 0}}));

// Index checks and the objective at index 0.
TEST(SensDuals, VarDualResult) {
  lp_ptr lp = solve_text("min: x + y;\nc1: x + y >= 2;\n");
  ASSERT_TRUE(lp);
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 0), 2);
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 1), 1);
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), -1), 0);
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 4), 0);
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 1000000), 0);
}

// After presolve removed a row, get_var_dualresult takes the caller's
// original numbering; the removed row reports 0.
TEST(SensDuals, VarDualResultAfterPresolve) {
  lp_ptr lp = solve_text("max: 3x + 2y + z;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nc3: z <= 2;\nc4: x + y + z <= 100;\nx <= 3;\n",
                         PRE_ROWS | PRE_COLUMNS | PRE_WANT_DUALS);
  ASSERT_TRUE(lp);
  ASSERT_EQ(get_Norig_rows(lp.get()), 4);
  ASSERT_LT(get_Nrows(lp.get()), 4);
  const double expected[] = {13, 2, 0, 0, 0, 1, 0, 1};  // objective, c1..c4, x, y, z
  for (int k = 0; k <= 7; k++) EXPECT_NEAR(get_var_dualresult(lp.get(), k), expected[k], 1e-9) << "index " << k;
  EXPECT_EQ(check_duals(lp.get()), "");
}

// Without PRE_WANT_DUALS the getters compute on first use.
TEST(SensDuals, LazyComputation) {
  lp_ptr lp = solve_text("max: 3x + 2y;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nx <= 3;\n", 0);
  ASSERT_TRUE(lp);
  auto d = duals_of(lp.get());
  EXPECT_NEAR(d[0], 2, 1e-9);
  EXPECT_NEAR(d[2], 1, 1e-9);
  double *from = nullptr, *till = nullptr;
  EXPECT_TRUE(get_ptr_sensitivity_obj(lp.get(), &from, &till));
  EXPECT_EQ(check_duals(lp.get()), "");
}

// Rows or columns added after the solve: the arrays no longer fit the
// model, so the getters refuse instead of reading past them.
TEST(SensDuals, ResizedModelRefuses) {
  lp_ptr lp = solve_text("min: x + y;\nc1: x + y >= 2;\n");
  ASSERT_TRUE(lp);
  set_verbose(lp.get(), 0);
  std::vector<double> col(get_Nrows(lp.get()) + 1, 0.0);
  col[1] = 1;
  for (int k = 0; k < 3; k++) ASSERT_TRUE(add_column(lp.get(), col.data()));
  std::vector<double> d(16), f(16), t(16);
  double* p = nullptr;
  EXPECT_FALSE(get_sensitivity_rhs(lp.get(), d.data(), f.data(), t.data()));
  EXPECT_FALSE(get_ptr_sensitivity_rhs(lp.get(), &p, nullptr, nullptr));
  EXPECT_FALSE(get_sensitivity_objex(lp.get(), d.data(), f.data(), t.data(), nullptr));
  EXPECT_FALSE(get_dual_solution(lp.get(), d.data()));
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 1), 0);
  // A new solve brings them back for the new size.
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_TRUE(get_sensitivity_rhs(lp.get(), d.data(), f.data(), t.data()));
  EXPECT_EQ(check_duals(lp.get()), "");
}

TEST(SensDuals, NoBasisRefuses) {
  lp_ptr lp(make_lp(1, 2));
  ASSERT_TRUE(lp);
  set_verbose(lp.get(), 0);
  double d[4];
  double* p = nullptr;
  EXPECT_FALSE(get_sensitivity_rhs(lp.get(), d, nullptr, nullptr));
  EXPECT_FALSE(get_ptr_sensitivity_rhs(lp.get(), &p, nullptr, nullptr));
  EXPECT_FALSE(get_dual_solution(lp.get(), d));
  EXPECT_FALSE(get_sensitivity_objex(lp.get(), d, d, d, nullptr));
  EXPECT_DOUBLE_EQ(get_var_dualresult(lp.get(), 1), 0);
}

// Ranges worked out by hand. max: x at its upper bound 3, y basic at 1.
struct range_case {
  const char* name;
  const char* text;
  std::vector<double> from, till;          // rows then columns
  std::vector<double> obj_from, obj_till;  // columns
};

void PrintTo(const range_case& c, std::ostream* os) { *os << c.name; }

class SensRanges : public ::testing::TestWithParam<range_case> {};

TEST_P(SensRanges, AsWorkedOut) {
  const range_case& c = GetParam();
  // Computed during the solve, or on first use (scaled, then unscaled).
  for (int scaled = 0; scaled < 4; scaled++) {
    lp_ptr lp = solve_text(c.text, scaled < 2 ? PRE_WANT_SENSITIVITY : 0,
                           scaled % 2 ? SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS : 0);
    ASSERT_TRUE(lp);
    const int n = get_Nrows(lp.get()) + get_Ncolumns(lp.get());
    std::vector<double> f(n), t(n), of(get_Ncolumns(lp.get())), ot(of.size());
    ASSERT_TRUE(get_sensitivity_rhs(lp.get(), nullptr, f.data(), t.data()));
    ASSERT_TRUE(get_sensitivity_obj(lp.get(), of.data(), ot.data()));
    for (int k = 0; k < n; k++) {
      EXPECT_NEAR(f[k], c.from[k], 1e-9) << "from " << k + 1 << (scaled ? " scaled" : "");
      EXPECT_NEAR(t[k], c.till[k], 1e-9) << "till " << k + 1 << (scaled ? " scaled" : "");
    }
    for (size_t j = 0; j < of.size(); j++) {
      EXPECT_NEAR(of[j], c.obj_from[j], 1e-9) << "obj_from " << j + 1 << (scaled ? " scaled" : "");
      EXPECT_NEAR(ot[j], c.obj_till[j], 1e-9) << "obj_till " << j + 1 << (scaled ? " scaled" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, SensRanges,
    ::testing::Values(
        range_case{"max", "max: 3x + 2y;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nx <= 3;\n",
                   {3, -kInf, 2.5, -kInf}, {13.0 / 3, kInf, 4, kInf}, {2, 0}, {kInf, 3}},
        range_case{"min", "min: -3x - 2y;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nx <= 3;\n",
                   {3, -kInf, 2.5, -kInf}, {13.0 / 3, kInf, 4, kInf}, {-kInf, -3}, {-2, 0}},
        range_case{"equality", "min: 2x + 3y + 2z;\nc1: x + y >= 2;\nc2: x - z = 1;\nc3: y + z >= 0.5;\n",
                   {1.5, 0, -kInf, -kInf, -kInf, -1}, {kInf, 1.5, kInf, kInf, kInf, 1}, {1, 0, 1},
                   {kInf, 4, kInf}},
        // x is solved sign-flipped on [1, 5]; the caller sees x on [-5, -1].
        range_case{"negative_column", "min: x + y;\nc1: x - y >= -3;\n-5 <= x <= -1;\n",
                   {-5, -kInf, -2}, {-1, kInf, 2}, {0, -1}, {kInf, kInf}}));

// A free column is solved as two: its ranges come from the solve, and are
// not guessed afterwards from the merged basis.
TEST(SensDuals, FreeColumnRanges) {
  const char* text = "min: x + y;\nc1: x + y >= -3;\nc2: x - y <= 2;\nx >= -1e30;\n";
  lp_ptr lp = solve_text(text, PRE_WANT_SENSITIVITY);
  ASSERT_TRUE(lp);
  double of[2], ot[2];
  ASSERT_TRUE(get_sensitivity_obj(lp.get(), of, ot));
  EXPECT_DOUBLE_EQ(of[0], 0);
  EXPECT_DOUBLE_EQ(ot[0], 1);
  EXPECT_EQ(check_duals(lp.get()), "");
  lp = solve_text(text, 0);
  ASSERT_TRUE(lp);
  set_verbose(lp.get(), 0);
  EXPECT_EQ(check_duals(lp.get()), "");  // the duals are always kept for split columns
  EXPECT_FALSE(get_sensitivity_obj(lp.get(), of, ot));
}

// A nonbasic column without range keeps both objective limits infinite.
TEST(SensDuals, FixedColumnHasNoObjectiveLimits) {
  lp_ptr lp = solve_text("min: x + y;\nc1: x + y >= 2;\nx = 1;\n", PRE_WANT_SENSITIVITY);
  ASSERT_TRUE(lp);
  double of[2], ot[2];
  ASSERT_TRUE(get_sensitivity_obj(lp.get(), of, ot));
  EXPECT_EQ(of[0], -kInf);
  EXPECT_EQ(ot[0], kInf);
}

// After branch-and-bound nodes only the arrays kept during the search are
// known: the search keeps the duals of each improved solution, the ranges
// only when asked for.
TEST(SensDuals, AfterBranchAndBound) {
  const char* text = "max: 3x + 2y;\nc1: 2x + 2y <= 9;\nc2: x - y <= 1.5;\nint x, y;\n";
  {
    lp_ptr lp = solve_text(text, 0);
    ASSERT_TRUE(lp);
    set_verbose(lp.get(), 0);
    double *d = nullptr, *f = nullptr, *t = nullptr;
    EXPECT_TRUE(get_ptr_sensitivity_rhs(lp.get(), &d, nullptr, nullptr));
    EXPECT_FALSE(get_ptr_sensitivity_rhs(lp.get(), &d, &f, &t));
    double of[2];
    EXPECT_FALSE(get_sensitivity_obj(lp.get(), of, nullptr));
  }
  {
    lp_ptr lp = solve_text(text, PRE_WANT_DUALS | PRE_WANT_SENSITIVITY);
    ASSERT_TRUE(lp);
    double *d = nullptr, *f = nullptr, *t = nullptr;
    EXPECT_TRUE(get_ptr_sensitivity_rhs(lp.get(), &d, &f, &t));
    double of[2], ot[2];
    EXPECT_TRUE(get_sensitivity_obj(lp.get(), of, ot));
  }
}

// ---- Netlib ----

std::string netlib(const std::string& name) { return std::string(VEXLIN_BENCH_DIR) + "/netlib/" + name + ".mps"; }

bool exists(const std::string& p) { return std::ifstream(p).good(); }

bool have_glpsol() { return std::system("command -v glpsol >/dev/null 2>&1") == 0; }

// One row or column of glpsol's ranges report (--ranges): status, the
// activity range and the objective coefficient range (columns).
struct peer_range {
  std::string name, status;
  double act_lo = 0, act_hi = 0, obj_lo = 0, obj_hi = 0;
};

double glpk_number(const std::string& t) {
  if (t == ".") return 0;
  if (t == "+Inf") return kInf;
  if (t == "-Inf") return -kInf;
  return std::atof(t.c_str());
}

// Rows then columns, in the report's order (that of the model).
// A degenerate model has more than one optimal basis, each with its own
// ranges: glpsol starts from our final basis (a plain solution file with
// the statuses) so that both describe the same one.
bool write_glpk_basis(model_rec* lp, const std::string& path) {
  const int rows = get_Nrows(lp), cols = get_Ncolumns(lp);
  std::vector<int> basis(rows + cols + 1);
  if (!get_basis(lp, basis.data(), 1)) return false;
  std::vector<bool> basic(rows + cols + 1, false);
  for (int i = 1; i <= rows; i++) basic[std::abs(basis[i])] = true;
  double *x = nullptr, *act = nullptr;
  get_ptr_variables(lp, &x);
  get_ptr_constraints(lp, &act);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "s bas %d %d f f %.17g\n", rows, cols, get_objective(lp));
  auto status = [&](bool is_basic, double v, double lo, double up) {
    if (is_basic) return 'b';
    if (lo == up) return 's';
    if (lo <= -kInf && up >= kInf) return 'f';
    if (lo <= -kInf) return 'u';
    if (up >= kInf) return 'l';
    return std::fabs(v - lo) <= std::fabs(v - up) ? 'l' : 'u';
  };
  for (int i = 1; i <= rows; i++) {
    const row_bounds b = bounds_of_row(lp, i);
    std::fprintf(f, "i %d %c %.17g 0\n", i, status(basic[i], act[i - 1], b.lo, b.up), act[i - 1]);
  }
  for (int j = 1; j <= cols; j++)
    std::fprintf(f, "j %d %c %.17g 0\n", j,
                 status(basic[rows + j], x[j - 1], get_lowbo(lp, j), get_upbo(lp, j)), x[j - 1]);
  std::fputs("e o f\n", f);
  std::fclose(f);
  return true;
}

// Row and column duals and statuses from glpsol's plain solution file
// (-w), solved from our final basis (--ini).
struct peer_duals {
  std::vector<double> dual;       // rows then columns
  std::vector<std::string> status;
};

bool glpsol_duals(model_rec* lp, const std::string& mps, peer_duals* out) {
  const std::string sol = "/tmp/vx_sens_glp_" + std::to_string(::getpid()) + ".txt";
  const std::string ini = "/tmp/vx_sens_ini_" + std::to_string(::getpid()) + ".txt";
  if (!write_glpk_basis(lp, ini)) return false;
  const std::string cmd = "glpsol --mps " + mps + " --ini " + ini + " -w " + sol + " >/dev/null 2>&1";
  const bool ran = std::system(cmd.c_str()) == 0;
  std::remove(ini.c_str());
  if (!ran) return false;
  std::ifstream in(sol);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string tag, st;
    int k;
    double prim, dual;
    ss >> tag;
    if (tag != "i" && tag != "j") continue;
    if (!(ss >> k >> st >> prim >> dual)) continue;
    out->dual.push_back(dual);
    out->status.push_back(st);
  }
  std::remove(sol.c_str());
  return true;
}

bool glpsol_ranges(model_rec* lp, const std::string& mps, std::vector<peer_range>* rows,
                   std::vector<peer_range>* cols) {
  const std::string out = "/tmp/vx_sens_rng_" + std::to_string(::getpid()) + ".txt";
  const std::string ini = "/tmp/vx_sens_ini_" + std::to_string(::getpid()) + ".txt";
  if (!write_glpk_basis(lp, ini)) return false;
  const std::string cmd = "glpsol --mps " + mps + " --ini " + ini + " --ranges " + out + " >/dev/null 2>&1";
  const bool ran = std::system(cmd.c_str()) == 0;
  std::remove(ini.c_str());
  if (!ran) return false;
  std::ifstream in(out);
  std::string line;
  std::vector<peer_range>* target = nullptr;
  while (std::getline(in, line)) {
    if (line.find("Row name") != std::string::npos) target = rows;
    if (line.find("Column name") != std::string::npos) target = cols;
    std::istringstream ss(line);
    std::vector<std::string> f;
    for (std::string w; ss >> w;) f.push_back(w);
    if (!target || f.size() < 8 || f[0].find_first_not_of("0123456789") != std::string::npos) continue;
    std::string second;
    if (!std::getline(in, second)) break;
    std::istringstream s2(second);
    std::vector<std::string> g;
    for (std::string w; s2 >> w;) g.push_back(w);
    if (g.size() < 5) continue;
    peer_range r;
    r.name = f[1];
    r.status = f[2];
    r.act_lo = glpk_number(f[6]);
    r.obj_lo = glpk_number(f[7]);
    r.act_hi = glpk_number(g[2]);
    r.obj_hi = glpk_number(g[3]);
    target->push_back(r);
  }
  std::remove(out.c_str());
  return true;
}

bool near(double a, double b) {
  if (std::fabs(a) >= kInf || std::fabs(b) >= kInf) return a == b;
  return std::fabs(a - b) <= 1e-5 * (1 + std::fabs(b));
}

class SensNetlib : public ::testing::TestWithParam<const char*> {};

TEST_P(SensNetlib, DualsConsistentAndAgreeWithPeer) {
  const std::string path = netlib(GetParam());
  if (!exists(path)) GTEST_SKIP() << "bench model missing";
  // Scaled (the library's usual geometric scaling) and unscaled.
  lp_ptr lp;
  for (int scaling : {SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_ROUND_POW2, 0}) {
    lp.reset(read_MPS(path.c_str(), 1));
    ASSERT_TRUE(lp);
    set_presolve(lp.get(), PRE_WANT_DUALS | PRE_WANT_SENSITIVITY);
    set_scaling(lp.get(), scaling);
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
    EXPECT_EQ(check_duals(lp.get()), "") << "scaling " << scaling;
  }
  if (!have_glpsol()) return;
  const int rows = get_Nrows(lp.get()), cols = get_Ncolumns(lp.get());
  peer_duals peer;
  ASSERT_TRUE(glpsol_duals(lp.get(), path, &peer));
  ASSERT_EQ(static_cast<int>(peer.dual.size()), rows + cols);
  std::vector<int> basis(rows + cols + 1);
  ASSERT_TRUE(get_basis(lp.get(), basis.data(), 1));
  std::vector<bool> basic(rows + cols + 1, false);
  for (int i = 1; i <= rows; i++) basic[std::abs(basis[i])] = true;
  bool same_basis = true;
  for (int k = 1; k <= rows + cols; k++) same_basis = same_basis && (peer.status[k - 1] == "b") == basic[k];
  auto d = duals_of(lp.get());
  int differ = 0;
  for (size_t k = 0; k < d.size(); k++)
    if (std::fabs(d[k] - peer.dual[k]) > 1e-6 * (1 + std::fabs(peer.dual[k]))) differ++;
  if (!same_basis) {
    // glpsol pivoted away from our (degenerate) vertex to another optimal
    // one: its duals must pass the same checks against our primal point.
    EXPECT_EQ(check_dual_vector(lp.get(), peer.dual.data(), 1e-5), "") << differ << " duals differ";
    return;
  }
  EXPECT_EQ(differ, 0) << "duals of the same basis differ";
  // On the same basis the ranges must agree where they are determined: the
  // objective range of a nonbasic column with a non-zero reduced cost and,
  // at a vertex that is not primal degenerate, that of a basic column and
  // the activity range of a row with a non-zero dual.
  std::vector<peer_range> prow, pcol;
  ASSERT_TRUE(glpsol_ranges(lp.get(), path, &prow, &pcol));
  ASSERT_EQ(static_cast<int>(prow.size()), rows);
  ASSERT_EQ(static_cast<int>(pcol.size()), cols);
  for (int k = 1; k <= rows + cols; k++) {
    const peer_range& p = k <= rows ? prow[k - 1] : pcol[k - rows - 1];
    ASSERT_EQ(p.status == "BS", basic[k]) << p.name;
  }
  std::vector<double> from(rows + cols), till(rows + cols), of(cols), ot(cols);
  ASSERT_TRUE(get_sensitivity_rhs(lp.get(), nullptr, from.data(), till.data()));
  ASSERT_TRUE(get_sensitivity_obj(lp.get(), of.data(), ot.data()));
  // At a primal-degenerate vertex (a basic variable on a bound) the
  // right-hand-side ranges depend on how the zero steps are broken; compare
  // them only at a vertex without.
  double *x = nullptr, *act = nullptr;
  get_ptr_variables(lp.get(), &x);
  get_ptr_constraints(lp.get(), &act);
  auto on_bound = [](double v, double lo, double up) {
    return std::fabs(v - lo) <= 1e-9 * (1 + std::fabs(lo)) || std::fabs(v - up) <= 1e-9 * (1 + std::fabs(up));
  };
  bool degenerate = false;
  for (int k = 1; k <= rows + cols; k++) {
    if (!basic[k]) continue;
    if (k <= rows) {
      const row_bounds b = bounds_of_row(lp.get(), k);
      degenerate = degenerate || on_bound(act[k - 1], b.lo, b.up);
    } else {
      const int j = k - rows;
      degenerate = degenerate || on_bound(x[j - 1], get_lowbo(lp.get(), j), get_upbo(lp.get(), j));
    }
  }
  // A nonbasic variable with a zero reduced cost makes the objective ranges
  // of the basic columns depend on how zero ratios are broken, too.
  bool dual_degenerate = false;
  for (int k = 1; k <= rows + cols; k++) {
    if (basic[k]) continue;
    double lo, up;
    if (k <= rows) {
      const row_bounds b = bounds_of_row(lp.get(), k);
      lo = b.lo;
      up = b.up;
    } else {
      lo = get_lowbo(lp.get(), k - rows);
      up = get_upbo(lp.get(), k - rows);
    }
    if (lo != up && std::fabs(d[k - 1]) <= 1e-9) dual_degenerate = true;
  }
  int compared = 0;
  for (int j = 0; j < cols; j++) {
    const bool nonbasic = pcol[j].status == "NL" || pcol[j].status == "NU";
    if (nonbasic ? d[rows + j] == 0 : dual_degenerate || pcol[j].status != "BS") continue;
    compared++;
    EXPECT_TRUE(near(of[j], pcol[j].obj_lo) && near(ot[j], pcol[j].obj_hi))
        << pcol[j].name << ": ours [" << of[j] << ", " << ot[j] << "] peer [" << pcol[j].obj_lo << ", "
        << pcol[j].obj_hi << "]";
  }
  for (int i = 0; i < rows && !degenerate; i++) {
    if (d[i] == 0 || prow[i].status == "BS") continue;
    compared++;
    EXPECT_TRUE(near(from[i], prow[i].act_lo) && near(till[i], prow[i].act_hi))
        << prow[i].name << ": ours [" << from[i] << ", " << till[i] << "] peer [" << prow[i].act_lo << ", "
        << prow[i].act_hi << "]";
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, SensNetlib,
                         ::testing::Values("afiro", "sc50a", "blend", "adlittle", "share2b", "sc105",
                                           "scagr7", "boeing2"));

}  // namespace
