#pragma once

// The filter dialog's entry routine, CriaFiltroRetProd, lives with the dialog.
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
