/* Bo¢unds of every kind */
max6 10+a + 3b - c + d 0;
  1e010002e0+f 
f >=  1e010002e0+f ; /* Bounds of 
f >= 2 1e0e