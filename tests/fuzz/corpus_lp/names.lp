/* Names: special characters, names that begin with inf, e, R, C */
max: 3 x[1] + 2 y.b{2} - inf1 + Infinity2 + e;

R1: + x[1] + y.b{2} + inf1 <= 4;
R2: x[1] - Infinity2 >= -2;
lab&#$%~'^@: e + x[1] <= 9;
C1: 2 e >= 1;
tag<1>: x<a> + e <= 3;

inf1 <= 10;
- 3 <= Infinity2 <= 3;
e <= 5;

int inf1;
