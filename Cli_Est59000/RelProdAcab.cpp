#include "Cli_Est59000/RelProdAcab.h"

void CriaRelProdAcab()
{
    // no report dialog yet: printing opens nothing
}
