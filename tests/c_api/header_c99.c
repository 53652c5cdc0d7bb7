/* The public headers are plain C99: they compile warning-free under
   -std=c99 -pedantic, and the types a C host sees are the ones plug-ins get. */
#include "vexlin.h"
#include "vexlin_plugin.h"

#include <stddef.h>
#include <stdio.h>

/* Compile-time checks in C99 (no _Static_assert): a negative array size fails. */
#define C99_ASSERT(name, cond) typedef char name[(cond) ? 1 : -1]
C99_ASSERT(bool_is_one_byte, sizeof(vbool) == 1);
C99_ASSERT(table_is_225_pointers, sizeof(vx_api_table) == 225 * sizeof(void *));
C99_ASSERT(internal_is_8_pointers, sizeof(vx_internal_slots) == 8 * sizeof(void *));
C99_ASSERT(head_order, offsetof(vx_model_head, internal) == sizeof(vx_api_table));
C99_ASSERT(slot_0, offsetof(vx_api_table, add_column) == 0);
C99_ASSERT(slot_121, offsetof(vx_api_table, make_lp) == 121 * sizeof(void *));
C99_ASSERT(slot_155, offsetof(vx_api_table, reserved_155) == 155 * sizeof(void *));
C99_ASSERT(slot_157, offsetof(vx_api_table, set_col_name) == 157 * sizeof(void *));
C99_ASSERT(slot_224, offsetof(vx_api_table, write_XLI) == 224 * sizeof(void *));

/* Members can take the exported functions without casts in C too. */
static void fill_a_few(vx_api_table *t) {
  t->make_lp = make_lp;
  t->solve = solve;
  t->get_statustext = get_statustext;
  t->read_lp = read_lp;
  t->put_abortfunc = put_abortfunc;
  t->set_var_weights = set_var_weights;
}

static int count_slots(void) {
#define ONE(i, n) +1
#define RES(i) +1
  return 0 VX_API_SLOTS(ONE, RES);
#undef ONE
#undef RES
}

int main(void) {
  vx_api_table table;
  vbool ok;
  int major = 0, minor = 0, release = 0, build = 0;
  fill_a_few(&table);
  ok = (vbool)(table.make_lp == make_lp && count_slots() == 225);
  if (!ok) {
    fprintf(stderr, "api table layout mismatch\n");
    return 1;
  }
  vexlin_version(&major, &minor, &release, &build);
  printf("vexlin %d.%d.%d.%d, status %d = %s\n", major, minor, release, build, STATUS_OPTIMAL,
         get_statustext(NULL, STATUS_OPTIMAL));
  return 0;
}
