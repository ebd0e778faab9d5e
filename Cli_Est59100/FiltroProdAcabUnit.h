#pragma once

class TfrmFiltroProdAcab;

/// Values shared by the routines of the filter dialog's unit; they live while the module is
/// loaded, so the dialog and its entries outlive the entry screen.
struct FiltroProdAcabUnit {
    TfrmFiltroProdAcab* frmFiltroProdAcab = nullptr; ///< made at the first opening
    bool boConfirma = false; ///< the last showing ended with the list loaded
};

/// The unit's values.
FiltroProdAcabUnit& filtroProdAcabUnit();
/// Back to the values loading the module gives.
void initFiltroProdAcabUnit();
