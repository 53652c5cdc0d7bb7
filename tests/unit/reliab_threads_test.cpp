// State a host reaches from several threads at once, each thread with its
// own model: generated row and column names, formatted reports through the
// log callback, the text building calls, the LP writer and reader. Run under
// ThreadSanitizer by scripts/tsan.sh; in the plain build it checks that every
// thread sees its own names and messages.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vexlin.h"

namespace {

struct log_sink {
  int thread = 0;
  int lines = 0;
  bool foreign = false;  // a message that names another thread's model
};

void VX_CALL collect(model_rec*, void* handle, const char* text) {
  auto* sink = static_cast<log_sink*>(handle);
  sink->lines++;
  const std::string s(text);
  const auto at = s.find("column ");
  if (at != std::string::npos && s.find("out of range") != std::string::npos &&
      std::atoi(s.c_str() + at + 7) != 1000 + sink->thread)
    sink->foreign = true;
}

bool one_thread(int t) {
  model_rec* lp = make_lp(0, 3);
  if (!lp) return false;
  log_sink sink{t};
  put_logfunc(lp, collect, &sink);
  set_verbose(lp, VERB_NOTICE);
  bool ok = true;
  for (int round = 0; round < 50 && ok; round++) {
    // Generated names come from a buffer: each thread must read its own.
    const std::string want_row = "R" + std::to_string(round % 3 + 1);
    if (get_Nrows(lp) < 3) ok = ok && str_add_constraint(lp, "1 2 3", ROW_LE, 10 + t);
    const char* row = get_row_name(lp, round % 3 + 1);
    const char* col = get_col_name(lp, 2);
    ok = ok && row && col && want_row == row && std::string("C2") == col;
    // A refused call reports through the shared formatting path.
    ok = ok && !set_upbo(lp, 1000 + t, 1.0);
    ok = ok && str_set_obj_fn(lp, "1 1 1");
    set_maxim(lp);
  }
  ok = ok && solve(lp) == STATUS_OPTIMAL;
  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  ok = ok && write_LP(lp, out);
  std::fclose(out);
  FILE* in = fmemopen(text, length, "r");
  model_rec* back = read_lp(in, 0, nullptr);
  std::fclose(in);
  ok = ok && back && get_Nrows(back) == 3 && solve(back) == STATUS_OPTIMAL &&
       get_objective(back) == get_objective(lp);
  delete_lp(back);
  std::free(text);
  ok = ok && sink.lines >= 50 && !sink.foreign;
  delete_lp(lp);
  return ok;
}

}  // namespace

TEST(ReliabThreads, NamesReportsAndTextCallsPerThread) {
  constexpr int kThreads = 8;
  std::atomic<int> good{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; t++)
    pool.emplace_back([t, &good] {
      if (one_thread(t)) good++;
    });
  for (auto& th : pool) th.join();
  EXPECT_EQ(good.load(), kThreads);
}
