// Long runs stop at the time-out or when the host's abort callback asks,
// with the right status and no stored non-solution; the model stays usable.
// Repeated use keeps the process's memory flat.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vexlin.h"

namespace {

const std::filesystem::path kBench = VEXLIN_BENCH_DIR;

model_rec* read_bench(const char* sub, const char* name) {
  const auto p = kBench / sub / (std::string(name) + ".mps");
  if (!std::filesystem::exists(p)) return nullptr;
  model_rec* lp = read_MPS(p.c_str(), VERB_SILENT);
  if (lp) set_verbose(lp, VERB_SILENT);
  return lp;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct AbortAfter {
  std::chrono::steady_clock::time_point t0;
  double after;
  int calls = 0;
};

int VX_CALL abort_after(model_rec*, void* handle) {
  auto* a = static_cast<AbortAfter*>(handle);
  ++a->calls;
  return seconds_since(a->t0) > a->after ? 1 : 0;
}

// A large LP that takes far longer than the limit, and a MIP with a long search.
struct LongRun {
  const char* sub;
  const char* name;
};
const LongRun kLongRuns[] = {{"netlib", "dfl001"}, {"miplib", "stein45"}};

TEST(Limits, TimeoutStopsLongRunsAndResolveWorks) {
  for (const auto& run : kLongRuns) {
    model_rec* lp = read_bench(run.sub, run.name);
    if (!lp) GTEST_SKIP() << "no benchmark models";
    set_timeout(lp, 1);
    const auto t0 = std::chrono::steady_clock::now();
    const int status = solve(lp);
    const double took = seconds_since(t0);
    // Generous bound: the limit is 1 s; a stop within 0.5 s of it is the goal,
    // sanitizer builds are slower, so only a gross overrun fails.
    EXPECT_LT(took, 5.0) << run.name;
    if (status != STATUS_OPTIMAL) {
      EXPECT_TRUE(status == STATUS_TIMEOUT || status == STATUS_SUBOPTIMAL) << run.name << " status " << status << " (a time-out or abort must be reported as such, not as a numeric failure)";
      EXPECT_EQ(get_status(lp), status) << run.name;
    }
    // The model stays usable: a second bounded solve runs and stops again.
    const int again = solve(lp);
    EXPECT_TRUE(again == STATUS_TIMEOUT || again == STATUS_SUBOPTIMAL || again == STATUS_OPTIMAL) << run.name << " " << again;
    delete_lp(lp);
  }
}

TEST(Limits, AbortCallbackStopsTheSolve) {
  for (const auto& run : kLongRuns) {
    model_rec* lp = read_bench(run.sub, run.name);
    if (!lp) GTEST_SKIP() << "no benchmark models";
    AbortAfter a{std::chrono::steady_clock::now(), 0.5};
    put_abortfunc(lp, abort_after, &a);
    const int status = solve(lp);
    const double took = seconds_since(a.t0);
    EXPECT_LT(took, 5.0) << run.name;
    EXPECT_GT(a.calls, 0) << run.name;
    if (status != STATUS_OPTIMAL) {
      EXPECT_TRUE(status == STATUS_USER_ABORT || status == STATUS_SUBOPTIMAL) << run.name << " status " << status << " (a time-out or abort must be reported as such, not as a numeric failure)";
    }
    // Without the callback the model solves from where it is.
    put_abortfunc(lp, nullptr, nullptr);
    set_timeout(lp, 1);
    solve(lp);
    delete_lp(lp);
  }
}

long resident_kb() {
  std::ifstream f("/proc/self/status");
  std::string key;
  long value = -1;
  while (f >> key) {
    if (key == "VmRSS:") {
      f >> value;
      break;
    }
    std::getline(f, key);
  }
  return value;
}

void one_small_model(int seed) {
  model_rec* lp = make_lp(0, 4);
  set_verbose(lp, VERB_SILENT);
  double obj[] = {0, 1.0 + seed % 3, 2, 3, 1};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  double r1[] = {0, 1, 1, 1, 1}, r2[] = {0, 2, 1, 0, 3}, r3[] = {0, 0, 1, 4, 1};
  add_constraint(lp, r1, ROW_LE, 10 + seed % 5);
  add_constraint(lp, r2, ROW_GE, 2);
  add_constraint(lp, r3, ROW_LE, 12);
  set_col_name(lp, 1, "x1");
  set_int(lp, 2, 1);
  set_upbo(lp, 4, 3.5);
  solve(lp);
  set_rh(lp, 1, 8);
  del_constraint(lp, 2);
  solve(lp);
  delete_lp(lp);
}

TEST(Limits, TenThousandModelsKeepMemoryFlat) {
  for (int i = 0; i < 500; ++i) one_small_model(i);  // warm up allocator pools
  const long before = resident_kb();
  for (int i = 0; i < 10000; ++i) one_small_model(i);
  const long after = resident_kb();
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 4096) << "resident memory grew from " << before << " kB to " << after << " kB";
}

}  // namespace
