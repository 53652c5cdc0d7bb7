// The print functions and the two solve-path reports against golden files
// in tests/golden, on two small models: a maximisation LP with a ranged and
// an equality row and a column at its upper bound, and a minimisation with
// an integer column that needs branching. To rewrite the golden files after
// a deliberate format change, run the tests with VEXLIN_UPDATE_GOLDEN=1 and
// review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frame/model.hpp"
#include "vexlin.h"

namespace vx {
void report_extended(model_rec* model);
void report_model_summary(model_rec* model, bool header, const char* caption);
}  // namespace vx

namespace {

struct lp_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using lp_ptr = std::unique_ptr<model_rec, lp_deleter>;

const char* kMaxModel =
    "/* report */ max: 3x + 2y - 4z + w;\n"
    "c1: x + y + z <= 10;\n"
    "c2: -2 <= x - y <= 4;\n"
    "c3: x + z + w = 6;\n"
    "c4: y + w >= 1;\n"
    "x <= 5;\n";

const char* kMinModel =
    "min: 2a + 3b + 2c;\n"
    "r1: a + b >= 3.2;\n"
    "r2: a - c = 0.5;\n"
    "r3: -1 <= b - c <= 3;\n"
    "r4: a + b + c <= 8;\n"
    "int b;\n";

lp_ptr read_text(const char* text, const char* name) {
  char path[] = "/tmp/vx_report_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  std::fputs(text, f);
  std::fclose(f);
  lp_ptr lp(read_LP(path, 1, nullptr));
  std::remove(path);
  if (lp) set_lp_name(lp.get(), name);
  return lp;
}

lp_ptr solved(const char* text, const char* name, int presolve = PRE_WANT_DUALS | PRE_WANT_SENSITIVITY) {
  lp_ptr lp = read_text(text, name);
  if (!lp) return lp;
  set_scaling(lp.get(), 0);
  set_presolve(lp.get(), presolve);
  EXPECT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  return lp;
}

// Runs body with the model's output stream on a temporary file and returns
// what was written.
std::string capture(model_rec* lp, const std::function<void()>& body) {
  FILE* f = std::tmpfile();
  if (!f) return "<no tmpfile>";
  set_outputstream(lp, f);
  body();
  set_outputstream(lp, nullptr);
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

std::string golden_path(const std::string& name) { return std::string(VEXLIN_TEST_DIR) + "/golden/" + name + ".txt"; }

void expect_golden(const std::string& name, const std::string& text) {
  const std::string path = golden_path(name);
  if (std::getenv("VEXLIN_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(text, ss.str()) << "output differs from " << path;
}

TEST(ReportPrint, ModelPictures) {
  for (auto [text, name] : {std::pair{kMaxModel, "report_max"}, std::pair{kMinModel, "report_min"}}) {
    lp_ptr lp = read_text(text, name);
    ASSERT_TRUE(lp);
    expect_golden(std::string("print_lp_") + name, capture(lp.get(), [&] { print_lp(lp.get()); }));
  }
}

TEST(ReportPrint, ModelPictureEdgeCases) {
  // No rows: name, header, objective and the type and bound lines.
  lp_ptr lp(make_lp(0, 2));
  ASSERT_TRUE(lp);
  set_lp_name(lp.get(), "empty");
  set_upbo(lp.get(), 2, 4);
  set_int(lp.get(), 2, 1);
  set_free(lp.get(), 1);
  expect_golden("print_lp_no_rows", capture(lp.get(), [&] { print_lp(lp.get()); }));
  // Row-entry mode writes nothing.
  set_verbose(lp.get(), 0);
  ASSERT_TRUE(set_add_rowmode(lp.get(), 1));
  EXPECT_EQ(capture(lp.get(), [&] { print_lp(lp.get()); }), "");
}

TEST(ReportPrint, Results) {
  for (auto [text, name] : {std::pair{kMaxModel, "report_max"}, std::pair{kMinModel, "report_min"}}) {
    lp_ptr lp = solved(text, name);
    ASSERT_TRUE(lp);
    std::string out = capture(lp.get(), [&] {
      print_objective(lp.get());
      print_solution(lp.get(), 1);
      print_solution(lp.get(), 0);
      print_solution(lp.get(), 3);
      print_constraints(lp.get(), 1);
      print_constraints(lp.get(), 3);
      print_duals(lp.get());
    });
    expect_golden(std::string("results_") + name, out);
  }
}

// Print mode bit 2 leaves out the values below eps_primal.
TEST(ReportPrint, PrintModeSuppressesZeros) {
  lp_ptr lp = solved(kMaxModel, "report_max");
  ASSERT_TRUE(lp);
  set_print_sol(lp.get(), 2);
  std::string out = capture(lp.get(), [&] {
    print_solution(lp.get(), 1);
    print_constraints(lp.get(), 1);
  });
  EXPECT_EQ(out,
            "\nActual values of the variables:\n"
            "x                               5\n"
            "y                               5\n"
            "w                               1\n"
            "\nActual values of the constraints:\n"
            "c1                             10\n"
            "c3                              6\n"
            "c4                              6\n");
}

// After presolve removed a column and a row, the solution still lists every
// original column (the removed one at its fixed value), the constraints
// only the rows that remain.
TEST(ReportPrint, ListingsAfterPresolve) {
  lp_ptr lp = solved("max: 3x + 2y + z + 4f;\nc1: x + y + f <= 5;\nc2: x + 3y <= 7;\nc3: z <= 2;\n"
                     "c4: x + y + z <= 100;\nx <= 3;\nf = 1;\n",
                     "presolved", PRE_ROWS | PRE_COLUMNS);
  ASSERT_TRUE(lp);
  ASSERT_EQ(get_Ncolumns(lp.get()), 3);
  std::string out = capture(lp.get(), [&] {
    print_solution(lp.get(), 1);
    print_constraints(lp.get(), 1);
  });
  EXPECT_EQ(out,
            "\nActual values of the variables:\n"
            "x                               3\n"
            "y                               1\n"
            "z                               2\n"
            "f                               1\n"
            "\nActual values of the constraints:\n"
            "c1                              5\n"  // x + y + f, the removed f = 1 included
            "c2                              6\n"
            "c4                              6\n");
}

TEST(ReportPrint, Scales) {
  lp_ptr lp = read_text(kMaxModel, "report_max");
  ASSERT_TRUE(lp);
  EXPECT_EQ(capture(lp.get(), [&] { print_scales(lp.get()); }), "");
  set_scaling(lp.get(), SCL_TYPE_GEOMETRIC + SCL_ROUND_POW2);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  expect_golden("print_scales", capture(lp.get(), [&] { print_scales(lp.get()); }));
}

// The tableau of the optimal basis, its positions put in index order so the
// picture does not depend on the pivots that led there.
TEST(ReportPrint, Tableau) {
  lp_ptr lp = solved(kMaxModel, "report_max");
  ASSERT_TRUE(lp);
  const int rows = get_Nrows(lp.get()), sum = rows + get_Ncolumns(lp.get());
  std::vector<int> basis(sum + 1);
  ASSERT_TRUE(get_basis(lp.get(), basis.data(), 1));
  std::sort(basis.begin() + 1, basis.begin() + rows + 1, [](int a, int b) { return std::abs(a) < std::abs(b); });
  ASSERT_TRUE(set_basis(lp.get(), basis.data(), 1));
  std::string out = capture(lp.get(), [&] { EXPECT_TRUE(print_tableau(lp.get())); });
  out = std::regex_replace(out, std::regex("iteration [0-9]+:"), "iteration #:");
  expect_golden("print_tableau", out);
}

// A refused tableau keeps the result: status and objective stay as solved.
TEST(ReportPrint, TableauRefusedKeepsResult) {
  lp_ptr unsolved = read_text(kMaxModel, "report_max");
  ASSERT_TRUE(unsolved);
  EXPECT_EQ(capture(unsolved.get(), [&] { EXPECT_FALSE(print_tableau(unsolved.get())); }), "");
  EXPECT_EQ(get_status(unsolved.get()), STATUS_NOT_SOLVED);

  // A solve that needed no iterations has no tableau to show.
  lp_ptr trivial = solved("min: x;\nc1: x >= 0;\n", "trivial");
  ASSERT_TRUE(trivial);
  ASSERT_EQ(get_total_iter(trivial.get()), 0);
  EXPECT_FALSE(print_tableau(trivial.get()));
  EXPECT_EQ(get_status(trivial.get()), STATUS_OPTIMAL);
  EXPECT_DOUBLE_EQ(get_objective(trivial.get()), 0);
  double* x = nullptr;
  EXPECT_TRUE(get_ptr_variables(trivial.get(), &x));
}

TEST(ReportPrint, DebugDump) {
  lp_ptr lp = read_text(kMinModel, "report_min");
  ASSERT_TRUE(lp);
  char path[] = "/tmp/vx_dump_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(print_debugdump(lp.get(), path));
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path);
  expect_golden("print_debugdump", ss.str());
  // Without a name the dump goes to the output stream.
  EXPECT_EQ(capture(lp.get(), [&] { EXPECT_TRUE(print_debugdump(lp.get(), nullptr)); }), ss.str());
  EXPECT_FALSE(print_debugdump(lp.get(), "/nonexistent-dir/dump.txt"));
}

// The extended report and the model summary go through the report function.
void collect(model_rec*, void* handle, const char* text) { static_cast<std::string*>(handle)->append(text); }

TEST(ReportPrint, ExtendedReportAndSummary) {
  lp_ptr lp = solved(kMaxModel, "report_max");
  ASSERT_TRUE(lp);
  std::string log;
  put_logfunc(lp.get(), collect, &log);
  set_verbose(lp.get(), 4);
  vx::report_model_summary(lp.get(), true, "SUBMITTED");
  vx::report_model_summary(lp.get(), false, nullptr);
  vx::report_extended(lp.get());
  put_logfunc(lp.get(), nullptr, nullptr);
  expect_golden("report_extended", log);
  // Below verbosity 4 nothing is reported.
  log.clear();
  put_logfunc(lp.get(), collect, &log);
  set_verbose(lp.get(), 3);
  vx::report_extended(lp.get());
  vx::report_model_summary(lp.get(), true, nullptr);
  put_logfunc(lp.get(), nullptr, nullptr);
  EXPECT_EQ(log, "");
}

// A filtered-out summary builds no names: a generated name the caller holds
// stays as it was across a quiet solve.
TEST(ReportPrint, QuietSummaryLeavesGeneratedNames) {
  lp_ptr lp(make_lp(3, 2));
  ASSERT_TRUE(lp);
  set_outputfile(lp.get(), "/dev/null");
  const double row[] = {0, 1, 1};
  ASSERT_TRUE(set_row(lp.get(), 2, row));
  ASSERT_TRUE(set_rh(lp.get(), 2, 4));
  ASSERT_TRUE(set_constr_type(lp.get(), 2, ROW_LE));
  const char* held = get_row_name(lp.get(), 2);
  ASSERT_STREQ(held, "R2");
  set_verbose(lp.get(), 1);
  vx::report_model_summary(lp.get(), true, "SUBMITTED");
  EXPECT_STREQ(held, "R2");
  EXPECT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_STREQ(held, "R2");
}

}  // namespace
