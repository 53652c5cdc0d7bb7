\ every section, with ranges and a constant folded into columns
\Problem name: seeds
Maximize
 obj: 3 x + 2 y - z + 0.5 ~obj_const
Subject To
 c1: x + y - ~r_c1 = 1
 c2: -4 <= x - y <= 5
 c3: x + 2 y + 3 w >= -1e30
 c4: 2 v - w + ~r_c4 = 7
Bounds
 x <= 4
 -2 <= y <= 3
 z free
 -Inf <= w <= 1
 v = 2
 0 <= ~r_c1 <= 3
 0 <= ~r_c4 <= 2
 ~obj_const = 1
 s >= 1
 s <= 8
Generals
 x
Binaries
 u
Semi-continuous
 s
End
