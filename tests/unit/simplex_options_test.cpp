// Options the phase drivers act on: the dual-to-primal handover bit of the
// simplex type, a primal start of the first LP of a search (PRE_IN_PHASES),
// the fixed-slack preference of the dual phase 1 (DEGEN_DUAL_LOOP) and the
// accuracy refactorization of the dual loop (IMPROVE_DUALLOOP). Each shows
// in the solver's log where it can, and none changes an optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

void collect(model_rec*, void* handle, const char* text) { *static_cast<std::string*>(handle) += text; }

// min x + y: x + 2y >= 4, 3x + y >= 6 (optimum 2.8 at x = 1.6, y = 1.2);
// the slack basis is dual feasible, so a dual phase 2 starts at once.
model_rec* dual_feasible_start(std::string* log) {
  model_rec* lp = make_lp(0, 2);
  double r1[] = {0, 1, 2}, r2[] = {0, 3, 1}, obj[] = {0, 1, 1};
  add_constraint(lp, r1, ROW_GE, 4);
  add_constraint(lp, r2, ROW_GE, 6);
  set_obj_fn(lp, obj);
  put_logfunc(lp, collect, log);
  set_verbose(lp, 4);
  return lp;
}

TEST(SimplexOptions, DualPhase2HandsOverToThePrimal) {
  for (int type : {SPX_DD, SPX_PD}) {
    std::string plain, handed;
    model_rec* a = dual_feasible_start(&plain);
    set_simplextype(a, type);
    ASSERT_EQ(solve(a), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(a), 2.8, 1e-9);
    delete_lp(a);
    model_rec* b = dual_feasible_start(&handed);
    set_simplextype(b, type | SPX_DUAL_TO_PRIMAL);
    EXPECT_EQ(get_simplextype(b), type | SPX_DUAL_TO_PRIMAL);
    ASSERT_EQ(solve(b), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(b), 2.8, 1e-9);
    delete_lp(b);
    if (type == SPX_DD) {
      EXPECT_NE(plain.find("Optimal solution with dual simplex"), std::string::npos) << plain;
    }
    EXPECT_EQ(handed.find("Optimal solution with dual simplex"), std::string::npos) << handed;
  }
}

TEST(SimplexOptions, FirstLpOfASearchStartsPrimalInPhases) {
  // max 5x + 4y: 6x + 4y <= 24, x + 2y <= 6, x >= 1 (infeasible slack
  // basis), integers: optimum 20.
  for (bool in_phases : {false, true}) {
    std::string log;
    model_rec* lp = make_lp(0, 2);
    double r1[] = {0, 6, 4}, r2[] = {0, 1, 2}, r3[] = {0, 1, 0}, obj[] = {0, 5, 4};
    add_constraint(lp, r1, ROW_LE, 24);
    add_constraint(lp, r2, ROW_LE, 6);
    add_constraint(lp, r3, ROW_GE, 1);
    set_obj_fn(lp, obj);
    set_maxim(lp);
    set_int(lp, 1, 1);
    set_int(lp, 2, 1);
    if (in_phases) set_presolve(lp, PRE_IN_PHASES);
    put_logfunc(lp, collect, &log);
    set_verbose(lp, 4);
    ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
    EXPECT_NEAR(get_objective(lp), 20, 1e-9);
    delete_lp(lp);
    const char* expect = in_phases ? "Found feasibility by primal simplex" : "Found feasibility by dual simplex";
    EXPECT_NE(log.find(expect), std::string::npos) << log;
  }
}

TEST(SimplexOptions, NoOptionChangesTheOptimum) {
  const auto expected = test_support::expected_optima();
  if (expected.empty()) GTEST_SKIP() << "no benchmark models";
  struct option {
    const char* name;
    int type, anti_degen, improve;
  };
  const option options[] = {
      {"DEGEN_DUAL_LOOP", SPX_DP, DEGEN_DUAL_LOOP, IMPROVE_DUALLOOP},
      {"DEGEN_DUAL_LOOP dd", SPX_DD, DEGEN_DUAL_LOOP, 0},
      {"IMPROVE_DUALLOOP dd", SPX_DD, 0, IMPROVE_DUALLOOP},
      {"handover dd", SPX_DD | SPX_DUAL_TO_PRIMAL, 0, 0},
      {"handover pd", SPX_PD | SPX_DUAL_TO_PRIMAL, DEGEN_PRIMAL_LOOP, 0},
  };
  for (const char* name : {"afiro", "sc50a", "blend", "adlittle", "share2b", "scagr7", "boeing1"}) {
    const auto file = std::filesystem::path(VEXLIN_BENCH_DIR) / "netlib" / (std::string(name) + ".mps");
    if (!std::filesystem::exists(file)) continue;
    const double want = expected.at(name);
    for (const option& o : options) {
      model_rec* lp = read_MPS(file.c_str(), VERB_SILENT);
      ASSERT_NE(lp, nullptr) << name;
      set_verbose(lp, VERB_SILENT);
      set_simplextype(lp, o.type);
      set_anti_degen(lp, o.anti_degen);
      set_improve(lp, o.improve);
      // A tiny pivot tolerance lets the accuracy test of IMPROVE_DUALLOOP act.
      if (o.improve) set_epspivot(lp, 1e-11);
      EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << name << ' ' << o.name;
      EXPECT_NEAR(get_objective(lp), want, 1e-6 * std::max(1.0, std::fabs(want))) << name << ' ' << o.name;
      delete_lp(lp);
    }
  }
}

}  // namespace
