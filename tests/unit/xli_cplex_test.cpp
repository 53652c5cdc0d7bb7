// Language-interface packages: loading and refusing them by file name, and
// the CPLEX-style LP package built in-tree, exchanged with glpsol when it is
// installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "bfp/xli.hpp"
#include "frame/model.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using test_support::plugin_path;
const std::string cplex = plugin_path("xli_CPLEX");

void VX_CALL collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

std::string temp_file(const std::string& stem) {
  return ::testing::TempDir() + "xli_" + std::to_string(getpid()) + "_" + stem;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small LP that solves to 3 (x = 1, y = 2) under any engine.
model_rec* small_model() {
  model_rec* lp = make_lp(0, 2);
  double r1[] = {0, 1, 1};
  double r2[] = {0, 1, -1};
  add_constraint(lp, r1, ROW_GE, 3);
  add_constraint(lp, r2, ROW_LE, -1);
  double obj[] = {0, 1, 1};
  set_obj_fn(lp, obj);
  set_upbo(lp, 1, 1);
  return lp;
}

void expect_solves(model_rec* lp, double objective) {
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(get_objective(lp), objective, 1e-9 * (1 + std::fabs(objective)));
}

// Names with characters the LP format has no room for are written as
// _r<i> / _c<j>; every other name comes back as it was.
void expect_same_name(const char* original, const char* back, const std::string& generated) {
  const std::string name = original;
  const bool writable = name.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!\"#$%&()/,.;?@_`'{}|~") ==
                        std::string::npos;
  EXPECT_EQ(back, writable ? name : generated);
}

// Everything the getters show of a model, compared entry by entry.
void expect_same_model(model_rec* a, model_rec* b) {
  const int m = get_Nrows(a), n = get_Ncolumns(a);
  ASSERT_EQ(get_Nrows(b), m);
  ASSERT_EQ(get_Ncolumns(b), n);
  EXPECT_EQ(is_maxim(a), is_maxim(b));
  EXPECT_EQ(get_rh(a, 0), get_rh(b, 0)) << "objective constant";
  const double inf = get_infinite(a);
  std::vector<double> ca(m + 1), cb(m + 1);
  for (int i = 1; i <= m; i++) {
    SCOPED_TRACE("row " + std::to_string(i));
    expect_same_name(get_row_name(a, i), get_row_name(b, i), "_r" + std::to_string(i));
    EXPECT_EQ(get_constr_type(a, i), get_constr_type(b, i));
    EXPECT_EQ(get_rh(a, i), get_rh(b, i));
    double ra = get_rh_range(a, i), rb = get_rh_range(b, i);
    if (ra < inf || rb < inf) {
      EXPECT_EQ(ra, rb);
    }
  }
  for (int j = 1; j <= n; j++) {
    SCOPED_TRACE("column " + std::to_string(j));
    expect_same_name(get_col_name(a, j), get_col_name(b, j), "_c" + std::to_string(j));
    EXPECT_EQ(get_lowbo(a, j), get_lowbo(b, j));
    EXPECT_EQ(get_upbo(a, j), get_upbo(b, j));
    EXPECT_EQ(is_int(a, j), is_int(b, j));
    EXPECT_EQ(is_semicont(a, j), is_semicont(b, j));
    ASSERT_TRUE(get_column(a, j, ca.data()));
    ASSERT_TRUE(get_column(b, j, cb.data()));
    for (int i = 0; i <= m; i++) EXPECT_EQ(ca[i], cb[i]) << "row " << i;
  }
}

// ---- loading ------------------------------------------------------------------

class XliLoader : public ::testing::Test {
 protected:
  model_rec* lp = nullptr;
  std::string log;

  void SetUp() override {
    lp = small_model();
    ASSERT_NE(lp, nullptr);
    set_outputfile(lp, "/dev/null");
    put_logfunc(lp, collect, &log);
    set_verbose(lp, 4);
  }
  void TearDown() override { delete_lp(lp); }
};

TEST_F(XliLoader, NoPackageByDefaultAndNoneWithoutAName) {
  EXPECT_FALSE(has_XLI(lp));
  EXPECT_FALSE(is_nativeXLI(lp));
  EXPECT_FALSE(set_XLI(lp, nullptr));
  EXPECT_FALSE(has_XLI(lp));
  EXPECT_FALSE(write_XLI(lp, temp_file("none.lp").c_str(), "", VX_FALSE));
  EXPECT_EQ(log, "");
  expect_solves(lp, 3);
}

TEST_F(XliLoader, RefusedPackagesReportTheirOutcomeAndLeaveTheModelWorking) {
  const struct {
    std::string file;
    const char* outcome;
  } cases[] = {
      {"/nonexistent/libxli_nothing.so", "File not found"},
      {plugin_path("bfp_denseLU"), "No version data"},
      {plugin_path("xli_fixture_incomplete"), "Missing function header"},
      {plugin_path("xli_fixture_incompatible"), "Incompatible version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    log.clear();
    ASSERT_TRUE(set_XLI(lp, cplex.c_str()));  // a refused load also drops the previous package
    log.clear();
    EXPECT_FALSE(set_XLI(lp, c.file.c_str()));
    EXPECT_EQ(log, "set_XLI: " + c.file + " - " + c.outcome + ".\n");
    EXPECT_FALSE(has_XLI(lp));
    EXPECT_EQ(lp->xli, nullptr);
    EXPECT_FALSE(write_XLI(lp, temp_file("refused.lp").c_str(), "", VX_FALSE));
    expect_solves(lp, 3);
  }
}

TEST_F(XliLoader, LoadsThePackageAndUnloadsItWithoutAName) {
  ASSERT_TRUE(set_XLI(lp, cplex.c_str()));
  EXPECT_EQ(log, "set_XLI: " + cplex + " - Successfully loaded.\n");
  EXPECT_TRUE(has_XLI(lp));
  EXPECT_FALSE(is_nativeXLI(lp));
  ASSERT_NE(lp->xli, nullptr);
  EXPECT_STREQ(lp->xli->xli_name(), "CPLEX LP format v1.0");
  EXPECT_FALSE(set_XLI(lp, nullptr));
  EXPECT_FALSE(has_XLI(lp));
  expect_solves(lp, 3);
}

TEST(ReadXli, MissingPackagePrintsTheLineAndReturnsNothing) {
  const std::string file = temp_file("any.lp");
  write_text(file, "Minimize\n obj: x\nEnd\n");
  for (const char* package : {"/nonexistent/libxli.so", static_cast<const char*>(nullptr)}) {
    ::testing::internal::CaptureStdout();
    model_rec* lp = read_XLI(package, file.c_str(), nullptr, "", 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lp, nullptr);
    // The refused load reports through the new model first (level 3), then
    // read_XLI prints its own line.
    const std::string line = "No valid XLI package selected or available\n";
    ASSERT_GE(out.size(), line.size());
    EXPECT_EQ(out.substr(out.size() - line.size()), line);
  }
  std::remove(file.c_str());
}

TEST(ReadXli, BadFilesFailCleanlyWithTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Subject To\n c: x >= 1\nEnd\n", ":1: the file must begin with Minimize or Maximize"},
      {"Minimize\n obj: x y\nEnd\n", ":2: missing '+' or '-' before 'y'"},
      {"Minimize\n obj: x\nSubject To\n c: x + y\nEnd\n", ":5: a relation (<=, >=, =) is expected"},
      {"Minimize\n obj: x * y\nEnd\n", ":2: unexpected character '*'"},
      {"Minimize\n obj: x\nSubject To\n c: 2 <= x >= 1\nEnd\n", ":4: a ranged row needs two relations"},
      {"Minimize\n obj: x\nSubject To\n c: 5 <= x <= 1\nEnd\n", ":4: the range of the row is empty"},
      {"Minimize\n obj: x\nBounds\n x <= y\nEnd\n", ":4: a number is expected, not 'y'"},
      {"Minimize\n obj: x\nSOS\n s: S3:: x:1\nEnd\n", ":4: S1:: or S2:: is expected"},
      {"Minimize\n obj: x\nSubject To\n c: x >= \n", ":5: a number is expected"},
      {"Minimize\n obj: 1e99999 x\nEnd\n", ":2: number out of range '1e99999'"},
  };
  const std::string file = temp_file("bad.lp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_text(file, c.text);
    ::testing::internal::CaptureStdout();
    model_rec* lp = read_XLI(cplex.c_str(), file.c_str(), nullptr, "", 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lp, nullptr);
    EXPECT_NE(out.find("xli_readmodel: " + file + c.message), std::string::npos) << out;
    delete_lp(lp);
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(read_XLI(cplex.c_str(), "/nonexistent/model.lp", nullptr, "", 1), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("xli_readmodel: cannot read file /nonexistent/model.lp"),
            std::string::npos);
  // An endless device is refused at its first byte.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(read_XLI(cplex.c_str(), "/dev/zero", nullptr, "", 1), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("xli_readmodel: cannot read file /dev/zero"),
            std::string::npos);
  std::remove(file.c_str());
}

// ---- the CPLEX LP package -------------------------------------------------------

// Every construct the package reads, GLPK's range column and constant comment
// included.
const char* const full_model = R"(\* Problem: sample *\
\ a comment line
Maximize
 value: 3 x + 2 y - z
  + 0.5 w + 4 b
\* constant term = 7 *\
Subject To
 cap: x + y + z <= 10
 low: x - y >= -2
 band: -4 <= x - w <= 5
 band2: 6 >= y + w >= 1
 fix: x + b = 3
 glpk: y + z - ~r_9 = 1
 c7: 2 x + 2 x + y <= 12
 rhsconst: z + 4 >= 5
Bounds
 x <= 4
 -3 <= y <= 8
 z free
 -Inf <= w <= 2
 s = 1.5
 0 <= ~r_9 <= 6
 t >= -1e30
Generals
 y
Binaries
 b
Semi-continuous
 s
SOS
 set1: S1:: x:1 y:2 z:3
End
)";

TEST(XliCplex, ReadsEveryConstruct) {
  const std::string file = temp_file("full.lp");
  write_text(file, full_model);
  model_rec* lp = read_XLI(cplex.c_str(), file.c_str(), nullptr, "", 1);
  ASSERT_NE(lp, nullptr);
  EXPECT_TRUE(has_XLI(lp));
  EXPECT_STREQ(get_lp_name(lp), "sample");
  EXPECT_TRUE(is_maxim(lp));
  EXPECT_EQ(get_rh(lp, 0), 7);
  EXPECT_STREQ(get_row_name(lp, 0), "value");
  ASSERT_EQ(get_Nrows(lp), 8);
  ASSERT_EQ(get_Ncolumns(lp), 7);  // x y z w b s t; ~r_9 folded into glpk's range
  const char* names[] = {nullptr, "x", "y", "z", "w", "b", "s", "t"};
  for (int j = 1; j <= 7; j++) EXPECT_STREQ(get_col_name(lp, j), names[j]);
  EXPECT_EQ(get_mat(lp, 0, 1), 3);
  EXPECT_EQ(get_mat(lp, 0, 3), -1);
  EXPECT_EQ(get_mat(lp, 0, 4), 0.5);
  EXPECT_EQ(get_mat(lp, 0, 5), 4);

  const double inf = get_infinite(lp);
  const struct {
    const char* name;
    int type;
    double rhs, range;
  } rows[] = {
      {"cap", ROW_LE, 10, inf}, {"low", ROW_GE, -2, inf},  {"band", ROW_GE, -4, 9},
      {"band2", ROW_GE, 1, 5},  {"fix", ROW_EQ, 3, 0},      {"glpk", ROW_GE, 1, 6},
      {"c7", ROW_LE, 12, inf},  {"rhsconst", ROW_GE, 1, inf},
  };
  for (int i = 1; i <= 8; i++) {
    SCOPED_TRACE(rows[i - 1].name);
    EXPECT_STREQ(get_row_name(lp, i), rows[i - 1].name);
    EXPECT_EQ(get_constr_type(lp, i), rows[i - 1].type);
    EXPECT_EQ(get_rh(lp, i), rows[i - 1].rhs);
    if (rows[i - 1].range < inf) {
      EXPECT_EQ(get_rh_range(lp, i), rows[i - 1].range);
    }
  }
  EXPECT_EQ(get_mat(lp, 7, 1), 4);  // the same variable twice in a row adds up
  EXPECT_EQ(get_mat(lp, 6, 2), 1);

  EXPECT_EQ(get_upbo(lp, 1), 4);
  EXPECT_EQ(get_lowbo(lp, 2), -3);
  EXPECT_EQ(get_upbo(lp, 2), 8);
  EXPECT_TRUE(is_free(lp, 3));
  EXPECT_TRUE(is_negative(lp, 4) || get_lowbo(lp, 4) <= -inf);
  EXPECT_EQ(get_upbo(lp, 4), 2);
  EXPECT_TRUE(is_binary(lp, 5));
  EXPECT_TRUE(is_int(lp, 2));
  EXPECT_FALSE(is_int(lp, 1));
  EXPECT_TRUE(is_semicont(lp, 6));
  EXPECT_EQ(get_lowbo(lp, 6), 1.5);
  EXPECT_LE(get_lowbo(lp, 7), -inf);
  EXPECT_TRUE(is_SOS_var(lp, 1));
  EXPECT_TRUE(is_SOS_var(lp, 3));
  EXPECT_FALSE(is_SOS_var(lp, 4));
  delete_lp(lp);
  std::remove(file.c_str());
}

// Damaged copies of a valid file: each one is read or refused, never more.
TEST(XliCplex, DamagedFilesAreReadOrRefusedCleanly) {
  const std::string base = full_model;
  const std::string pieces[] = {":", "::", "<=", ">=", "=", "-", "+", "\n", " ", "1e", "inf", "free", "\\",
                                "Bounds\n", "End", "S2::", "x", "~r_9", "3.5", ".", "\nSubject To\n"};
  std::mt19937 rng(11);
  const std::string file = temp_file("damaged.lp");
  int read = 0;
  for (int round = 0; round < 300; round++) {
    std::string text = base;
    for (int k = 0; k < 3; k++) {
      size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text.erase(at, 1 + rng() % 8); break;
        case 1: text.insert(at, pieces[rng() % std::size(pieces)]); break;
        default: text.replace(at, 1, pieces[rng() % std::size(pieces)]); break;
      }
    }
    write_text(file, text);
    ::testing::internal::CaptureStdout();
    model_rec* lp = read_XLI(cplex.c_str(), file.c_str(), nullptr, "", 0);
    ::testing::internal::GetCapturedStdout();
    if (lp != nullptr) {
      read++;
      set_outputfile(lp, "/dev/null");
      solve(lp);
      delete_lp(lp);
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_LT(read, 300);
  std::remove(file.c_str());
}

// A model with ranges both ways, a constant, every kind of bound and integer
// columns written and read back: the same model, the same optimum.
TEST(XliCplex, HandModelRoundTrip) {
  model_rec* lp = make_lp(0, 5);
  set_outputfile(lp, "/dev/null");
  double r1[] = {0, 1, 1, 1, 0, 1}, r2[] = {0, 1, -1, 0, 2, 0}, r3[] = {0, 0, 1, 1, 1, 0}, r4[] = {0, 1, 0, 0, 0, -1};
  add_constraint(lp, r1, ROW_LE, 10);
  add_constraint(lp, r2, ROW_GE, -2);
  add_constraint(lp, r3, ROW_EQ, 4);
  add_constraint(lp, r4, ROW_LE, 3);
  set_rh_range(lp, 1, 8);   // 2 <= r1 <= 10
  set_rh_range(lp, 2, 0.1);  // -2 <= r2 <= -1.9
  double obj[] = {0, -1, 2, 0.1, -3, 1.0 / 3};
  set_obj_fn(lp, obj);
  set_rh(lp, 0, -2.5);
  set_maxim(lp);
  set_bounds(lp, 1, -5, 5);
  set_free(lp, 2);
  set_upbo(lp, 3, 7);
  set_bounds(lp, 4, 1.25, 1.25);
  set_lowbo(lp, 5, -1e30);
  set_upbo(lp, 5, 6);
  set_int(lp, 1, VX_TRUE);
  set_row_name(lp, 3, "balance");
  set_col_name(lp, 2, "flow.in");

  ASSERT_TRUE(set_XLI(lp, cplex.c_str()));
  const std::string file = temp_file("hand.lp");
  ASSERT_TRUE(write_XLI(lp, file.c_str(), "", VX_FALSE));
  model_rec* back = read_XLI(cplex.c_str(), file.c_str(), nullptr, "", 1);
  ASSERT_NE(back, nullptr) << read_text(file);
  expect_same_model(lp, back);
  ASSERT_EQ(solve(lp), 0);
  ASSERT_EQ(solve(back), 0);
  EXPECT_NEAR(get_objective(back), get_objective(lp), 1e-9);

  // Written again, the file is the same text.
  const std::string again = temp_file("hand2.lp");
  ASSERT_TRUE(write_XLI(back, again.c_str(), "", VX_FALSE));
  EXPECT_EQ(read_text(file), read_text(again));
  delete_lp(back);
  delete_lp(lp);
  std::remove(file.c_str());
  std::remove(again.c_str());
}

TEST(XliCplex, ModelsTheFormatCannotCarryAreRefused) {
  model_rec* lp = make_lp(1, 2);
  set_outputfile(lp, "/dev/null");
  std::string log;
  put_logfunc(lp, collect, &log);
  set_verbose(lp, 1);
  int vars[] = {1, 2};
  double weights[] = {1, 2};
  ASSERT_GT(add_SOS(lp, "s", 1, 1, 2, vars, weights), 0);
  ASSERT_TRUE(set_XLI(lp, cplex.c_str()));
  EXPECT_FALSE(write_XLI(lp, temp_file("sos.lp").c_str(), "", VX_FALSE));
  EXPECT_NE(log.find("xli_writemodel: special ordered sets cannot be written"), std::string::npos);
  log.clear();
  EXPECT_FALSE(write_XLI(lp, "/nonexistent/dir/out.lp", "", VX_FALSE));
  delete_lp(lp);
  std::remove(temp_file("sos.lp").c_str());
}

// ---- bench models through the package, and through glpsol --------------------------

struct bench_case {
  const char* dir;
  const char* model;
  double expected;
};

bool have_glpsol() { return std::system("glpsol --version > /dev/null 2>&1") == 0; }

// The optimum glpsol reports for an LP-format file (it solves integer
// columns as a MIP); NaN when it did not solve it.
double glpsol_objective(const std::string& file, const char* format) {
  const std::string out = file + ".sol";
  std::string cmd = std::string("glpsol ") + format + " '" + file + "' -o '" + out + "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return NAN;
  std::ifstream in(out);
  std::string line;
  double value = NAN;
  while (std::getline(in, line)) {
    auto p = line.find("Objective:");
    auto eq = line.find(" = ");
    if (p != std::string::npos && eq != std::string::npos) value = std::strtod(line.c_str() + eq + 3, nullptr);
  }
  std::remove(out.c_str());
  return value;
}

class XliBench : public ::testing::TestWithParam<bench_case> {};

TEST_P(XliBench, RoundTripSolvesToTheKnownOptimumHereAndInGlpsol) {
  const bench_case& c = GetParam();
  const std::string mps = std::string(VEXLIN_BENCH_DIR) + "/" + c.dir + "/" + c.model + ".mps";
  if (access(mps.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << mps;
  const double tol = 1e-6 * (1 + std::fabs(c.expected));

  model_rec* native = read_MPS(mps.c_str(), 1);
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(set_XLI(native, cplex.c_str()));
  const std::string file = temp_file(std::string(c.model) + ".lp");
  ASSERT_TRUE(write_XLI(native, file.c_str(), "", VX_FALSE));

  model_rec* back = read_XLI(cplex.c_str(), file.c_str(), nullptr, "", 1);
  ASSERT_NE(back, nullptr);
  expect_same_model(native, back);
  set_outputfile(native, "/dev/null");
  set_outputfile(back, "/dev/null");
  ASSERT_EQ(solve(native), 0);
  ASSERT_EQ(solve(back), 0);
  EXPECT_NEAR(get_objective(native), c.expected, tol);
  EXPECT_NEAR(get_objective(back), c.expected, tol);
  delete_lp(back);
  delete_lp(native);

  if (have_glpsol()) {
    // glpsol reads what the package wrote ...
    EXPECT_NEAR(glpsol_objective(file, "--lp"), c.expected, tol);
    // ... and the package reads what glpsol writes.
    const std::string theirs = temp_file(std::string(c.model) + ".glpk.lp");
    std::string cmd = "glpsol --mps '" + mps + "' --check --wlp '" + theirs + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    model_rec* peer = read_XLI(cplex.c_str(), theirs.c_str(), nullptr, "", 1);
    ASSERT_NE(peer, nullptr);
    set_outputfile(peer, "/dev/null");
    ASSERT_EQ(solve(peer), 0);
    EXPECT_NEAR(get_objective(peer), c.expected, tol);
    delete_lp(peer);
    std::remove(theirs.c_str());
  }
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Bench, XliBench,
                         ::testing::Values(bench_case{"netlib", "afiro", -464.753142857},
                                           bench_case{"netlib", "adlittle", 225494.963162},
                                           bench_case{"netlib", "boeing1", -335.213567507},
                                           bench_case{"netlib", "share2b", -415.732240741},
                                           bench_case{"miplib", "p0033", 3089},
                                           bench_case{"miplib", "flugpl", 1201500}),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
