// Reads, solves and asks for the sensitivity of one model while allocation k
// fails, for every k of a range, and judges each run: the read gives null
// with a message, or solve reports NOMEMORY (and a later solve of the same
// model still finds the optimum), or the failure was absorbed and the answer
// is the one of a clean run. Anything else (a wrong answer, another status, a
// silent failure), and any crash, sanitizer report or hang, fails the sweep.
//
//   vexlin_alloc_sweep [--free] [--presolve MODE] [--from K] [--to K] [--step S]
//                      [--persistent] [--no-fault] [--expect OBJ] [--timeout SEC] MODEL
//
// --no-fault makes one run without injection (for sweeps under ulimit -v);
// its outcome is then judged the same way, an absorbed failure being one the
// library reported and still answered right.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fault.hpp"
#include "vexlin.h"

namespace {

// Messages of the current model, kept without allocating (the log callback
// runs while allocations are being failed).
char log_text[4096];
size_t log_length = 0;

void VX_CALL keep_log(model_rec*, void*, const char* text) {
  size_t n = std::strlen(text);
  if (log_length + n >= sizeof log_text) n = sizeof log_text - 1 - log_length;
  std::memcpy(log_text + log_length, text, n);
  log_length += n;
  log_text[log_length] = 0;
}

long long current_k = 0;

void on_alarm(int) {
  char line[96];
  int n = std::snprintf(line, sizeof line, "HANG: run with allocation %lld failing did not finish\n", current_k);
  if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
  _exit(3);
}

struct options {
  const char* model = nullptr;
  bool free_mps = false;
  int presolve = PRE_WANT_DUALS | PRE_WANT_SENSITIVITY;
  long long from = 1, to = -1, step = 1;
  bool persistent = false, no_fault = false;
  bool have_expect = false;
  double expect = 0;
  unsigned timeout = 60;
};

enum outcome { CLEAN, READ_NULL, NOMEM, SENS_FAIL, ABSORBED, BAD, OUTCOMES };
const char* const outcome_names[] = {"clean", "read-null", "nomem", "sens-fail", "absorbed", "BAD"};

struct run_result {
  outcome kind = BAD;
  long long seen = 0, failed = 0;
  int status = -100;
  double objective = 0;
  std::string why;
};

// A field of /proc/self/status in kB (VmSize, VmPeak), 0 when unknown.
long vm_kb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
  std::fclose(f);
  return kb;
}

bool same_objective(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fmax(1.0, std::fabs(b)); }

// Reads the model with stdout and stderr sent to a scratch file, so that a
// reader message (on stderr when there is no model to report through) can be
// told apart from silence.
model_rec* read_model(const options& o, bool* printed) {
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_out = dup(1), saved_err = dup(2);
  char name[] = "/tmp/vx_alloc_sweep_XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) {
    unlink(name);
    dup2(fd, 1);
    dup2(fd, 2);
  }
  model_rec* lp = o.free_mps ? read_freeMPS(o.model, 1) : read_MPS(o.model, 1);
  std::fflush(stdout);
  std::fflush(stderr);
  *printed = fd >= 0 && lseek(fd, 0, SEEK_END) > 0;
  if (fd >= 0) {
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(fd);
  }
  close(saved_out);
  close(saved_err);
  return lp;
}

// One read + solve + sensitivity with allocation k failing (k = 0: none).
run_result run(const options& o, long long k, int clean_status, double clean_objective) {
  run_result r;
  log_length = 0;
  log_text[0] = 0;
  current_k = k;
  alarm(o.timeout);
  if (!o.no_fault) alloc_fault::arm(k, o.persistent);
  bool printed = false;
  model_rec* lp = read_model(o, &printed);
  bool sens_ok = true;
  if (lp) {
    put_logfunc(lp, keep_log, nullptr);
    set_outputfile(lp, "/dev/null");  // kept through the callback only
    set_verbose(lp, 1);
    set_presolve(lp, o.presolve);
    r.status = solve(lp);
    r.objective = get_objective(lp);
    if (r.status == clean_status && r.status >= 0) {
      double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
      sens_ok = get_ptr_sensitivity_rhs(lp, &a, &b, &c) && get_ptr_sensitivity_objex(lp, &a, &b, &c, &d) &&
                get_ptr_dual_solution(lp, &a);
    }
  }
  alloc_fault::disarm();
  r.seen = alloc_fault::seen();
  r.failed = alloc_fault::failed();
  const bool fired = r.failed > 0 || o.no_fault;

  if (!lp) {
    if (!fired) {
      r.why = "read failed without an allocation failure";
    } else if (!printed) {
      r.why = "read returned null without a message";
    } else {
      r.kind = READ_NULL;
    }
  } else if (r.status == STATUS_OUT_OF_MEMORY) {
    if (!fired) {
      r.why = "NOMEMORY without an allocation failure";
    } else if (get_status(lp) != STATUS_OUT_OF_MEMORY) {
      r.why = "get_status does not keep NOMEMORY";
    } else if (!o.no_fault) {
      // The model stays usable: solved again it gives the clean answer.
      int again = solve(lp);
      double value = get_objective(lp);
      if (again != clean_status || !same_objective(value, clean_objective))
        r.why = "solve after NOMEMORY gives status " + std::to_string(again) + " objective " + std::to_string(value);
      else
        r.kind = NOMEM;
    } else {
      r.kind = NOMEM;
    }
  } else if (r.status == clean_status && same_objective(r.objective, clean_objective)) {
    if (!sens_ok)
      r.kind = log_length > 0 ? SENS_FAIL : BAD, r.why = log_length > 0 ? "" : "sensitivity refused silently";
    else
      r.kind = r.failed > 0 ? ABSORBED : CLEAN;
  } else {
    r.why = "status " + std::to_string(r.status) + " objective " + std::to_string(r.objective) +
            " (clean: " + std::to_string(clean_status) + ", " + std::to_string(clean_objective) + ")";
  }
  if (lp) delete_lp(lp);
  alarm(0);
  return r;
}

bool parse(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--free") o.free_mps = true;
    else if (a == "--persistent") o.persistent = true;
    else if (a == "--no-fault") o.no_fault = true;
    else if (a == "--presolve" && (v = value())) o.presolve = std::atoi(v);
    else if (a == "--from" && (v = value())) o.from = std::atoll(v);
    else if (a == "--to" && (v = value())) o.to = std::atoll(v);
    else if (a == "--step" && (v = value())) o.step = std::max(1LL, std::atoll(v));
    else if (a == "--timeout" && (v = value())) o.timeout = static_cast<unsigned>(std::atoi(v));
    else if (a == "--expect" && (v = value())) o.expect = std::strtod(v, nullptr), o.have_expect = true;
    else if (a[0] != '-' && !o.model) o.model = argv[i];
    else return false;
  }
  return o.model != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: %s [--free] [--presolve MODE] [--from K] [--to K] [--step S] [--persistent] "
                 "[--no-fault] [--expect OBJ] [--timeout SEC] MODEL\n", argv[0]);
    return 2;
  }
  signal(SIGALRM, on_alarm);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // findings show up as they are made

  if (o.no_fault) {
    // Under an address-space limit: one run, judged against the expected
    // value; the address space used tells the sweep which limits to try.
    const long start_kb = vm_kb("VmSize");
    run_result r = run(o, 0, o.have_expect ? STATUS_OPTIMAL : -100, o.expect);
    if (r.kind == BAD && r.status == STATUS_OPTIMAL && !o.have_expect) r.kind = CLEAN;
    std::printf("%s: %s status %d%s%s; address space %ld kB at start, %ld kB at most\n", o.model,
                outcome_names[r.kind], r.status, r.why.empty() ? "" : ": ", r.why.c_str(), start_kb, vm_kb("VmPeak"));
    return r.kind == BAD ? 1 : 0;
  }

  // A clean run gives the number of allocations and the answer to keep.
  run_result clean = run(o, 0, -100, 0);
  if (clean.status < 0 || (o.have_expect && !same_objective(clean.objective, o.expect))) {
    std::printf("%s: clean run gives status %d objective %.12g%s\n", o.model, clean.status, clean.objective,
                o.have_expect ? " (expected differs)" : "");
    return 1;
  }
  const long long total = clean.seen;
  const long long last = o.to < 0 || o.to > total ? total : o.to;

  long long counts[OUTCOMES] = {};
  long long runs = 0, failed = 0, most_after = 0;
  for (long long k = o.from; k <= last; k += o.step) {
    run_result r = run(o, k, clean.status, clean.objective);
    runs++;
    failed += r.failed;
    // Persistently failing, a prompt end makes few further attempts.
    if (o.persistent) most_after = std::max(most_after, r.seen - k);
    counts[r.kind]++;
    if (r.kind == BAD)
      std::printf("%s: allocation %lld failing: %s%s%s\n", o.model, k, r.why.c_str(), log_length ? "; log: " : "",
                  log_text);
  }
  std::printf("%s: %lld allocations, %lld runs, %lld allocations failed:", o.model, total, runs, failed);
  for (int c = READ_NULL; c < OUTCOMES; c++) std::printf(" %s %lld", outcome_names[c], counts[c]);
  if (o.persistent) std::printf("; at most %lld attempts after the first failure", most_after);
  std::printf("\n");
  return counts[BAD] > 0 ? 1 : 0;
}
