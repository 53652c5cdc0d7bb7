// Every phase of a solve polls the abort callback and the time limit: the
// free-column split, the crash basis and sensitivity analysis each get a
// model on which that phase alone would run for seconds, and the solve must
// return soon after the callback starts asking to stop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "vexlin.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct StopAfter {
  std::chrono::steady_clock::time_point t0;
  double after;
};

int VX_CALL stop_after(model_rec*, void* handle) {
  auto* s = static_cast<StopAfter*>(handle);
  return seconds_since(s->t0) >= s->after ? 1 : 0;
}

// The shape of glpk-utils' huge example: free m and e_1..e_n with
// sum e = 0 and m + e_z = z. Every column is free, so the solve splits all
// of them.
model_rec* mean_model(int n) {
  model_rec* lp = make_lp(0, n + 1);
  set_verbose(lp, VERB_SILENT);
  for (int j = 1; j <= n + 1; ++j) set_free(lp, j);
  set_add_rowmode(lp, 1);
  std::vector<double> ones((size_t)n, 1.0);
  std::vector<int> cols((size_t)n);
  for (int z = 0; z < n; ++z) cols[(size_t)z] = z + 2;
  add_constraintex(lp, n, ones.data(), cols.data(), ROW_EQ, 0);
  for (int z = 1; z <= n; ++z) {
    double v[2] = {1, 1};
    int c[2] = {1, z + 1};
    add_constraintex(lp, 2, v, c, ROW_EQ, z);
  }
  set_add_rowmode(lp, 0);
  return lp;
}

// min sum x over x_j + x_{j+1} <= 1: optimal at the slack basis at once,
// while ranging costs a pass over every row for every column.
model_rec* slack_optimal_model(int n) {
  model_rec* lp = make_lp(0, n);
  set_verbose(lp, VERB_SILENT);
  set_add_rowmode(lp, 1);  // before any entry, or each row costs a pass over the matrix
  for (int j = 1; j < n; ++j) {
    double v[2] = {1, 1};
    int c[2] = {j, j + 1};
    add_constraintex(lp, 2, v, c, ROW_LE, 1);
  }
  set_add_rowmode(lp, 0);
  std::vector<double> obj((size_t)n + 1, 1.0);
  set_obj_fn(lp, obj.data());
  return lp;
}

TEST(LimitsInEveryPhase, SolveStopsSoonAfterTheCallbackAsks) {
  struct phase_case {
    const char* phase;
    model_rec* (*build)(int);
    int size;
    int presolve, crash;
    int expected;  // the ranging stop keeps the solve's result
  };
  const phase_case cases[] = {
      {"free-column split", mean_model, 1 << 15, 0, CRASH_OFF, STATUS_USER_ABORT},
      {"crash basis", mean_model, 1 << 15, 0, CRASH_BUILD, STATUS_USER_ABORT},
      {"sensitivity", slack_optimal_model, 1 << 16, PRE_WANT_SENSITIVITY, CRASH_OFF, STATUS_OPTIMAL},
  };
  const double limit = 0.1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    model_rec* lp = c.build(c.size);
    ASSERT_NE(lp, nullptr);
    set_presolve(lp, c.presolve | get_presolve(lp));
    set_basiscrash(lp, c.crash);
    StopAfter s{std::chrono::steady_clock::now(), limit};
    put_abortfunc(lp, stop_after, &s);
    const int status = solve(lp);
    const double over = seconds_since(s.t0) - limit;
    EXPECT_EQ(status, c.expected);
    // The goal is well under 0.5 s; the bound is loose for loaded and
    // sanitizer builds, while the phases without polls overran by seconds.
    EXPECT_LT(over, 1.0);
    delete_lp(lp);
  }
}

}  // namespace
