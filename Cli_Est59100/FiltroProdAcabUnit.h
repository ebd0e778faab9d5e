#pragma once

#include <QString>

class TfrmFiltroProdAcab;
class WithdrawalListOwner;

/// Values shared by the routines of the filter dialog's unit; they live while the module is
/// loaded, so the dialog and its entries outlive the entry screen.
struct FiltroProdAcabUnit {
    TfrmFiltroProdAcab* frmFiltroProdAcab = nullptr; ///< made at the first opening
    bool boConfirma = false; ///< the last showing ended with the list loaded
    /// The screen whose list the dialog loads, while it exists.
    WithdrawalListOwner* listOwner = nullptr;
    /// Product filter of the last list request, as the server left it (sent by reference).
    QString stProduto;
};

/// The unit's values.
FiltroProdAcabUnit& filtroProdAcabUnit();
/// Back to the values loading the module gives.
void initFiltroProdAcabUnit();
