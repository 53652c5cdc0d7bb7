/* How long after its limit a solve returns.
 *
 *   limit_stop MODEL timeout SECONDS RUNS [SETTINGS]   set_timeout(SECONDS)
 *   limit_stop MODEL abort SECONDS RUNS [SETTINGS]     abort callback answers 1 from SECONDS on
 *
 * SECONDS may be fractional for the callback (set_timeout takes whole
 * seconds). SETTINGS is a word of letters, each switching on a phase to be
 * exercised: p presolve (rows, columns, duplicate rows), s the CLI's
 * scaling (geometric + final max pass + integer columns), c the crash
 * basis, e sensitivity analysis, f read the file as free MPS; "-" for none.
 *
 * One line per run: status, seconds from solve() to its return, and the
 * time from the limit to that return (solve time minus the limit; runs that
 * finish before the limit say so). The last line gives the worst over the
 * runs that reached the limit. Built and run by scripts/limit_stop.sh. */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vexlin.h"

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

struct abort_state {
  double start, after;
};

static int VX_CALL abort_when_due(model_rec *lp, void *handle) {
  struct abort_state *a = (struct abort_state *)handle;
  (void)lp;
  return now() - a->start >= a->after;
}

int main(int argc, char **argv) {
  if ((argc != 5 && argc != 6) || (strcmp(argv[2], "timeout") != 0 && strcmp(argv[2], "abort") != 0)) {
    fprintf(stderr, "usage: limit_stop MODEL timeout|abort SECONDS RUNS [SETTINGS]\n");
    return 2;
  }
  const int by_timeout = strcmp(argv[2], "timeout") == 0;
  const double limit = atof(argv[3]);
  const int runs = atoi(argv[4]);
  const char *settings = argc == 6 ? argv[5] : "-";
  double worst = -1;
  int reached = 0;
  for (int r = 0; r < runs; r++) {
    model_rec *lp = strchr(settings, 'f') ? read_freeMPS(argv[1], 1) : read_MPS(argv[1], 1);
    if (!lp) {
      fprintf(stderr, "limit_stop: cannot read %s\n", argv[1]);
      return 2;
    }
    set_verbose(lp, 1);
    if (strchr(settings, 'p')) set_presolve(lp, PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | get_presolve(lp));
    if (strchr(settings, 'e')) set_presolve(lp, PRE_WANT_SENSITIVITY | get_presolve(lp));
    if (strchr(settings, 's')) set_scaling(lp, 4 + 64 + 128);
    if (strchr(settings, 'c')) set_basiscrash(lp, CRASH_BUILD);
    struct abort_state a = {0, limit};
    if (by_timeout) set_timeout(lp, (int)limit);
    else put_abortfunc(lp, abort_when_due, &a);
    a.start = now();
    const int status = solve(lp);
    const double end = now();
    const double over = end - a.start - limit;
    const int hit = over >= 0;
    printf("run %d  status %d  solve %.3f s  limit to stop %.3f s%s\n", r + 1, status, end - a.start, over,
           hit ? "" : "  (finished before the limit)");
    if (hit) {
      reached++;
      if (over > worst) worst = over;
    }
    delete_lp(lp);
  }
  if (reached > 0) printf("worst %.3f s over %d runs that reached the limit\n", worst, reached);
  else printf("worst - (no run reached the limit)\n");
  return 0;
}
