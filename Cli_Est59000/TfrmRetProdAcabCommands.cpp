#include "Cli_Est59000/TfrmRetProdAcab.h"

void TfrmRetProdAcab::ControlaBotoes(platform::data::DataSource& /*source*/)
{
    // the base screen's state handling enables the standard commands for now; the screen's own
    // rule for commands, pages and groups comes with its modes
}

void TfrmRetProdAcab::applyDateWindowToAlterDelete()
{
    // alter and delete keep what the base screen gave them until the date window is applied
}
