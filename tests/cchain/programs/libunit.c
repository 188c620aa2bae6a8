/* Library member: the factors and names of the units. */
static const int factors[] = {1, 1000, 1000000};
const char *const unit_names[] = {"one", "kilo", "mega"};

int unit_factor(int unit) { return factors[unit]; }
