Minimize
 cost: 2 a - b + 0.5 c
Subject To
 r1: a + b + c >= 2
 r2: - a + 2 b = 1
 r3: -2 <= a - c <= 5
Bounds
 b free
 c <= 10
General
 a
Binary
 c
End
