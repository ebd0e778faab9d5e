#include "Cli_Est59000/FiltroRetProd.h"

bool CriaFiltroRetProd()
{
    // no filter dialog yet: nothing is ever confirmed, so no list is loaded
    return false;
}
