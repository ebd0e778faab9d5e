#pragma once

/// Opens the filter dialog of the list of withdrawals modally; true when it was confirmed
/// (the dialog then has loaded the list).
bool CriaFiltroRetProd();
