/*
 * Keeps one set of viewer values, created on first use.
 */
#include "Cli_Est59300/VisualErrosUnit.h"

VisualErrosUnit& visualErrosUnit()
{
    static VisualErrosUnit values;
    return values;
}

void initVisualErrosUnit()
{
    visualErrosUnit() = VisualErrosUnit{};
}
