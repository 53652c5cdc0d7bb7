// Callbacks that call back into the library while the model is being solved:
// whatever changes the model, solves it again or deletes it is refused under
// its own name and changes nothing, the running solve still reaches the
// known optimum, and reading the model stays allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

// Returns null when the model file does not exist, which the tests turn into a skip instead of a
// failure. A model that is returned belongs to the caller, who ends it with delete_lp.
model_rec* read_bench(const char* sub, const char* name) {
  const auto p = std::filesystem::path(VEXLIN_BENCH_DIR) / sub / (std::string(name) + ".mps");
  if (!std::filesystem::exists(p)) return nullptr;
  return read_MPS(p.c_str(), VERB_SILENT);
}

// One misuse: calls a function from inside a callback and says whether the
// call reported failure (void functions report only through the log).
struct misuse {
  // Must be spelled exactly as the library logs it: check_all_refused builds the expected message
  // from it, so "set_mat" looks for "set_mat: not allowed while the model is being solved".
  const char* name;
  // True means refused. Where a function returns nothing, the entry reads the setting back if it
  // can (set_presolve, set_infinite); delete_lp and default_basis return true regardless, so for
  // them the log message is the evidence.
  std::function<bool(model_rec*)> call;
};

const std::string kScratch = (std::filesystem::temp_directory_path() / "vexlin_reentry_scratch.lp").string();

std::vector<misuse> misuses() {
  return {
      {"add_constraintex",
       [](model_rec* lp) {
         double v[2] = {1, 1};
         int c[2] = {1, 2};
         return !add_constraintex(lp, 2, v, c, ROW_LE, 10);
       }},
      {"add_constraint",
       [](model_rec* lp) {
         std::vector<double> row(get_Ncolumns(lp) + 1, 1.0);
         return !add_constraint(lp, row.data(), ROW_GE, 1);
       }},
      {"add_columnex",
       [](model_rec* lp) {
         double v[2] = {1, 1};
         int r[2] = {0, 1};
         return !add_columnex(lp, 2, v, r);
       }},
      {"set_mat", [](model_rec* lp) { return !set_mat(lp, 1, 1, 5); }},
      {"set_upbo", [](model_rec* lp) { return !set_upbo(lp, 1, 0); }},
      {"set_obj", [](model_rec* lp) { return !set_obj(lp, 1, 7); }},
      {"del_column", [](model_rec* lp) { return !del_column(lp, 1); }},
      {"del_constraint", [](model_rec* lp) { return !del_constraint(lp, 1); }},
      {"resize_lp", [](model_rec* lp) { return !resize_lp(lp, 1, 1); }},
      {"solve", [](model_rec* lp) { return solve(lp) == STATUS_RUNNING; }},
      {"delete_lp",
       [](model_rec* lp) {
         delete_lp(lp);
         return true;
       }},
      {"free_lp",
       [](model_rec* lp) {
         // Works on a copy of the handle, so a free_lp that went ahead and cleared the pointer
         // shows up as handle != lp.
         model_rec* handle = lp;
         free_lp(&handle);
         return handle == lp;
       }},
      {"set_BFP", [](model_rec* lp) { return !set_BFP(lp, nullptr); }},
      {"default_basis",
       [](model_rec* lp) {
         default_basis(lp);
         return true;
       }},
      {"set_multiprice", [](model_rec* lp) { return !set_multiprice(lp, 64); }},
      {"set_presolve",
       [](model_rec* lp) {
         set_presolve(lp, PRE_ROWS | PRE_COLUMNS);
         return get_presolve(lp) == 0;
       }},
      {"set_infinite",
       [](model_rec* lp) {
         set_infinite(lp, 1e10);
         return get_infinite(lp) == 1e30;
       }},
      {"write_lp", [](model_rec* lp) { return !write_lp(lp, kScratch.c_str()); }},
      {"get_sensitivity_rhs",
       [](model_rec* lp) {
         std::vector<double> d(get_Nrows(lp) + get_Ncolumns(lp) + 1);
         return !get_sensitivity_rhs(lp, d.data(), nullptr, nullptr);
       }},
  };
}

enum class hook { abort_cb, log_cb, step_event, improve_event };

struct probe {
  const misuse* m;
  bool fired = false;
  bool refused = false;
  std::string log;
};

// Makes the attempt on the first callback and ignores later ones. fired has to be set before the
// call: the refusal is itself logged, so under on_log this function is entered again from inside
// call, and without the flag it would recurse without end.
void record(probe* p, model_rec* lp) {
  if (p->fired) return;
  p->fired = true;
  p->refused = p->m->call(lp);
}

int VX_CALL on_abort(model_rec* lp, void* h) {
  record(static_cast<probe*>(h), lp);
  return 0;
}
void VX_CALL on_log(model_rec* lp, void* h, const char* text) {
  auto* p = static_cast<probe*>(h);
  // Appended before the early return in record can matter, so the refusal text that arrives in the
  // nested callback is kept as well.
  p->log += text;
  record(p, lp);
}
void VX_CALL on_msg(model_rec* lp, void* h, int) { record(static_cast<probe*>(h), lp); }
void VX_CALL log_only(model_rec*, void* h, const char* text) { static_cast<probe*>(h)->log += text; }

void install(model_rec* lp, hook k, probe* p) {
  set_outputfile(lp, "/dev/null");
  // An ordinary solve must produce some log text for the log hook to fire at all, hence the higher
  // level there. The other hooks need just the refusal messages, which log_only collects.
  set_verbose(lp, k == hook::log_cb ? VERB_DETAIL : VERB_ERROR);
  put_logfunc(lp, k == hook::log_cb ? on_log : log_only, p);
  if (k == hook::abort_cb) put_abortfunc(lp, on_abort, p);
  if (k == hook::step_event) put_msgfunc(lp, on_msg, p, EVT_SIMPLEX_STEP | EVT_REFACTORIZED);
  if (k == hook::improve_event) put_msgfunc(lp, on_msg, p, EVT_FIRST_INTEGER | EVT_BETTER_INTEGER);
}

// Solves a fresh copy of the model for each misuse, so one attempt cannot influence the next. The
// row, column and nonzero counts are taken before the solve and compared after it.
void check_all_refused(const char* sub, const char* model, hook k) {
  const double expected = test_support::expected_optimum(model);
  for (const misuse& m : misuses()) {
    model_rec* lp = read_bench(sub, model);
    if (!lp || std::isnan(expected)) GTEST_SKIP() << "no benchmark models";
    const int rows = get_Nrows(lp), columns = get_Ncolumns(lp), nz = get_nonzeros(lp);
    probe p{&m, false, false, {}};
    install(lp, k, &p);
    const int status = solve(lp);
    // Without this the checks below would say nothing: a hook that never ran leaves refused false
    // and the log without a refusal.
    ASSERT_TRUE(p.fired) << m.name;
    EXPECT_TRUE(p.refused) << m.name;
    EXPECT_NE(p.log.find(std::string(m.name) + ": not allowed while the model is being solved"), std::string::npos)
        << m.name << "\n" << p.log;
    // The model and the running solve are untouched.
    EXPECT_EQ(status, STATUS_OPTIMAL) << m.name;
    // The tolerance is relative with a floor of 1e-6 for optima near zero: an optimum of -400
    // allows 1e-6 * 401 = 4.01e-4.
    EXPECT_NEAR(get_objective(lp), expected, 1e-6 * (1 + std::fabs(expected))) << m.name;
    EXPECT_EQ(get_Nrows(lp), rows) << m.name;
    EXPECT_EQ(get_Ncolumns(lp), columns) << m.name;
    EXPECT_EQ(get_nonzeros(lp), nz) << m.name;
    // Once the solve has returned the same calls work again.
    put_abortfunc(lp, nullptr, nullptr);
    put_msgfunc(lp, nullptr, nullptr, 0);
    put_logfunc(lp, nullptr, nullptr);
    // Writes the coefficient back unchanged, so this tests whether the call is accepted again
    // without altering the model.
    EXPECT_TRUE(set_mat(lp, 1, 1, get_mat(lp, 1, 1))) << m.name;
    delete_lp(lp);
  }
  std::remove(kScratch.c_str());
}

TEST(Reentry, ChangesFromTheAbortCallbackAreRefused) { check_all_refused("netlib", "afiro", hook::abort_cb); }
TEST(Reentry, ChangesFromTheLogCallbackAreRefused) { check_all_refused("netlib", "afiro", hook::log_cb); }
TEST(Reentry, ChangesFromSimplexEventsAreRefused) { check_all_refused("netlib", "afiro", hook::step_event); }
// Needs a model with integer columns, because the hook listens for integer solutions being found.
TEST(Reentry, ChangesFromTheImprovedSolutionEventAreRefused) {
  check_all_refused("miplib", "p0033", hook::improve_event);
}

// What an improved-solution callback typically does: read the solution,
// print it, look at the model, tighten a stopping setting.
struct reader {
  std::string log;
  int seen = 0;
  bool readable = true;
};

// x counts columns from 0 while values counts them from 1, so x[0] goes to values[1]. readable is
// and-ed over the calls, so one bad callback fails the test even if later ones are fine.
void VX_CALL read_on_improve(model_rec* lp, void* h, int) {
  auto* r = static_cast<reader*>(h);
  ++r->seen;
  const int n = get_Ncolumns(lp);
  std::vector<double> x(n), row(n + 1), values(n + 1);
  double* ptr = nullptr;
  get_variables(lp, x.data());
  get_ptr_variables(lp, &ptr);
  get_row(lp, 1, row.data());
  for (int j = 0; j < n; ++j) values[j + 1] = x[j];
  r->readable = r->readable && ptr != nullptr && get_Nrows(lp) > 0;
  (void)is_feasible(lp, values.data(), 1e-6);
  (void)get_working_objective(lp);
  (void)get_mat(lp, 1, 1);
  (void)is_int(lp, 1);
  (void)get_col_name(lp, 1);
  print_solution(lp, 1);
  print_objective(lp);
  // Both settings are chosen so that they do not end the search early; the test still expects the
  // known optimum after changing them in mid-solve.
  set_mip_gap(lp, VX_FALSE, 1e-9);
  set_break_at_value(lp, -1e30);
}
void VX_CALL keep_log(model_rec*, void* h, const char* text) { static_cast<reader*>(h)->log += text; }

TEST(Reentry, ReadsAndStoppingSettingsStayAllowedInCallbacks) {
  model_rec* lp = read_bench("miplib", "p0033");
  const double expected = test_support::expected_optimum("p0033");
  if (!lp || std::isnan(expected)) GTEST_SKIP() << "no benchmark models";
  reader r;
  set_outputfile(lp, "/dev/null");
  set_verbose(lp, VERB_ERROR);
  put_logfunc(lp, keep_log, &r);
  put_msgfunc(lp, read_on_improve, &r, EVT_FIRST_INTEGER | EVT_BETTER_INTEGER);
  EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
  // The tolerance is a plain multiple of the optimum, which works because this model's optimum is
  // positive.
  EXPECT_NEAR(get_objective(lp), expected, 1e-6 * expected);
  EXPECT_GT(r.seen, 0);
  EXPECT_TRUE(r.readable);
  EXPECT_EQ(r.log.find("not allowed"), std::string::npos) << r.log;
  delete_lp(lp);
}

// Callbacks run outside a solve too (the log callback of any report): the
// same calls are refused there, so a log callback cannot delete the model
// under the function that is reporting.
struct outside {
  model_rec* lp = nullptr;
  std::string log;
  bool deleted_tried = false;
};
// deleted_tried is set before the two calls for the same reason as in record: their refusals are
// logged through this callback, which then appends the text and returns.
void VX_CALL delete_on_log(model_rec* lp, void* h, const char* text) {
  auto* o = static_cast<outside*>(h);
  o->log += text;
  if (o->deleted_tried) return;
  o->deleted_tried = true;
  double v[1] = {1};
  int c[1] = {1};
  add_constraintex(lp, 1, v, c, ROW_LE, 1);
  delete_lp(lp);
}

TEST(Reentry, ALogCallbackOutsideASolveCannotDeleteTheModel) {
  model_rec* lp = make_lp(1, 2);
  ASSERT_NE(lp, nullptr);
  outside o;
  set_outputfile(lp, "/dev/null");
  put_logfunc(lp, delete_on_log, &o);
  EXPECT_FALSE(set_mat(lp, 1, 9, 1.0));  // reports the bad column, which calls the callback
  EXPECT_TRUE(o.deleted_tried);
  EXPECT_NE(o.log.find("delete_lp: not allowed inside a callback of the model"), std::string::npos) << o.log;
  EXPECT_NE(o.log.find("add_constraintex: not allowed inside a callback"), std::string::npos) << o.log;
  EXPECT_EQ(get_Nrows(lp), 1);
  // The model must still be usable after the refused delete, so a coefficient is written and read
  // back.
  EXPECT_TRUE(set_mat(lp, 1, 2, 3.0));
  EXPECT_EQ(get_mat(lp, 1, 2), 3.0);
  delete_lp(lp);
}

}  // namespace
