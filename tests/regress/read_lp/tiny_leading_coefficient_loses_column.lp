7z;
-5 c1wf + r < 2yw itormat allows.
0.00000000000000000003013345min07z;
-5 c1 x + 2 y <= // Rowswritormat allows.
0.000000000003013345min07z;
-5 c1 x + 2 y <= 10;-c=60;
c
min - y$<= 3;
