min: -x1 + 2 x2;
c1: x1 + x2 >= -inf;
x1 >= -1e30;
sec x2;
sin x3;
