/*
 * Checks how report texts leave a model and how a running solve is polled for an early end.
 * vx::report filters by level, then sends a text both to the model's output stream and to its log
 * callback; the tests read the stream back and collect the callback's texts in log_capture. The
 * polling tests set the solve state by hand, call vx::poll_abort and look at its answer and at the
 * status it leaves. A stream given by the caller stays the caller's, so it is detached from the
 * model before it is closed.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "frame/report.hpp"
#include "frame_fixture.hpp"

using frame_test::log_capture;
using frame_test::make;

namespace {

// Flushes first so that buffered text is included, then reads from the start to the end of the
// file. The position is left at the end, so later reports append.
std::string read_all(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

// Opens the path anew, so it sees only what the model has already flushed; a missing file gives a
// marker that cannot pass for an empty one.
std::string read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "<missing>";
  std::string s = read_all(f);
  std::fclose(f);
  return s;
}

// A model whose printed reports go to a temporary file and whose log
// callback collects them; the stream is taken back before the file closes.
struct routed_model {
  // Declaration order matters: the tests unpack this struct as [lp, out, log].
  frame_test::model_ptr lp = make(0, 0);
  std::FILE* out = std::tmpfile();
  log_capture log;
  routed_model() {
    if (out != nullptr) set_outputstream(lp.get(), out);
    log.attach(lp.get());
  }
  ~routed_model() {
    if (out == nullptr) return;
    set_outputstream(lp.get(), nullptr);
    std::fclose(out);
  }
  routed_model(const routed_model&) = delete;
  routed_model& operator=(const routed_model&) = delete;
};

}  // namespace

TEST(FrameReport, LevelFilterAndRouting) {
  routed_model routed;
  auto& [lp, out, log] = routed;
  ASSERT_NE(out, nullptr);

  vx::report(lp.get(), VERB_DETAIL, "hidden %d\n", 5);
  EXPECT_TRUE(log.lines.empty());
  vx::report(lp.get(), VERB_INFO, "shown %d\n", 4);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "shown 4\n");
  EXPECT_EQ(read_all(out), "shown 4\n");

  set_verbose(lp.get(), -1);  // silences even the printed reports
  vx::report(lp.get(), VERB_SILENT, "never\n");
  EXPECT_EQ(log.lines.size(), 1u);

  print_str(lp.get(), "always\n");  // at the model's own level
  EXPECT_EQ(log.lines.back(), "always\n");
}

TEST(FrameReport, LogCallbackCutStreamWhole) {
  routed_model routed;
  auto& [lp, out, log] = routed;
  ASSERT_NE(out, nullptr);
  std::string long_text(600, 'x');
  vx::report(lp.get(), VERB_ERROR, "%s", long_text.c_str());
  ASSERT_EQ(log.lines.size(), 1u);
  // The callback's text is cut at 511 characters, 512 bytes with the terminator, while the stream
  // gets all 600.
  EXPECT_EQ(log.lines[0], std::string(511, 'x'));
  EXPECT_EQ(read_all(out), long_text);
}

TEST(FrameReport, FormatText) {
  auto lp = make(0, 0);
  char* t = vx::format_text(lp.get(), "%s-%d", "row", 7);
  EXPECT_STREQ(t, "row-7");
  // The result is the model's own buffer, so the next call overwrites it; a text needed longer
  // must be copied.
  EXPECT_EQ(t, lp->message_buffer);
  std::string long_text(700, 'y');
  t = vx::format_text(lp.get(), "%s", long_text.c_str());
  EXPECT_EQ(std::string(t), std::string(511, 'y'));
}

TEST(FrameReport, OutputFileSwitching) {
  auto lp = make(0, 0);
  std::string path = ::testing::TempDir() + "frame_report_out_" + std::to_string(getpid()) + ".txt";
  ASSERT_TRUE(set_outputfile(lp.get(), path.c_str()));
  EXPECT_TRUE(lp->owns_output);
  vx::report(lp.get(), VERB_INFO, "to file\n");
  EXPECT_EQ(read_file(path), "to file\n");  // flushed after each report

  // A file that cannot be opened changes nothing.
  EXPECT_FALSE(set_outputfile(lp.get(), "/nonexistent-dir/x/y.txt"));
  vx::report(lp.get(), VERB_INFO, "still\n");
  EXPECT_EQ(read_file(path), "to file\nstill\n");

  ASSERT_TRUE(set_outputfile(lp.get(), nullptr));  // closes the file
  EXPECT_EQ(lp->output_stream, stdout);
  EXPECT_FALSE(lp->owns_output);
  std::remove(path.c_str());
}

TEST(FrameReport, CallerStreamIsOnlyFlushed) {
  auto lp = make(0, 0);
  std::FILE* mine = std::tmpfile();
  ASSERT_NE(mine, nullptr);
  set_outputstream(lp.get(), mine);
  vx::report(lp.get(), VERB_INFO, "a\n");
  set_outputstream(lp.get(), nullptr);
  // Still open and ours: writing works and the report is in it.
  EXPECT_GE(std::fputs("b\n", mine), 0);
  EXPECT_EQ(read_all(mine), "a\nb\n");
  std::fclose(mine);
}

namespace {

struct abort_probe {
  int result = 0;
  int calls = 0;
  static int VX_CALL callback(model_rec*, void* h) {
    auto* p = static_cast<abort_probe*>(h);
    p->calls++;
    return p->result;
  }
};

struct msg_probe {
  std::vector<int> events;
  static void VX_CALL callback(model_rec*, void* h, int event) { static_cast<msg_probe*>(h)->events.push_back(event); }
};

}  // namespace

TEST(FrameReport, AbortCallback) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  abort_probe probe;
  put_abortfunc(m, abort_probe::callback, &probe);
  // result is the callback's answer and depth goes into bb_level; the other columns are what one
  // poll must leave. For {255, 2} the poll returns false, the status keeps its planted -1 and
  // search_break becomes 2, whereas {1, 3} aborts with search_break 1.
  const struct {
    int result, depth;
    bool stop;
    int status, search_break;
  } table[] = {
      {0, 0, false, -1, 0},
      {255, 0, true, STATUS_USER_ABORT, 0},  // 255 above the search is an abort
      {255, 1, true, STATUS_USER_ABORT, 1},
      {255, 2, false, -1, 2},  // deeper: the search ends gracefully
      {1, 3, true, STATUS_USER_ABORT, 1},
  };
  for (const auto& t : table) {
    // Each row is the first poll of a solve.
    m->abort_asked = VX_FALSE;
    m->solve_status = -1;
    m->search_break = 0;
    m->bb_level = t.depth;
    probe.result = t.result;
    EXPECT_EQ(vx::poll_abort(m, -1), t.stop) << t.result << "@" << t.depth;
    EXPECT_EQ(m->solve_status, t.status) << t.result << "@" << t.depth;
    EXPECT_EQ(m->search_break, t.search_break) << t.result << "@" << t.depth;
    // An abort holds for the rest of the solve, whatever the callback
    // answers later; a graceful end of the search is no abort.
    probe.result = 0;
    // Status and search_break are reset but abort_asked is not, so rows that aborted must stop
    // again although the callback now answers 0.
    m->solve_status = -1;
    m->search_break = 0;
    EXPECT_EQ(vx::poll_abort(m, -1), t.stop) << "again after " << t.result << "@" << t.depth;
    EXPECT_EQ(m->solve_status, t.status) << "again after " << t.result << "@" << t.depth;
  }
  put_abortfunc(m, nullptr, nullptr);
  // Without this reset the abort of the last row would still hold with the callback gone.
  m->abort_asked = VX_FALSE;
  m->solve_status = -1;
  EXPECT_FALSE(vx::poll_abort(m, -1));
}

TEST(FrameReport, TimeoutPoll) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  m->solve_status = 0;
  // Moving the start back by 2 against a limit of 1 makes the time-out due without waiting.
  m->time_started = vx::timer_now() - 2;
  EXPECT_FALSE(vx::poll_abort(m, -1));  // no time-out set
  set_timeout(m, 1);
  EXPECT_TRUE(vx::poll_abort(m, -1));
  EXPECT_EQ(m->solve_status, STATUS_TIMEOUT);
  m->solve_status = 0;
  m->time_started = vx::timer_now();
  EXPECT_FALSE(vx::poll_abort(m, -1));
  EXPECT_EQ(m->solve_status, 0);
}

TEST(FrameReport, MessageCallbackMask) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  msg_probe probe;
  put_msgfunc(m, msg_probe::callback, &probe, 0);
  vx::poll_abort(m, EVT_REFACTORIZED);
  EXPECT_TRUE(probe.events.empty());
  put_msgfunc(m, msg_probe::callback, &probe, EVT_REFACTORIZED | EVT_NEW_BRANCH);
  vx::poll_abort(m, EVT_REFACTORIZED);
  vx::poll_abort(m, EVT_SIMPLEX_STEP);
  // -1 polls without an event. It needs telling apart from real events, since all its bits are set
  // and it would match any nonzero mask.
  vx::poll_abort(m, -1);
  vx::poll_abort(m, EVT_NEW_BRANCH);
  EXPECT_EQ(probe.events, (std::vector<int>{EVT_REFACTORIZED, EVT_NEW_BRANCH}));
}

// Two models reporting from two threads at once: each callback sees only
// its own complete texts.
TEST(FrameReport, LogBufferPerThread) {
  auto run = [](char c, bool* ok) {
    auto lp = make(0, 0);
    set_outputfile(lp.get(), "/dev/null");
    log_capture log;
    log.attach(lp.get());
    // 400 characters stay below the callback's cut at 511, so whole texts must arrive; a buffer
    // shared by the threads could mix a's and b's.
    std::string text(400, c);
    for (int i = 0; i < 2000; i++) vx::report(lp.get(), VERB_INFO, "%s", text.c_str());
    *ok = log.lines.size() == 2000;
    for (const auto& l : log.lines) *ok = *ok && l == text;
  };
  bool ok_a = false, ok_b = false;
  std::thread a(run, 'a', &ok_a), b(run, 'b', &ok_b);
  // The threads write the flags, so they may be read only after both joins.
  a.join();
  b.join();
  EXPECT_TRUE(ok_a);
  EXPECT_TRUE(ok_b);
}
