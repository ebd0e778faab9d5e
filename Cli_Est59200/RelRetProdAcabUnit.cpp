/*
 * Serves one function static, built at the first call and reset by assigning a fresh struct.
 */
#include "Cli_Est59200/RelRetProdAcabUnit.h"

RelRetProdAcabUnit& relRetProdAcabUnit()
{
    static RelRetProdAcabUnit values;
    return values;
}

void initRelRetProdAcabUnit()
{
    relRetProdAcabUnit() = RelRetProdAcabUnit{};
}
