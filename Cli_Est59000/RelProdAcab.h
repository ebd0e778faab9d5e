#pragma once

// The report dialog's entry routine, CriaRelProdAcab, lives with the dialog.
#include "Cli_Est59200/TfrmRelRetProdAcab.h"
