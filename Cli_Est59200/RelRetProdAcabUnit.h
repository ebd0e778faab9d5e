#pragma once

#include "collaborators/SharedClientLibrary.h"

#include <QString>

class ReportSource;
class TfrmRelRetProdAcab;

/// Values shared by the routines of the report dialog's unit; they live while the module is
/// loaded, so the changed flags keep their values between openings of the dialog.
struct RelRetProdAcabUnit {
    TfrmRelRetProdAcab* frmRelRetProdAcab = nullptr; ///< the dialog while it exists
    bool boStCriado = false;
    // each input changed since it was last looked up: its exit checks it only then
    bool boCdFilial = false;
    bool boProdIni = false;
    bool boProdFin = false;
    bool boAlmox = false;
    bool boLocal = false;
    QString stListaTipoReti; ///< the types chosen with "Lista" ("'01','03'"); empty = all
    QString stIdTotaNive;    ///< levels of the product-code picture, as decimal text
    erpclient::TDBPicture dbpPictProd;
    /// The entry screen while it exists: its branch, connection and list.
    ReportSource* source = nullptr;
};

/// The unit's values.
RelRetProdAcabUnit& relRetProdAcabUnit();
/// Back to the values loading the module gives.
void initRelRetProdAcabUnit();
