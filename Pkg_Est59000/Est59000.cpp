/*
 * Exports the module's entry points with C linkage, so the host finds them by plain name: IniProc
 * opens the entry screen, the other two reset all four units' values.
 */
#include "Pkg_Est59000/Est59000.h"

#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59200/RelRetProdAcabUnit.h"
#include "Cli_Est59300/VisualErrosUnit.h"

extern "C" {

void IniProc()
{
    CriaRetiProdAcab();
}

void ModuleLoad()
{
    initRetProdAcabUnit();
    initFiltroProdAcabUnit();
    initRelRetProdAcabUnit();
    initVisualErrosUnit();
}

void ModuleUnload()
{
    initRetProdAcabUnit();
    initFiltroProdAcabUnit();
    initRelRetProdAcabUnit();
    initVisualErrosUnit();
}
}
