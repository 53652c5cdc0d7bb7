// MPS files exchanged with glpsol, when it is installed: what vexlin writes
// means the same model there (integer columns without an upper bound stay
// unbounded), and glpk's own fixed-MPS examples solve here to glpsol's
// optimum.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "vexlin.h"

namespace {

bool have_glpsol() { return std::system("glpsol --version > /dev/null 2>&1") == 0; }

std::string temp_file(const std::string& stem) {
  return ::testing::TempDir() + "mpsx_" + std::to_string(getpid()) + "_" + stem;
}

// glpsol's optimum of an MPS file (a MIP when it has integer columns); NaN
// when it found none.
double glpsol_objective(const std::string& file, bool free) {
  const std::string out = file + ".sol";
  const std::string cmd =
      std::string("glpsol ") + (free ? "--freemps '" : "--mps '") + file + "' -o '" + out + "' > /dev/null 2>&1";
  double value = NAN;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(out);
    std::string line;
    bool optimal = false;
    while (std::getline(in, line)) {
      if (line.rfind("Status:", 0) == 0) optimal = line.find("OPTIMAL") != std::string::npos;
      const auto eq = line.find(" = ");
      if (line.rfind("Objective:", 0) == 0 && eq != std::string::npos) value = std::strtod(line.c_str() + eq + 3, nullptr);
    }
    if (!optimal) value = NAN;
  }
  std::remove(out.c_str());
  return value;
}

TEST(MpsInterchange, IntegerColumnsWithoutUpperBoundStayUnboundedInGlpsol) {
  if (!have_glpsol()) GTEST_SKIP() << "no glpsol";
  // max x + y s.t. x + y <= 7.5, x - y <= 2.5, x, y integer >= 0: 7. Taken
  // as binary columns the optimum would be 2.
  model_rec* lp = make_lp(2, 2);
  ASSERT_NE(lp, nullptr);
  set_verbose(lp, 1);
  const double obj[] = {0, 1, 1}, r1[] = {0, 1, 1}, r2[] = {0, 1, -1};
  set_obj_fn(lp, obj);
  set_row(lp, 1, r1);
  set_row(lp, 2, r2);
  set_rh(lp, 1, 7.5);
  set_rh(lp, 2, 2.5);
  set_int(lp, 1, VX_TRUE);
  set_int(lp, 2, VX_TRUE);
  set_bounds(lp, 2, -3, 1e30);
  set_maxim(lp);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp), 7, 1e-9);
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "fixed");
    const std::string file = temp_file(free ? "int.fmps" : "int.mps");
    ASSERT_TRUE(free ? write_freemps(lp, file.c_str()) : write_mps(lp, file.c_str()));
    // The file holds the equivalent minimisation.
    EXPECT_NEAR(glpsol_objective(file, free), -7, 1e-9);
    std::remove(file.c_str());
  }
  delete_lp(lp);
}

TEST(MpsInterchange, GlpkFixedMpsExamplesSolveToGlpsolsOptimum) {
  const std::string dir = "/usr/share/doc/glpk-utils/examples/";
  int solved = 0;
  for (const char* name : {"alloy", "furnace", "icecream", "plan"}) {
    const std::string file = dir + name + ".mps";
    if (access(file.c_str(), R_OK) != 0 || !have_glpsol()) continue;
    SCOPED_TRACE(name);
    const double expected = glpsol_objective(file, false);
    ASSERT_FALSE(std::isnan(expected));
    model_rec* lp = read_MPS(file.c_str(), 1);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, 1);
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp), expected, 1e-6 * (1 + std::fabs(expected)));
    delete_lp(lp);
    ++solved;
  }
  if (solved == 0) GTEST_SKIP() << "no glpk examples or no glpsol";
}

}  // namespace
