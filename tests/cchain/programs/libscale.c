/* Library member: scale() multiplies by the factor of a unit from the member libunit. */
int unit_factor(int unit);

int scale_calls;

int scale(int value, int unit)
{
    ++scale_calls;
    return value * unit_factor(unit);
}
