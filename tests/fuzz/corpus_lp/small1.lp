max: 3x+2y;
c1: x + y <= 4;
c1: >= 1;
int x;
