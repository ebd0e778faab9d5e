#pragma once

#include <QDateTime>
#include <QString>

class TfrmRetProdAcab;

/// Values shared by the routines of the entry screen's unit; they live while the module is
/// loaded and keep their value when the screen closes.
struct RetProdAcabUnit {
    TfrmRetProdAcab* frmRetProdAcab = nullptr;
    bool boIdCriado = false;
    bool boInsere = false;
    bool boDelete = true;
    int inNrSequItem = 0;
    QDateTime dtEvolEstoq; ///< invalid = the date 0
    double vrFatoConv = 0;
    QString stNrRetirada;
    QString stNrSaid;
    QString stNrEnt;
    bool boTestaPost = true;
    bool boTestaEst = true;
};

/// The unit's values.
RetProdAcabUnit& retProdAcabUnit();
/// Back to the values loading the module gives.
void initRetProdAcabUnit();
