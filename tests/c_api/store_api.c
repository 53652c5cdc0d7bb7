/* The model-building families driven from C through the public header only:
   rows, objective, right-hand sides, ranges, columns, bounds, markers, names
   and row-entry mode. Prints "store_api: N passed, M failed". */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "vexlin.h"
#include "check.h"

/* Returns NULL when make_lp fails. Otherwise the caller owns the model and ends it with delete_lp. */
static model_rec *quiet(int rows, int columns) {
  model_rec *lp = make_lp(rows, columns);
  if (lp) set_outputfile(lp, "/dev/null");
  return lp;
}

/* max 3x + 2y  s.t.  x + y <= 4,  x + 3y >= 6 (range 4),  x - y = 1, named */
static model_rec *small_model(void) {
  model_rec *lp = quiet(0, 2);
  /* Dense arrays are indexed by column number from 1, so element 0 stands for no column and is
     left 0. */
  double obj[3] = {0, 3, 2};
  double r1[3] = {0, 1, 1};
  /* Pairs with r2 by position: 3 goes to column 2 and 1 to column 1. The order is reversed, yet
     get_row must still give x + 3y. */
  int cols[2] = {2, 1};
  double r2[2] = {3, 1};
  double r3[3] = {0, 1, -1};
  if (!lp) return NULL;
  set_maxim(lp);
  set_obj_fn(lp, obj);
  add_constraint(lp, r1, ROW_LE, 4);
  add_constraintex(lp, 2, r2, cols, ROW_GE, 6);
  /* With right-hand side 6 on a >= row, a range of 4 gives 6 <= x + 3y <= 10. */
  set_rh_range(lp, 2, 4);
  add_constraint(lp, r3, ROW_EQ, 1);
  set_row_name(lp, 1, "cap");
  set_row_name(lp, 2, "demand");
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  /* Row 0 is the objective, so this sets its constant and not a constraint's limit. */
  set_rh(lp, 0, 10);
  return lp;
}

/* Reads the finished model first, then edits it. Each check after the first edit counts on the
   ones before it, so their order matters. */
static void test_building(void) {
  model_rec *lp = small_model();
  /* get_column fills rows 0 to 3, which takes all four elements; get_row needs three. */
  double v[4];
  CHECK(lp != NULL);
  if (!lp) return;
  CHECK(get_Nrows(lp) == 3 && get_Ncolumns(lp) == 2);
  /* The objective's entries count too: 2 there plus 3 rows of 2 make 8. */
  CHECK(get_nonzeros(lp) == 8);
  CHECK(is_maxim(lp));
  CHECK(get_row(lp, 0, v) && v[1] == 3 && v[2] == 2);
  CHECK(get_row(lp, 2, v) && v[1] == 1 && v[2] == 3);
  CHECK(get_column(lp, 2, v) && v[0] == 2 && v[1] == 1 && v[2] == 3 && v[3] == -1);
  CHECK(get_mat(lp, 2, 2) == 3);
  CHECK(get_rh(lp, 2) == 6 && get_rh(lp, 0) == 10);
  CHECK(get_rh_range(lp, 2) == 4);
  CHECK(get_constr_type(lp, 2) == ROW_GE && is_constr_type(lp, 3, ROW_EQ));
  /* The last argument picks the name list: 1 for rows, 0 for columns. */
  CHECK(get_nameindex(lp, "demand", 1) == 2 && get_nameindex(lp, "y", 0) == 2);
  CHECK(strcmp(get_row_name(lp, 3), "R3") == 0);
  {
    /* The first point gives x + y = 4, x + 3y = 7 and x - y = 1, so every row holds. */
    double ok[3] = {0, 2.5, 1.5}, far[3] = {0, 3, 2}, below[3] = {0, 1, 0};
    CHECK(is_feasible(lp, ok, 1e-9));
    CHECK(!is_feasible(lp, far, 1e-9));   /* violates x + y <= 4 */
    CHECK(!is_feasible(lp, below, 1e-9)); /* x + 3y = 1 < 6 */
  }
  /* Storing 0 removes the entry, so the count falls from 8 to 7. */
  CHECK(set_mat(lp, 2, 1, 0) && get_nonzeros(lp) == 7);
  /* Later rows move up by one and take their names along: "demand" goes from row 2 to row 1. */
  CHECK(del_constraint(lp, 1) && get_Nrows(lp) == 2 && get_nameindex(lp, "demand", 1) == 1);
  CHECK(del_column(lp, 1) && get_Ncolumns(lp) == 1 && get_nameindex(lp, "y", 0) == 1);
  /* Only y is left, as column 1: its 3 from the old row 2 and its objective 2. */
  CHECK(get_mat(lp, 1, 1) == 3 && get_mat(lp, 0, 1) == 2);
  delete_lp(lp);
}

/* Builds the same coefficients in row-entry mode and compares them with small_model's. Model b has
   no range, names or constant, so only entries are compared. */
static void test_row_mode(void) {
  model_rec *a = small_model(), *b = quiet(0, 2);
  double obj[3] = {0, 3, 2}, r1[3] = {0, 1, 1}, r2[3] = {0, 1, 3}, r3[3] = {0, 1, -1};
  int i, j;
  CHECK(a != NULL && b != NULL);
  if (!a || !b) return;
  CHECK(set_add_rowmode(b, 1));
  set_maxim(b);
  set_obj_fn(b, obj);
  add_constraint(b, r1, ROW_LE, 4);
  add_constraint(b, r2, ROW_GE, 6);
  add_constraint(b, r3, ROW_EQ, 1);
  CHECK(is_add_rowmode(b));
  /* The mode is left before any entry is read back. */
  CHECK(set_add_rowmode(b, 0) && !is_add_rowmode(b));
  CHECK(get_nonzeros(a) == get_nonzeros(b));
  /* Starts at row 0 so that the objective is compared as well. */
  for (i = 0; i <= 3; i++)
    for (j = 1; j <= 2; j++) CHECK(get_mat(a, i, j) == get_mat(b, i, j));
  delete_lp(a);
  delete_lp(b);
}

static void test_columns(void) {
  model_rec *lp = quiet(2, 0);
  /* Element 0 is the objective entry and elements 1 and 2 are the rows. */
  double col[3] = {1, 2, 0};
  double w[3] = {3, 1, 2};
  CHECK(lp != NULL);
  if (!lp) return;
  CHECK(add_column(lp, col));
  CHECK(str_add_column(lp, "0 1 1"));
  /* Two rows and the objective need three values; two are refused and the status records it. */
  CHECK(!str_add_column(lp, "0 1"));
  CHECK(get_status(lp) == STATUS_INVALID_INPUT);
  CHECK(add_columnex(lp, 0, NULL, NULL) && get_Ncolumns(lp) == 3);
  CHECK(set_binary(lp, 1, 1) && is_binary(lp, 1) && get_upbo(lp, 1) == 1);
  CHECK(set_semicont(lp, 2, 1) && set_int(lp, 2, 1) && is_semicont(lp, 2) && is_int(lp, 2));
  /* Values beyond infinity are cut to it: 1e31 is stored as 1e30. */
  CHECK(set_upbo(lp, 3, 1e31) && get_upbo(lp, 3) == 1e30);
  CHECK(set_free(lp, 3) && is_free(lp, 3) && get_lowbo(lp, 3) == -1e30);
  CHECK(!set_bounds(lp, 3, 2, 1));
  /* Weights start at w[0] for column 1, and the lowest comes first: 3, 1, 2 order the columns 2,
     3, 1. get_var_priority gives the column at a position, so position 1 holds column 2 and
     position 3 column 1. */
  CHECK(set_var_weights(lp, w) && get_var_priority(lp, 1) == 2 && get_var_priority(lp, 3) == 1);
  CHECK(column_in_lp(lp, col) == 1);
  CHECK(!set_upbo(lp, 4, 1) && get_lowbo(lp, 0) == 0 && get_var_priority(lp, 9) == 0);
  delete_lp(lp);
}

static void test_bad_input(void) {
  model_rec *lp = quiet(1, 1);
  double r[2] = {0, 1};
  CHECK(lp != NULL);
  if (!lp) return;
  CHECK(!add_constraint(lp, r, 4, 1) && get_Nrows(lp) == 1);
  CHECK(!set_constr_type(lp, 2, 9) && get_Nrows(lp) == 1);
  CHECK(!set_mat(lp, 2, 1, 1) && !set_mat(lp, 1, 2, 1));
  CHECK(get_mat_byindex(lp, 5, 0, 1) == 0);
  /* Index 0 is the objective row, or no column at all, and cannot be deleted. */
  CHECK(!del_constraint(lp, 0) && !del_column(lp, 0));
  CHECK(get_row_name(lp, 5) == NULL && get_col_name(lp, 0) == NULL);
  CHECK(!str_set_obj_fn(lp, "abc"));
  CHECK(get_constr_type(lp, 7) == -1);
  /* No model at all is refused, not dereferenced. */
  CHECK(!set_mat(NULL, 1, 1, 1) && get_mat(NULL, 1, 1) == 0 && !add_constraint(NULL, r, ROW_LE, 1));
  CHECK(get_row_name(NULL, 1) == NULL && !is_maxim(NULL) && get_lp_name(NULL) == NULL);
  CHECK(!add_columnex(NULL, 0, NULL, NULL) && !set_int(NULL, 1, 1) && get_var_priority(NULL, 1) == 0);
  delete_lp(lp);
}

/* Each test builds its own model, so their order is free; they share only the counters that
   check_report prints. */
int main(void) {
  test_building();
  test_row_mode();
  test_columns();
  test_bad_input();
  return check_report("store_api");
}
