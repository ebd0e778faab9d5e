#pragma once

/// Opens the report dialog of the list of withdrawals.
void CriaRelProdAcab();
