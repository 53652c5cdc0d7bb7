/* demo */

/* Objective function */
max: +2 x +3 y;

/* Constraints */
c1: +x +y <= 4;
-2 <= +x -y <= 8;

/* Variable bounds */
y <= 3;

/* Integer definitions */
int x;
