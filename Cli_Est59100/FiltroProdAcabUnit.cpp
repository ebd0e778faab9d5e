/*
 * Serves one function static, built at the first call and reset by assigning a fresh struct.
 */
#include "Cli_Est59100/FiltroProdAcabUnit.h"

FiltroProdAcabUnit& filtroProdAcabUnit()
{
    static FiltroProdAcabUnit values;
    return values;
}

void initFiltroProdAcabUnit()
{
    filtroProdAcabUnit() = FiltroProdAcabUnit{};
}
