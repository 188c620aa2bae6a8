/* The far side of farcall: reached only across the 40 KB of farpad. */
int near_square(int x);

int far_add(int a, int b) { return a + b; }

int far_twice_near(int x) { return 2 * near_square(x); }
