// Rows written every way the format allows.
min: 3 x + 2 y - 4 z + 10;

c1: x + y + z >= 2;
c1: <= 8;
c2: 3 >= x - z;
-5 <= x + 2 y <= 10;
R4: 12 >= 2 x + 3 y - z >= -4;
c5: x + y <= 1e30;
c6: -x1 >= -10;
c7: 2 x + 3 >= 4 y - 1;
c8: 0 x >= -3;
c9: x + y = 7;
c10: >= x + y;
free: -inf <= x - y <= 3;
