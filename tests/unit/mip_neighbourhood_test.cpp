// The heuristics that work on a model of their own: the feasibility pump
// (its LPs), RENS and RINS (their sub-searches). That model must be the
// search's model; the pump or RENS gives a first incumbent where the dives
// do not; the sub-searches keep to their node limit and the caller's time
// limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "mip/heur.hpp"
#include "support/bench_table.hpp"
#include "support/sanitizer.hpp"
#include "support/solution_check.hpp"
#include "support/mip_models.hpp"
#include "vexlin.h"

namespace {

using test_support::model_ptr;
std::string bench(const std::string& name) { return test_support::miplib_path(name); }
bool have(const std::string& path) { return test_support::have_file(path); }
model_ptr read_model(const std::string& name) { return test_support::read_miplib(name); }

bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// Maximised, with an objective constant, rows of every kind (a range among
// them), a column with a negative lower bound, a free one and a general
// integer: the shapes the copy must carry over.
model_ptr mixed_fixture() {
  model_ptr lp(make_lp(0, 5));
  set_verbose(lp.get(), 1);
  const int cols[5] = {1, 2, 3, 4, 5};
  const double r1[5] = {1, 2, -1, 1, 0.5}, r2[5] = {3, -1, 2, 0, 1}, r3[5] = {1, 1, 1, 1, 1}, r4[3] = {1, -2, 1};
  add_constraintex(lp.get(), 5, r1, cols, ROW_LE, 14);
  add_constraintex(lp.get(), 5, r2, cols, ROW_GE, -4);
  add_constraintex(lp.get(), 5, r3, cols, ROW_EQ, 9);
  add_constraintex(lp.get(), 3, r4, cols, ROW_LE, 6);
  set_rh_range(lp.get(), 4, 8);  // -2 <= x1 - 2 x2 + x3 <= 6
  const double c[5] = {3, 2, -1, 4, 1};
  set_obj_fnex(lp.get(), 5, c, cols);
  set_rh(lp.get(), 0, 7.5);
  set_maxim(lp.get());
  set_bounds(lp.get(), 1, -3, 5);
  set_int(lp.get(), 1, 1);
  set_bounds(lp.get(), 2, 0, 6);
  set_int(lp.get(), 2, 1);
  set_free(lp.get(), 3);
  set_bounds(lp.get(), 4, 0, 2.5);
  set_bounds(lp.get(), 5, 1, 10);
  set_int(lp.get(), 5, 1);
  return lp;
}

struct copy_case {
  const char* model;  // bench model, or "fixture"
  bool integers;      // the copy is a MIP (else both are solved as LPs)
};

// The copy solves to the model's own optimum: the LP relaxation of bench
// models (ranges, maximising, general integers), the MIP of small ones.
TEST(MipSubmodel, CopySolvesToTheModelsOptimum) {
  std::vector<copy_case> cases = {{"fixture", true}, {"fixture", false}, {"p0033", true}, {"flugpl", true},
                                  {"dsbmip", false}};
  if (!VX_UNDER_SANITIZER) cases.insert(cases.end(), {{"rentacar", false}, {"mod008", false}, {"gesa2", false}});
  for (const copy_case& c : cases) {
    const std::string name = c.model;
    if (name != "fixture" && !have(bench(name))) continue;
    model_ptr lp = name == "fixture" ? mixed_fixture() : read_model(name);
    ASSERT_TRUE(lp) << name;
    set_scaling(lp.get(), SCL_TYPE_GEOMETRIC | SCL_FINAL_MAX_PASS | SCL_INTEGER_COLUMNS);  // the CLI's; copied
    if (!c.integers)
      for (int j = 1; j <= get_Ncolumns(lp.get()); ++j) set_int(lp.get(), j, 0);
    vx::heur_problem p;
    ASSERT_TRUE(vx::build_heur_problem(lp.get(), p)) << name;
    model_ptr sub(vx::build_submodel(lp.get(), p, p.lb, p.ub, c.integers));
    ASSERT_TRUE(sub) << name;
    ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL) << name;
    ASSERT_EQ(solve(sub.get()), STATUS_OPTIMAL) << name;
    // The copy is minimised without the constant.
    const double z = get_objective(sub.get()) + p.obj_const;
    EXPECT_TRUE(near(is_maxim(lp.get()) ? -z : z, get_objective(lp.get())))
        << name << ": copy " << z << ", model " << get_objective(lp.get());
  }
}

// The level-4 and level-5 report of a solve, gathered.
struct gathered {
  std::string text;
};

void VX_CALL gather(model_rec*, void* handle, const char* text) { static_cast<gathered*>(handle)->text += text; }

// The CLI's settings for a model with integer columns.
void cli_like(model_rec* lp) {
  set_presolve(lp, PRE_PROBE | PRE_CUTS | PRE_MIP_BOUNDS | PRE_MIP_COEFS | PRE_HEURISTICS);
  set_bb_rule(lp, BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY);
  set_bb_floorfirst(lp, DIR_AUTOMATIC);
  set_scaling(lp, SCL_TYPE_GEOMETRIC | SCL_FINAL_MAX_PASS | SCL_INTEGER_COLUMNS);
}

// Counts in "<name> <t> s (<calls> calls, <solutions> solutions" or "<name> <t> s (<calls>, <solutions>)".
bool component(const std::string& log, const std::string& name, long long* calls, long long* solutions) {
  const size_t at = log.find(name + " ");
  if (at == std::string::npos) return false;
  double t = 0;
  const char* s = log.c_str() + at + name.size();
  return std::sscanf(s, " %lf s (%lld calls, %lld solutions", &t, calls, solutions) == 3 ||
         std::sscanf(s, " %lf s (%lld, %lld)", &t, calls, solutions) == 3;
}

// mod010 and air05 under the CLI's settings: when the dives leave the root
// without a solution (they run on a time budget, so not always), the pump
// gives the first one before any branch, within a few LPs; mod010 is then
// closed at its optimum (before, it ran a minute on a poor incumbent).
TEST(MipPump, FirstIncumbentAtTheRoot) {
  std::vector<const char*> names = {"mod010"};
  if (!VX_UNDER_SANITIZER) names.push_back("air05");
  for (const char* name : names) {
    if (!have(bench(name))) continue;
    const bool close = std::string(name) == "mod010";
    model_ptr lp = read_model(name);
    cli_like(lp.get());
    if (!close) set_break_at_first(lp.get(), 1);
    set_timeout(lp.get(), 120);  // a guard, not a measure
    gathered log;
    put_logfunc(lp.get(), gather, &log);
    set_verbose(lp.get(), 4);
    const test_support::model_snapshot before = test_support::snapshot(lp.get());
    const int st = solve(lp.get());
    ASSERT_TRUE(st == STATUS_OPTIMAL || (!close && st == STATUS_SUBOPTIMAL)) << name << " " << st;
    if (close) {
      EXPECT_TRUE(near(get_objective(lp.get()), test_support::expected_optimum(name))) << get_objective(lp.get());
    }
    EXPECT_EQ(test_support::check_solution(before, lp.get()), "") << name;
    const size_t first = log.text.find("Feasible solution");
    ASSERT_NE(first, std::string::npos) << name;
    EXPECT_NE(log.text.find(" 0 nodes explored", first), std::string::npos) << log.text.substr(first, 120);
    long long calls = 0, found = 0;
    if (!component(log.text, "feasibility pump", &calls, &found)) {
      // The root's cuts may leave an integral relaxation (mod010): then no
      // heuristic runs at all, and the first solution is the root LP's own.
      EXPECT_NE(log.text.find("(0 calls, 0 solutions"), std::string::npos) << log.text;
      continue;
    }
    if (calls > 0) {
      EXPECT_EQ(found, 1) << name;
    }
  }
}

struct limit_case {
  const char* model;
  int timeout;        // seconds; 0 = none
  bool sub_searches;  // some must run (rentacar's root outlasts its second)
};

// Sub-searches stop at their node limit (a few hundred) and within the
// caller's time limit; a search with a time limit ends on time with its
// incumbent whatever the heuristics are doing.
TEST(MipSubsearch, KeepsToItsLimits) {
  std::vector<limit_case> cases = {{"vpm2", VX_UNDER_SANITIZER ? 8 : 0, true}};
  if (!VX_UNDER_SANITIZER) cases.insert(cases.end(), {{"gesa2", 3, true}, {"rentacar", 1, false}, {"mas76", 2, true}});
  for (const limit_case& c : cases) {
    if (!have(bench(c.model))) continue;
    model_ptr lp = read_model(c.model);
    cli_like(lp.get());
    if (c.timeout > 0) set_timeout(lp.get(), c.timeout);
    else set_timeout(lp.get(), 300);  // a guard
    gathered log;
    put_logfunc(lp.get(), gather, &log);
    set_verbose(lp.get(), 5);
    const auto t0 = std::chrono::steady_clock::now();
    const int st = solve(lp.get());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (c.timeout > 0) {
      EXPECT_TRUE(st == STATUS_SUBOPTIMAL || st == STATUS_TIMEOUT) << c.model << " " << st;
      EXPECT_LT(took, c.timeout + 2.0) << c.model;
    } else {
      EXPECT_EQ(st, STATUS_OPTIMAL) << c.model;
      EXPECT_TRUE(near(get_objective(lp.get()), test_support::expected_optimum(c.model))) << c.model;
    }
    int subs = 0;
    for (size_t at = 0; (at = log.text.find(" integer columns fixed, sub-search status ", at)) != std::string::npos;
         ++at) {
      const size_t line = log.text.rfind('\n', at) + 1;
      int fixed = 0, ints = 0, status = 0;
      long long nodes = 0;
      double secs = 0;
      char kind[8] = "";
      ASSERT_EQ(std::sscanf(log.text.c_str() + line,
                            "%7[A-Z]: %d of %d integer columns fixed, sub-search status %d after %lld nodes, %lf s",
                            kind, &fixed, &ints, &status, &nodes, &secs),
                6)
          << log.text.substr(line, 120);
      ++subs;
      EXPECT_GE(fixed, 0.3 * ints) << c.model << " " << kind;
      EXPECT_LE(nodes, 501) << c.model << " " << kind;
      if (c.timeout > 0) {
        EXPECT_LE(secs, 0.1 * c.timeout + 0.5) << c.model << " " << kind;
      }
    }
    if (c.sub_searches) {
      EXPECT_GT(subs, 0) << c.model;
    }
  }
}

}  // namespace
