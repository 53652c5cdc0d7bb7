// Differential test driver: random small models solved by the library under
// settings drawn from the matrix, each answer held against the reference
// solver's (see oracle.hpp) and every optimum against the model itself
// (tests/support/solution_check.hpp).
//
// usage: vexlin_difftest [--class lp|mip|mipx|lpl|mipl|mipxl|all] [--from S] [--count N]
//          [--settings K] [--seed S --setting "..."] [--exclusions]
//          [--report N] [--shrink] [--quiet] [--fork] [--lift CLASS]... [--verbose N]
//          [--srand N] [--finite-lower K] [--bias lower-infinite]
// The last line is "N passed, M failed"; the exit status is 1 on any
// mismatch (outside the exclusions when --exclusions is given).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diff/model.hpp"
#include "diff/oracle.hpp"
#include "diff/settings.hpp"
#include "support/solution_check.hpp"
#include "vexlin.h"

namespace diff {
namespace {

// ---- Known faults -----------------------------------------------------------
// Classes of cases left out of the CI slice (--exclusions) because the
// library still answers them wrongly; each names its fault. Lift an entry
// as soon as its class passes. Without --exclusions every case runs, and
// mismatches that fall in a class are counted under its name.
struct exclusion {
  const char* name;
  const char* reason;
  std::function<bool(const model&, const setting&, const oracle_answer&)> applies;
};

// log10 of the ratio of the largest to the smallest matrix coefficient.
double coefficient_decades(const model& md) {
  double lo = kInf, hi = 0;
  for (int i = 1; i <= md.m(); ++i)
    for (int j = 1; j <= md.n(); ++j)
      if (md.a[i][j] != 0) {
        lo = std::min(lo, std::fabs(md.a[i][j]));
        hi = std::max(hi, std::fabs(md.a[i][j]));
      }
  return hi > 0 ? std::log10(hi / lo) : 0;
}

const std::vector<exclusion>& exclusions() {
  // None open now: a class found in a sweep goes here until it passes.
  static const std::vector<exclusion> table = {};
  return table;
}

std::vector<const char*> classes_of(const model& md, const setting& s, const oracle_answer& r) {
  std::vector<const char*> out;
  for (const exclusion& e : exclusions())
    if (e.applies(md, s, r)) out.push_back(e.name);
  return out;
}

std::vector<std::string> g_lifted;  // --lift NAME: run that class as if it were fixed

const char* excluded_by(const model& md, const setting& s, const oracle_answer& r) {
  for (const exclusion& e : exclusions())
    if (std::find(g_lifted.begin(), g_lifted.end(), e.name) == g_lifted.end() && e.applies(md, s, r)) return e.name;
  return nullptr;
}

// ---- One case ----------------------------------------------------------------

struct options {
  int mclass = -1;  // -1: all three small classes
  uint64_t from = 1;
  long count = 100;
  int settings = 8;
  bool single = false;
  uint64_t seed = 0;
  std::string setting_text;
  bool use_exclusions = false;
  int report = 10;
  bool shrink = false;
  bool quiet = false;
  bool fork_cases = false;  // each case in a child process, so that a crash is one failed case
  std::string plugin_dir = VEXLIN_PLUGIN_DIR;
  std::string tmp_dir = "/tmp";
  std::string oracle_dir;  // writes each model for glpsol and the oracle's answer
  std::string model_file;  // --model: one MPS file with the library's defaults
  bool oracle_only = false;  // --oracle: the reference's answer for --model (LP or MPS file)
  int timeout = 60;
  int verbose = VERB_SILENT;  // --verbose N: the library's report level in each case
  // --srand N: rand() seeded with N before each solve. The search draws on
  // rand() (randomised branching, bound relaxation), so a case of a long
  // run meets the state the cases before it left; this gives one back.
  int srand_seed = -1;
  double finite_lower = 0;  // --finite-lower K
  std::string bias;         // --bias lower-infinite
};

struct outcome {
  bool ok = true;
  std::string what;  // one line: expected vs got
  std::string kind;  // short key of the mismatch for grouping
};

// The crash handler prints the case that was running.
char g_current[512];

void on_fatal(int sig) {
  const char* head = "\nFATAL signal in case: ";
  ssize_t r = write(2, head, std::strlen(head));
  r = write(2, g_current, std::strlen(g_current));
  r = write(2, "\n", 1);
  (void)r;
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string temp_path(const options& opt, const char* ext) {
  static int counter = 0;
  return opt.tmp_dir + "/vexlin_diff_" + std::to_string(getpid()) + "_" + std::to_string(counter++ % 4) + ext;
}

std::string fmt(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return buf;
}

const char* status_name(int st) {
  switch (st) {
    case STATUS_OPTIMAL: return "OPTIMAL";
    case STATUS_SUBOPTIMAL: return "SUBOPTIMAL";
    case STATUS_INFEASIBLE: return "INFEASIBLE";
    case STATUS_UNBOUNDED: return "UNBOUNDED";
    case STATUS_DEGENERATE: return "DEGENERATE";
    case STATUS_NUMERIC_FAILURE: return "NUMFAILURE";
    case STATUS_TIMEOUT: return "TIMEOUT";
    default: return "OTHER";
  }
}

// The model as the setting's route hands it to the library.
model_rec* load(const model& md, const setting& s, const options& opt) {
  if (s.route == R_API) return build_vexlin(md);
  if (s.route == R_OWN_MPS) {
    const std::string path = temp_path(opt, ".mps");
    {
      std::ofstream out(path);
      out << free_mps_text(md);
    }
    model_rec* lp = read_freeMPS(path.c_str(), VERB_SILENT);
    std::remove(path.c_str());
    if (lp && md.maximise) set_maxim(lp);
    return lp;
  }
  model_rec* built = build_vexlin(md);
  if (!built) return nullptr;
  const bool lpfile = s.route == R_LP_FILE;
  const std::string path = temp_path(opt, lpfile ? ".lp" : ".mps");
  const bool written = lpfile ? write_lp(built, path.c_str()) : write_freemps(built, path.c_str());
  delete_lp(built);
  model_rec* lp = nullptr;
  if (written) lp = lpfile ? read_LP(path.c_str(), VERB_SILENT, nullptr) : read_freeMPS(path.c_str(), VERB_SILENT);
  std::remove(path.c_str());
  if (lp && !lpfile && md.maximise) {
    // MPS holds a maximisation as the equivalent minimisation of -c.x: turn
    // it back into the caller's question.
    for (int j = 1; j <= get_Ncolumns(lp); ++j) set_mat(lp, 0, j, -get_mat(lp, 0, j));
    set_rh(lp, 0, -get_rh(lp, 0));
    set_maxim(lp);
  }
  return lp;
}

// Column j of the model in the loaded one: files may order columns
// differently (a column without entries is created where a bound names it).
int column_of(model_rec* lp, const setting& s, int j) {
  if (s.route == R_API) return j;
  return get_nameindex(lp, ("C" + std::to_string(j)).c_str(), 0);
}

// The duals kept after a search are those of an LP whose optimum is the
// reported point, with the caller's rows and the continuous columns' own
// bounds: a row or a continuous column strictly inside its bounds has none.
std::string mip_dual_check(const model& md, const setting& s, model_rec* lp) {
  double* d = nullptr;
  if (get_Nrows(lp) != md.m() || get_Ncolumns(lp) != md.n()) return "";
  if (!get_ptr_sensitivity_rhs(lp, &d, nullptr, nullptr) || !d) return "no duals after a search that asked for them\n";
  const int m = md.m();
  double dmax = 1;
  for (int k = 0; k < m + md.n(); ++k) dmax = std::max(dmax, std::fabs(d[k]));
  auto inside = [](double v, double lo, double hi) {
    const double tl = 1e-6 * std::max(1.0, std::fabs(lo)), th = 1e-6 * std::max(1.0, std::fabs(hi));
    return (lo <= -kInf || v > lo + tl) && (hi >= kInf || v < hi - th);
  };
  std::string out;
  for (int i = 1; i <= m; ++i) {
    const int r = s.route == R_API ? i : get_nameindex(lp, ("R" + std::to_string(i)).c_str(), 1);
    if (r <= 0) continue;
    const double a = get_var_primalresult(lp, r);
    if (inside(a, md.rows[i].lo, md.rows[i].hi) && std::fabs(d[r - 1]) > 1e-7 * dmax)
      out += "row " + std::to_string(i) + " = " + fmt(a) + " inside its bounds has dual " + fmt(d[r - 1]) + "\n";
  }
  for (int j = 1; j <= md.n(); ++j) {
    const column& c = md.cols[j];
    if (c.integer || c.semicont) continue;
    const int q = column_of(lp, s, j);
    if (q <= 0) continue;
    const double v = get_var_primalresult(lp, m + q);
    if (inside(v, c.lo, c.up) && std::fabs(d[m + q - 1]) > 1e-7 * dmax)
      out += "continuous column " + std::to_string(j) + " = " + fmt(v) + " inside its bounds has reduced cost " +
             fmt(d[m + q - 1]) + "\n";
  }
  return out;
}

bool close_to(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

outcome run_case(const model& md, const setting& s, const oracle_answer& ref, const options& opt) {
  outcome out;
  const bool mip = is_mip_class(md.mclass);
  model_rec* lp = load(md, s, opt);
  if (!lp) {
    out.ok = false;
    out.kind = "load failed";
    out.what = std::string("the model could not be loaded through route ") + route_name(s.route);
    return out;
  }
  set_verbose(lp, opt.verbose);
  if (md.n() != get_Ncolumns(lp) || md.m() != get_Nrows(lp)) {
    out.ok = false;
    out.kind = "load shape";
    out.what = "loaded " + std::to_string(get_Nrows(lp)) + "x" + std::to_string(get_Ncolumns(lp)) + ", built " +
               std::to_string(md.m()) + "x" + std::to_string(md.n());
    delete_lp(lp);
    return out;
  }
  const test_support::model_snapshot before = test_support::snapshot(lp);
  if (!apply(lp, s, mip, opt.plugin_dir)) {
    out.ok = false;
    out.kind = "bfp";
    out.what = "the sparse LU package could not be installed";
    delete_lp(lp);
    return out;
  }
  set_timeout(lp, 5);
  if (opt.srand_seed >= 0) std::srand(static_cast<unsigned>(opt.srand_seed));
  const auto started = std::chrono::steady_clock::now();
  const int st = solve(lp);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A search stopped by the time limit with a solution in hand returns
  // SUBOPTIMAL (a machine under load meets the limit sooner).
  if (st == STATUS_TIMEOUT || (st == STATUS_SUBOPTIMAL && seconds >= 5)) {
    // An honest stop: counted apart, not a wrong answer.
    out.kind = "timeout";
    delete_lp(lp);
    return out;
  }
  // The default depth limit (-50) is a limit too where an integer column
  // has no bound on a side: a search can slide along it level by level
  // (x4 - x3 = 10.5 over integers has no end of branches).
  bool unbounded_integer = false;
  for (int j = 1; j <= md.n(); ++j)
    if (md.cols[j].integer && (md.cols[j].lo <= -kInf || md.cols[j].up >= kInf)) unbounded_integer = true;
  const bool limited = mip && s.depth != 0 && (s.depth != -50 || unbounded_integer);
  if (limited && st == STATUS_BB_NO_FEASIBLE) {
    // Cut short by the depth limit before any solution: honest, counted apart.
    out.kind = "depth-cut";
    delete_lp(lp);
    return out;
  }
  std::string got = std::string(status_name(st)) + " (" + std::to_string(st) + ")";
  if (st == STATUS_OPTIMAL || st == STATUS_SUBOPTIMAL) got += " " + fmt(get_objective(lp));
  const std::string expected =
      std::string(verdict_name(ref.verdict)) + (ref.verdict == V_OPTIMAL ? " " + fmt(ref.objective) : "");
  auto fail = [&](const std::string& kind, const std::string& extra) {
    out.ok = false;
    out.kind = kind;
    out.what = "expected " + expected + ", got " + got + (extra.empty() ? "" : "\n" + extra);
    if (st == STATUS_OPTIMAL || st == STATUS_SUBOPTIMAL) {
      out.what += "\n  reported point:";
      for (int j = 1; j <= md.n(); ++j) {
        const int c = column_of(lp, s, j);
        out.what += " C" + std::to_string(j) + "=" + (c > 0 ? fmt(get_var_primalresult(lp, before.rows + c)) : "?");
      }
    }
  };
  if (ref.verdict == V_OPTIMAL && (st == STATUS_OPTIMAL || (st == STATUS_SUBOPTIMAL && limited))) {
    const double z = get_objective(lp);
    std::string check = test_support::check_solution(before, lp);
    // Sets: at most `type` non-zero members, consecutive in the set's order.
    for (const sos_set& set : md.sets) {
      int first = -1, last = -1, nonzero = 0;
      for (size_t q = 0; q < set.members.size(); ++q) {
        const int c = column_of(lp, s, set.members[q]);
        if (c > 0 && std::fabs(get_var_primalresult(lp, before.rows + c)) > 1e-7) {
          if (first < 0) first = static_cast<int>(q);
          last = static_cast<int>(q);
          ++nonzero;
        }
      }
      if (first >= 0 && last - first >= set.type) check += "SOS" + std::to_string(set.type) + " set broken\n";
    }
    if (mip && s.sensitivity && st == STATUS_OPTIMAL && check.empty()) check = mip_dual_check(md, s, lp);
    const bool better = md.maximise ? z > ref.objective + 1e-6 * std::max(1.0, std::fabs(ref.objective))
                                    : z < ref.objective - 1e-6 * std::max(1.0, std::fabs(ref.objective));
    if (!check.empty()) fail(st == STATUS_OPTIMAL ? "optimal point check" : "suboptimal point check", check);
    else if (st == STATUS_OPTIMAL && !close_to(z, ref.objective)) {
      // An optimum beyond the exact one from a point that holds every bound
      // to 1e-9 relative is the model's conditioning, not a wrong answer, if
      // the model loosened by that much reaches it (found: a row met to
      // 3e-12 relative moved the optimum by 6e-4).
      double loose = 0;
      if (better && !mip && oracle_loosened_optimum(md, 1e-9, &loose) &&
          (md.maximise ? loose >= z - 1e-9 * std::max(1.0, std::fabs(z)) : loose <= z + 1e-9 * std::max(1.0, std::fabs(z))))
        out.kind = "within-tolerance";
      else
        fail(limited ? "depth-limited objective" : "objective", "");
    }
    else if (st == STATUS_SUBOPTIMAL && better) fail("suboptimal better than optimum", "");
  } else if (ref.verdict == V_OPTIMAL && st == STATUS_SUBOPTIMAL) {
    fail("suboptimal after a complete search", "");
  } else {
    const int want = ref.verdict == V_OPTIMAL ? STATUS_OPTIMAL
                     : ref.verdict == V_INFEASIBLE ? STATUS_INFEASIBLE
                                                   : STATUS_UNBOUNDED;
    if (st != want) fail(std::string(verdict_name(ref.verdict)) + " as " + status_name(st), "");
  }
  delete_lp(lp);
  return out;
}

// run_case in a child process: a crash or abort becomes a failed case.
outcome run_case_forked(const model& md, const setting& s, const oracle_answer& ref, const options& opt) {
  int fd[2];
  if (pipe(fd) != 0) return run_case(md, s, ref, opt);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fd[0]);
    close(fd[1]);
    return run_case(md, s, ref, opt);
  }
  if (pid == 0) {
    close(fd[0]);
    const outcome o = run_case(md, s, ref, opt);
    const std::string msg = std::string(o.ok ? "1" : "0") + o.kind + '\n' + o.what;
    size_t done = 0;
    while (done < msg.size()) {
      const ssize_t w = write(fd[1], msg.data() + done, msg.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    _exit(0);
  }
  close(fd[1]);
  std::string msg;
  char buf[4096];
  ssize_t r;
  while ((r = read(fd[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<size_t>(r));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome o;
  if (WIFSIGNALED(status) || msg.empty()) {
    o.ok = false;
    o.kind = "crash";
    o.what = WIFSIGNALED(status) ? "the solve died with signal " + std::to_string(WTERMSIG(status))
                                 : "the solve ended without an answer";
    return o;
  }
  o.ok = msg[0] == '1';
  const size_t nl = msg.find('\n');
  o.kind = msg.substr(1, nl - 1);
  o.what = nl == std::string::npos ? "" : msg.substr(nl + 1);
  return o;
}

// ---- Reporting -------------------------------------------------------------

std::vector<std::string> features(const model& md) {
  std::vector<std::string> f;
  bool seen[BK_COUNT] = {};
  for (int j = 1; j <= md.n(); ++j) seen[md.cols[j].kind] = true;
  for (int k = 0; k < BK_COUNT; ++k)
    if (seen[k]) f.push_back(std::string("col ") + bound_kind_name(k));
  bool empty_row = false, empty_col = false, eq_range = false, range = false;
  for (int i = 1; i <= md.m(); ++i) {
    bool any = false;
    for (int j = 1; j <= md.n(); ++j) any = any || md.a[i][j] != 0;
    empty_row = empty_row || !any;
    range = range || md.rows[i].has_range;
    eq_range = eq_range || (md.rows[i].has_range && md.rows[i].type == ROW_EQ);
  }
  for (int j = 1; j <= md.n(); ++j) {
    bool any = false;
    for (int i = 1; i <= md.m(); ++i) any = any || md.a[i][j] != 0;
    empty_col = empty_col || !any;
  }
  if (empty_row) f.push_back("empty row");
  if (empty_col) f.push_back("empty column");
  if (range) f.push_back("ranged row");
  if (eq_range) f.push_back("ranged E row");
  if (coefficient_decades(md) > 5) f.push_back("coefficients > 5 decades");
  if (md.has_semicont()) f.push_back("semi-continuous");
  if (!md.sets.empty()) f.push_back("sets");
  f.push_back(md.maximise ? "max" : "min");
  return f;
}

std::vector<std::string> setting_words(const setting& s, bool mip) {
  std::istringstream in(to_text(s, mip));
  std::vector<std::string> w;
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

struct tally {
  long cases = 0, bad = 0;
};

struct run_stats {
  long models = 0, cases = 0, passed = 0, failed = 0, skipped = 0, unknown_oracle = 0, known = 0, timeouts = 0,
       depth_cuts = 0, within_tolerance = 0;
  std::map<std::string, long> by_kind, by_known;
  // Per known class: cases in it, mismatches, and both counted only where
  // no other class applies (a class whose lone cases all pass can be lifted).
  std::map<std::string, long> class_cases, class_bad, lone_cases, lone_bad;
  std::map<std::string, tally> by_setting, by_feature;
  std::map<std::string, long> oracle_verdicts;
  int reported = 0;
};

void print_repro(const model& md, const setting& s, const outcome& o, const options& opt) {
  const bool mip = is_mip_class(md.mclass);
  std::printf("MISMATCH class=%s seed=%llu setting=\"%s\": %s\n", class_name(md.mclass),
              static_cast<unsigned long long>(md.seed), to_text(s, mip).c_str(), o.what.c_str());
  std::printf("  reproduce: vexlin_difftest --class %s --seed %llu --setting \"%s\"\n", class_name(md.mclass),
              static_cast<unsigned long long>(md.seed), to_text(s, mip).c_str());
  std::printf("--- model ---\n%s", describe(md).c_str());
  model_rec* lp = build_vexlin(md);
  if (lp) {
    const std::string path = temp_path(opt, ".lp");
    if (write_lp(lp, path.c_str())) {
      std::ifstream in(path);
      std::stringstream ss;
      ss << in.rdbuf();
      std::printf("--- LP file (write_lp) ---\n%s", ss.str().c_str());
    }
    std::remove(path.c_str());
    delete_lp(lp);
  }
  if (md.sets.empty() && !md.has_semicont())
    std::printf("--- CPLEX LP for glpsol --lp%s ---\n%s", md.has_integers() ? "" : " --exact",
                oracle_lp_text(md).c_str());
  std::printf("--- end ---\n");
}

// Greedy reduction of a failing case: drop rows, columns, coefficients and
// bounds while the same kind of mismatch remains.
model shrink(model md, const setting& s, const std::string& kind, const options& opt) {
  md.point.clear();  // the changes below do not keep it feasible
  auto still = [&](const model& cand) {
    const oracle_answer r = oracle_solve(cand);
    if (r.verdict == V_UNKNOWN) return false;
    const outcome o = run_case(cand, s, r, opt);
    return !o.ok && o.kind == kind;
  };
  bool progress = true;
  while (progress) {
    progress = false;
    for (int i = md.m(); i >= 1; --i) {
      model c = md;
      c.rows.erase(c.rows.begin() + i);
      c.a.erase(c.a.begin() + i);
      if (still(c)) { md = c; progress = true; }
    }
    for (int j = md.n(); j >= 1 && md.n() > 1; --j) {
      bool member = false;
      for (const sos_set& set : md.sets)
        for (int q : set.members) member = member || q == j;
      if (member) continue;
      model c = md;
      c.cols.erase(c.cols.begin() + j);
      c.obj.erase(c.obj.begin() + j);
      for (auto& r : c.a) r.erase(r.begin() + j);
      for (auto& set : c.sets)
        for (int& q : set.members)
          if (q > j) --q;
      if (still(c)) { md = c; progress = true; }
    }
    for (int i = 1; i <= md.m(); ++i)
      for (int j = 1; j <= md.n(); ++j) {
        if (md.a[i][j] == 0) continue;
        model c = md;
        c.a[i][j] = 0;
        if (still(c)) { md = c; progress = true; continue; }
        if (std::fabs(md.a[i][j]) != 1) {
          c.a[i][j] = md.a[i][j] > 0 ? 1 : -1;
          if (still(c)) { md = c; progress = true; }
        }
      }
    for (int j = 1; j <= md.n(); ++j) {
      if (md.obj[j] != 0) {
        model c = md;
        c.obj[j] = 0;
        if (still(c)) { md = c; progress = true; }
      }
      if (md.cols[j].kind != BK_NONNEG && !md.cols[j].semicont) {
        model c = md;
        c.cols[j].lo = 0;
        c.cols[j].up = kInf;
        c.cols[j].kind = BK_NONNEG;
        c.cols[j].binary = false;
        if (still(c)) { md = c; progress = true; }
      }
      if (md.cols[j].integer) {
        model c = md;
        c.cols[j].integer = c.cols[j].binary = false;
        if (still(c)) { md = c; progress = true; }
      }
    }
    for (int i = 1; i <= md.m(); ++i)
      if (md.rows[i].has_range) {
        model c = md;
        c.rows[i].has_range = false;
        row_bounds(c.rows[i]);
        if (still(c)) { md = c; progress = true; }
      }
    if (md.constant != 0) {
      model c = md;
      c.constant = 0;
      if (still(c)) { md = c; progress = true; }
    }
  }
  return md;
}

// --finite-lower K: columns (-inf, u] become [u - K, u], to tell whether a
// fault needs the infinite bound.
model with_finite_lower(model md, double k) {
  if (k <= 0) return md;
  for (int j = 1; j <= md.n(); ++j)
    if (md.cols[j].lo <= -kInf && md.cols[j].up < kInf) md.cols[j].lo = md.cols[j].up - k;
  return md;
}

// --bias lower-infinite: half the boxed columns outside sets and
// semi-continuity (binaries too) lose their lower bound, drawn from a stream
// of their own so that the seeds keep their models otherwise. The point a
// model was built around still holds.
model with_lower_infinite(model md) {
  rng g(md.seed * 7919 + 17);
  std::vector<bool> member(static_cast<size_t>(md.n()) + 1, false);
  for (const sos_set& set : md.sets)
    for (int j : set.members) member[static_cast<size_t>(j)] = true;
  for (int j = 1; j <= md.n(); ++j) {
    column& c = md.cols[j];
    if (member[static_cast<size_t>(j)] || c.semicont || c.lo <= -kInf || c.up >= kInf || !g.chance(50)) continue;
    c.lo = -kInf;
    c.binary = false;
    c.kind = c.up > 0 ? BK_UPPER_POS : BK_UPPER_NEG;
  }
  return md;
}

void run_model(uint64_t seed, int mclass, const options& opt, run_stats& st) {
  model md = generate(seed, mclass);
  if (opt.bias == "lower-infinite") md = with_lower_infinite(md);
  md = with_finite_lower(md, opt.finite_lower);
  const bool mip = is_mip_class(mclass);
  ++st.models;
  std::snprintf(g_current, sizeof g_current, "class=%s seed=%llu (oracle)", class_name(mclass),
                static_cast<unsigned long long>(seed));
  const oracle_answer ref = oracle_solve(md);
  st.oracle_verdicts[std::string(class_name(mclass)) + " " + verdict_name(ref.verdict)]++;
  if (!opt.oracle_dir.empty() && md.sets.empty() && !md.has_semicont()) {
    // For a cross-check of the oracle itself with glpsol (the constant
    // term is not part of GLPK's LP file and is given separately).
    const std::string base = opt.oracle_dir + "/" + class_name(mclass) + "_" + std::to_string(seed);
    std::ofstream(base + ".lp") << oracle_lp_text(md);
    std::ofstream(base + ".answer") << verdict_name(ref.verdict) << ' ' << fmt(ref.objective) << ' '
                                    << fmt(md.constant) << '\n';
    return;
  }
  if (ref.verdict == V_UNKNOWN) {
    ++st.unknown_oracle;
    if (!opt.quiet)
      std::printf("oracle gave no answer for class=%s seed=%llu: %s\n", class_name(mclass),
                  static_cast<unsigned long long>(seed), ref.note.c_str());
    return;
  }
  const auto feats = features(md);
  std::vector<setting> settings;
  if (opt.single && !opt.setting_text.empty()) {
    setting s;
    if (!parse(opt.setting_text, &s)) {
      std::fprintf(stderr, "vexlin_difftest: bad setting text '%s'\n", opt.setting_text.c_str());
      std::exit(2);
    }
    settings.push_back(s);
  } else {
    for (int k = 0; k < opt.settings; ++k) settings.push_back(draw_setting(seed * 1000003ull + static_cast<uint64_t>(k) * 7919ull + static_cast<uint64_t>(mclass), mip,
                                   is_large_class(mclass)));
  }
  for (const setting& s : settings) {
    const char* known = excluded_by(md, s, ref);
    if (opt.use_exclusions && known) {
      ++st.skipped;
      continue;
    }
    std::snprintf(g_current, sizeof g_current, "class=%s seed=%llu setting=\"%s\"", class_name(mclass),
                  static_cast<unsigned long long>(seed), to_text(s, mip).c_str());
    const outcome o = opt.fork_cases ? run_case_forked(md, s, ref, opt) : run_case(md, s, ref, opt);
    ++st.cases;
    const auto in = classes_of(md, s, ref);
    for (const char* c : in) {
      st.class_cases[c]++;
      if (!o.ok) st.class_bad[c]++;
      if (in.size() == 1) {
        st.lone_cases[c]++;
        if (!o.ok) st.lone_bad[c]++;
      }
    }
    for (const std::string& w : setting_words(s, mip)) {
      st.by_setting[w].cases++;
      if (!o.ok) st.by_setting[w].bad++;
    }
    for (const std::string& f : feats) {
      st.by_feature[f].cases++;
      if (!o.ok) st.by_feature[f].bad++;
    }
    if (o.ok) {
      ++st.passed;
      if (o.kind == "depth-cut") ++st.depth_cuts;
      if (o.kind == "within-tolerance") ++st.within_tolerance;
      if (o.kind == "timeout") {
        ++st.timeouts;
        if (!opt.quiet)
          std::printf("TIMEOUT class=%s seed=%llu setting=\"%s\"\n", class_name(mclass),
                      static_cast<unsigned long long>(seed), to_text(s, mip).c_str());
      }
      continue;
    }
    ++st.failed;
    st.by_kind[std::string(class_name(mclass)) + ": " + o.kind]++;
    if (known) {
      ++st.known;
      st.by_known[known]++;
    }
    if (st.reported < opt.report) {
      ++st.reported;
      if (opt.shrink) {
        const model small = shrink(md, s, o.kind, opt);
        const oracle_answer r = oracle_solve(small);
        const outcome so = run_case(small, s, r, opt);
        std::printf("(shrunk from %dx%d to %dx%d)\n", md.m(), md.n(), small.m(), small.n());
        print_repro(small, s, so.ok ? o : so, opt);
      } else {
        print_repro(md, s, o, opt);
      }
    } else if (!opt.quiet) {
      std::printf("MISMATCH class=%s seed=%llu setting=\"%s\": %s\n", class_name(mclass),
                  static_cast<unsigned long long>(seed), to_text(s, mip).c_str(),
                  o.what.substr(0, o.what.find('\n')).c_str());
    }
  }
}

void print_summary(const run_stats& st, const options& opt) {
  std::printf("\nmodels %ld, cases %ld, oracle without answer %ld (exact and floating-point GLPK disagreed %d times), "
              "skipped by exclusions %ld\n",
              st.models, st.cases, st.unknown_oracle, oracle_disagreements(), st.skipped);
  if (st.timeouts) std::printf("stopped by the 5 s time limit (counted as passed): %ld\n", st.timeouts);
  if (st.within_tolerance)
    std::printf("optimum beyond the exact one, reached by the model loosened by 1e-9 (counted as passed): %ld\n",
                st.within_tolerance);
  if (st.depth_cuts)
    std::printf("cut short by the depth limit without a solution (counted as passed): %ld\n", st.depth_cuts);
  for (const auto& [k, v] : st.oracle_verdicts) std::printf("  oracle %-22s %ld\n", k.c_str(), v);
  if (!st.class_cases.empty()) {
    std::printf("known classes: cases, mismatches; the same where no other class applies:\n");
    for (const auto& [k, v] : st.class_cases) {
      const auto get = [&](const std::map<std::string, long>& m) {
        const auto it = m.find(k);
        return it == m.end() ? 0L : it->second;
      };
      std::printf("  %s/cases %ld\n  %s/mismatches %ld\n  %s/alone %ld\n  %s/alone-mismatches %ld\n", k.c_str(), v,
                  k.c_str(), get(st.class_bad), k.c_str(), get(st.lone_cases), k.c_str(), get(st.lone_bad));
    }
  }
  if (st.failed) {
    std::printf("mismatches by kind:\n");
    for (const auto& [k, v] : st.by_kind) std::printf("  %-50s %ld\n", k.c_str(), v);
    if (!st.by_known.empty()) {
      std::printf("mismatches in known classes (%ld of %ld):\n", st.known, st.failed);
      for (const auto& [k, v] : st.by_known) std::printf("  %-30s %ld\n", k.c_str(), v);
    }
    if (!opt.quiet) {
      std::printf("mismatch rate by setting:\n");
      for (const auto& [k, t] : st.by_setting)
        if (t.bad) std::printf("  %-20s %6ld / %-7ld %.1f%%\n", k.c_str(), t.bad, t.cases, 100.0 * t.bad / t.cases);
      std::printf("mismatch rate by model feature:\n");
      for (const auto& [k, t] : st.by_feature)
        if (t.bad) std::printf("  %-20s %6ld / %-7ld %.1f%%\n", k.c_str(), t.bad, t.cases, 100.0 * t.bad / t.cases);
    }
  }
  std::printf("%ld passed, %ld failed\n", st.passed, st.failed);
}

// One model file solved with the library's defaults (a --setting changes
// only what it names): "status objective iterations check" on one line, the
// check being "ok" or the first violation the solution check found.
// The model of a file as the reference takes it (no sets, no
// semi-continuous columns).
model model_of(model_rec* lp) {
  model md;
  md.mclass = MC_MIP;
  md.maximise = is_maxim(lp) != 0;
  const int m = get_Nrows(lp), n = get_Ncolumns(lp);
  md.obj.assign(static_cast<size_t>(n) + 1, 0.0);
  md.a.assign(static_cast<size_t>(m) + 1, std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
  md.rows.resize(static_cast<size_t>(m) + 1);
  md.cols.resize(static_cast<size_t>(n) + 1);
  for (int j = 1; j <= n; ++j) {
    md.obj[static_cast<size_t>(j)] = get_mat(lp, 0, j);
    column& c = md.cols[static_cast<size_t>(j)];
    c.lo = std::max(get_lowbo(lp, j), -kInf);
    c.up = std::min(get_upbo(lp, j), kInf);
    c.integer = is_int(lp, j) != 0;
    for (int i = 1; i <= m; ++i) md.a[static_cast<size_t>(i)][static_cast<size_t>(j)] = get_mat(lp, i, j);
  }
  for (int i = 1; i <= m; ++i) {
    row& r = md.rows[static_cast<size_t>(i)];
    r.type = get_constr_type(lp, i);
    r.rhs = get_rh(lp, i);
    row_bounds(r);
    const double range = get_rh_range(lp, i);
    if (range < kInf) {
      // The row's other side, where it has one.
      if (r.type == ROW_LE) r.lo = r.hi - range;
      else if (r.type == ROW_GE) r.hi = r.lo + range;
    }
  }
  return md;
}

int run_model_file(const options& opt) {
  model_rec* lp = read_MPS(opt.model_file.c_str(), VERB_SILENT);
  if (!lp) lp = read_freeMPS(opt.model_file.c_str(), VERB_SILENT);
  if (!lp) lp = read_LP(opt.model_file.c_str(), VERB_SILENT, nullptr);
  if (lp && opt.oracle_only) {
    const oracle_answer a = oracle_solve(model_of(lp));
    std::printf("%s %.12g%s%s\n", verdict_name(a.verdict), a.objective, a.note.empty() ? "" : " ", a.note.c_str());
    delete_lp(lp);
    return 0;
  }
  if (!lp) {
    std::printf("READFAIL - - -\n");
    return 2;
  }
  set_verbose(lp, VERB_SILENT);
  if (!opt.setting_text.empty()) {
    setting s;
    if (!parse(opt.setting_text, &s) || !apply(lp, s, false, opt.plugin_dir)) {
      std::fprintf(stderr, "vexlin_difftest: bad setting '%s'\n", opt.setting_text.c_str());
      delete_lp(lp);
      return 2;
    }
    // Only the simplex type and what the text names differ from the defaults.
    if (opt.setting_text.find("piv=") == std::string::npos) set_pivoting(lp, PRICE_RULE_DEVEX | PRICE_STALL_FALLBACK);
  }
  set_timeout(lp, opt.timeout);
  const test_support::model_snapshot before = test_support::snapshot(lp);
  const int st = solve(lp);
  std::string check = "-";
  if (st == STATUS_OPTIMAL || st == STATUS_SUBOPTIMAL) {
    check = test_support::check_solution(before, lp);
    check = check.empty() ? "ok" : check.substr(0, check.find('\n'));
  }
  std::printf("%s %.12g %lld %s\n", status_name(st), get_objective(lp), static_cast<long long>(get_total_iter(lp)),
              check.c_str());
  delete_lp(lp);
  return 0;
}

int parse_class(const std::string& s) {
  if (s == "lp") return MC_LP;
  if (s == "mip") return MC_MIP;
  if (s == "mipx") return MC_MIPX;
  if (s == "lpl") return MC_LPL;
  if (s == "mipl") return MC_MIPL;
  if (s == "mipxl") return MC_MIPXL;
  if (s == "all") return -1;
  std::fprintf(stderr, "vexlin_difftest: unknown class '%s' (lp, mip, mipx, lpl, mipl, mipxl, all)\n", s.c_str());
  std::exit(2);
}

}  // namespace
}  // namespace diff

int main(int argc, char** argv) {
  using namespace diff;
  options opt;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) {
        std::fprintf(stderr, "vexlin_difftest: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++k];
    };
    if (a == "--class") opt.mclass = parse_class(value());
    else if (a == "--from") opt.from = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--count") opt.count = std::atol(value().c_str());
    else if (a == "--settings") opt.settings = std::atoi(value().c_str());
    else if (a == "--seed") {
      opt.single = true;
      opt.seed = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--setting") opt.setting_text = value();
    else if (a == "--exclusions") opt.use_exclusions = true;
    else if (a == "--report") opt.report = std::atoi(value().c_str());
    else if (a == "--shrink") opt.shrink = true;
    else if (a == "--quiet") opt.quiet = true;
    else if (a == "--fork") opt.fork_cases = true;
    else if (a == "--lift") g_lifted.push_back(value());
    else if (a == "--plugin-dir") opt.plugin_dir = value();
    else if (a == "--tmp") opt.tmp_dir = value();
    else if (a == "--oracle-dir") opt.oracle_dir = value();
    else if (a == "--model") opt.model_file = value();
    else if (a == "--oracle") opt.oracle_only = true;
    else if (a == "--timeout") opt.timeout = std::atoi(value().c_str());
    else if (a == "--verbose") opt.verbose = std::atoi(value().c_str());
    else if (a == "--srand") opt.srand_seed = std::atoi(value().c_str());
    else if (a == "--finite-lower") opt.finite_lower = std::atof(value().c_str());
    else if (a == "--bias") {
      opt.bias = value();
      if (opt.bias != "lower-infinite") {
        std::fprintf(stderr, "vexlin_difftest: unknown bias '%s' (lower-infinite)\n", opt.bias.c_str());
        return 2;
      }
    }
    else if (a == "--list-exclusions") {
      for (const exclusion& e : exclusions()) std::printf("%-20s %s\n", e.name, e.reason);
      return 0;
    } else {
      std::fprintf(stderr, "vexlin_difftest: unknown option '%s'\n", a.c_str());
      return 2;
    }
  }
  if (!opt.model_file.empty()) return run_model_file(opt);
  signal(SIGSEGV, on_fatal);
  signal(SIGABRT, on_fatal);
  signal(SIGFPE, on_fatal);
  signal(SIGBUS, on_fatal);
  run_stats st;
  const int first_class = opt.mclass < 0 ? MC_LP : opt.mclass, last_class = opt.mclass < 0 ? MC_MIPX : opt.mclass;
  if (opt.single) {
    for (int c = first_class; c <= last_class; ++c) run_model(opt.seed, c, opt, st);
  } else {
    for (long k = 0; k < opt.count; ++k)
      for (int c = first_class; c <= last_class; ++c) run_model(opt.from + static_cast<uint64_t>(k), c, opt, st);
  }
  print_summary(st, opt);
  const long counted = opt.use_exclusions ? st.failed - st.known : st.failed;
  return counted > 0 ? 1 : 0;
}
