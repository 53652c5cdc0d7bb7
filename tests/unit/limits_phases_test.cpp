// Every phase of a solve polls the abort callback and the time limit: the
// free-column split, the crash basis and sensitivity analysis each get a
// model on which that phase alone would run for seconds, and the solve must
// return soon after the callback starts asking to stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "vexlin.h"

namespace {

// Time is counted in the thread's CPU seconds, so that a loaded machine
// (other processes taking the cores) does not make the solve look slow.
double cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

struct StopAfter {
  double t0;
  double after;
};

int VX_CALL stop_after(model_rec*, void* handle) {
  auto* s = static_cast<StopAfter*>(handle);
  return cpu_now() - s->t0 >= s->after ? 1 : 0;
}

// The models are written as free MPS and read back: the reader is linear
// in the file, so even the sanitizer builds get them quickly.
model_rec* read_text(const std::string& text) {
  char path[] = "/tmp/vexlin_phasesXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  model_rec* lp = written ? read_freeMPS(path, VERB_SILENT) : nullptr;
  std::remove(path);
  if (lp) set_verbose(lp, VERB_SILENT);
  return lp;
}

// The shape of glpk-utils' huge example: free m and e_1..e_n with
// sum e = 0 and m + e_z = z. Every column is free, so the solve splits all
// of them.
model_rec* mean_model(int n) {
  std::string t = "NAME mean\nROWS\n N obj\n E sum\n";
  for (int z = 1; z <= n; ++z) t += " E v" + std::to_string(z) + "\n";
  t += "COLUMNS\n";
  for (int z = 1; z <= n; ++z) t += " m v" + std::to_string(z) + " 1\n";
  for (int z = 1; z <= n; ++z) t += " e" + std::to_string(z) + " sum 1 v" + std::to_string(z) + " 1\n";
  t += "RHS\n";
  for (int z = 1; z <= n; ++z) t += " rhs v" + std::to_string(z) + " " + std::to_string(z) + "\n";
  t += "BOUNDS\n FR bnd m\n";
  for (int z = 1; z <= n; ++z) t += " FR bnd e" + std::to_string(z) + "\n";
  return read_text(t + "ENDATA\n");
}

// min sum x over x_j + x_{j+1} <= 1: optimal at the slack basis at once,
// while ranging costs a pass over every row for every column.
model_rec* slack_optimal_model(int n) {
  std::string t = "NAME slack\nROWS\n N obj\n";
  for (int j = 1; j < n; ++j) t += " L r" + std::to_string(j) + "\n";
  t += "COLUMNS\n";
  for (int j = 1; j <= n; ++j) {
    const std::string x = " x" + std::to_string(j);
    t += x + " obj 1\n";
    if (j > 1) t += x + " r" + std::to_string(j - 1) + " 1\n";
    if (j < n) t += x + " r" + std::to_string(j) + " 1\n";
  }
  t += "RHS\n";
  for (int j = 1; j < n; ++j) t += " rhs r" + std::to_string(j) + " 1\n";
  return read_text(t + "ENDATA\n");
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
    StopAfter s{cpu_now(), limit};
    put_abortfunc(lp, stop_after, &s);
    const int status = solve(lp);
    const double over = cpu_now() - s.t0 - limit;
    // On a loaded machine the callback may already fire before ranging
    // begins; the stop must then be reported as such.
    if (status != STATUS_USER_ABORT) {
      EXPECT_EQ(status, c.expected);
    }
    // The goal is well under 0.5 s; the bound is loose for sanitizer
    // builds, while the phases without polls overran by seconds.
    EXPECT_LT(over, 1.0);
    delete_lp(lp);
  }
}

// A stop asked for at any one poll of the solve, counted from the first:
// the solve reports the stop (or, once ranging has begun, keeps its optimum),
// never a lack of memory. A stop just as the search opened its root used to
// close the root again and come back as NOMEMORY (-2); the timing case above
// met it now and then under load.
int VX_CALL stop_at_poll(model_rec*, void* handle) {
  auto* polls = static_cast<long*>(handle);
  return --polls[0] < 0 ? 1 : 0;
}

TEST(LimitsInEveryPhase, StopAtAnyPollIsReportedAsAStop) {
  bool finished = false;
  for (long k = 0; k < 10000 && !finished; ++k) {
    SCOPED_TRACE(testing::Message() << "stop at poll " << k);
    model_rec* lp = slack_optimal_model(256);
    ASSERT_NE(lp, nullptr);
    set_presolve(lp, PRE_WANT_SENSITIVITY | get_presolve(lp));
    long polls[1] = {k};
    put_abortfunc(lp, stop_at_poll, polls);
    const int status = solve(lp);
    finished = polls[0] >= 0;  // the solve ended before the stop was asked for
    EXPECT_TRUE(status == STATUS_USER_ABORT || status == STATUS_OPTIMAL) << status;
    if (finished) {
      EXPECT_EQ(status, STATUS_OPTIMAL);
    }
    delete_lp(lp);
  }
  EXPECT_TRUE(finished);
}

// n binaries under three rows of seeded weights, each row at half its sum:
// a knapsack (max, rows <=), where 0 is a first point, or a cover (min,
// rows >=), where the heuristics' sub-searches look for one. Either is a
// search of some hundred nodes.
model_rec* knapsack_model(int n, bool cover) {
  model_rec* lp = make_lp(0, n);
  if (!lp) return nullptr;
  set_verbose(lp, VERB_SILENT);
  unsigned seed = 1;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return 10.0 + (seed >> 16) % 50;
  };
  std::vector<double> row(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) row[j] = next();
  set_obj_fn(lp, row.data());
  set_sense(lp, cover ? VX_FALSE : VX_TRUE);
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (int j = 1; j <= n; ++j) sum += row[j] = next();
    add_constraint(lp, row.data(), cover ? ROW_GE : ROW_LE, sum / 2 + 0.5);
  }
  for (int j = 1; j <= n; ++j) set_binary(lp, j, 1);
  return lp;
}

// The stop shows from one poll on: a time-out, as if that poll had taken
// longer than the limit (the solve's clock is set back past the caller's
// limit: the cut rounds and heuristics run under shorter limits of their
// own, which a smaller jump would only end); the host's abort, asked for at
// every poll from then on; or asked for once, as by a stop button that is
// read once. A loop that ignores the stop would spin for ever: past
// kPollsAfterStop the callback aborts at every poll, which also ends such
// loops inside the search, and the case fails on the count instead of
// hanging. Unwinding a stopped search takes a handful of polls.
constexpr long kPollsAfterStop = 100;
constexpr int kTimeLimit = 1000;

enum class stop_kind { timeout, abort, abort_once };

struct StopFrom {
  long at;
  stop_kind kind;
  long polls = 0;
  long after = 0;  // polls since the stop showed
};

int VX_CALL stop_from(model_rec* lp, void* handle) {
  auto* s = static_cast<StopFrom*>(handle);
  if (s->polls++ < s->at) return 0;
  const bool first = s->after++ == 0;
  if (first && s->kind == stop_kind::timeout) lp->time_started -= kTimeLimit + 1.0;
  if (s->after > kPollsAfterStop) return 1;
  return s->kind == stop_kind::abort || (first && s->kind == stop_kind::abort_once) ? 1 : 0;
}

// Each poll of a whole search, with the library's MIP defaults and with the
// CLI's (probing, cuts, bound and coefficient reductions, heuristics, node
// propagation). A time-out seen when a node switched to its next branch used
// to spin in the node's branch loop until the test's time-out; an abort
// asked for once during the root's cut rounds was taken for a failure of
// the rounds, and the search went on to the end; an abort met as a
// heuristic went back to its node's LP was covered by the node's status,
// and the search came back OPTIMAL with a worse point (or as finding none).
template <class Build>
void stop_from_every_poll(const char* what, Build build, int presolve) {
  SCOPED_TRACE(testing::Message() << what << ", presolve " << presolve);
  model_rec* lp = build();
  ASSERT_NE(lp, nullptr);
  set_presolve(lp, presolve);
  StopFrom count{1L << 40, stop_kind::abort};
  put_abortfunc(lp, stop_from, &count);
  ASSERT_EQ(solve(lp), STATUS_OPTIMAL);
  const double optimum = get_objective(lp);
  delete_lp(lp);
  ASSERT_GT(count.polls, 2 * kPollsAfterStop) << "the search is too small to show anything";
  for (const stop_kind kind : {stop_kind::timeout, stop_kind::abort, stop_kind::abort_once}) {
    const int stopped = kind == stop_kind::timeout ? STATUS_TIMEOUT : STATUS_USER_ABORT;
    for (long k = 0; k <= count.polls; ++k) {
      SCOPED_TRACE(testing::Message() << "stop kind " << static_cast<int>(kind) << " from poll " << k << " of "
                                      << count.polls);
      lp = build();
      set_presolve(lp, presolve);
      set_timeout(lp, kTimeLimit);
      StopFrom s{k, kind};
      put_abortfunc(lp, stop_from, &s);
      const int status = solve(lp);
      EXPECT_LE(s.after, kPollsAfterStop) << "the stop was polled and ignored";
      EXPECT_EQ(get_status(lp), status);
      // A stop at the last polls may come after the search has closed.
      if (s.after == 0 || status == STATUS_OPTIMAL) {
        EXPECT_EQ(status, STATUS_OPTIMAL);
        EXPECT_DOUBLE_EQ(get_objective(lp), optimum);
      } else if (status != STATUS_SUBOPTIMAL) {
        EXPECT_EQ(status, stopped);
      }
      // The stop ends with its solve: the next one goes to the optimum
      // (checked at every 16th poll; the solves cost more than the stops).
      if (k % 16 == 0) {
        put_abortfunc(lp, nullptr, nullptr);
        EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
        EXPECT_DOUBLE_EQ(get_objective(lp), optimum);
      }
      delete_lp(lp);
      if (testing::Test::HasFailure()) return;
    }
  }
}

constexpr int kCliMip = PRE_PROBE | PRE_CUTS | PRE_MIP_BOUNDS | PRE_MIP_COEFS | PRE_HEURISTICS | PRE_NODE_PROPAGATE;

TEST(LimitsInEveryPhase, StopFromAnyPollOfAKnapsackSearchEndsIt) {
  for (const int presolve : {0, kCliMip}) stop_from_every_poll("knapsack", [] { return knapsack_model(25, false); }, presolve);
}

// Split from the knapsack so that the two run side by side: the cover's
// sub-searches make each of its solves the slower.
TEST(LimitsInEveryPhase, StopFromAnyPollOfACoverSearchEndsIt) {
  stop_from_every_poll("cover", [] { return knapsack_model(15, true); }, kCliMip);
}

// The LP presolve asks the callback itself: an abort it was told of once
// was forgotten by the solve's next poll, and the solve went on to the end.
TEST(LimitsInEveryPhase, StopFromAnyPollOfAnLpEndsIt) {
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/share2b.mps";
  auto build = [&path]() {
    model_rec* lp = read_MPS(path.c_str(), VERB_SILENT);
    if (lp) set_verbose(lp, VERB_SILENT);
    return lp;
  };
  model_rec* probe = build();
  if (!probe) GTEST_SKIP() << "no benchmark models";
  delete_lp(probe);
  const int lp_presolve = PRE_ROWS | PRE_COLUMNS | PRE_LP | PRE_WANT_SENSITIVITY;
  for (const int presolve : {0, lp_presolve}) stop_from_every_poll("share2b", build, presolve);
}

}  // namespace
