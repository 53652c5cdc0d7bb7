/* How long after its limit a solve returns.
 *
 *   limit_stop MODEL.mps timeout SECONDS RUNS   set_timeout(SECONDS)
 *   limit_stop MODEL.mps abort SECONDS RUNS     abort callback answers 1 from SECONDS on
 *
 * One line per run: status, seconds from solve() to its return, and the
 * overrun: for the time-out the return time minus the limit, for the
 * callback the time from its first 1 to the return. Built and run over the
 * long bench models by scripts/limit_stop.sh. */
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
  double start, after, fired;
  long calls;
};

static int VX_CALL abort_when_due(model_rec *lp, void *handle) {
  struct abort_state *a = (struct abort_state *)handle;
  (void)lp;
  a->calls++;
  if (now() - a->start < a->after) return 0;
  if (a->fired == 0) a->fired = now();
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 5 || (strcmp(argv[2], "timeout") != 0 && strcmp(argv[2], "abort") != 0)) {
    fprintf(stderr, "usage: limit_stop MODEL.mps timeout|abort SECONDS RUNS\n");
    return 2;
  }
  const int by_timeout = strcmp(argv[2], "timeout") == 0;
  const double limit = atof(argv[3]);
  const int runs = atoi(argv[4]);
  double worst = 0, sum = 0;
  for (int r = 0; r < runs; r++) {
    model_rec *lp = read_MPS(argv[1], 1);
    if (!lp) {
      fprintf(stderr, "limit_stop: cannot read %s\n", argv[1]);
      return 2;
    }
    set_verbose(lp, 1);
    struct abort_state a = {0, limit, 0, 0};
    if (by_timeout) set_timeout(lp, (int)limit);
    else put_abortfunc(lp, abort_when_due, &a);
    a.start = now();
    const int status = solve(lp);
    const double end = now();
    double over;
    if (by_timeout) over = end - a.start - limit;
    else over = a.fired > 0 ? end - a.fired : -1;
    printf("run %d  status %d  solve %.3f s  limit to stop %.3f s%s\n", r + 1, status, end - a.start, over,
           (!by_timeout && a.fired == 0) ? "  (finished before the limit)" : "");
    if (over > worst) worst = over;
    sum += over;
    delete_lp(lp);
  }
  printf("mean %.3f s  worst %.3f s over %d runs\n", sum / runs, worst, runs);
  return 0;
}
