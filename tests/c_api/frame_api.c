/* Drives the lifecycle, parameter and output families through the public
   header only, checking their results and failure values. */
#include <stdio.h>
#include <string.h>

#include "vexlin.h"
#include "check.h"

/* Text of the latest on_log call. The checks compare it whole, so the trailing newline counts. */
static char last_log[1024];
static int log_calls = 0;

/* Installed by put_logfunc. It keeps only the newest message, so a check of last_log has to follow
   directly the call that logged it. */
static void VX_CALL on_log(model_rec *lp, void *handle, const char *text) {
  (void)lp;
  (void)handle;
  log_calls++;
  strncpy(last_log, text, sizeof last_log - 1);
  /* strncpy writes no terminator when the text fills all 1023 bytes it may copy, and strcmp would
     then read past the array. */
  last_log[sizeof last_log - 1] = '\0';
}

/* The answer is read through handle at each call, so the int registered with put_abortfunc must
   outlive the registration. Here it is main's abort_result, which stays 0. */
static int VX_CALL on_abort(model_rec *lp, void *handle) {
  (void)lp;
  return *(int *)handle;
}

int main(void) {
  int major = 0, minor = 0, release = 0, build = 0;
  model_rec *lp;
  model_rec *none = NULL;
  int count = 0, starts[4] = {0, 0, 0, 0};
  /* The third block would start at column 2, before the second at column 3, so set_partialprice
     must refuse the list. */
  const int bad_starts[3] = {1, 3, 2};
  int abort_result = 0;

  vexlin_version(&major, &minor, &release, &build);
  CHECK(major == 5 && minor == 1 && release == 1 && build == 3);
  vexlin_version(NULL, NULL, NULL, NULL);

  CHECK(make_lp(-1, 2) == NULL);
  CHECK(make_lp(2, -1) == NULL);
  CHECK(strcmp(get_statustext(NULL, 0), "OPTIMAL solution") == 0);
  CHECK(strcmp(get_statustext(NULL, 99), "Undefined internal error") == 0);
  free_lp(&none);
  CHECK(none == NULL);

  lp = make_lp(3, 4);
  CHECK(lp != NULL);
  if (lp == NULL) {
    printf("frame_api: %d passed, %d failed\n", passed, failed + 1);
    return 1;
  }
  CHECK(get_Nrows(lp) == 3);
  CHECK(get_Ncolumns(lp) == 4);
  CHECK(get_Norig_rows(lp) == 3);
  CHECK(get_Norig_columns(lp) == 4);
  CHECK(get_nonzeros(lp) == 0);
  CHECK(get_status(lp) == STATUS_NOT_SOLVED);
  /* Asking for 20 rows and 30 columns must not add any: the counts checked next are still 3 and 4. */
  CHECK(resize_lp(lp, 20, 30) == VX_TRUE);
  CHECK(get_Nrows(lp) == 3 && get_Ncolumns(lp) == 4);

  /* defaults and the setters that do more than store */
  CHECK(get_verbose(lp) == VERB_INFO);
  CHECK(get_pivoting(lp) == PRICE_RULE_DEVEX + PRICE_STALL_FALLBACK);
  CHECK(get_simplextype(lp) == SPX_DP);
  CHECK(get_infinite(lp) == 1e30);
  CHECK(get_epsel(lp) == 1e-12);
  CHECK(get_bb_floorfirst(lp) == DIR_FLOOR_FIRST);
  CHECK(is_presolve(lp, 0) == VX_TRUE);
  CHECK(is_piv_rule(lp, PRICE_RULE_DEVEX) == VX_TRUE);
  CHECK(is_piv_mode(lp, 1) == VX_FALSE);
  /* A positive value is not kept; it reads back as 0. */
  set_negrange(lp, 3);
  CHECK(get_negrange(lp) == 0);
  /* The sign is dropped: -2 reads back as 2. */
  set_scalelimit(lp, -2);
  CHECK(get_scalelimit(lp) == 2);
  set_preferdual(lp, 2);
  CHECK(get_simplextype(lp) == SPX_PP);
  /* Changing infinity also moves values that stood at the old one: the objective bound becomes
     1e20 and the break value -1e20. The 1e30 default therefore has to be checked before this call. */
  set_infinite(lp, 1e20);
  CHECK(get_obj_bound(lp) == 1e20);
  CHECK(get_break_at_value(lp) == -1e20);
  CHECK(is_infinite(lp, -2e20) == VX_TRUE);

  /* failure values */
  set_outputfile(lp, "/dev/null");
  put_logfunc(lp, on_log, NULL);
  CHECK(set_var_branch(lp, 0, DIR_CEILING_FIRST) == VX_FALSE);
  CHECK(strcmp(last_log, "set_var_branch: Column 0 out of range\n") == 0);
  /* Column 9 of 4 has no mode of its own, so the answer is the model's default, floor first. */
  CHECK(get_var_branch(lp, 9) == DIR_FLOOR_FIRST);
  CHECK(set_var_branch(lp, 2, DIR_CEILING_FIRST) == VX_TRUE);
  CHECK(get_var_branch(lp, 2) == DIR_CEILING_FIRST);
  CHECK(set_partialprice(lp, 3, bad_starts, VX_FALSE) == VX_FALSE);
  /* Without a list of starts the library splits the columns itself: 4 columns in 2 blocks start at
     1 and 3. */
  CHECK(set_partialprice(lp, 2, NULL, VX_FALSE) == VX_TRUE);
  get_partialprice(lp, &count, starts, VX_FALSE);
  CHECK(count == 2 && starts[0] == 1 && starts[1] == 3);
  CHECK(set_outputfile(lp, "/nonexistent-dir/out.txt") == VX_FALSE);

  /* output and callbacks */
  log_calls = 0;
  print_str(lp, "hello\n");
  CHECK(log_calls == 1 && strcmp(last_log, "hello\n") == 0);
  set_verbose(lp, -1);
  print_str(lp, "quiet\n"); /* print_str passes at the model's own level */
  CHECK(log_calls == 2);
  set_verbose(lp, VERB_INFO);
  put_logfunc(lp, NULL, NULL);
  put_abortfunc(lp, on_abort, &abort_result);
  put_msgfunc(lp, NULL, NULL, 0);
  CHECK(set_outputfile(lp, NULL) == VX_TRUE);
  set_outputstream(lp, NULL);

  /* free_lp takes the address of the pointer and clears it, while delete_lp takes the pointer
     itself and must accept NULL. */
  free_lp(&lp);
  CHECK(lp == NULL);
  delete_lp(NULL);

  return check_report("frame_api");
}
