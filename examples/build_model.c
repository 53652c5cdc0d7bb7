/* A small host program: builds a model through the C interface, solves it
   and prints the result. Also a template for linking against an installed
   vexlin (see examples/CMakeLists.txt). */
#include <stdio.h>
#include <vexlin.h>

int main(void)
{
  /* maximise 143 x + 60 y subject to
       120 x + 210 y <= 15000
       110 x +  30 y <=  4000
           x +     y <=    75 */
  model_rec *lp = make_lp(0, 2);
  double obj[] = {0, 143, 60};
  double r1[] = {0, 120, 210}, r2[] = {0, 110, 30}, r3[] = {0, 1, 1};
  int status;

  if (lp == NULL)
    return 1;
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  set_obj_fn(lp, obj);
  set_maxim(lp);
  add_constraint(lp, r1, ROW_LE, 15000);
  add_constraint(lp, r2, ROW_LE, 4000);
  add_constraint(lp, r3, ROW_LE, 75);
  set_verbose(lp, VERB_ERROR);

  status = solve(lp);
  printf("status: %s\n", get_statustext(lp, status));
  if (status == STATUS_OPTIMAL) {
    double x[2];
    get_variables(lp, x);
    printf("objective: %.6f\nx = %.6f\ny = %.6f\n", get_objective(lp), x[0], x[1]);
  }
  delete_lp(lp);
  return status == STATUS_OPTIMAL ? 0 : 2;
}
