max: 2a+3b;
c: a + b <= 4 + 2;
-3 <= a - b;
sos
s:: a:1, b:2 <= 2:3;
