// vexlin: the command-line solver. Reads a model from an LP or MPS file,
// applies the options, solves and prints the outcome.
//
// Results go to standard output, the library's messages and progress to
// standard error (or -log FILE). Exit codes: 0 optimal, 1 bad arguments,
// 2 unreadable model file, 3 infeasible, 4 unbounded, 5 any other outcome,
// 6 stopped early with a solution that is not proven optimal.
#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "input.hpp"
#include "results.hpp"
#include "vexlin.h"

using cli::format;

namespace {

// LPs with at least this many rows get the LP reductions by default.
constexpr int kLpReduceRows = 10000;

struct options {
  std::string file;
  format fmt = format::by_extension;
  int verbosity = 1;
  int print_level = 3;  // 0 nothing, 1 status, 2 + objective, 3 + variables, 4 + constraints
  int timeout = 0;
  int sense = 0;        // 1 max, -1 min, 0 as in the file
  int simplex_type = -1;
  int pivoting = -1;
  int scaling = 4 + 64 + 128;  // geometric scaling with a final max pass (see --help)
  int presolve = -1;
  bool no_cuts = false;  // no root propagation, probing and cuts for models with integer columns
  bool no_heur = false;  // no primal heuristics in the search
  bool no_prop = false;  // no bound propagation at the search's nodes
  int crash = -1;
  int improve = -1;
  double epsel = -1, epspivot = -1, epsint = -1;
  double mip_gap_abs = -1, mip_gap_rel = -1;
  int depth_limit = 0;
  bool depth_limit_set = false;
  bool break_first = false;
  double break_value = 0;
  bool break_value_set = false;
  // set_bb_rule value. The pseudo-cost ratio rule proves the harder models
  // (fixed-charge and knapsack structures) far sooner than first-index
  // selection, the library's own default; with reliability branching (its
  // pseudo-costs started by strong branching) the bench set takes a few
  // times less again.
  int bb_rule = BB_SELECT_PSEUDOCOST_C | BB_RELIABILITY;
  // DIR_* branching direction. Automatic (the nearer integer first) finds
  // good incumbents much earlier than the library's floor-first default.
  int bb_floor = DIR_AUTOMATIC;
  double progress_every = 5;  // seconds between node progress lines on long searches (0 = never)
  std::string progress_csv;   // search progress as CSV rows (-progress-csv)
  bool no_int = false;
  int lp_method = -1;  // -barrier / -simplex: VX_LP_*; -1 the CLI's default
  bool no_crossover = false;  // -nocrossover: the barrier's interior point is the result
  bool print_all = false;
  bool time_it = false;
  std::string write_lp, write_mps, write_fmps;
  std::string bfp;
  bool parse_only = false;
  bool sensitivity = false;  // print duals and ranges
  std::string write_solution;  // -wsol FILE ("-" = standard output)
  bool json = false;           // --json: the solution file as JSON
  int digits = 12;             // -prec N: significant digits of printed values
  std::string log_file;        // -log FILE: messages and progress there instead of stderr
  int blocks = -1;           // blocks to print (block bits); -1 = as the print level says
};

void usage(FILE* out) {
  std::fprintf(out,
               "Usage: vexlin [options] <model file>\n"
               "\n"
               "Reads a linear or mixed-integer model, solves it and prints the result.\n"
               "\n"
               "Input:\n"
               "  -lp                 read the file in LP format\n"
               "  -mps                read the file as fixed MPS\n"
               "  -fmps               read the file as free MPS\n"
               "                      (default by extension: .lp LP, .mps fixed MPS, else LP)\n"
               "                      (a .mps file that is not valid fixed MPS is tried as free MPS)\n"
               "  -parse              only read (and write) the model, do not solve\n"
               "Output of the model:\n"
               "  -wlp <file>         write the model in LP format\n"
               "  -wmps <file>        write the model in fixed MPS\n"
               "  -wfmps <file>       write the model in free MPS\n"
               "Problem:\n"
               "  -max, -min          override the optimisation sense\n"
               "  -noint              ignore integer restrictions\n"
               "Algorithm:\n"
               "  -simplexpp, -simplexdp, -simplexpd, -simplexdd\n"
               "                      simplex type for phase 1 and phase 2 (p primal, d dual; default dd\n"
               "                      for LPs and dp for MIPs; the library's own default is dp)\n"
               "  -piv0 .. -piv3      pricing rule: first index, largest (Dantzig), Devex, steepest edge\n"
               "  -s<mode>            scaling mode (number, see set_scaling; default and -s alone: 196 =\n"
               "                      4 geometric + 64 final max pass + 128 integer columns; -s0 none)\n"
               "  -presolve <mode>    presolve bits (see set_presolve; default none, or for LPs of\n"
               "                      10000 rows or more PRE_LP, the LP reductions; -presolve 0 for none)\n"
               "  -nocuts             no presolve for integer columns, root bound propagation, probing\n"
               "                      and cutting planes (by default on for models with integer columns)\n"
               "  -noheur             no primal heuristics (node rounding, diving, the feasibility pump,\n"
               "                      RENS, RINS; by default on for models with integer columns)\n"
               "  -noprop             no bound propagation at the search's nodes (PRE_NODE_PROPAGATE;\n"
               "                      by default on for models with integer columns)\n"
               "  -barrier            LPs by the interior-point method and a crossover to an optimal\n"
               "                      basis (vx_set_lp_method VX_LP_BARRIER); -simplex: the simplex alone;\n"
               "                      default: the barrier for large LPs, the simplex otherwise (VX_LP_AUTO)\n"
               "  -nocrossover        with -barrier: the interior point itself is the result, no basis\n"
               "                      (vx_set_barrier_crossover)\n"
               "  -crash <mode>       crash basis: 0 none (default), 2 build a crash basis\n"
               "  -improve <mode>     improvement bits (see set_improve)\n"
               "  -e <eps>            integer tolerance\n"
               "  -epsel <eps>        value tolerance\n"
               "  -p <eps>            pivot tolerance\n"
               "  -ga <gap>, -gr <gap> absolute / relative MIP gap\n"
               "  -depth <n>          branch-and-bound depth limit\n"
               "  -f                  stop at the first MIP solution found\n"
               "  -o <value>          stop at the first MIP solution at least as good as value\n"
               "  -BB <rule>          branching rule (set_bb_rule: 0 first, 1 gap, 2 range, 3 fraction,\n"
               "                      4..6 pseudo-cost; plus mode bits: 8 reversed, 16 reversed direction,\n"
               "                      32 objective weight, 64 pseudo-cost weight, 128 prefer frequent,\n"
               "                      256 randomize, 2048 pseudo-cost restarts, 4096 prefer rare,\n"
               "                      8192 automatic priority, 16384 reliability branching with rules\n"
               "                      4 and 6; default here: 16390 = 6 + reliability; the library's\n"
               "                      own default is 0)\n"
               "  -Bf, -Bc, -Ba       branch floor first, ceiling first, or automatic (default here: the\n"
               "                      nearer integer first; the library's own default is floor first)\n"
               "  -progress <s>       seconds between node progress lines of a long search on stderr\n"
               "                      (nodes, depth, incumbent, best bound; default 5, 0 off)\n"
               "  -progress-csv <file> write the search's progress as CSV: time, nodes, depth,\n"
               "                      incumbent, best_bound, gap, lp_iterations (a row at each\n"
               "                      better solution and at most ten a second in between)\n"
               "  -bfp <file>         factorization package (shared library) to install (also --bfp);\n"
               "                      default: the sparse LU package next to the program or in its\n"
               "                      installation, \"builtin\" the library's own engine\n"
               "Limits and messages:\n"
               "  -time <seconds>     time limit (also --time-limit <seconds>)\n"
               "  -v<level>           verbosity 0..6 (default 1; 4 shows the solver's progress)\n"
               "  -S<n>               print level: 0 none, 1 status, 2 +objective, 3 +variables (default),\n"
               "                      4 +constraints\n"
               "  --print-solution    print variables and constraints (same as -S4)\n"
               "  --sensitivity       also print the duals and the sensitivity ranges\n"
               "  --print <blocks>    print exactly these blocks, comma-separated: status, objective,\n"
               "                      variables, constraints, duals, lp (the model before solving),\n"
               "                      scales (the scale factors); or all, none\n"
               "  -prec <n>           significant digits of printed values (1..17, default 12)\n"
               "  -wsol <file>        write the solution for programs: status code and text, objective,\n"
               "                      per row and column the name, value and dual value or reduced\n"
               "                      cost, numbers as %%.17g (format in README); \"-\" = standard output\n"
               "                      (then nothing else is printed there)\n"
               "  --json              the -wsol file as JSON (alone: JSON on standard output)\n"
               "  -log <file>         the solver's messages and progress to this file instead of stderr\n"
               "  -stat               report the parse and solve times (with the messages)\n"
               "  -h, --help          this text\n"
               "\n"
               "Results are printed on standard output; messages and progress go to standard error\n"
               "(or the -log file).\n"
               "\n"
               "Exit status: 0 optimal, 1 bad arguments, 2 unreadable model, 3 infeasible,\n"
               "4 unbounded, 5 other outcome (time-out or stop without a solution, numerical\n"
               "trouble, ...), 6 stopped early with a solution not proven optimal (-f, -o, a gap,\n"
               "depth or time limit during a MIP search).\n");
}

#ifndef VEXLIN_PLUGIN_INSTALL_REL
#define VEXLIN_PLUGIN_INSTALL_REL "lib/vexlin"
#endif

// The default factorization package: the sparse LU, looked up next to the
// executable, in the build tree's plug-in directory, then in the
// installation's plug-in directory. Empty when none is there.
std::string default_bfp() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  std::string dir(buf);
  dir.erase(dir.rfind('/') + 1);
  const std::string file = "libbfp_sparseLU.so";
  for (const std::string& rel : {std::string(), std::string("../plugins/"),
                                 std::string("../") + VEXLIN_PLUGIN_INSTALL_REL + "/"}) {
    std::string path = dir + rel + file;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

bool parse_int(const char* s, int* out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || !end || *end || end == s || v < -1000000000L || v > 1000000000L) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parse_real(const char* s, double* out) {
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s, &end);
  if (errno || !end || *end || end == s || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Blocks of the printed result.
enum : int {
  BLOCK_STATUS = 1,
  BLOCK_OBJECTIVE = 2,
  BLOCK_VARIABLES = 4,
  BLOCK_CONSTRAINTS = 8,
  BLOCK_DUALS = 16,
  BLOCK_LP = 32,
  BLOCK_SCALES = 64,
  BLOCK_ALL = 127
};

bool parse_blocks(const char* s, int* out) {
  static const struct {
    const char* name;
    int bits;
  } names[] = {{"status", BLOCK_STATUS},       {"objective", BLOCK_OBJECTIVE}, {"variables", BLOCK_VARIABLES},
               {"constraints", BLOCK_CONSTRAINTS}, {"duals", BLOCK_DUALS},       {"lp", BLOCK_LP},
               {"scales", BLOCK_SCALES},       {"all", BLOCK_ALL},             {"none", 0}};
  int bits = 0;
  std::string list = s;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(start, end - start);
    bool found = false;
    for (const auto& n : names)
      if (word == n.name) {
        bits |= n.bits;
        found = true;
      }
    if (!found) return false;
    start = end + 1;
  }
  *out = bits;
  return true;
}

// Returns 0 on success, 1 on a bad argument (message printed), -1 for --help.
int parse_args(int argc, char** argv, options* o) {
  auto need = [&](int& i, const char* opt) -> const char* {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vexlin: option %s needs a value\n", opt);
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    std::string s = a;
    const char* v = nullptr;
    if (s == "-h" || s == "--help" || s == "-help") return -1;
    else if (s == "-lp") o->fmt = format::lp;
    else if (s == "-mps") o->fmt = format::fixed_mps;
    else if (s == "-fmps") o->fmt = format::free_mps;
    else if (s == "-parse") o->parse_only = true;
    else if (s == "-max") o->sense = 1;
    else if (s == "-min") o->sense = -1;
    else if (s == "-noint") o->no_int = true;
    else if (s == "-barrier") o->lp_method = VX_LP_BARRIER;
    else if (s == "-simplex") o->lp_method = VX_LP_SIMPLEX;
    else if (s == "-nocrossover") o->no_crossover = true;
    else if (s == "-nocuts") o->no_cuts = true;
    else if (s == "-noheur") o->no_heur = true;
    else if (s == "-noprop") o->no_prop = true;
    else if (s == "-f") o->break_first = true;
    else if (s == "-Bf") o->bb_floor = DIR_FLOOR_FIRST;
    else if (s == "-Bc") o->bb_floor = DIR_CEILING_FIRST;
    else if (s == "-Ba") o->bb_floor = DIR_AUTOMATIC;
    else if (s == "-stat") o->time_it = true;
    else if (s == "--print-solution") o->print_level = 4;
    else if (s == "--sensitivity") o->sensitivity = true;
    else if (s == "--json") o->json = true;
    else if (s == "-wsol" || s == "-log") {
      if (!(v = need(i, a))) return 1;
      (s == "-wsol" ? o->write_solution : o->log_file) = v;
    } else if (s == "-prec") {
      if (!(v = need(i, a))) return 1;
      if (!parse_int(v, &o->digits) || o->digits < 1 || o->digits > 17) {
        std::fprintf(stderr, "vexlin: bad value '%s' for -prec (1..17)\n", v);
        return 1;
      }
    }
    else if (s == "--print") {
      if (!(v = need(i, a))) return 1;
      if (!parse_blocks(v, &o->blocks)) {
        std::fprintf(stderr, "vexlin: bad block list '%s' for --print\n", v);
        return 1;
      }
    }
    else if (s == "-simplexpp") o->simplex_type = SPX_PP;
    else if (s == "-simplexdp") o->simplex_type = SPX_DP;
    else if (s == "-simplexpd") o->simplex_type = SPX_PD;
    else if (s == "-simplexdd") o->simplex_type = SPX_DD;
    else if (s.size() == 5 && s.rfind("-piv", 0) == 0 && s[4] >= '0' && s[4] <= '3') o->pivoting = s[4] - '0';
    else if (s == "-wlp" || s == "-wmps" || s == "-wfmps") {
      if (!(v = need(i, a))) return 1;
      (s == "-wlp" ? o->write_lp : s == "-wmps" ? o->write_mps : o->write_fmps) = v;
    } else if (s == "-bfp" || s == "--bfp") {
      if (!(v = need(i, a))) return 1;
      o->bfp = v;
    } else if (s == "-time" || s == "--time-limit") {
      if (!(v = need(i, a))) return 1;
      double t;
      if (!parse_real(v, &t) || t < 0) {
        std::fprintf(stderr, "vexlin: bad time limit '%s'\n", v);
        return 1;
      }
      o->timeout = static_cast<int>(std::ceil(t));
    } else if (s == "-o" || s == "-progress") {
      if (!(v = need(i, a))) return 1;
      double x;
      if (!parse_real(v, &x) || (s == "-progress" && x < 0)) {
        std::fprintf(stderr, "vexlin: bad value '%s' for %s\n", v, a);
        return 1;
      }
      if (s == "-o") {
        o->break_value = x;
        o->break_value_set = true;
      } else {
        o->progress_every = x;
      }
    } else if (s == "-progress-csv") {
      if (!(v = need(i, a))) return 1;
      o->progress_csv = v;
    } else if (s == "-BB") {
      if (!(v = need(i, a))) return 1;
      int n;
      if (!parse_int(v, &n) || n < 0) {
        std::fprintf(stderr, "vexlin: bad branching rule '%s'\n", v);
        return 1;
      }
      o->bb_rule = n;
    } else if (s == "-presolve" || s == "-improve" || s == "-depth" || s == "-crash") {
      if (!(v = need(i, a))) return 1;
      int n;
      if (!parse_int(v, &n)) {
        std::fprintf(stderr, "vexlin: bad value '%s' for %s\n", v, a);
        return 1;
      }
      if (s == "-presolve") o->presolve = n;
      else if (s == "-crash") o->crash = n;
      else if (s == "-improve") o->improve = n;
      else {
        o->depth_limit = n;
        o->depth_limit_set = true;
      }
    } else if (s == "-e" || s == "-epsel" || s == "-p" || s == "-ga" || s == "-gr") {
      if (!(v = need(i, a))) return 1;
      double x;
      if (!parse_real(v, &x) || x < 0) {
        std::fprintf(stderr, "vexlin: bad value '%s' for %s\n", v, a);
        return 1;
      }
      if (s == "-e") o->epsint = x;
      else if (s == "-epsel") o->epsel = x;
      else if (s == "-p") o->epspivot = x;
      else if (s == "-ga") o->mip_gap_abs = x;
      else o->mip_gap_rel = x;
    } else if (s.rfind("-v", 0) == 0 && s.size() <= 3) {
      int n = 5;
      if (s.size() == 3 && !parse_int(a + 2, &n)) {
        std::fprintf(stderr, "vexlin: bad verbosity '%s'\n", a);
        return 1;
      }
      if (n < 0 || n > 6) {
        std::fprintf(stderr, "vexlin: verbosity must be 0..6\n");
        return 1;
      }
      o->verbosity = n;
    } else if (s.rfind("-S", 0) == 0 && s.size() <= 3) {
      int n = 4;
      if (s.size() == 3 && !parse_int(a + 2, &n)) {
        std::fprintf(stderr, "vexlin: bad print level '%s'\n", a);
        return 1;
      }
      o->print_level = n;
    } else if (s.rfind("-s", 0) == 0 && s != "-stat") {
      int n = 4 + 64 + 128;
      if (s.size() > 2 && !parse_int(a + 2, &n)) {
        std::fprintf(stderr, "vexlin: bad scaling mode '%s'\n", a);
        return 1;
      }
      o->scaling = n;
    } else if (a[0] == '-' && a[1] != 0) {
      std::fprintf(stderr, "vexlin: unknown option '%s' (see vexlin --help)\n", a);
      return 1;
    } else {
      if (!o->file.empty()) {
        std::fprintf(stderr, "vexlin: more than one model file given ('%s' and '%s')\n", o->file.c_str(), a);
        return 1;
      }
      o->file = a;
    }
  }
  if (o->file.empty()) {
    std::fprintf(stderr, "vexlin: no model file given (see vexlin --help)\n");
    return 1;
  }
  return 0;
}

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

double now_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Node progress of a long search, told through the message callback.
struct progress {
  double every = 5, start = 0, last = 0;
  double bound = 0;
  bool have_bound = false, have_incumbent = false;
  FILE* log = stderr;   // where progress lines go
  FILE* csv = nullptr;  // -progress-csv
  double csv_last = -1;
};

// One CSV row: empty fields where there is no incumbent or bound yet. The
// bound is the root relaxation's (with cuts), the one the search proves from.
void csv_row(model_rec* lp, progress* p, double t) {
  if (!p->csv) return;
  p->csv_last = t;
  char incumbent[32] = "", bound[32] = "", gap[32] = "";
  const double inc = p->have_incumbent ? get_objective(lp) : 1e30;
  // The improvement event may come before the new incumbent is stored.
  const bool have_inc = std::fabs(inc) < 1e30;
  if (have_inc) std::snprintf(incumbent, sizeof incumbent, "%.17g", inc);
  if (p->have_bound) std::snprintf(bound, sizeof bound, "%.17g", p->bound);
  if (have_inc && p->have_bound)
    std::snprintf(gap, sizeof gap, "%.6g", std::fabs(inc - p->bound) / std::max(1.0, std::fabs(inc)));
  char open[32] = "";
  const double ob = vx_get_bb_bound(lp);
  if (std::fabs(ob) < get_infinite(lp)) std::snprintf(open, sizeof open, "%.17g", ob);
  std::fprintf(p->csv, "%.3f,%lld,%d,%s,%s,%s,%lld,%s\n", t - p->start, get_total_nodes(lp), get_max_level(lp),
               incumbent, bound, gap, get_total_iter(lp), open);
}

void VX_CALL on_search_event(model_rec* lp, void* handle, int code) {
  auto* p = static_cast<progress*>(handle);
  if (code == EVT_ROOT_RELAXATION) {
    p->bound = get_working_objective(lp);
    p->have_bound = true;
    csv_row(lp, p, now_seconds());
    return;
  }
  if (code == EVT_FIRST_INTEGER || code == EVT_BETTER_INTEGER) {
    p->have_incumbent = true;
    csv_row(lp, p, now_seconds());
    return;
  }
  if (code != EVT_NEW_BRANCH) return;
  const double t = now_seconds();
  if (p->csv && t - p->csv_last >= 0.1) csv_row(lp, p, t);
  if (p->every <= 0) return;
  if (t - p->start < p->every || t - p->last < p->every) return;
  p->last = t;
  char incumbent[32] = "none", bound[32] = "unknown", open[32] = "unknown", gap[32] = "-";
  if (p->have_incumbent) std::snprintf(incumbent, sizeof incumbent, "%.10g", get_objective(lp));
  if (p->have_bound) std::snprintf(bound, sizeof bound, "%.10g", p->bound);
  // The open nodes' bound moves as the search closes them; the root's does not.
  const double ob = vx_get_bb_bound(lp);
  if (std::fabs(ob) < get_infinite(lp)) {
    std::snprintf(open, sizeof open, "%.10g", ob);
    if (p->have_incumbent)
      std::snprintf(gap, sizeof gap, "%.3g%%",
                    100 * std::fabs(get_objective(lp) - ob) / std::max(1.0, std::fabs(get_objective(lp))));
  }
  std::fprintf(p->log, "%8.1fs  nodes %10lld  depth %5d  incumbent %s  best bound %s  open bound %s  gap %s\n",
               t - p->start, get_total_nodes(lp), get_max_level(lp), incumbent, bound, open, gap);
}

// The bound an unfinished search proved: its open nodes' when known, else the root's.
double best_bound_after(model_rec* lp, const progress& p) {
  const double ob = vx_get_bb_bound(lp);
  return std::fabs(ob) < get_infinite(lp) ? ob : p.bound;
}

// Exit status of a solve; *have_solution says whether there are values to
// report (a stop during a MIP search may or may not have found one).
int exit_status(model_rec* lp, int status, bool* have_solution) {
  const bool found = get_solutioncount(lp) > 0;
  *have_solution = false;
  switch (status) {
    case STATUS_OPTIMAL: *have_solution = true; return 0;
    case STATUS_INFEASIBLE: return 3;
    case STATUS_UNBOUNDED: return 4;
    case STATUS_SUBOPTIMAL:
    case STATUS_BB_BREAK:
    case STATUS_BB_FEASIBLE:
    case STATUS_TIMEOUT:
    case STATUS_USER_ABORT:
      *have_solution = found;
      return found ? 6 : 5;
    default: return 5;
  }
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  int pr = parse_args(argc, argv, &o);
  if (pr < 0) {
    usage(stdout);
    return 0;
  }
  if (pr > 0) return 1;

  FILE* probe = std::fopen(o.file.c_str(), "r");
  if (!probe) {
    std::fprintf(stderr, "vexlin: cannot open model file '%s': %s\n", o.file.c_str(), std::strerror(errno));
    return 2;
  }
  std::fclose(probe);
  // Messages and progress: standard error, or the -log file.
  FILE* log = stderr;
  if (!o.log_file.empty() && !(log = std::fopen(o.log_file.c_str(), "w"))) {
    std::fprintf(stderr, "vexlin: cannot write log file '%s': %s\n", o.log_file.c_str(), std::strerror(errno));
    return 1;
  }
  auto close_log = [&] {
    if (log != stderr) std::fclose(log);
  };
  // The solution file is opened before the solve so that a bad path fails at once.
  // (-parse solves nothing: no solution file.)
  const bool solution_to_stdout = !o.parse_only && (o.write_solution == "-" || (o.json && o.write_solution.empty()));
  FILE* solution = nullptr;
  if (!o.write_solution.empty() && !solution_to_stdout && !o.parse_only &&
      !(solution = std::fopen(o.write_solution.c_str(), "w"))) {
    std::fprintf(stderr, "vexlin: cannot write solution file '%s': %s\n", o.write_solution.c_str(),
                 std::strerror(errno));
    close_log();
    return 1;
  }
  if (solution_to_stdout) solution = stdout;
  auto close_solution = [&] {
    if (solution && solution != stdout) std::fclose(solution);
  };

  format fmt = o.fmt;
  if (fmt == format::by_extension) fmt = ends_with(o.file, ".mps") ? format::fixed_mps : format::lp;
  const double t0 = now_seconds();
  // Modelling tools write "fixed" MPS with names and numbers wider than its fields.
  model_rec* lp = cli::read_model(o.file, fmt, o.verbosity, log);
  if (!lp) {
    std::fprintf(stderr, "vexlin: could not read model file '%s' as %s%s%s\n", o.file.c_str(), format_name(fmt),
                 fmt == format::fixed_mps ? " nor as free MPS" : "",
                 log != stderr ? " (the reason is in the log file)" : "");
    close_solution();
    close_log();
    return 2;
  }
  const double t1 = now_seconds();
  set_outputstream(lp, log);
  if (o.time_it) std::fprintf(log, "\nParse called\n");

  set_verbose(lp, o.verbosity);
  if (o.bfp.empty()) {
    // Without a package of our own the library's engine stays installed.
    std::string package = default_bfp();
    if (!package.empty()) set_BFP(lp, package.c_str());
  } else if (!set_BFP(lp, o.bfp == "builtin" ? nullptr : o.bfp.c_str())) {
    std::fprintf(stderr, "vexlin: could not install factorization package '%s'\n", o.bfp.c_str());
    delete_lp(lp);
    close_solution();
    close_log();
    return 1;
  }
  if (o.sense > 0) set_maxim(lp);
  else if (o.sense < 0) set_minim(lp);
  if (o.no_int)
    for (int j = 1; j <= get_Ncolumns(lp); j++) set_int(lp, j, 0);
  if (o.timeout > 0) set_timeout(lp, o.timeout);
  vx_set_lp_method(lp, o.lp_method >= 0 ? o.lp_method : VX_LP_AUTO);
  if (o.no_crossover) vx_set_barrier_crossover(lp, VX_FALSE);
  if (o.simplex_type >= 0) {
    set_simplextype(lp, o.simplex_type);
  } else {
    // LPs go dual in both phases here, which measures faster over the
    // netlib set; MIPs keep the library's default.
    bool mip = false;
    for (int j = 1; j <= get_Ncolumns(lp) && !mip; j++)
      mip = is_int(lp, j) || is_semicont(lp, j) || is_SOS_var(lp, j);
    if (!mip) set_simplextype(lp, SPX_DD);
  }
  if (o.pivoting >= 0) set_pivoting(lp, (get_pivoting(lp) & ~3) | o.pivoting);
  if (o.scaling >= 0) set_scaling(lp, o.scaling);
  if (o.presolve >= 0) set_presolve(lp, o.presolve);
  {
    bool integers = false;
    for (int j = 1; j <= get_Ncolumns(lp) && !integers; j++) integers = is_int(lp, j) != 0;
    if (integers && !o.no_cuts)
      set_presolve(lp, get_presolve(lp) | PRE_PROBE | PRE_CUTS | PRE_MIP_BOUNDS | PRE_MIP_COEFS);
    if (integers && !o.no_heur) set_presolve(lp, get_presolve(lp) | PRE_HEURISTICS);
    if (integers && !o.no_prop) set_presolve(lp, get_presolve(lp) | PRE_NODE_PROPAGATE);
  }
  if (o.crash >= 0) set_basiscrash(lp, o.crash);
  if (o.improve >= 0) set_improve(lp, o.improve);
  if (o.epsel >= 0) set_epsel(lp, o.epsel);
  if (o.epspivot >= 0) set_epspivot(lp, o.epspivot);
  if (o.epsint >= 0) set_epsint(lp, o.epsint);
  if (o.mip_gap_abs >= 0) set_mip_gap(lp, 1, o.mip_gap_abs);
  if (o.mip_gap_rel >= 0) set_mip_gap(lp, 0, o.mip_gap_rel);
  if (o.depth_limit_set) set_bb_depthlimit(lp, o.depth_limit);
  if (o.break_first) set_break_at_first(lp, 1);
  if (o.break_value_set) set_break_at_value(lp, o.break_value);
  set_bb_rule(lp, o.bb_rule);
  if (o.bb_floor >= 0) set_bb_floorfirst(lp, o.bb_floor);
  progress prog;
  prog.log = log;
  prog.every = o.progress_every;
  prog.start = prog.last = now_seconds();
  if (!o.progress_csv.empty()) {
    prog.csv = std::fopen(o.progress_csv.c_str(), "w");
    if (!prog.csv) {
      std::fprintf(stderr, "vexlin: cannot write '%s': %s\n", o.progress_csv.c_str(), std::strerror(errno));
      delete_lp(lp);
      close_solution();
      close_log();
      return 1;
    }
    std::fprintf(prog.csv, "time,nodes,depth,incumbent,best_bound,gap,lp_iterations,open_bound\n");
  }
  // Always told of the root relaxation: an unfinished search prints its bound.
  put_msgfunc(lp, on_search_event, &prog,
              EVT_ROOT_RELAXATION | EVT_FIRST_INTEGER | EVT_BETTER_INTEGER |
                  (o.progress_every > 0 || prog.csv ? EVT_NEW_BRANCH : 0));

  int rc = 0;
  if (!o.write_lp.empty() && !write_lp(lp, o.write_lp.c_str())) {
    std::fprintf(stderr, "vexlin: could not write '%s'\n", o.write_lp.c_str());
    rc = 5;
  }
  if (!o.write_mps.empty() && !write_mps(lp, o.write_mps.c_str())) {
    std::fprintf(stderr, "vexlin: could not write '%s'\n", o.write_mps.c_str());
    rc = 5;
  }
  if (!o.write_fmps.empty() && !write_freemps(lp, o.write_fmps.c_str())) {
    std::fprintf(stderr, "vexlin: could not write '%s'\n", o.write_fmps.c_str());
    rc = 5;
  }
  if (o.parse_only) {
    delete_lp(lp);
    close_solution();
    close_log();
    return rc;
  }

  int blocks = o.blocks;
  if (blocks < 0) {
    blocks = 0;
    if (o.print_level >= 1) blocks |= BLOCK_STATUS;
    if (o.print_level >= 2) blocks |= BLOCK_OBJECTIVE;
    if (o.print_level >= 3) blocks |= BLOCK_VARIABLES;
    if (o.print_level >= 4) blocks |= BLOCK_CONSTRAINTS;
  }
  if (o.sensitivity) blocks |= BLOCK_DUALS;
  // A solution file on standard output is all that goes there.
  if (solution_to_stdout) blocks = 0;
  // The LP reductions on big LPs, where they pay most (huge.mod of
  // glpk-utils is solved in presolve; its 65,535-row copy takes minutes
  // without). On netlib (all below 10,000 rows) they change the pivot path
  // more than the size: shifted geometric mean 0.83x, but dfl001 no longer
  // solves in 60 s and 80bau3b takes 2.3x; there the CLI keeps giving the
  // library's own numbers. Not when the sensitivity block is printed: it
  // lists the rows of the solved model.
  if (o.presolve < 0 && !(blocks & BLOCK_DUALS) && get_Nrows(lp) >= kLpReduceRows) {
    bool lp_only = true;
    for (int j = 1; j <= get_Ncolumns(lp) && lp_only; j++) lp_only = !is_int(lp, j) && !is_semicont(lp, j);
    if (lp_only) set_presolve(lp, get_presolve(lp) | PRE_LP);
  }
  // Ranges are kept during the search only when asked for before it.
  if (blocks & BLOCK_DUALS) set_presolve(lp, get_presolve(lp) | PRE_WANT_DUALS | PRE_WANT_SENSITIVITY);
  if (solution) set_presolve(lp, get_presolve(lp) | PRE_WANT_DUALS);
  if (blocks & BLOCK_LP) {
    set_outputstream(lp, stdout);
    print_lp(lp);
    set_outputstream(lp, log);
  }

  const int status = solve(lp);
  const double t2 = now_seconds();
  if (prog.csv) {
    // A proven optimum closes the gap: the last row's bound is the optimum.
    if (status == STATUS_OPTIMAL && prog.have_incumbent) prog.bound = get_objective(lp), prog.have_bound = true;
    csv_row(lp, &prog, t2);
    if (std::fclose(prog.csv) != 0) {
      std::fprintf(stderr, "vexlin: could not write '%s'\n", o.progress_csv.c_str());
      rc = rc ? rc : 5;
    }
  }
  // Where a search with cuts spent its time, and what its cuts were.
  const char* summary = vx_get_search_summary(lp);
  if (o.verbosity >= 1 && summary && *summary) std::fprintf(log, "\n%s\n", summary);
  if (o.time_it) {
    std::fprintf(log, "\nparse time: %.3f s\n", t1 - t0);
    std::fprintf(log, "simplex time: %.3f s\n", t2 - t1);
  }

  cli::outcome out;
  out.status = status;
  const int solve_rc = exit_status(lp, status, &out.have_solution);
  rc = rc ? rc : solve_rc;
  cli::probe_sensitivity(lp, &out, (blocks & BLOCK_DUALS) != 0);
  std::fflush(log);

  const int digits = o.digits;
  if (blocks & BLOCK_STATUS) {
    if (status == STATUS_INFEASIBLE) std::printf("\nThis problem is infeasible\n");
    else if (status == STATUS_UNBOUNDED) std::printf("\nThis problem is unbounded\n");
    else if (status == STATUS_OPTIMAL) std::printf("\nStatus: OPTIMAL solution\n");
    else std::printf("\nStatus: %s (%d)\n", get_statustext(lp, status), status);
  }
  if (out.have_solution && (blocks & BLOCK_OBJECTIVE))
    std::printf("\nValue of objective function: %.*g\n", digits, get_objective(lp));
  if ((blocks & BLOCK_OBJECTIVE) && status != STATUS_OPTIMAL && prog.have_bound &&
      status != STATUS_INFEASIBLE && status != STATUS_UNBOUNDED)
    std::printf("Best bound of the search: %.*g\n", digits, best_bound_after(lp, prog));
  if (out.have_solution && (blocks & BLOCK_VARIABLES)) cli::print_variables(lp, stdout, digits);
  if (out.have_solution && (blocks & BLOCK_CONSTRAINTS)) cli::print_constraints_block(lp, stdout, digits);
  if (out.have_solution && (blocks & BLOCK_DUALS)) cli::print_sensitivity(lp, out, stdout, digits);
  if (blocks & BLOCK_SCALES) {
    std::fflush(stdout);
    set_outputstream(lp, stdout);
    print_scales(lp);
  }
  std::fflush(stdout);
  if (solution && !cli::write_solution(lp, out, solution, o.json)) {
    std::fprintf(stderr, "vexlin: could not write solution file '%s'\n", o.write_solution.c_str());
    rc = 5;
  }
  delete_lp(lp);
  close_solution();
  close_log();
  return rc;
}
