Minimize
 z: x1 + x2 + x3
st
 lim1: x1 + x2 >= 1.5e0
 lim2: x2 - x3 <= -1
 lim3: x1 + x3 = 2
Bounds
 x1 >= -1
 -inf <= x2 <= 4
 x3 = 1
End
