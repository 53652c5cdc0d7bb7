/* Bounds of every kind */
max: 2a + 3b - c + d + e + f;

row1: a + b + c + d + e + f <= 40;
row2: a - b >= -10;

a <= 4;
b >= -5;
-3 <= c <= 8;
d = 2.5;
e >= -1e30;
f >= 1.5;
f <= 1e6;
x3 >= 1; x3 >= 0.5;
-x4 >= -10;
3 x5 >= 2;

int a, c
;
sec f;
