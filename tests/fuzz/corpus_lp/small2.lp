/* c */ min: ;
-5 <= x <= 5;
R1: 3 >= x;
sos2
s1: x:5,y:6;
