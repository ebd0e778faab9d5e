/*
 * Holds the unit's single shared state, built on first use.
 */
#include "Cli_Est59000/RetProdAcabUnit.h"

RetProdAcabUnit& retProdAcabUnit()
{
    static RetProdAcabUnit values;
    return values;
}

void initRetProdAcabUnit()
{
    retProdAcabUnit() = RetProdAcabUnit{};
}
