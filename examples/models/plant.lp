/* Plant location: open plants (binary) and ship to three markets at least
   cost. Made for the vexlin examples; optimum 635. */
min: 200 open1 + 150 open2 + 180 open3
   + 4 x11 + 6 x12 + 9 x13
   + 5 x21 + 4 x22 + 7 x23
   + 6 x31 + 3 x32 + 4 x33;

/* every market's demand is met */
dem1: x11 + x21 + x31 >= 30;
dem2: x12 + x22 + x32 >= 25;
dem3: x13 + x23 + x33 >= 20;

/* a plant ships only when open, up to its capacity */
cap1: x11 + x12 + x13 <= 50 open1;
cap2: x21 + x22 + x23 <= 40 open2;
cap3: x31 + x32 + x33 <= 45 open3;

open1 <= 1; open2 <= 1; open3 <= 1;

int open1, open2, open3;
