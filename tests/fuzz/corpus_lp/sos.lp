/* Special ordered sets in every section form */
max: x1 + 2 x2 + 3 x3 + x4 + x5;

c1: x1 + x2 + x3 + x4 + x5 <= 10;
x1 <= 4; x2 <= 4; x3 <= 4; x4 <= 4; x5 <= 4;

sos2
s1: x1:5,x2:6,x3:7;
s2: x3:1, x4:2 x5:3;
sos1
s3: x1, x2, x5;
sos
s4:: x2:2, x4:4 <= 2:9;
SOS5: x1:1.5,x3:2.5 <= 1;
