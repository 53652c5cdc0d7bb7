/* Counting checks for the C programs: a failed CHECK prints where and what,
   and check_report gives the program's summary line and exit status. */
#ifndef VEXLIN_TEST_CHECK_H
#define VEXLIN_TEST_CHECK_H

#include <stdio.h>

static int passed = 0, failed = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (cond) {                                                                \
      passed++;                                                                \
    } else {                                                                   \
      failed++;                                                                \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
    }                                                                          \
  } while (0)

/* Prints "<program>: N passed, M failed" and returns the exit status. */
static inline int check_report(const char *program) {
  printf("%s: %d passed, %d failed\n", program, passed, failed);
  return failed == 0 ? 0 : 1;
}

#endif
