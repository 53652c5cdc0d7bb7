// Statuses and optima of the simplex under every simplex type, on the models
// that went wrong: columns with an infinite lower bound, models without
// matrix entries, badly scaled rows that fooled the primal phase 1 and the
// crash basis, and the objective of unbounded models; then seeded random
// models over every bound kind checked against GLPK's exact simplex.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "support/sanitizer.hpp"
#include "vexlin.h"

namespace {

constexpr double inf = 1e30;
const int simplex_types[] = {SPX_PP, SPX_DP, SPX_PD, SPX_DD};

struct lp_ptr {
  model_rec* lp;
  explicit lp_ptr(model_rec* m) : lp(m) {}
  ~lp_ptr() {
    if (lp) delete_lp(lp);
  }
  lp_ptr(const lp_ptr&) = delete;
  lp_ptr& operator=(const lp_ptr&) = delete;
};

// One column of a small model: objective, bounds and its row coefficients.
struct column {
  double cost, lower, upper;
  std::vector<double> a;
};
struct row {
  int type;
  double rhs;
  double range = 0;  // 0: none
};
struct small_model {
  bool maximise = false;
  std::vector<row> rows;
  std::vector<column> cols;
};

model_rec* build(const small_model& m) {
  model_rec* lp = make_lp(0, static_cast<int>(m.cols.size()));
  set_verbose(lp, 0);
  for (size_t i = 0; i < m.rows.size(); i++) {
    std::vector<double> v;
    std::vector<int> idx;
    for (size_t j = 0; j < m.cols.size(); j++)
      if (m.cols[j].a[i] != 0) {
        v.push_back(m.cols[j].a[i]);
        idx.push_back(static_cast<int>(j) + 1);
      }
    add_constraintex(lp, static_cast<int>(v.size()), v.data(), idx.data(), m.rows[i].type, m.rows[i].rhs);
    if (m.rows[i].range != 0) set_rh_range(lp, static_cast<int>(i) + 1, m.rows[i].range);
  }
  for (size_t j = 0; j < m.cols.size(); j++) {
    const int c = static_cast<int>(j) + 1;
    set_obj(lp, c, m.cols[j].cost);
    set_bounds(lp, c, m.cols[j].lower, m.cols[j].upper);
  }
  if (m.maximise) set_maxim(lp);
  return lp;
}

struct outcome {
  int status;
  double objective;
};

// Solves under one simplex type; nonzero negrange_zero sets set_negrange(0).
outcome solve_with(const small_model& m, int type, bool negrange_zero, int crash = CRASH_OFF) {
  lp_ptr lp(build(m));
  set_simplextype(lp.lp, type);
  if (negrange_zero) set_negrange(lp.lp, 0);
  set_basiscrash(lp.lp, crash);
  const int st = solve(lp.lp);
  return {st, get_objective(lp.lp)};
}

bool same_value(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

column col(double cost, double lower, double upper, std::vector<double> a) {
  return column{cost, lower, upper, std::move(a)};
}

// The smallest cases of columns in (-inf, u]: a sign flip before the solve
// left them nonbasic at an infinite bound, so bounded models came back
// UNBOUNDED and unbounded ones OPTIMAL at 1e30.
TEST(SimplexVerdicts, LowerInfiniteColumnsUnderEveryType) {
  struct kase {
    const char* name;
    small_model model;
    int status;
    double objective;
  };
  const kase cases[] = {
      {"max x, x <= 8", {true, {}, {col(1, -inf, 8, {})}}, STATUS_OPTIMAL, 8},
      {"max x, x <= -8", {true, {}, {col(1, -inf, -8, {})}}, STATUS_OPTIMAL, -8},
      {"min -y, x + y <= 4, y <= 3",
       {false, {{ROW_LE, 4}}, {col(0, 0, 5, {1}), col(-1, -inf, 3, {1})}},
       STATUS_OPTIMAL,
       -3},
      {"min y, y <= 3", {false, {}, {col(1, -inf, 3, {})}}, STATUS_UNBOUNDED, -inf},
      {"min x + y, x - y >= -2, y <= -1",
       {false, {{ROW_GE, -2}}, {col(1, -inf, inf, {1}), col(1, -inf, -1, {-1})}},
       STATUS_UNBOUNDED,
       -inf},
      {"max x + y, x + y <= 10, x in (-inf,-2], y in (-inf,0]",
       {true, {{ROW_LE, 10}}, {col(1, -inf, -2, {1}), col(1, -inf, 0, {1})}},
       STATUS_OPTIMAL,
       -2},
  };
  for (const kase& c : cases)
    for (int type : simplex_types)
      for (bool negzero : {false, true}) {
        const outcome o = solve_with(c.model, type, negzero);
        EXPECT_EQ(o.status, c.status) << c.name << " type " << type << " negrange0 " << negzero;
        EXPECT_TRUE(same_value(o.objective, c.objective))
            << c.name << " type " << type << " negrange0 " << negzero << ": " << o.objective;
      }
}

// A basis kept from an earlier solve still names such a column at the bound
// it had: the second solve after a change of objective is right as well.
TEST(SimplexVerdicts, LowerInfiniteColumnsAcrossResolves) {
  small_model m{true, {{ROW_LE, 4}}, {col(1, -inf, 3, {1}), col(1, -inf, 6, {1})}};
  for (int type : simplex_types) {
    lp_ptr lp(build(m));
    set_simplextype(lp.lp, type);
    ASSERT_EQ(solve(lp.lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp.lp), 4, 1e-9);
    set_minim(lp.lp);
    EXPECT_EQ(solve(lp.lp), STATUS_UNBOUNDED) << "type " << type;
    set_maxim(lp.lp);
    set_obj(lp.lp, 1, 2);
    ASSERT_EQ(solve(lp.lp), STATUS_OPTIMAL) << "type " << type;
    EXPECT_NEAR(get_objective(lp.lp), 2 * 3 + 1, 1e-9) << "x = 3, y = 1";
  }
}

// Without matrix entries every row's activity is 0: the model is solved like
// any other, infeasible when 0 lies outside a row's range.
TEST(SimplexVerdicts, ModelsWithoutMatrixEntries) {
  for (int type : simplex_types) {
    lp_ptr ge(make_lp(1, 1));
    set_verbose(ge.lp, 0);
    set_simplextype(ge.lp, type);
    set_constr_type(ge.lp, 1, ROW_GE);
    set_rh(ge.lp, 1, 5);
    EXPECT_EQ(solve(ge.lp), STATUS_INFEASIBLE) << "type " << type;

    lp_ptr eq(make_lp(2, 2));
    set_verbose(eq.lp, 0);
    set_simplextype(eq.lp, type);
    set_constr_type(eq.lp, 2, ROW_EQ);
    set_rh(eq.lp, 2, -1);
    EXPECT_EQ(solve(eq.lp), STATUS_INFEASIBLE) << "type " << type;

    // Feasible: the columns sit at the bounds the objective asks for.
    lp_ptr ok(make_lp(1, 2));
    set_verbose(ok.lp, 0);
    set_simplextype(ok.lp, type);
    set_bounds(ok.lp, 1, 2, 5);
    set_bounds(ok.lp, 2, -inf, -3);
    set_constr_type(ok.lp, 1, ROW_GE);
    set_rh(ok.lp, 1, -1);
    ASSERT_EQ(solve(ok.lp), STATUS_OPTIMAL) << "type " << type;
    EXPECT_EQ(get_status(ok.lp), STATUS_OPTIMAL);
    double v[2];
    ASSERT_TRUE(get_variables(ok.lp, v));
    EXPECT_NEAR(v[0], 2, 1e-12);
    EXPECT_NEAR(v[1], -3, 1e-12);
    double r[1];
    ASSERT_TRUE(get_constraints(ok.lp, r));
    EXPECT_EQ(r[0], 0);
  }
}

// Rows whose coefficients run from 1 to 1e5: the true blocking entries and
// reduced costs of the primal phase 1 fall below the pivot and dual
// tolerances, and were passed over (a ray claimed, or no improving column).
TEST(SimplexVerdicts, BadlyScaledRowsInPrimalPhase1AndCrash) {
  // min -5a - 2c: 20000b + 8d = 6, -1000a - 8c + 100000d >= -6, -7.5c <= -8.
  const small_model bounded{false,
                            {{ROW_EQ, 6}, {ROW_GE, -6}, {ROW_LE, -8}},
                            {col(-5, 0, inf, {0, -1000, 0}), col(-2, 0, inf, {0, -8, -7.5}),
                             col(0, 0, inf, {20000, 0, 0}), col(0, 0, inf, {8, 100000, 0})}};
  // 8a + 9c = 5000, 100000b <= -5, -702 <= -4b - 50000c <= -700, a <= 7, b free.
  const small_model feasible{false,
                             {{ROW_EQ, 5000}, {ROW_LE, -5}, {ROW_LE, -700, 2}},
                             {col(0, 0, 7, {8, 0, 0}), col(0, 0, inf, {9, 0, -50000}),
                              col(0, -inf, inf, {0, 100000, -4})}};
  for (int type : simplex_types)
    for (int crash : {CRASH_OFF, CRASH_BUILD}) {
      outcome o = solve_with(bounded, type, false, crash);
      EXPECT_EQ(o.status, STATUS_OPTIMAL) << "type " << type << " crash " << crash;
      EXPECT_NEAR(o.objective, -18751.5, 1e-6) << "type " << type << " crash " << crash;
      o = solve_with(feasible, type, false, crash);
      EXPECT_EQ(o.status, STATUS_OPTIMAL) << "type " << type << " crash " << crash;
    }
}

// An unbounded model reports the objective it tends to.
TEST(SimplexVerdicts, UnboundedObjectiveHasTheSenseOfTheModel) {
  const small_model up{true, {{ROW_LE, 1}}, {col(1, 0, inf, {1}), col(1, 0, inf, {-1})}};
  small_model down = up;
  down.maximise = false;
  for (auto& c : down.cols) c.cost = -1;
  for (int type : simplex_types) {
    outcome o = solve_with(up, type, false);
    EXPECT_EQ(o.status, STATUS_UNBOUNDED);
    EXPECT_EQ(o.objective, inf) << "type " << type;
    o = solve_with(down, type, false);
    EXPECT_EQ(o.status, STATUS_UNBOUNDED);
    EXPECT_EQ(o.objective, -inf) << "type " << type;
  }
}

// A column whose lower bound was set above its upper bound makes the model
// infeasible, solved cold or again after an optimum, as an LP or with the
// column integer: the simplex called it a numerical failure.
TEST(SimplexVerdicts, CrossedColumnBoundsAreInfeasible) {
  for (bool integer : {false, true})
    for (bool warm : {false, true}) {
      lp_ptr m(make_lp(0, 2));
      set_verbose(m.lp, 0);
      double row[] = {0, 1, 1}, obj[] = {0, 1, 1};
      ASSERT_TRUE(add_constraint(m.lp, row, ROW_LE, 10));
      ASSERT_TRUE(set_obj_fn(m.lp, obj));
      if (integer) set_int(m.lp, 1, 1);
      ASSERT_TRUE(set_lowbo(m.lp, 1, 5));
      if (warm) {
        ASSERT_EQ(solve(m.lp), STATUS_OPTIMAL);
        EXPECT_NEAR(get_objective(m.lp), 5, 1e-9);
      }
      ASSERT_TRUE(set_upbo(m.lp, 1, 2));
      EXPECT_EQ(solve(m.lp), STATUS_INFEASIBLE) << (integer ? "integer" : "LP") << (warm ? ", warm" : ", cold");
    }
}

// pilot.ja with the library's defaults (no scaling): the unscaled solve
// loses feasibility to round-off until it gives up, and the model is solved
// again scaled. The retries on the way start from the node's own bounds:
// they used to shift bounds that were shifted already ("Invalid
// rebounding") and solve another model.
TEST(SimplexVerdicts, PilotJaWithLibraryDefaults) {
  if (VX_UNDER_SANITIZER) GTEST_SKIP() << "too slow under the sanitizers";
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/pilot.ja.mps";
  const double want = test_support::expected_optimum("pilot.ja");
  if (!std::ifstream(path) || std::isnan(want)) GTEST_SKIP() << "benchmark model not present";
  lp_ptr lp(read_MPS(path.c_str(), VERB_SILENT));
  ASSERT_NE(lp.lp, nullptr);
  std::string log;
  put_logfunc(
      lp.lp, [](model_rec*, void* h, const char* text) { *static_cast<std::string*>(h) += text; }, &log);
  set_verbose(lp.lp, 2);  // the level of the rebounding message
  const int rows = get_Nrows(lp.lp), cols = get_Ncolumns(lp.lp);
  auto matrix = [&] {
    std::vector<double> all, col(rows + 1);
    for (int j = 1; j <= cols; j++) {
      get_column(lp.lp, j, col.data());
      all.insert(all.end(), col.begin(), col.end());
      all.push_back(get_lowbo(lp.lp, j));
      all.push_back(get_upbo(lp.lp, j));
    }
    for (int i = 1; i <= rows; i++) all.push_back(get_rh(lp.lp, i));
    return all;
  };
  const std::vector<double> before = matrix();
  ASSERT_EQ(solve(lp.lp), STATUS_OPTIMAL);
  EXPECT_TRUE(same_value(get_objective(lp.lp), want)) << get_objective(lp.lp) << " vs " << want;
  EXPECT_EQ(log.find("Invalid rebounding"), std::string::npos);
  // The scaling of the second solve is taken out again, exactly.
  EXPECT_EQ(get_scaling(lp.lp), 0);
  EXPECT_TRUE(matrix() == before) << "the caller's numbers changed";
}

// Equalities whose coefficients run over five decades, the feasible set thin
// (a random model checked against an exact simplex). Scale factors that are
// no powers of 2 perturb the numbers enough for the phase 1 to end short of
// the feasible set; such a verdict gets a second solve with rounded factors.
TEST(SimplexVerdicts, ThinFeasibleSetUnderUnroundedScaling) {
  static const char* text =
      "max: -36 C1 -3328 C2 -0.1875 C3 -832 C4 -320 C5 -72 C8 +14 C10;\n"
      "-1.375 C3 -1280 C8 +0.125 C10 = -11527.8125;\n"
      "+1792 C3 +56 C4 = 10934;\n"
      "+14389.568359375 >= +64 C3 +1792 C4 +1.5 C5 +0.013671875 C6 +896 C8 +112 C9 >= 14386.568359375;\n"
      "+9 C1 -0.046875 C3 -3 C6 -52 C8 = -510.28125;\n"
      "+512 C1 +30 C3 -0.5 C9 <= -1356.5;\n"
      "-413.345703125 >= +144 C1 -0.0390625 C2 +2 C3 -1.25 C4 +0.04296875 C5 +2 C6 +0.8125 C9 >= -415.345703125;\n"
      "-56 C1 -3.5 C3 -0.0234375 C4 -4 C8 -160 C10 = -449.076171875;\n"
      "-0.01171875 C3 -0.109375 C5 -0.203125 C8 -224 C10 = -786.2265625;\n"
      "+2 C2 -704 C3 +832 C5 +3840 C9 +0.0625 C10 <= 2123.71875;\n"
      "C1 >= -1e30; 5 <= C2 <= 8; -1e30 <= C3 <= 6; -2 <= C4 <= 5; C6 <= 5; C7 >= -2;\n"
      "4 <= C8 <= 9; -4 <= C9 <= 6; -1 <= C10 <= 8;\n";
  for (int mode : {SCL_TYPE_GEOMETRIC, SCL_TYPE_GEOMETRIC | SCL_FINAL_MAX_PASS, SCL_TYPE_ITERATIVE}) {
    FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
    ASSERT_NE(f, nullptr);
    lp_ptr lp(read_lp(f, VERB_SILENT, nullptr));
    std::fclose(f);
    ASSERT_NE(lp.lp, nullptr);
    set_scaling(lp.lp, mode);
    ASSERT_EQ(solve(lp.lp), STATUS_OPTIMAL) << "scaling " << mode;
    EXPECT_NEAR(get_objective(lp.lp), -23292.125, 1e-6 * 23292.125) << "scaling " << mode;
    EXPECT_EQ(get_scaling(lp.lp), mode);
  }
}

// dsbmip with the library's defaults: a dual phase 1 whose row selection
// saw no infeasibility beyond its tolerance, on a basis off by more than
// eps_primal, called the root LP infeasible; the primal now decides.
TEST(SimplexVerdicts, DsbmipWithLibraryDefaults) {
  if (VX_UNDER_SANITIZER) GTEST_SKIP() << "too slow under the sanitizers";
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/miplib/dsbmip.mps";
  const double want = test_support::expected_optimum("dsbmip");
  if (!std::ifstream(path) || std::isnan(want)) GTEST_SKIP() << "benchmark model not present";
  lp_ptr lp(read_MPS(path.c_str(), VERB_SILENT));
  ASSERT_NE(lp.lp, nullptr);
  set_verbose(lp.lp, VERB_SILENT);
  set_timeout(lp.lp, 120);
  ASSERT_EQ(solve(lp.lp), STATUS_OPTIMAL);
  EXPECT_TRUE(same_value(get_objective(lp.lp), want)) << get_objective(lp.lp) << " vs " << want;
}

// ---- random models against GLPK's exact simplex ----

bool have_glpsol() { return std::system("command -v glpsol >/dev/null 2>&1") == 0; }

std::string number(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

// Free MPS of the model for glpsol, every bound spelled out (MI before UP,
// so that no reader's rule for a negative UP comes in).
std::string to_mps(const small_model& m) {
  std::ostringstream o;
  o << "NAME rnd\nROWS\n N obj\n";
  for (size_t i = 0; i < m.rows.size(); i++)
    o << ' ' << (m.rows[i].type == ROW_LE ? 'L' : m.rows[i].type == ROW_GE ? 'G' : 'E') << " r" << i << '\n';
  o << "COLUMNS\n";
  for (size_t j = 0; j < m.cols.size(); j++) {
    o << " c" << j << " obj " << number(m.cols[j].cost) << '\n';
    for (size_t i = 0; i < m.rows.size(); i++)
      if (m.cols[j].a[i] != 0) o << " c" << j << " r" << i << ' ' << number(m.cols[j].a[i]) << '\n';
  }
  o << "RHS\n";
  for (size_t i = 0; i < m.rows.size(); i++) o << " RHS r" << i << ' ' << number(m.rows[i].rhs) << '\n';
  o << "RANGES\n";
  for (size_t i = 0; i < m.rows.size(); i++)
    if (m.rows[i].range != 0) o << " RNG r" << i << ' ' << number(m.rows[i].range) << '\n';
  o << "BOUNDS\n";
  for (size_t j = 0; j < m.cols.size(); j++) {
    const double l = m.cols[j].lower, u = m.cols[j].upper;
    const std::string c = " c" + std::to_string(j);
    if (l <= -inf && u >= inf) {
      o << " FR BND" << c << '\n';
    } else if (l == u) {
      o << " FX BND" << c << ' ' << number(l) << '\n';
    } else {
      if (l <= -inf) o << " MI BND" << c << '\n';
      else o << " LO BND" << c << ' ' << number(l) << '\n';
      if (u < inf) o << " UP BND" << c << ' ' << number(u) << '\n';
    }
  }
  o << "ENDATA\n";
  return o.str();
}

// The oracle's verdict: status (optimal, infeasible or unbounded) and the
// optimum; false when glpsol could not be run.
bool exact_oracle(const small_model& m, outcome* out) {
  const std::string base = "/tmp/vx_verdict_" + std::to_string(::getpid());
  const std::string mps = base + ".mps", sol = base + ".sol";
  {
    std::ofstream f(mps);
    f << to_mps(m);
  }
  const std::string cmd = "glpsol --freemps " + mps + " --exact " + (m.maximise ? "--max " : "--min ") +
                          "-w " + sol + " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(sol);
  std::string line;
  bool found = false;
  while (rc == 0 && std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag, kind, prim, dual;
    int r = 0, c = 0;
    double obj = 0;
    if (!(ls >> tag) || tag != "s") continue;
    if (!(ls >> kind >> r >> c >> prim >> dual >> obj)) break;
    if (prim == "f" && dual == "f") *out = {STATUS_OPTIMAL, obj};
    else if (prim == "f") *out = {STATUS_UNBOUNDED, m.maximise ? inf : -inf};
    else *out = {STATUS_INFEASIBLE, 0};
    found = prim != "u";
    break;
  }
  std::remove(mps.c_str());
  std::remove(sol.c_str());
  return found;
}

// A random small model: 1-6 rows, 1-6 columns, integral coefficients with
// now and then one a thousand times larger, every bound kind.
small_model random_model(std::mt19937& g) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  small_model m;
  m.maximise = pick(0, 1) == 1;
  const int rows = pick(1, 6), cols = pick(1, 6);
  for (int i = 0; i < rows; i++) {
    row r{ROW_LE, static_cast<double>(pick(-10, 10))};
    const int kind = pick(0, 4);
    r.type = kind == 0 ? ROW_GE : kind == 1 ? ROW_EQ : ROW_LE;
    if (kind == 3) r.range = pick(1, 6);
    if (kind == 4) r.type = ROW_GE, r.range = pick(1, 6);
    m.rows.push_back(r);
  }
  for (int j = 0; j < cols; j++) {
    column c;
    c.cost = pick(-5, 5);
    const double a = pick(1, 6), b = a + pick(0, 6);
    switch (pick(0, 8)) {
      case 0: c.lower = 0, c.upper = inf; break;           // [0, inf)
      case 1: c.lower = a - 3, c.upper = b; break;         // box, either sign
      case 2: c.lower = -b, c.upper = -a; break;           // negative box
      case 3: c.lower = -inf, c.upper = inf; break;        // free
      case 4: c.lower = -inf, c.upper = a; break;          // (-inf, u], u > 0
      case 5: c.lower = -inf, c.upper = -a; break;         // (-inf, u], u < 0
      case 6: c.lower = -inf, c.upper = 0; break;          // (-inf, 0]
      case 7: c.lower = c.upper = a - 3; break;            // fixed
      default: c.lower = -a, c.upper = inf; break;         // [l, inf), l < 0
    }
    for (int i = 0; i < rows; i++) {
      double v = pick(0, 2) == 0 ? 0 : pick(-9, 9);
      if (v != 0 && pick(0, 9) == 0) v *= 1000;
      c.a.push_back(v);
    }
    m.cols.push_back(c);
  }
  return m;
}

TEST(SimplexVerdicts, RandomBoundKindsAgreeWithExactSimplex) {
  if (!have_glpsol()) GTEST_SKIP() << "glpsol is not installed";
  std::mt19937 g(20261226);
  int compared = 0;
  for (int n = 0; n < 60; n++) {
    const small_model m = random_model(g);
    outcome want{};
    if (!exact_oracle(m, &want)) continue;
    compared++;
    for (int type : simplex_types)
      for (bool negzero : {false, true}) {
        const outcome got = solve_with(m, type, negzero);
        const std::string where = "model " + std::to_string(n) + " type " + std::to_string(type) +
                                  (negzero ? " negrange 0\n" : "\n") + to_mps(m);
        EXPECT_EQ(got.status, want.status) << where;
        if (want.status != STATUS_INFEASIBLE) {
          EXPECT_TRUE(same_value(got.objective, want.objective))
              << got.objective << " vs " << want.objective << ' ' << where;
        }
      }
  }
  EXPECT_GT(compared, 40) << "glpsol answered too few models";
}

}  // namespace
