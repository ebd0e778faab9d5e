#pragma once

#include <QDateTime>
#include <QString>

class TfrmRetProdAcab;

/// Values shared by the routines of the entry screen's unit; they live while the module is
/// loaded and keep their value when the screen closes.
struct RetProdAcabUnit {
    /// The one entry screen, made by CriaRetiProdAcab; cleared when it is released.
    TfrmRetProdAcab* frmRetProdAcab = nullptr;
    /// The entry screen was made and not closed since: CriaRetiProdAcab only shows it again.
    bool boIdCriado = false;
    /// True only while the composition explosion inserts items; read by
    /// cdsItemRetAcabBeforeInsert, which refuses any other insertion.
    bool boInsere = false;
    /// While true an item row may not be deleted; read by cdsItemRetAcabBeforeDelete and
    /// lowered by the withdrawal deletion (sbtExcluirClick).
    bool boDelete = true;
    /// Last sequence number given to a component item; read by cdsItemRetAcabBeforeInsert.
    int inNrSequItem = 0;
    /// Earliest date whose stock the posting changes; sent with the confirmation. Invalid =
    /// the date 0.
    QDateTime dtEvolEstoq;
    /// Conversion factor of the last finished product accepted (Vd_ProdAcabado); read by the
    /// confirmation (sbtConfirmarClick) to value the posting line.
    double vrFatoConv = 0;
    /// NRCTRLMOVEST of the current withdrawal; the refresh goes back to it.
    QString stNrRetirada;
    /// Postings of the withdrawal being deleted, saved by cdsRetiProdAcabBeforeDelete for the
    /// deletion (sbtExcluirClick).
    QString stNrSaid;
    QString stNrEnt; ///< see stNrSaid
    /// Arms the item's before-post quantity check; read by cdsItemRetAcabBeforePost.
    bool boTestaPost = true;
    /// Arms the stock question of the item quantity check; read by Vd_Quantidade.
    bool boTestaEst = true;
};

/// The unit's values.
RetProdAcabUnit& retProdAcabUnit();
/// Back to the values loading the module gives.
void initRetProdAcabUnit();
